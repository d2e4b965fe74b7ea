#include "data_paths.h"

#include "prog_support.h"

std::string level_dir_path(const std::string& data) { return data + "/level"; }
std::string map_file_path(const std::string& data) { return level_dir_path(data) + "/0"; }
std::string mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M"; }
std::string corrupt_file_path(const std::string& data) { return level_dir_path(data) + "/0.corrupt"; }
std::string unsaved_map_file_path(const std::string& data) { return level_dir_path(data) + "/0.unsaved"; }
std::string unsaved_mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M.unsaved"; }
namespace {

// The one data folder whose pictures or font come from elsewhere, and from where.
struct SERVED {
    std::string data;    // the data folder as the callers name it; empty: none
    std::string folder;  // where its files are read instead
};
SERVED served_pictures, served_font;

const std::string& from(const SERVED& served, const std::string& data)
{
    return !served.data.empty() && served.data == data && !served.folder.empty() ? served.folder : data;
}

}  // namespace

void serve_pictures_from(const std::string& data, const std::string& pictures) { served_pictures = {data, pictures}; }
void serve_font_from(const std::string& data, const std::string& font_dir) { served_font = {data, font_dir}; }

std::string background_dir_path(const std::string& data) { return from(served_pictures, data) + "/background/"; }
std::string background_path(int i, const std::string& data) { return background_dir_path(data) + NTS(i) + ".bmp"; }
std::string tile_path(int n, const std::string& data) { return from(served_pictures, data) + "/map/" + NTS(n) + "/0.bmp"; }
std::string sprite_path(int k, const std::string& data)
{
    return from(served_pictures, data) + "/character/" + NTS(k) + "/0.bmp";
}
std::string icon_path(const std::string& data) { return from(served_pictures, data) + "/ico/ico.bmp"; }
std::string font_path(const std::string& data) { return from(served_font, data) + "/font/0.ttf"; }
