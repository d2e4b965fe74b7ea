// data_paths — see the header.
//
// Index
//   Paths below a data folder
//   Folders served from elsewhere
//   Pictures and font
#include "data_paths.h"

#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>

#include "prog_support.h"

//-----------------------------------------------------------------------------
// Paths below a data folder
//-----------------------------------------------------------------------------

std::string level_dir_path(const std::string& data) { return data + "/" + LEVEL_DIR; }
std::string map_file_path(const std::string& data) { return level_dir_path(data) + "/0"; }
std::string mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M"; }
std::string corrupt_file_path(const std::string& data) { return level_dir_path(data) + "/0.corrupt"; }
std::string unsaved_map_file_path(const std::string& data) { return level_dir_path(data) + "/0.unsaved"; }
std::string unsaved_mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M.unsaved"; }
//-----------------------------------------------------------------------------
// Folders served from elsewhere
//-----------------------------------------------------------------------------

namespace {

// The one data folder some of whose folders are read from elsewhere, and from where.
struct SERVED {
    std::string data;               // the data folder as the callers name it; empty: none
    std::map<std::string, std::string> from;  // a folder's name -> the folder that holds it instead
};
SERVED served;

// The folder that holds `dir` of `data`: `data` itself unless that folder is served.
std::string root(const std::string& data, const char* dir)
{
    if (served.data.empty() || served.data != data) return data;
    const auto it = served.from.find(dir);
    return it == served.from.end() ? data : it->second;
}

}  // namespace

void serve_folder_from(const std::string& data, const char* dir, const std::string& from)
{
    if (served.data != data) served = SERVED{data, {}};
    if (from.empty()) served.from.erase(dir);
    else served.from[dir] = from;
}

void serve_nothing() { served = SERVED{}; }

std::vector<std::string> serve_missing_folders(const std::string& data, const std::string& share)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    if (share.empty()) return names;
    std::vector<const char*> dirs(std::begin(PICTURE_DIRS), std::end(PICTURE_DIRS));
    dirs.push_back(ICON_DIR);
    for (const char* dir : dirs) {
        if (fs::is_directory(fs::path(data) / dir, ec) || !fs::is_directory(fs::path(share) / dir, ec)) continue;
        serve_folder_from(data, dir, share);
        names.push_back(dir);
    }
    // The font by its file: a font/ without it serves as little as none.
    serve_folder_from(data, FONT_DIR, "");
    if (!fs::is_regular_file(font_path(data), ec) && fs::is_regular_file(font_path(share), ec)) {
        serve_folder_from(data, FONT_DIR, share);
        names.push_back(FONT_DIR);
    }
    return names;
}

bool holds_world(const std::string& data)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(fs::path(data) / LEVEL_DIR, ec)) return true;
    for (const char* dir : PICTURE_DIRS)
        if (fs::is_directory(fs::path(data) / dir, ec)) return true;
    return false;
}

//-----------------------------------------------------------------------------
// Pictures and font
//-----------------------------------------------------------------------------

std::string background_dir_path(const std::string& data)
{
    return root(data, BACKGROUND_DIR) + "/" + BACKGROUND_DIR + "/";
}
std::string background_path(int i, const std::string& data) { return background_dir_path(data) + NTS(i) + ".bmp"; }
std::string tile_path(int n, const std::string& data) { return root(data, TILE_DIR) + "/" + TILE_DIR + "/" + NTS(n) + "/0.bmp"; }
std::string sprite_path(int k, const std::string& data)
{
    return root(data, SPRITE_DIR) + "/" + SPRITE_DIR + "/" + NTS(k) + "/0.bmp";
}
std::string icon_path(const std::string& data) { return root(data, ICON_DIR) + "/" + ICON_DIR + "/ico.bmp"; }
std::string font_path(const std::string& data) { return root(data, FONT_DIR) + "/" + FONT_DIR + "/0.ttf"; }
