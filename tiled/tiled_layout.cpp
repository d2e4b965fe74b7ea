// tiled_layout — names of an export and the pictures' ids.
#include "tiled_layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "prog.h"

namespace fs = std::filesystem;

std::string tiled_map_file(int mapid)
{
    char name[16];
    std::snprintf(name, sizeof name, "map-%03d.tmx", mapid);
    return name;
}

std::string tiled_key_colour()
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", KEY_R, KEY_G, KEY_B);
    return hex;
}

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

std::string tile_picture(const std::string& data_dir, int n)
{
    return (fs::path(data_dir) / "map" / NTS(n) / "0.bmp").generic_string();
}

std::string sprite_picture(const std::string& data_dir, int k)
{
    return (fs::path(data_dir) / "character" / NTS(k) / "0.bmp").generic_string();
}

std::string background_folder(const std::string& data_dir) { return (fs::path(data_dir) / "background").generic_string(); }

std::string background_picture(const std::string& data_dir, int i)
{
    return (fs::path(background_folder(data_dir)) / (NTS(i) + ".bmp")).generic_string();
}

std::string level_map_file(const std::string& data_dir) { return (fs::path(data_dir) / "level" / "0").generic_string(); }

std::string level_mob_file(const std::string& data_dir) { return (fs::path(data_dir) / "level" / "0M").generic_string(); }

namespace {

// A number as the editor writes it into a picture's path: decimal, no sign, no leading
// zero, at most `max`. -1 for anything else, so "map/07/0.bmp" names no tile, as the
// editor would never load it.
int path_number(const std::string& text, int max)
{
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n <= max ? n : -1;
}

// The same picture of the same id built from an empty data folder must end the path:
// the importer then agrees with the paths the editor loads, whatever they are.
bool ends_with(const std::vector<std::string>& parts, const std::string& tail)
{
    std::vector<std::string> want;
    for (const fs::path& p : fs::path(tail)) want.push_back(p.string());
    if (want.size() > parts.size()) return false;
    return std::equal(want.rbegin(), want.rend(), parts.rbegin());
}

}  // namespace

PICTURE_ID picture_id(const std::string& path)
{
    std::vector<std::string> parts;
    for (const fs::path& p : fs::path(path).lexically_normal()) parts.push_back(p.string());
    const size_t n = parts.size();
    PICTURE_ID found;
    if (n >= 3) {
        const int id = path_number(parts[n - 2], 1 << 20);
        if (id >= 1 && id < TILE_TYPES && ends_with(parts, tile_picture("", id))) found = {PICTURE_ID::TILE, id};
        else if (id >= 0 && id < MOB_TYPES && ends_with(parts, sprite_picture("", id)))
            found = {PICTURE_ID::MOB, id};
    }
    if (found.kind == PICTURE_ID::NONE && n >= 2) {
        const std::string& file = parts[n - 1];
        const std::string stem = file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
        const int id = path_number(stem, 1 << 30);
        if (id >= 0 && ends_with(parts, background_picture("", id))) found = {PICTURE_ID::BACKGROUND, id};
    }
    return found;
}
