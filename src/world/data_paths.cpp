/*
 * Builds each path by appending fixed names to the data folder given. The level files share one
 * folder through level_dir_path, so a changed folder name moves them together. Nothing here
 * touches the disk or checks that a path exists.
 */
#include "data_paths.h"

#include "prog_support.h"

std::string level_dir_path(const std::string& data) { return data + "/level"; }
std::string map_file_path(const std::string& data) { return level_dir_path(data) + "/0"; }
std::string mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M"; }
std::string corrupt_file_path(const std::string& data) { return level_dir_path(data) + "/0.corrupt"; }
std::string unsaved_map_file_path(const std::string& data) { return level_dir_path(data) + "/0.unsaved"; }
std::string unsaved_mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M.unsaved"; }
// Ends in a slash, unlike level_dir_path, so background_path adds the file name directly: "data"
// and 3 give data/background/3.bmp.
std::string background_dir_path(const std::string& data) { return data + "/background/"; }
std::string background_path(int i, const std::string& data) { return background_dir_path(data) + NTS(i) + ".bmp"; }
std::string tile_path(int n, const std::string& data) { return data + "/map/" + NTS(n) + "/0.bmp"; }
std::string sprite_path(int k, const std::string& data) { return data + "/character/" + NTS(k) + "/0.bmp"; }
std::string icon_path(const std::string& data) { return data + "/ico/ico.bmp"; }
std::string font_path(const std::string& data) { return data + "/font/0.ttf"; }
