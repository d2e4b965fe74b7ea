// tiled_layout — names of an export and the pictures' ids.
#include "tiled_layout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "prog_support.h"

namespace fs = std::filesystem;

std::string tiled_map_file(int mapid)
{
    char name[16];
    std::snprintf(name, sizeof name, "map-%03d.tmx", mapid);
    return name;
}

std::string tile_copy_path(int n, const std::string& out_dir)
{
    return fs::path(tile_path(n, out_dir)).replace_extension(".png").generic_string();
}

std::string sprite_copy_path(int k, const std::string& out_dir)
{
    return fs::path(sprite_path(k, out_dir)).replace_extension(".png").generic_string();
}

std::vector<std::string> picture_folders()
{
    std::vector<std::string> names;
    for (const std::string& path : {background_path(0, "."), tile_copy_path(1, "."), sprite_copy_path(0, ".")}) {
        const fs::path rel = fs::path(path).lexically_relative(".");
        names.push_back(rel.begin()->string());
    }
    return names;
}

bool export_entry(const std::string& name)
{
    // Asked for every entry of an old export: the names are put together once.
    static const std::unordered_set<std::string> names = [] {
        std::unordered_set<std::string> all{TILED_WORLD_FILE, TILED_TILES_TSX, TILED_MOBS_TSX, TILED_MANIFEST};
        for (const std::string& folder : picture_folders()) all.insert(folder);
        for (int mapid = 0; mapid < MAP_COUNT; ++mapid) all.insert(tiled_map_file(mapid));
        return all;
    }();
    return names.count(name) != 0;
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

// The same picture of the same id in a data folder of its own must end the path:
// the importer then agrees with the paths the editor loads, whatever they are.
bool ends_with(const std::vector<std::string>& parts, const std::string& tail)
{
    std::vector<std::string> want;
    for (const fs::path& p : fs::path(tail).lexically_normal()) want.push_back(p.string());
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
        if (id >= 1 && id < TILE_TYPES &&
            (ends_with(parts, tile_path(id, ".")) || ends_with(parts, tile_copy_path(id, "."))))
            found = {PICTURE_ID::TILE, id};
        else if (id >= 0 && id < MOB_TYPES &&
                 (ends_with(parts, sprite_path(id, ".")) || ends_with(parts, sprite_copy_path(id, "."))))
            found = {PICTURE_ID::MOB, id};
    }
    if (found.kind == PICTURE_ID::NONE && n >= 2) {
        const std::string& file = parts[n - 1];
        const std::string stem = file.size() > 4 ? file.substr(0, file.size() - 4) : std::string();
        const int id = path_number(stem, 1 << 30);
        if (id >= 0 && ends_with(parts, background_path(id, "."))) found = {PICTURE_ID::BACKGROUND, id};
    }
    return found;
}
