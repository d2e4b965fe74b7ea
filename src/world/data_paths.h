// data_paths — where the files live: every path the editor and the tools read or write,
// named below one data folder, and the default folder itself; and, for an editor started
// on a world without pictures, the installed folder its pictures and font come from.
#pragma once

#include <string>

// Every file the editor reads or writes lies below one data folder: "data", relative to
// the working directory, for the editor; the tools may name another.
constexpr char DATA_DIR[] = "data";

std::string level_dir_path(const std::string& data = DATA_DIR);           // <data>/level
std::string map_file_path(const std::string& data = DATA_DIR);            // <data>/level/0
std::string mob_file_path(const std::string& data = DATA_DIR);            // <data>/level/0M
std::string corrupt_file_path(const std::string& data = DATA_DIR);        // <data>/level/0.corrupt
std::string unsaved_map_file_path(const std::string& data = DATA_DIR);    // <data>/level/0.unsaved
std::string unsaved_mob_file_path(const std::string& data = DATA_DIR);    // <data>/level/0M.unsaved
std::string background_dir_path(const std::string& data = DATA_DIR);      // <data>/background/
std::string background_path(int i, const std::string& data = DATA_DIR);   // <data>/background/<i>.bmp
std::string tile_path(int n, const std::string& data = DATA_DIR);         // <data>/map/<n>/0.bmp
std::string sprite_path(int k, const std::string& data = DATA_DIR);       // <data>/character/<k>/0.bmp
std::string icon_path(const std::string& data = DATA_DIR);                // <data>/ico/ico.bmp
std::string font_path(const std::string& data = DATA_DIR);                // <data>/font/0.ttf

// The pictures (backgrounds, tiles, sprites, the icon) of data folder `data` are read
// from the folder `pictures` instead, and its font from `font_dir`: set once at start
// by the editor when its world has none of its own and the installed defaults serve.
// An empty folder name serves from `data` itself, as every folder is by default; level
// files always stay below `data`.
void serve_pictures_from(const std::string& data, const std::string& pictures);
void serve_font_from(const std::string& data, const std::string& font_dir);
