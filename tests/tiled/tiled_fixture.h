// tiled_fixture — what the tests of the round trip with Tiled share: a data folder with
// pictures, level files in and out, and small hand-made Tiled files in the shapes Tiled
// writes.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "level_file_texts.h"
#include "memory.h"
#include "prog_support.h"
#include "support.h"
#include "tiled_export.h"
#include "tiled_import.h"
#include "tiled_level_import.h"
#include "tiled_layout.h"

namespace tiledtest {

using namespace testsupport;
using json = nlohmann::json;

//-----------------------------------------------------------------------------
// Fixture: a data folder with pictures, worlds, and level files in and out
//-----------------------------------------------------------------------------

constexpr SDL_Color BG_LEFT = {200, 40, 40, 255}, BG_RIGHT = {40, 200, 40, 255}, BG_FULL = {30, 60, 90, 255};

// Pictures of the default sizes, but background 1 is 320 × 240: left half one colour,
// right half another, so the stretched copy shows where its halves went.
inline void write_pictures(const std::string& data)
{
    write_bmp(background_path(0, data), MAP_PX_W, MAP_PX_H, BG_FULL);
    write_bmp(background_path(1, data), 320, 240, BG_LEFT);
    SDL_Surface* half = SDL_LoadBMP(background_path(1, data).c_str());
    ASSERT_NE(half, nullptr);
    const SDL_Rect right = {160, 0, 160, 240};
    SDL_FillRect(half, &right, SDL_MapRGB(half->format, BG_RIGHT.r, BG_RIGHT.g, BG_RIGHT.b));
    SDL_SaveBMP(half, background_path(1, data).c_str());
    SDL_FreeSurface(half);
    write_bmp(background_path(2, data), MAP_PX_W, MAP_PX_H, BG_FULL);
    const SDL_Rect corner = {0, 0, 8, 8};
    for (int n = 1; n < TILE_TYPES; ++n)
        write_bmp(tile_path(n, data), TILE_PX, TILE_PX, {Uint8(n * 4), 90, 90, 255}, &corner);
    for (int k = 0; k < MOB_TYPES; ++k)
        write_bmp(sprite_path(k, data), TILE_PX, TILE_PX, {90, Uint8(k * 20), 90, 255}, &corner);
}

inline std::unique_ptr<MEMORY> empty_world() { return std::make_unique<MEMORY>(); }

inline void write_level(const MEMORY& m, const std::string& data)
{
    write_text(map_file_path(data), maps_text(m));
    write_text(mob_file_path(data), mobs_text(m));
}

// The world as the editor loads it from a data folder.
inline std::unique_ptr<MEMORY> read_level(const std::string& data)
{
    auto m = empty_world();
    std::istringstream maps(read_text(map_file_path(data))), mobs(read_text(mob_file_path(data)));
    m->read_maps(maps);
    m->read_mobs(mobs);
    return m;
}

inline std::string export_ok(const MEMORY& m, const std::string& data, const std::string& out)
{
    TILED_EXPORT result;
    std::string error;
    EXPECT_TRUE(export_tiled(m, data, out, result, error)) << error;
    return error;
}

inline std::string errors_of(const TILED_IMPORT& r)
{
    std::string text;
    for (const TILED_ERROR& e : r.errors) text += e.file + ": " + e.message + "\n";
    return text;
}

inline std::string describe_mobs(const std::vector<MOBDATA>& mobs)
{
    std::string text;
    for (const MOBDATA& m : mobs) text += "(" + NTS(m.id) + " " + NTS(m.x) + " " + NTS(m.y) + ")";
    return text.empty() ? "none" : text;
}

inline std::string describe_map(const MAPDATA& m)
{
    std::string text = "bg " + NTS(m.bg) + ", tiles";
    for (int y = 0; y < MAP_ROWS; ++y)
        for (int x = 0; x < MAP_COLS; ++x)
            if (m.tile[x][y]) text += " (" + NTS(x) + "," + NTS(y) + ")=" + NTS(m.tile[x][y]);
    return text;
}

// Every tile id, every background the folder has and a few it has not, in random places.
inline void scatter_tiles(MEMORY& m, unsigned seed)
{
    std::mt19937 rng(seed);
    for (MAPDATA& d : m.map) {
        d.bg = static_cast<int>(rng() % 5) - 1;  // -1 and 3 name no picture
        for (auto& column : d.tile)
            for (int& t : column) t = rng() % 3 == 0 ? static_cast<int>(rng() % TILE_TYPES) : 0;
    }
}

//-----------------------------------------------------------------------------
// Small hand-made Tiled files
//-----------------------------------------------------------------------------

inline std::string world_of(const std::vector<std::tuple<std::string, long long, long long>>& maps)
{
    json list = json::array();
    for (const auto& [file, x, y] : maps) list.push_back({{"fileName", file}, {"x", x}, {"y", y}});
    return json{{"maps", list}, {"type", "world"}}.dump();
}

// A TMX map in the shape Tiled writes, with our two tilesets and the given layers.
inline std::string tmx(const std::string& layers, const std::string& map_attributes =
                                               R"(width="20" height="15" tilewidth="32" tileheight="32")")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" )" +
           map_attributes + R"( infinite="0" nextlayerid="4" nextobjectid="2">
 <tileset firstgid="1" source="tiles.tsx"/>
 <tileset firstgid="62" source="mobs.tsx"/>
)" + layers + "</map>\n";
}

// CSV of a 20 × 15 layer whose only non-empty cell holds `gid` at (x, y).
inline std::string csv_with(uint32_t gid, int x, int y, int cells = MAP_COLS * MAP_ROWS)
{
    std::string csv;
    for (int i = 0; i < cells; ++i) {
        csv += i == y * MAP_COLS + x ? std::to_string(gid) : "0";
        if (i + 1 < cells) csv += i % MAP_COLS == MAP_COLS - 1 ? ",\n" : ",";
    }
    return csv;
}

inline std::string tile_layer(const std::string& csv, const std::string& size = R"(width="20" height="15")")
{
    return R"( <layer id="2" name="tiles" )" + size + R"(><data encoding="csv">)" + csv + "</data></layer>\n";
}

//-----------------------------------------------------------------------------
// Encodings, as Tiled writes them
//-----------------------------------------------------------------------------

inline std::vector<uint32_t> csv_values(const std::string& csv)
{
    std::vector<uint32_t> gids;
    std::stringstream in(csv);
    std::string token;
    while (std::getline(in, token, ',')) gids.push_back(static_cast<uint32_t>(std::stoul(token)));
    return gids;
}

inline std::string gid_bytes(const std::vector<uint32_t>& gids)
{
    std::string bytes;
    for (uint32_t g : gids)
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((g >> (8 * b)) & 0xFF);
    return bytes;
}

// A JSON map in the shape Tiled writes, with our two tilesets (or `tilesets`) and the
// given layers; each layer gets the keys Tiled always writes unless it has them already.
inline std::string tmj(std::vector<json> layers, json tilesets = json::array({{{"firstgid", 1}, {"source", "tiles.tsx"}},
                                                          {{"firstgid", 62}, {"source", "mobs.tsx"}}}))
{
    const json always = {{"opacity", 1}, {"visible", true}, {"x", 0}, {"y", 0}};
    for (json& l : layers) {
        for (const auto& [key, value] : always.items())
            if (!l.contains(key)) l[key] = value;
        if (l.contains("objects"))
            for (json& o : l["objects"])
                if (!o.contains("visible")) o["visible"] = true;
    }
    return json{{"type", "map"}, {"orientation", "orthogonal"}, {"width", 20}, {"height", 15}, {"tilewidth", 32},
                {"tileheight", 32}, {"infinite", false}, {"layers", layers}, {"tilesets", tilesets}}
        .dump();
}

inline json tmj_tiles() { return {{"type", "tilelayer"}, {"name", "tiles"}, {"width", 20}, {"height", 15}, {"data", csv_values(csv_with(10, 4, 2))}}; }

inline json with(json j, const json& extra)
{
    j.update(extra);
    return j;
}

inline json tmj_mob(json extra = json::object())
{
    json o = {{"id", 4}, {"gid", 65}, {"x", 3}, {"y", 35}, {"width", 32}, {"height", 32}, {"rotation", 0}};
    o.update(extra);
    return {{"type", "objectgroup"}, {"name", "mobs"}, {"draworder", "index"}, {"objects", json::array({o})}};
}

}  // namespace tiledtest
