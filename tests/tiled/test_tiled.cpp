// The round trip with Tiled, without Tiled: what the export writes, that the import gives
// back the same level files byte for byte, that the import reads every form Tiled saves a
// map in, and that whatever it cannot bring back exactly is refused with the file, the
// layer and the position while the level files stay as they were. (Tiled itself reads and
// rewrites our files in test_tiled_cli.cpp.)
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "level_file_texts.h"
#include "memory.h"
#include "prog_support.h"
#include "support.h"
#include "tiled_encoding.h"
#include "tiled_export.h"
#include "tiled_import.h"
#include "tiled_layout.h"
#include "tiled_fixture.h"

using namespace testsupport;
using namespace tiledtest;
using json = nlohmann::json;

namespace {

// Tiled's JSON of a map file we exported, as `tiled --export-map` writes it: the same
// layers, tilesets left external or embedded, the tile data as a list or base64 text.
json json_of_tmx(const std::string& tmx_path, bool embed, const std::string& compression, bool as_list)
{
    // The copy is built by one walk over the parsed TMX in document order, so tilesets, layers and
    // objects keep the order of the export. That order carries meaning: the tests pick tilesets by
    // index, and mobs are compared as ordered lists.
    pugi::xml_document doc;
    doc.load_file(tmx_path.c_str());
    const pugi::xml_node map = doc.child("map");
    // The size of the map and its tiles is written as constants, not read from the TMX, so this
    // helper suits exports of 20 × 15 cells of 32 pixels. The arrays are created empty here so
    // that a map without tilesets or layers still has the lists in its JSON.
    json j = {{"type", "map"}, {"orientation", "orthogonal"}, {"width", 20}, {"height", 15}, {"tilewidth", 32},
              {"tileheight", 32}, {"infinite", false}, {"layers", json::array()}, {"tilesets", json::array()}};
    j["properties"] = json::array();
    // Properties are declared as "int" and read with as_int, which gives 0 for text that is no
    // number. The map properties used by these tests, mapid and background, are both whole
    // numbers.
    for (const pugi::xml_node& p : map.child("properties").children("property"))
        j["properties"].push_back({{"name", p.attribute("name").value()}, {"type", "int"}, {"value", p.attribute("value").as_int()}});
    // A tileset's source is relative to the map that names it, not to the working folder. For
    // out/map-017.tmx the folder is "out", so a source of "tiles.tsx" is opened as out/tiles.tsx.
    const std::string folder = std::filesystem::path(tmx_path).parent_path().string();
    for (const pugi::xml_node& t : map.children("tileset")) {
        const std::string source = t.attribute("source").value();
        // An external tileset keeps just its first gid and its source, and the importer has to
        // open the .tsx itself. The continue skips the embedding below, which would otherwise add
        // the same tileset a second time.
        if (!embed) {
            j["tilesets"].push_back({{"firstgid", t.attribute("firstgid").as_uint()}, {"source", source}});
            continue;
        }
        pugi::xml_document set;
        set.load_file((folder + "/" + source).c_str());
        json tiles = json::array();
        // The picture paths are copied unchanged although they move from the .tsx into the map. A
        // path is relative to the file that holds it, so this works because the exported map and
        // its tilesets lie in the same folder.
        for (const pugi::xml_node& tile : set.child("tileset").children("tile"))
            tiles.push_back({{"id", tile.attribute("id").as_uint()}, {"image", tile.child("image").attribute("source").value()}});
        // Zero columns is how Tiled marks a tileset made of separate pictures, in contrast to one
        // cut from a single sheet. The gids in the layers need no change on embedding, since the
        // first gid stays the same.
        j["tilesets"].push_back({{"firstgid", t.attribute("firstgid").as_uint()}, {"name", set.child("tileset").attribute("name").value()},
                                 {"columns", 0}, {"tiles", tiles}});
    }
    // The loop also meets the properties and tileset elements, which match no branch and are
    // passed over; they were handled above. A layer of a kind not named here would be left out of
    // the JSON without a message.
    for (const pugi::xml_node& layer : map.children()) {
        const std::string kind = layer.name();
        if (kind == "imagelayer") {
            j["layers"].push_back({{"type", "imagelayer"}, {"name", layer.attribute("name").value()},
                                   {"image", layer.child("image").attribute("source").value()}});
        } else if (kind == "layer") {
            // The export stores its cells as CSV, which is decoded once into gids. Both JSON forms
            // below start from this list, so they differ in encoding and not in content.
            const std::vector<uint32_t> gids = csv_values(layer.child("data").text().get());
            json l = {{"type", "tilelayer"}, {"name", "tiles"}, {"width", 20}, {"height", 15}};
            if (as_list) l["data"] = gids;
            else {
                // The steps mirror what the importer must undo in reverse: gids to bytes, bytes
                // compressed, compressed bytes to base64. 15 is zlib's largest window with a zlib
                // header, and 16 more, 31, asks for a gzip header. With an empty compression
                // neither line runs and the plain bytes are encoded.
                std::string bytes = gid_bytes(gids);
                if (compression == "zlib") bytes = deflated(bytes, 15);
                if (compression == "gzip") bytes = deflated(bytes, 31);
                l["data"] = base64(bytes);
                l["encoding"] = "base64";
                // The key is written even when the compression is empty. In JSON an empty string
                // stands for uncompressed data, whereas the TMX variants made further down leave
                // the attribute out, so the importer meets both ways of saying it.
                l["compression"] = compression;
            }
            j["layers"].push_back(l);
        } else if (kind == "objectgroup") {
            json objects = json::array();
            // The position is copied as it stands in the TMX, where y is the bottom edge of the
            // sprite. No 32 is taken off here: the importer has to do that for JSON as it does for
            // XML.
            for (const pugi::xml_node& o : layer.children("object")) {
                json props = json::array();
                for (const pugi::xml_node& p : o.child("properties").children("property"))
                    props.push_back({{"name", p.attribute("name").value()}, {"type", "int"}, {"value", p.attribute("value").as_int()}});
                objects.push_back({{"id", o.attribute("id").as_int()}, {"gid", o.attribute("gid").as_uint()},
                                   {"x", o.attribute("x").as_double()}, {"y", o.attribute("y").as_double()},
                                   {"width", 32}, {"height", 32}, {"rotation", 0}, {"properties", props}});
            }
            j["layers"].push_back({{"type", "objectgroup"}, {"name", "mobs"}, {"draworder", "index"}, {"objects", objects}});
        }
    }
    return j;
}

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

TEST(TiledLayout, PicturesNameTheirIdsByTheLastPartsOfTheirPath)
{
    // The table covers both ends of each range: tiles 1 to 60, mobs 0 to 10, backgrounds from 0.
    // It also fixes which folders may hold a .png: tiles and mobs have keyed copies in that form,
    // while a background is accepted as .bmp alone. The entry with ".." shows that the path is
    // normalised before its parts are read, so map/7/../9 means tile 9.
    const struct { const char* path; PICTURE_ID::KIND kind; int id; } cases[] = {
        {"../data/map/7/0.bmp", PICTURE_ID::TILE, 7},
        {"/somewhere/else/map/60/0.bmp", PICTURE_ID::TILE, 60},
        {"data/map/7/../9/0.bmp", PICTURE_ID::TILE, 9},
        {"map/1/0.bmp", PICTURE_ID::TILE, 1},
        {"map/0/0.bmp", PICTURE_ID::NONE, -1},     // tile 0 is the empty cell, not a picture
        {"map/61/0.bmp", PICTURE_ID::NONE, -1},
        {"map/07/0.bmp", PICTURE_ID::NONE, -1},    // the editor would never load this one
        {"map/7/1.bmp", PICTURE_ID::NONE, -1},
        {"out/map/7/0.png", PICTURE_ID::TILE, 7},  // the export's keyed copy
        {"map/7/0.jpg", PICTURE_ID::NONE, -1},
        {"tiles/7/0.bmp", PICTURE_ID::NONE, -1},
        {"../data/character/0/0.bmp", PICTURE_ID::MOB, 0},
        {"out/character/10/0.png", PICTURE_ID::MOB, 10},  // the export's keyed copy
        {"character/11/0.bmp", PICTURE_ID::NONE, -1},
        {"../data/background/3.bmp", PICTURE_ID::BACKGROUND, 3},
        {"background/0.bmp", PICTURE_ID::BACKGROUND, 0},
        {"background/-1.bmp", PICTURE_ID::NONE, -1},
        {"background/3.png", PICTURE_ID::NONE, -1},
        {"3.bmp", PICTURE_ID::NONE, -1},
        {"", PICTURE_ID::NONE, -1},
    };
    for (const auto& c : cases) {
        // Kind and id are checked together, so a refused path must also give the id -1. The check
        // is an EXPECT, which lets one run report all the paths that are read wrongly.
        const PICTURE_ID got = picture_id(c.path);
        EXPECT_TRUE(got.kind == c.kind && got.id == c.id)
            << c.path << ": got kind " << got.kind << " id " << got.id << ", expected kind " << c.kind << " id " << c.id;
    }
}

//-----------------------------------------------------------------------------
// Export, then import
//-----------------------------------------------------------------------------

TEST(TiledRoundTrip, ExportThenImportGivesBackTheLevelFilesByteForByte)
{
    // The lambda captures nothing, which lets it become a plain function pointer for the table
    // below. A capture added here would stop the table from compiling.
    auto mobs_on_every_edge = [](MEMORY& m) {
        // The corner and edge maps of the grid, and mobs half out of their map at each edge.
        for (int mapid : {0, 15, 240, 255, 7, 112}) {
            // Four mobs of each type are placed, one on each side of the map. With types 0 to 10
            // the other coordinate reaches 10 × 40 = 400 down the sides and 10 × 50 = 500 along
            // the top and bottom, so it stays within the 480 × 640 pixels of the map. Each of
            // these maps ends up with 11 × 4 + 2 = 46 mobs.
            for (int k = 0; k < MOB_TYPES; ++k) {
                m.mobs[mapid].push_back({k, -MOB_BOX / 2, k * 40});
                m.mobs[mapid].push_back({k, MAP_PX_W - MOB_BOX / 2, k * 40});
                m.mobs[mapid].push_back({k, k * 50, -MOB_BOX / 2});
                m.mobs[mapid].push_back({k, k * 50, MAP_PX_H - MOB_BOX / 2});
            }
            // The first of these two mobs starts at the far corner and so lies wholly outside the
            // map. It must survive all the same: the round trip may not clip a position or drop a
            // mob for being out of sight.
            m.mobs[mapid].push_back({3, MAP_PX_W, MAP_PX_H});
            m.mobs[mapid].push_back({4, 0, 0});
        }
    };
    const struct { const char* name; void (*fill)(MEMORY&); } cases[] = {
        {"empty world", [](MEMORY&) {}},
        {"tiles and backgrounds everywhere", [](MEMORY& m) { scatter_tiles(m, 11); }},
        {"mobs on every edge", +mobs_on_every_edge},
        {"negative positions",
         [](MEMORY& m) {
             // The export adds 32 to y to reach the bottom edge, so a y of -33 is written as -1
             // and one of -1 as 31. Both have to come back with the right sign.
             m.mobs[17] = {{1, -1, -1}, {2, -31, -33}, {3, -640, -480}, {4, -100000, -5}, {5, INT_MIN, INT_MIN}};
             // A y of INT_MAX plus 32 is 2147483679, which no longer fits a 32-bit int. The values
             // at both limits come back only if the shift to the feet and back is done in a wider
             // type.
             m.mobs[200] = {{6, INT_MAX, INT_MAX}, {7, -7, 999999}};
         }},
        {"many mobs on one map",
         [](MEMORY& m) {
             // The fixed seed gives the same 2000 mobs in every run. Their x lies in -30..669 and
             // y in -30..509, so some hang over each edge. The order of the mobs is part of what
             // is checked, since the mob file is compared as text.
             std::mt19937 rng(3);
             for (int i = 0; i < 2000; ++i)
                 m.mobs[77].push_back({static_cast<int>(rng() % MOB_TYPES), static_cast<int>(rng() % 700) - 30,
                                       static_cast<int>(rng() % 540) - 30});
             scatter_tiles(m, 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders "data", "out" and "back" are relative paths, so the scratch folder has to
        // come first. A new one for each case keeps an earlier export or import from supplying a
        // file that this case failed to write.
        ScratchDir dir;
        write_pictures("data");
        auto world = empty_world();
        c.fill(*world);
        write_level(*world, "data");
        // The reference texts are taken from the level files before the export, so the comparison
        // at the end is with what the editor's own writer produced and not with the memory the
        // files came from.
        const std::string maps = read_text(map_file_path("data")), mobs = read_text(mob_file_path("data"));

        // The world is read back from the level files before it is exported, so a value lost by
        // the level reader would show here too. The import goes to "back", which holds no level
        // files yet: whatever is found there later came from the Tiled files.
        export_ok(*read_level("data"), "data", "out");
        TILED_IMPORT result;
        ASSERT_TRUE(import_tiled("out/" + std::string(TILED_WORLD_FILE), "back", result)) << errors_of(result);
        EXPECT_EQ(result.maps, MAP_COUNT);
        EXPECT_TRUE(result.unlisted.empty());
        // Comparing inside EXPECT_TRUE keeps a failure to one short line; EXPECT_EQ would print
        // both files in full.
        EXPECT_TRUE(read_text(map_file_path("back")) == maps) << "the map file differs";
        EXPECT_TRUE(read_text(mob_file_path("back")) == mobs) << "the mob file differs";
    }
}

// One map of 450,000 mobs: a TMX of some 80 MB, past what a reader bounded for a few
// thousand mobs takes. The import gives back the level files, and a second export into the
// untouched export takes its files for its own (no --force) and writes the same map.
// Some 5 s here, four times that under AddressSanitizer, whose run skips it: the smaller
// round trips above take the same paths there.
TEST(TiledRoundTrip, AMapOfHalfAMillionMobsGoesOutComesBackAndGoesOutAgain)
{
#if defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so nothing below it runs. GCC announces AddressSanitizer
    // by a macro and Clang through __has_feature. That second question sits in an #if of its own
    // because a compiler without __has_feature could not parse it, even behind a defined() in the
    // same line.
    GTEST_SKIP() << "too slow under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "too slow under AddressSanitizer";
#endif
#endif
    ScratchDir dir;
    write_pictures("data");
    auto world = empty_world();
    constexpr int MOBS = 450000;
    world->mobs[200].reserve(MOBS);
    // The counter is a long long because of the products: 449999 × 104729 is about 47 billion, far
    // past an int. The remainder less 999999 puts both coordinates in -999999..999999. Mob 1, for
    // example, is type 1 at (-992080, -895270). The multipliers scatter the mobs without a random
    // generator.
    for (long long i = 0; i < MOBS; ++i)
        world->mobs[200].push_back({static_cast<int>(i % MOB_TYPES), static_cast<int>(i * 7919 % 1999999 - 999999),
                                    static_cast<int>(i * 104729 % 1999999 - 999999)});
    write_level(*world, "data");
    const std::string mobs = read_text(mob_file_path("data"));

    export_ok(*world, "data", "out");
    const std::string map_file = "out/" + tiled_map_file(200);
    // 64u << 20 is 67108864 bytes. This guards the purpose of the test: if the export became more
    // compact, the map might slip under the size at which a bounded reader gives up, and the rest
    // would pass without proving anything.
    EXPECT_GT(std::filesystem::file_size(map_file), 64u << 20);
    // The text has to be kept now, because the second export writes to the same path.
    const std::string exported = read_text(map_file);
    TILED_IMPORT result;
    ASSERT_TRUE(import_tiled("out/" + std::string(TILED_WORLD_FILE), "back", result)) << errors_of(result);
    EXPECT_TRUE(read_text(mob_file_path("back")) == mobs) << "the mob file differs";
    // The folder "back" had no level files, so it counts as an empty world. Map 200 is then the
    // one map that changed, and all of its mobs count as added.
    ASSERT_EQ(result.changes.size(), 1u);
    EXPECT_EQ(result.changes[0].added, MOBS);

    TILED_EXPORT again;
    std::string error;
    ASSERT_TRUE(export_tiled(*read_level("back"), "data", "out", again, error)) << error;
    EXPECT_TRUE(read_text(map_file) == exported) << "the second export wrote another map";
}

//-----------------------------------------------------------------------------
// What the export writes
//-----------------------------------------------------------------------------

TEST(TiledExport, MapsHoldTheTilesRowByRowTheMobsOnTheirFeetAndTheProperties)
{
    ScratchDir dir;
    write_pictures("data");
    auto world = empty_world();
    world->map[17].tile[3][1] = 5;    // column 3, row 1: row-major place 1 × 20 + 3
    // These two cells are the ends of the last row: column 19 of row 14 is place 14 × 20 + 19 =
    // 299, the last value of the layer, and column 0 is place 280. Memory is indexed by column and
    // then row, the file runs row by row, so a swap of the two would move them.
    world->map[17].tile[19][14] = 60;
    world->map[17].tile[0][14] = 1;
    world->map[17].bg = 1;
    world->mobs[17] = {{4, 100, 200}, {0, -5, -40}};
    world->map[18].bg = 0;
    world->map[19].bg = 3;  // no such picture
    export_ok(*world, "data", "out");

    const json w = json::parse(read_text("out/world.world"));
    EXPECT_EQ(w["type"], "world");
    // An ASSERT, because the entries are indexed right after it. The JSON is const, and indexing a
    // const array past its end is undefined instead of adding an element.
    ASSERT_EQ(w["maps"].size(), size_t(MAP_COUNT));
    const json& entry = w["maps"][17];
    EXPECT_EQ(entry["fileName"], "map-017.tmx");
    EXPECT_EQ(entry["x"], 1 * MAP_PX_W) << "column 17 / 16";
    EXPECT_EQ(entry["y"], 1 * MAP_PX_H) << "row 17 % 16";
    EXPECT_EQ(entry["width"], MAP_PX_W);
    EXPECT_EQ(entry["height"], MAP_PX_H);
    EXPECT_EQ(w["maps"][255]["x"], 15 * MAP_PX_W);
    EXPECT_EQ(w["maps"][255]["y"], 15 * MAP_PX_H);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("out/map-017.tmx"));
    // The mobs are written as text: each map, with mobs or without, is what pugixml
    // writes of its own reading of it, byte for byte.
    for (const char* file : {"out/map-017.tmx", "out/map-018.tmx"}) {
        pugi::xml_document again;
        // By default pugixml drops the XML declaration on reading and writes one of its own on
        // saving. parse_declaration keeps the one from the file, so the comparison covers it too.
        // The single space given to save is the indent the export has to match. Map 17 has mobs
        // and map 18 has none, which covers both shapes of the object layer.
        ASSERT_TRUE(again.load_file(file, pugi::parse_default | pugi::parse_declaration));
        std::ostringstream written;
        again.save(written, " ", pugi::format_default, pugi::encoding_utf8);
        EXPECT_TRUE(written.str() == read_text(file)) << file << " is not as pugixml writes it:\n" << read_text(file);
    }
    const pugi::xml_node map = doc.child("map");
    EXPECT_STREQ(map.attribute("width").value(), "20");
    EXPECT_STREQ(map.attribute("tilewidth").value(), "32");
    EXPECT_STREQ(map.child("properties").find_child_by_attribute("property", "name", "mapid").attribute("value").value(), "17");
    EXPECT_STREQ(map.child("properties").find_child_by_attribute("property", "name", "background").attribute("value").value(), "1");

    const std::vector<uint32_t> gids =
        csv_values(map.find_child_by_attribute("layer", "name", "tiles").child("data").text().get());
    // The size is asserted before the loop, which reads 300 places of the vector without a bound
    // of its own.
    ASSERT_EQ(gids.size(), size_t(MAP_COLS * MAP_ROWS));
    for (int i = 0; i < MAP_COLS * MAP_ROWS; ++i) {
        const int x = i % MAP_COLS, y = i / MAP_COLS;
        const int tile = world->map[17].tile[x][y];
        // The first gid of the tiles is 1, so tile 5 is written as 6 and tile 60 as 61. An empty
        // cell must stay 0: adding the first gid to it as well would give 1, which names id 0 of
        // the tileset, an id that has no picture there.
        EXPECT_EQ(gids[static_cast<size_t>(i)], tile ? TILES_FIRSTGID + uint32_t(tile) : 0u)
            << "column " << x << ", row " << y;
    }

    const pugi::xml_node group = map.find_child_by_attribute("objectgroup", "name", "mobs");
    EXPECT_STREQ(group.attribute("draworder").value(), "index") << "later mobs cover earlier ones";
    // The expected y is the mob's y plus its height of 32: 200 becomes 232 and -40 becomes -8,
    // while x stays as it is. The coordinates are compared as text, so "100.0" in place of "100"
    // would fail.
    const struct { uint32_t gid; const char* x; const char* y; const char* type; } mobs[] = {
        {MOBS_FIRSTGID + 4, "100", "232", "4"}, {MOBS_FIRSTGID + 0, "-5", "-8", "0"}};
    size_t i = 0;
    for (const pugi::xml_node& o : group.children("object")) {
        // This stops the test before an extra object could index past the two expected ones. Too
        // few objects are caught after the loop, where the count must be exactly two.
        ASSERT_LT(i, std::size(mobs));
        EXPECT_EQ(o.attribute("gid").as_uint(), mobs[i].gid) << "mob " << i;
        EXPECT_STREQ(o.attribute("x").value(), mobs[i].x) << "mob " << i;
        EXPECT_STREQ(o.attribute("y").value(), mobs[i].y) << "mob " << i << ": Tiled stands a tile object on its bottom edge";
        EXPECT_STREQ(o.attribute("width").value(), "32");
        EXPECT_STREQ(o.child("properties").find_child_by_attribute("property", "name", "type").attribute("value").value(),
                     mobs[i].type);
        ++i;
    }
    EXPECT_EQ(i, std::size(mobs));

    // A background of another size is a stretched copy in the export; one of the map's size
    // is referred to where it is; one without a picture leaves the layer empty.
    auto image_of = [](const std::string& file) {
        // In pugixml a lookup that finds nothing gives a null node, and its attributes read as "".
        // A layer without a picture therefore returns an empty string here without a special case.
        // The text is copied into a std::string because it belongs to the document, which goes
        // away on return.
        pugi::xml_document d;
        d.load_file(file.c_str());
        return std::string(d.child("map").find_child_by_attribute("imagelayer", "name", "background").child("image").attribute("source").value());
    };
    EXPECT_EQ(image_of("out/map-017.tmx"), "background/1.bmp");
    EXPECT_EQ(image_of("out/map-018.tmx"), "../data/background/0.bmp");
    EXPECT_EQ(image_of("out/map-019.tmx"), "");
}

TEST(TiledExport, CopiesArePicturesTiledDrawsAsTheEditorDoes)
{
    ScratchDir dir;
    write_pictures("data");
    // Tile 7 is replaced after write_pictures has made the usual set and before the export reads
    // it. Its corner of 10 pixels out of 40 shrinks to 8 out of 32 when the tile is stretched to
    // the cell. The point (2, 2) checked below still falls inside the corner, and (20, 20) well
    // outside it.
    const SDL_Rect corner = {0, 0, 10, 10};
    write_bmp(tile_path(7, "data"), 40, 40, {28, 90, 90, 255}, &corner);
    auto world = empty_world();
    world->map[0].bg = 1;
    export_ok(*world, "data", "out");

    SDL_Surface* copy = IMG_Load("out/background/1.bmp");
    ASSERT_NE(copy, nullptr) << IMG_GetError();
    EXPECT_EQ(copy->w, MAP_PX_W);
    EXPECT_EQ(copy->h, MAP_PX_H);
    auto at = [](SDL_Surface* s, int x, int y) {
        Uint32 p = 0;
        // Converting first gives one known layout whatever the picture was loaded as: alpha in the
        // top byte, then red, green and blue. Rows are stepped by the pitch, which is in bytes and
        // may exceed the width, hence the division by 4. The pixel is read before the converted
        // copy is freed.
        SDL_Surface* one = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        p = static_cast<const Uint32*>(one->pixels)[y * (one->pitch / 4) + x];
        SDL_FreeSurface(one);
        return SDL_Color{Uint8(p >> 16), Uint8(p >> 8), Uint8(p), Uint8(p >> 24)};
    };
    // The points at x = 319 and x = 320 sit on both sides of the middle of a picture 640 wide.
    // With a tolerance of 0 they show that stretching left a sharp seam there and did not blend
    // the two colours.
    const struct { int x, y; SDL_Color want; } spots[] = {
        {0, 0, BG_LEFT}, {319, 479, BG_LEFT}, {320, 0, BG_RIGHT}, {639, 479, BG_RIGHT}};
    for (const auto& s : spots)
        EXPECT_TRUE(near_color(at(copy, s.x, s.y), s.want, 0)) << "background copy at (" << s.x << ", " << s.y << ")";
    SDL_FreeSurface(copy);

    // Tiles and sprites: the key is transparent, every other pixel as it was and opaque; a
    // tile of another size is stretched to the cell, as the editor stretches it.
    const struct { const char* file; int size; SDL_Color body; } keyed[] = {
        {"out/character/3/0.png", TILE_PX, {90, 60, 90, 255}},
        {"out/map/5/0.png", TILE_PX, {20, 90, 90, 255}},
        {"out/map/7/0.png", TILE_PX, {28, 90, 90, 255}},  // 40 × 40 in the data folder
    };
    for (const auto& k : keyed) {
        SDL_Surface* picture = IMG_Load(k.file);
        ASSERT_NE(picture, nullptr) << k.file << ": " << IMG_GetError();
        EXPECT_EQ(picture->w, k.size) << k.file;
        EXPECT_EQ(picture->h, k.size) << k.file;
        EXPECT_EQ(at(picture, 2, 2).a, 0) << k.file << ": the key corner";
        const SDL_Color body = at(picture, 20, 20);
        EXPECT_EQ(body.a, 255) << k.file;
        EXPECT_TRUE(near_color(body, k.body, 0)) << k.file;
        SDL_FreeSurface(picture);
    }

    // The tilesets point at the copies, from the export.
    pugi::xml_document tiles, mobs;
    ASSERT_TRUE(tiles.load_file("out/tiles.tsx"));
    ASSERT_TRUE(mobs.load_file("out/mobs.tsx"));
    const pugi::xml_node tile5 = tiles.child("tileset").find_child_by_attribute("tile", "id", "5").child("image");
    EXPECT_STREQ(tile5.attribute("source").value(), "map/5/0.png");
    EXPECT_STREQ(tile5.attribute("trans").value(), "7d197d");
    // The lookup returns a null node when there is no such tile, and a null node converts to
    // false.
    EXPECT_FALSE(tiles.child("tileset").find_child_by_attribute("tile", "id", "0")) << "tile 0 is the empty cell";
    EXPECT_STREQ(mobs.child("tileset").find_child_by_attribute("tile", "id", "10").child("image").attribute("source").value(),
                 "character/10/0.png");
}

TEST(TiledExport, RefusesValuesTiledCannotHoldBeforeWritingAnything)
{
    // The bad values lie one step outside the range: 61 and -1 for tiles, 11 and -1 for mobs.
    // Maps, columns and rows are counted from 0 in the message but mobs from 1, so the bad mob at
    // index 1 is called mob 2.
    const struct { const char* name; void (*spoil)(MEMORY&); const char* message; } cases[] = {
        {"tile 61", [](MEMORY& m) { m.map[3].tile[2][1] = TILE_TYPES; }, "map 3, column 2, row 1: tile id 61 outside 0..60"},
        {"tile -1", [](MEMORY& m) { m.map[255].tile[19][14] = -1; }, "map 255, column 19, row 14: tile id -1"},
        {"mob type 11", [](MEMORY& m) { m.mobs[9] = {{1, 0, 0}, {MOB_TYPES, 5, 5}}; }, "map 9, mob 2: mob type 11 outside 0..10"},
        {"mob type -1", [](MEMORY& m) { m.mobs[0] = {{-1, 0, 0}}; }, "map 0, mob 1: mob type -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        auto world = empty_world();
        c.spoil(*world);
        TILED_EXPORT result;
        // No data folder is made in this test, so the message looked for has to come from checking
        // the values in memory and not from a picture that failed to load.
        std::string error;
        EXPECT_FALSE(export_tiled(*world, "data", "out", result, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error << "\nexpected: " << c.message;
        EXPECT_FALSE(std::filesystem::exists("out")) << "nothing is written";
    }
}

//-----------------------------------------------------------------------------
// What Tiled may write back
//-----------------------------------------------------------------------------

// One exported map, rewritten in each form Tiled may save it in, comes back as it went.
TEST(TiledImport, ReadsEveryLayerEncodingAndTilesetFormTiledSaves)
{
    ScratchDir dir;
    write_pictures("data");
    auto world = empty_world();
    scatter_tiles(*world, 21);
    world->map[17].bg = 2;
    // The types include the lowest and the highest, 0 and 10. The positions are one inside the
    // map, one partly out at the top left, and one flush with the bottom right corner, at 640 - 32
    // and 480 - 32.
    world->mobs[17] = {{4, 100, 200}, {10, -5, -40}, {0, 608, 448}};
    export_ok(*world, "data", "out");
    const std::string tmx_text = read_text("out/map-017.tmx");

    // Each call parses the exported text anew, so one variant does not build on the changes of
    // another. Only the data of the tile layer is rewritten; the tilesets, properties and mobs
    // stay as exported.
    auto reencoded = [&](const std::string& encoding, const std::string& compression) {
        pugi::xml_document doc;
        doc.load_string(tmx_text.c_str());
        pugi::xml_node data = doc.child("map").find_child_by_attribute("layer", "name", "tiles").child("data");
        // The gids have to be read before the children of the data element are removed, since the
        // CSV text is one of them.
        const std::vector<uint32_t> gids = csv_values(data.text().get());
        data.remove_attribute("encoding");
        data.remove_children();
        // With no encoding attribute, the format means one tile element per cell, so removing the
        // attribute above is all that is needed to announce this form. An empty cell is written as
        // gid 0 here.
        if (encoding == "xml") {
            for (uint32_t g : gids) data.append_child("tile").append_attribute("gid") = g;
        } else {
            std::string bytes = gid_bytes(gids);
            if (compression == "zlib") bytes = deflated(bytes, 15);
            if (compression == "gzip") bytes = deflated(bytes, 31);
            data.append_attribute("encoding") = "base64";
            if (!compression.empty()) data.append_attribute("compression") = compression.c_str();
            // The base64 text is wrapped in line breaks and spaces, so the importer has to ignore
            // white space around it before decoding.
            data.text().set(("\n   " + base64(bytes) + "\n  ").c_str());
        }
        std::ostringstream out;
        doc.save(out);
        return out.str();
    };
    // Tiled renumbers tilesets when it rewrites a map: mobs first, tiles after, their ids
    // in another order. The gids change, the pictures do not.
    auto renumbered = [&]() {
        pugi::xml_document doc;
        doc.load_string(tmx_text.c_str());
        pugi::xml_node map = doc.child("map");
        // child("tileset") returns the first one left, so calling this twice removes both exported
        // tilesets. The new ones are inserted before the image layer and so stand ahead of the
        // layers that use their gids.
        map.remove_child(map.child("tileset"));
        map.remove_child(map.child("tileset"));
        pugi::xml_node mobs = map.insert_child_before("tileset", map.child("imagelayer"));
        mobs.append_attribute("firstgid") = 1;
        mobs.append_attribute("source") = "shuffled-mobs.tsx";
        pugi::xml_node tiles = map.insert_child_before("tileset", map.child("imagelayer"));
        // The mobs take ids 0 to 20 in steps of two from gid 1, that is gids 1 to 21. Tiles start
        // at 30 and run to 89. The two ranges do not touch, and the gids 22 to 29 in between
        // belong to no picture.
        tiles.append_attribute("firstgid") = 30;
        tiles.append_attribute("name") = "tiles";
        for (int n = 1; n < TILE_TYPES; ++n) {  // embedded, tile id 60 − n for tile n
            pugi::xml_node t = tiles.append_child("tile");
            t.append_attribute("id") = TILE_TYPES - 1 - n;
            t.append_child("image").append_attribute("source") = ("../data/map/" + NTS(n) + "/0.bmp").c_str();
        }
        pugi::xml_node data = map.find_child_by_attribute("layer", "name", "tiles").child("data");
        std::string csv;
        // A gid is turned back into its tile number and then into the reversed id. Tile 5 was gid
        // 6; its id is now 60 - 5 = 55 and its gid 30 + 55 = 85. Zero has to stay zero, or the
        // empty cells would show a tile.
        for (uint32_t g : csv_values(data.text().get()))
            csv += (csv.empty() ? "" : ",") + std::to_string(g ? 30 + (TILE_TYPES - 1 - (g - TILES_FIRSTGID)) : 0);
        data.text().set(csv.c_str());
        // Mob type 4 was gid 66 and becomes 1 + 4 × 2 = 9. The loop variable is a copy, but a
        // pugixml node is a handle to the document, so the assignment changes the map itself.
        for (pugi::xml_node o : map.find_child_by_attribute("objectgroup", "name", "mobs").children("object"))
            o.attribute("gid") = 1 + (o.attribute("gid").as_uint() - MOBS_FIRSTGID) * 2;
        // The ids step by two, so the importer cannot take an id for a mob type: id 8 shows
        // character/4. It has to go by the picture. The file is written as a side effect of
        // building the text, and so is in place before the case is read.
        std::string set = R"(<?xml version="1.0"?><tileset name="m" tilewidth="32" tileheight="32" columns="0">)";
        for (int k = 0; k < MOB_TYPES; ++k)
            set += "<tile id=\"" + NTS(2 * k) + "\"><image source=\"../data/character/" + NTS(k) + "/0.bmp\"/></tile>";
        write_text("out/shuffled-mobs.tsx", set + "</tileset>");
        std::ostringstream out;
        doc.save(out);
        return out.str();
    };
    // A .tsj tileset, as Tiled saves a tileset in JSON.
    json tsj = {{"name", "mobs"}, {"columns", 0}, {"tiles", json::array()}};
    for (int k = 0; k < MOB_TYPES; ++k) tsj["tiles"].push_back({{"id", k}, {"image", "character/" + NTS(k) + "/0.png"}});
    write_text("out/mobs.tsj", tsj.dump());
    json with_tsj = json_of_tmx("out/map-017.tmx", false, "", true);
    // The export lists the tiles first and the mobs second, so index 1 is the mobs. Its first gid
    // is left alone, which works because the .tsj gives the types the same ids as the exported
    // tileset.
    with_tsj["tilesets"][1]["source"] = "mobs.tsj";

    // The texts are built while the table is initialised, before the loop writes its first file.
    // They all derive from the same export of map 17, so a single expected result serves the whole
    // table. The file names matter as well, since they carry the endings .tmx, .tmj and .json.
    const struct { const char* name; const char* file; std::string text; } cases[] = {
        {"as exported", "map-017.tmx", tmx_text},
        {"base64", "b64.tmx", reencoded("base64", "")},
        {"base64 with zlib", "zlib.tmx", reencoded("base64", "zlib")},
        {"base64 with gzip", "gzip.tmx", reencoded("base64", "gzip")},
        {"one XML element per tile", "xml.tmx", reencoded("xml", "")},
        {"tilesets renumbered and embedded", "renumbered.tmx", renumbered()},
        {"JSON, list, external .tsx", "list.tmj", json_of_tmx("out/map-017.tmx", false, "", true).dump(1)},
        {"JSON, base64 with gzip, embedded", "gzip.json", json_of_tmx("out/map-017.tmx", true, "gzip", false).dump()},
        {"JSON, base64 with zlib, embedded", "zlib.json", json_of_tmx("out/map-017.tmx", true, "zlib", false).dump()},
        {"JSON, plain base64", "b64.json", json_of_tmx("out/map-017.tmx", true, "", false).dump()},
        {"JSON, a .tsj tileset", "tsj.json", with_tsj.dump()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text(std::string("out/") + c.file, c.text);
        // The place in the world decides the map: column 1 and row 1 give 1 × 16 + 1 = 17, the map
        // compared below. The other 255 must be reported as unlisted.
        write_text("out/one.world", world_of({{c.file, 1 * MAP_PX_W, 1 * MAP_PX_H}}));
        // The import is read into an empty world, so tiles or mobs that match can have come only
        // from the file under test.
        auto back = empty_world();
        TILED_IMPORT result;
        ASSERT_TRUE(read_tiled_world("out/one.world", *back, result)) << errors_of(result);
        EXPECT_EQ(describe_map(back->map[17]), describe_map(world->map[17]));
        EXPECT_EQ(describe_mobs(back->mobs[17]), describe_mobs(world->mobs[17]));
        EXPECT_EQ(result.unlisted.size(), size_t(MAP_COUNT - 1));
    }
}

// What a user may do in Tiled that still comes back exactly.
TEST(TiledImport, BringsBackWhatTheUserChangedInTiled)
{
    const std::string tiles = tile_layer(csv_with(TILES_FIRSTGID + 9, 4, 2));  // tile 9 at (4, 2)
    auto image = [](const std::string& source) {
        return R"( <imagelayer id="1" name="background"><image source=")" + source + R"("/></imagelayer>)" "\n";
    };
    auto props = [](int bg) {
        return R"( <properties><property name="background" type="int" value=")" + NTS(bg) + R"("/></properties>)" "\n";
    };
    auto mobs = [](const std::string& objects) {
        return R"( <objectgroup id="3" name="mobs" draworder="index">)" + objects + "</objectgroup>\n";
    };
    // A tile object stands on its bottom edge, so 32 comes off its y: 52.9 gives 20.9, then 20.
    // Fractions are cut towards zero, so x = -10.7 becomes -10 and not -11, and y = 21.5 gives
    // -10.5, then -10. A rectangle has its y at the top and keeps 6 as 6. For the background a
    // picture decides where there is one, then the property, then 0.
    const struct { const char* name; std::string map; int bg; const char* mobs; } cases[] = {
        {"the picture swapped, the property with it", props(2) + image("../data/background/2.bmp") + tiles, 2, "none"},
        {"the picture swapped, no property", image("../data/background/2.bmp") + tiles, 2, "none"},
        {"the stretched copy of a background", image("background/4.bmp") + tiles, 4, "none"},
        {"no picture: the property", props(7) + R"( <imagelayer id="1" name="background"/>)" + tiles, 7, "none"},
        {"no picture and no property: background 0", tiles, 0, "none"},
        {"a mob moved off the grid of pixels",
         tiles + mobs(R"(<object id="1" gid="66" x="10.7" y="52.9" width="32" height="32"/>)"
                      R"(<object id="2" gid="62" x="-10.7" y="21.5" width="32" height="32"/>)"),
         0, "(4 10 20)(0 -10 -10)"},
        {"the sprite swapped, the type property with it",
         tiles + mobs(R"(<object id="1" gid="63" x="0" y="32"><properties><property name="type" type="int" value="1"/></properties></object>)"),
         0, "(1 0 0)"},
        {"a rectangle that says its type", tiles + mobs(R"(<object id="1" x="5" y="6" width="32" height="32"><properties><property name="type" type="int" value="3"/></properties></object>)"),
         0, "(3 5 6)"},
        {"the layers in another order", mobs(R"(<object id="1" gid="62" x="1" y="33"/>)") + tiles + image("../data/background/1.bmp"),
         1, "(0 1 1)"},
    };
    ScratchDir dir;
    write_pictures("data");
    // Exporting an empty world puts the tilesets and their pictures in "out", where the map
    // fragments of the table expect to find them.
    export_ok(*empty_world(), "data", "out");
    write_text("out/top.tsx", R"(<tileset name="top" tilewidth="32" tileheight="32" objectalignment="top"><tile id="3"><image source="character/3/0.png"/></tile></tileset>)");
    write_text("out/right.tsj", R"({"type":"tileset","name":"right","objectalignment":"bottomright","tiles":[{"id":3,"image":"character/3/0.png"}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("out/m.tmx", tmx(c.map));
        write_text("out/one.world", world_of({{"m.tmx", 0, 0}}));
        auto back = empty_world();
        TILED_IMPORT result;
        ASSERT_TRUE(read_tiled_world("out/one.world", *back, result)) << errors_of(result);
        EXPECT_EQ(back->map[0].bg, c.bg);
        // All the cases contain the same tile layer, with tile 9 as gid 10 at column 4, row 2.
        // Checking it in each of them shows that the change made around the layer did not disturb
        // the tiles.
        EXPECT_EQ(back->map[0].tile[4][2], 9);
        EXPECT_EQ(describe_mobs(back->mobs[0]), c.mobs);
    }
}

// The maps a world leaves out keep what the level files hold, or with --empty-missing
// are emptied.
TEST(TiledImport, PlacesMapsByTheirPlaceInTheWorldAndKeepsOrEmptiesTheRest)
{
    ScratchDir dir;
    write_pictures("data");
    auto world = empty_world();
    scatter_tiles(*world, 8);
    // Map 33 will be moved to another place, while map 40 is left out of the world file. Their
    // single mobs differ, so the result shows which content went where.
    world->mobs[33] = {{2, 3, 4}};
    world->mobs[40] = {{1, 5, 6}};
    export_ok(*world, "data", "out");
    // map-033 at column 1, row 2 is mapid 18, its mapid property set to match; map-000
    // stays where it is; the level had content everywhere before.
    const std::string moved = read_text("out/map-033.tmx");
    const std::string said = R"(name="mapid" type="int" value="33")";
    // The position is used in a replace just below, and std::string::replace throws when given
    // npos. The assertion turns a changed spelling of the property into a readable failure.
    ASSERT_NE(moved.find(said), std::string::npos);
    write_text("out/map-033.tmx", std::string(moved).replace(moved.find(said), said.size(), R"(name="mapid" type="int" value="18")"));
    // Columns count in steps of 16 maps and rows in steps of one: column 1, row 2 is 1 × 16 + 2 =
    // 18. The old file name with its 33 has no say in the place.
    write_text("out/two.world", world_of({{"map-033.tmx", 1 * MAP_PX_W, 2 * MAP_PX_H}, {"map-000.tmx", 0, 0}}));
    for (const bool empty_missing : {false, true}) {
        SCOPED_TRACE(empty_missing ? "--empty-missing" : "kept");
        // The level is written again for each pass because the import of the pass before has
        // already changed it.
        write_level(*world, "data");
        TILED_IMPORT result;
        IMPORT_OPTIONS options;
        options.empty_missing = empty_missing;
        ASSERT_TRUE(import_tiled("out/two.world", "data", result, options)) << errors_of(result);
        EXPECT_EQ(result.maps, 2);
        EXPECT_EQ(result.emptied, empty_missing);
        ASSERT_EQ(result.unlisted.size(), size_t(MAP_COUNT - 2));
        // Map 0 is listed, so the unlisted ones begin at 1, in ascending order. Map 18 is not
        // among them, but map 33 is: its content was moved away in Tiled, and its own place in the
        // world is now vacant.
        EXPECT_EQ(result.unlisted.front(), 1);
        EXPECT_EQ(std::count(result.unlisted.begin(), result.unlisted.end(), 18), 0);
        auto back = read_level("data");
        MAPDATA empty{};
        for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
            const bool listed = mapid == 18 || mapid == 0;
            // Map 18 is expected to hold what map 33 held; the others are compared with
            // themselves. When the rest is kept, map 33 still has its old content too, so the mob
            // at (3, 4) is then found on both maps. With the rest emptied it remains on map 18
            // alone.
            const int from = mapid == 18 ? 33 : mapid;
            // Both arms of the condition are existing MAPDATA objects, so the reference binds to
            // one of them and not to a temporary. For the mobs the empty arm is a temporary, which
            // is why the next line makes a copy.
            const MAPDATA& want = listed || !empty_missing ? world->map[from] : empty;
            const std::vector<MOBDATA> mobs = listed || !empty_missing ? world->mobs[from] : std::vector<MOBDATA>{};
            ASSERT_EQ(describe_map(back->map[mapid]), describe_map(want)) << "map " << mapid;
            ASSERT_EQ(describe_mobs(back->mobs[mapid]), describe_mobs(mobs)) << "map " << mapid;
        }
    }
}

//-----------------------------------------------------------------------------
// Refusals
//-----------------------------------------------------------------------------

TEST(TiledImport, RefusesWhatItCannotBringBackAndLeavesTheLevelFiles)
{
    // A layer with nothing wrong in it, tile 9 at column 4, row 2. Cases about mobs, layers or the
    // world build on it, so the first error has to come from the part that each case spoils.
    const std::string tiles = tile_layer(csv_with(TILES_FIRSTGID + 9, 4, 2));
    const std::string one = world_of({{"m.tmx", 0, 0}});
    auto mobs = [](const std::string& objects) {
        return R"( <objectgroup id="3" name="mobs">)" + objects + "</objectgroup>\n";
    };
    // A tileset cut from one sheet of 2 × 2 tiles, so its gids are 100 to 103. The case that uses
    // it writes its own map element, making this the only tileset of the map, and places gid 101.
    const std::string atlas = R"(<tileset firstgid="100" name="grass" tilewidth="32" tileheight="32" tilecount="4" columns="2"><image source="grass.png" width="64" height="64"/></tileset>)";
    // The numbers in the messages follow from the first gids, 1 for tiles and 62 for mobs. The
    // flipped tile is 2147483648 + 1 + 9 = 2147483658, and the sprite in the tile layer is 62 + 3
    // = 65. Gid 500 is blamed on "mobs" because that is the last tileset starting at or below it.
    // The layer cut short holds 299 values in place of 300.
    const struct {
        const char* name;
        std::string world, map;
        // The file blamed is the one to open for a repair: the world for a wrong place in the
        // list, the map for its layers and objects. A tileset that is missing or aligned otherwise
        // is reported against the map, with the tileset's own path in the message.
        const char* file;     // the file named in the error
        const char* message;  // what it says, with the layer and the position
    } cases[] = {
        {"another map size", one, tmx(tiles, R"(width="30" height="15" tilewidth="32" tileheight="32")"), "m.tmx",
         "the map is 30 × 15 tiles; ours are 20 × 15"},
        {"another tile size", one, tmx(tiles, R"(width="20" height="15" tilewidth="16" tileheight="16")"), "m.tmx",
         "tiles of 16 × 16 pixels; ours are 32 × 32"},
        {"an infinite map", one,
         tmx(R"( <layer id="2" name="tiles" width="20" height="15"><data encoding="csv"><chunk x="0" y="0" width="16" height="16">0</chunk></data></layer>)",
             R"(width="20" height="15" tilewidth="32" tileheight="32" infinite="1")"),
         "m.tmx", "tile layer \"tiles\": data in chunks"},
        {"a flipped tile", one, tmx(tile_layer(csv_with(0x80000000u + TILES_FIRSTGID + 9, 7, 3))), "m.tmx",
         "tile layer \"tiles\", column 7, row 3: gid 2147483658 is flipped or rotated"},
        {"a rotated hexagonal tile", one, tmx(tile_layer(csv_with(0x10000000u + 5, 0, 0))), "m.tmx",
         "column 0, row 0: gid 268435461 is flipped"},
        {"a tile from a tileset that is not ours", one,
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32">)" + atlas +
             tile_layer(csv_with(101, 5, 6)) + "</map>",
         "m.tmx", "column 5, row 6: gid 101 is from tileset \"grass\" (the map), which is not ours"},
        {"a picture that names no tile id", one,
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="x"><tile id="0"><image source="flower.png"/></tile></tileset>)" +
             tile_layer(csv_with(1, 2, 14)) + "</map>",
         "m.tmx", "column 2, row 14: gid 1 shows out/flower.png, which names no tile id"},
        {"a sprite in the tile layer", one, tmx(tile_layer(csv_with(MOBS_FIRSTGID + 3, 1, 1))), "m.tmx",
         "column 1, row 1: gid 65 shows out/character/3/0.png, which names no tile id"},
        {"a gid of no tileset", one, tmx(tile_layer(csv_with(500, 19, 0))), "m.tmx",
         "column 19, row 0: gid 500 names no tile of tileset \"mobs\""},
        {"a tile for a mob", one, tmx(tiles + mobs(R"(<object id="4" gid="2" x="3" y="35" width="32" height="32"/>)")),
         "m.tmx", "object layer \"mobs\", object 4 at (3, 35): the picture out/map/1/0.png names no mob type"},
        {"a rotated mob", one,
         tmx(tiles + mobs(R"(<object id="2" gid="62" x="3" y="35" width="32" height="32" rotation="90"/>)")), "m.tmx",
         "object 2 at (3, 35): rotated"},
        {"a stretched mob", one, tmx(tiles + mobs(R"(<object id="2" gid="62" x="3" y="35" width="64" height="32"/>)")),
         "m.tmx", "object 2 at (3, 35): 64 × 32 pixels; a mob is 32 × 32"},
        {"a rectangle without a type", one, tmx(tiles + mobs(R"(<object id="5" x="3" y="35" width="32" height="32"/>)")),
         "m.tmx", "object 5 at (3, 35): neither a tile object nor a mob with a \"type\" property"},
        {"a mob type outside 0..10", one,
         tmx(tiles + mobs(R"(<object id="5" x="3" y="35"><properties><property name="type" value="11"/></properties></object>)")),
         "m.tmx", "mob type 11 outside 0..10"},
        {"a layer the editor has no place for", one,
         tmx(tiles + R"( <layer id="5" name="decor" width="20" height="15"><data encoding="csv">)" + csv_with(0, 0, 0) +
             "</data></layer>"),
         "m.tmx", "tile layer \"decor\": the editor has no place for it"},
        {"two tile layers", one, tmx(tiles + tiles), "m.tmx", "tile layer \"tiles\": a second one"},
        {"a short layer", one, tmx(tile_layer(csv_with(0, 0, 0, 299))), "m.tmx",
         "tile layer \"tiles\": data of 299 tiles; the map has 300"},
        {"text in the CSV", one, tmx(tile_layer("1,2,x")), "m.tmx", "tile layer \"tiles\": CSV value 3 \"x\" is not a gid"},
        {"zstd", one,
         tmx(R"( <layer id="2" name="tiles" width="20" height="15"><data encoding="base64" compression="zstd">AAAA</data></layer>)"),
         "m.tmx", "data compressed with \"zstd\""},
        {"damaged zlib", one,
         tmx(R"( <layer id="2" name="tiles" width="20" height="15"><data encoding="base64" compression="zlib">eJxjYBgFo2AUjIKh</data></layer>)"),
         "m.tmx", "zlib data is damaged or cut short"},
        {"an isometric map", one,
         R"(<map orientation="isometric" width="20" height="15" tilewidth="32" tileheight="32"/>)", "m.tmx",
         "the map is isometric; ours are orthogonal"},
        {"not XML", one, "<map><layer></map>", "m.tmx", "line 1: not well-formed XML"},
        {"a tileset that is missing", one,
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" source="gone.tsx"/></map>)",
         "m.tmx", "tileset out/gone.tsx cannot be opened"},
        {"a map that is missing", world_of({{"gone.tmx", 0, 0}}), tmx(tiles), "gone.tmx", "cannot be opened"},
        {"maps that overlap", world_of({{"m.tmx", 640, 0}, {"n.tmx", 640, 0}}), tmx(tiles), "w.world",
         "map 2 of the list: n.tmx at (640, 0) overlaps m.tmx"},
        {"a map off the grid of maps", world_of({{"m.tmx", 320, 0}}), tmx(tiles), "w.world",
         "m.tmx at (320, 0) is off the grid of 640 × 480 maps"},
        {"a map right of the grid", world_of({{"m.tmx", 16 * 640, 0}}), tmx(tiles), "w.world",
         "m.tmx at (10240, 0) lies outside the 16 × 16 grid of maps"},
        {"a map above the grid", world_of({{"m.tmx", 0, -480}}), tmx(tiles), "w.world", "lies outside the 16 × 16 grid"},
        {"a world of patterns", R"({"patterns":[{"regexp":"m(\\d+).tmx"}],"maps":[]})", tmx(tiles), "w.world",
         "finds its maps by patterns"},
        {"not a world", R"({"type":"map"})", tmx(tiles), "w.world", "not a Tiled world: no list of maps"},
        // What Tiled shows otherwise than the editor draws it, TMX and JSON alike
        {"a layer moved", one, tmx(R"( <layer id="2" name="tiles" width="20" height="15" offsetx="16"><data encoding="csv">)" +
                                   csv_with(10, 4, 2) + "</data></layer>"),
         "m.tmx", "tile layer \"tiles\": offset by (16, 0) pixels"},
        {"a hidden layer", one, tmx(tiles + R"( <objectgroup id="3" name="mobs" visible="0"/>)"), "m.tmx",
         "object layer \"mobs\": hidden in Tiled"},
        {"a faded background", one,
         tmx(R"( <imagelayer id="1" name="background" opacity="0.5"><image source="../data/background/0.bmp"/></imagelayer>)" + tiles),
         "m.tmx", "image layer \"background\": opacity 0.5"},
        {"a tinted layer", one, tmx(R"( <layer id="2" name="tiles" width="20" height="15" tintcolor="#ff0000"><data encoding="csv">)" +
                                    csv_with(10, 4, 2) + "</data></layer>"),
         "m.tmx", "tile layer \"tiles\": tinted #ff0000"},
        {"a parallax layer", one, tmx(tiles + R"( <objectgroup id="3" name="mobs" parallaxy="0.5"/>)"), "m.tmx",
         "object layer \"mobs\": parallax factor 1 × 0.5"},
        {"a hidden mob", one,
         tmx(tiles + mobs(R"(<object id="4" gid="65" x="3" y="35" width="32" height="32" visible="0"/>)")), "m.tmx",
         "object layer \"mobs\", object 4 at (3, 35): hidden in Tiled"},
        {"mobs aligned on their centre, embedded", one,
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="mobs" objectalignment="center"><tile id="3"><image source="character/3/0.png"/></tile></tileset>)" +
             mobs(R"(<object id="4" gid="4" x="3" y="35" width="32" height="32"/>)") + "</map>",
         "m.tmx", "object 4 at (3, 35): tileset \"mobs\" (the map) aligns tile objects \"center\""},
        {"mobs aligned on their top, in a .tsx", one,
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" source="top.tsx"/>)" +
             mobs(R"(<object id="4" gid="4" x="3" y="35" width="32" height="32"/>)") + "</map>",
         "m.tmx", "tileset \"top\" (out/top.tsx) aligns tile objects \"top\""},
        {"mobs of a tileset drawn moved", one,
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="mobs"><tileoffset x="0" y="-4"/><tile id="3"><image source="character/3/0.png"/></tile></tileset>)" +
             mobs(R"(<object id="4" gid="4" x="3" y="35" width="32" height="32"/>)") + "</map>",
         "m.tmx", "tileset \"mobs\" (the map), which Tiled draws moved by 0, -4 pixels (its tileoffset)"},
        {"a JSON layer moved", one, tmj({tmj_tiles(), {{"type", "imagelayer"}, {"name", "background"}, {"offsety", -8}}}),
         "m.tmx", "image layer \"background\": offset by (0, -8) pixels"},
        {"a JSON layer hidden", one, tmj({tmj_tiles(), {{"type", "objectgroup"}, {"name", "mobs"}, {"visible", false}}}),
         "m.tmx", "object layer \"mobs\": hidden in Tiled"},
        {"a JSON layer faded", one, tmj({with(tmj_tiles(), {{"opacity", 0.25}}), tmj_mob()}), "m.tmx",
         "tile layer \"tiles\": opacity 0.25"},
        {"a JSON layer tinted", one, tmj({tmj_tiles(), with(tmj_mob(), {{"tintcolor", "#80ffffff"}})}), "m.tmx",
         "object layer \"mobs\": tinted #80ffffff"},
        {"a JSON layer with parallax", one, tmj({with(tmj_tiles(), {{"parallaxx", 2}})}), "m.tmx",
         "tile layer \"tiles\": parallax factor 2 × 1"},
        {"a JSON mob hidden", one, tmj({tmj_tiles(), tmj_mob({{"visible", false}})}), "m.tmx",
         "object layer \"mobs\", object 4 at (3, 35): hidden in Tiled"},
        {"JSON mobs aligned on their centre, embedded", one,
         tmj({tmj_mob({{"gid", 4}})},
             json::array({{{"firstgid", 1}, {"name", "mobs"}, {"objectalignment", "center"},
                           {"tiles", json::array({{{"id", 3}, {"image", "character/3/0.png"}}})}}})),
         "m.tmx", "tileset \"mobs\" (the map) aligns tile objects \"center\""},
        {"JSON mobs aligned on their right, in a .tsj", one,
         tmj({tmj_mob({{"gid", 4}})}, json::array({{{"firstgid", 1}, {"source", "right.tsj"}}})), "m.tmx",
         "tileset \"right\" (out/right.tsj) aligns tile objects \"bottomright\""},
        {"JSON mobs of a tileset drawn moved", one,
         tmj({tmj_mob({{"gid", 4}})},
             json::array({{{"firstgid", 1}, {"name", "mobs"}, {"tileoffset", {{"x", 2}, {"y", 0}}},
                           {"tiles", json::array({{{"id", 3}, {"image", "character/3/0.png"}}})}}})),
         "m.tmx", "which Tiled draws moved by 2, 0 pixels (its tileoffset)"},
    };
    ScratchDir dir;
    write_pictures("data");
    export_ok(*empty_world(), "data", "out");
    // The external tilesets of the alignment cases are well formed and name a mob picture. The
    // alignment is thus the one thing to refuse: Tiled would read a mob's y as its top edge, or
    // its x as its right edge, where the importer counts from the bottom left.
    write_text("out/top.tsx", R"(<tileset name="top" tilewidth="32" tileheight="32" objectalignment="top"><tile id="3"><image source="character/3/0.png"/></tile></tileset>)");
    write_text("out/right.tsj", R"({"type":"tileset","name":"right","objectalignment":"bottomright","tiles":[{"id":3,"image":"character/3/0.png"}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The texts are not in the level format; they are markers that any write would replace.
        // They are written anew for each case, so a case that damages them fails by itself and
        // does not affect the next.
        write_text("data/level/0", "the user's map file");
        write_text("data/level/0M", "the user's mob file");
        write_text("out/w.world", c.world);
        write_text("out/m.tmx", c.map);
        // The second map is a copy of the first. It is listed just in the overlap case, where it
        // has to exist so that the overlap and not a missing file is what gets reported.
        write_text("out/n.tmx", c.map);

        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled("out/w.world", "data", result));
        // An ASSERT, because calling front() on an empty vector is undefined. Only the first error
        // is looked at, so a case may cause further ones without failing.
        ASSERT_FALSE(result.errors.empty());
        const TILED_ERROR& e = result.errors.front();
        EXPECT_EQ(e.file, std::string("out/") + c.file);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << "got: " << e.message << "\nexpected: " << c.message;
        // Both files are checked, since a refusal that came after the map file was written would
        // leave the mob file alone and go unnoticed with one check.
        EXPECT_EQ(read_text("data/level/0"), "the user's map file");
        EXPECT_EQ(read_text("data/level/0M"), "the user's mob file");
    }
}

TEST(TiledImport, AMobFileThatCannotBeWrittenPutsTheMapFileBack)
{
    ScratchDir dir;
    write_pictures("data");
    auto world = empty_world();
    scatter_tiles(*world, 4);
    export_ok(*world, "data", "out");
    write_text("data/level/0", "the user's map file");
    // The folder takes the name of the mob file and is not empty, so neither writing to it nor
    // renaming a file onto it can succeed. The exported world itself is good, which means that the
    // import gets past reading and fails while saving.
    std::filesystem::create_directories("data/level/0M/in-the-way");  // no file can replace a folder

    TILED_IMPORT result;
    EXPECT_FALSE(import_tiled("out/world.world", "data", result));
    ASSERT_FALSE(result.errors.empty());
    // The error has to name the mob file, which shows that the import failed at the intended step.
    // The map file must then hold its old text: the two files describe one world and may not end
    // up from different ones.
    EXPECT_EQ(result.errors.front().file, "data/level/0M") << result.errors.front().message;
    EXPECT_EQ(read_text("data/level/0"), "the user's map file");
    // Whatever the import needed on the way, such as a temporary file or a backup, must be gone
    // after the failure. The two names allowed are the map file and the folder put in the way.
    for (const auto& entry : std::filesystem::directory_iterator("data/level"))
        EXPECT_TRUE(entry.path().filename() == "0" || entry.path().filename() == "0M") << "left behind: " << entry.path();
}

}  // namespace
