// Tiled itself as the client of `tirna export-tiled` and `tirna import-tiled`: Tiled's
// command line reads every map we export and holds our tiles, mobs and backgrounds; the
// maps Tiled rewrites (tilesets embedded, JSON, layer data in base64, zlib and gzip) come
// back as the same level files; and tmxrasterizer draws an exported map as `tirna render`
// draws it.
//
// The world is the default one from tirna-mkdata, with mobs on every edge of the grid's
// corner maps, mobs at negative positions, many mobs on one map, and a background that is
// not 640 × 480. Tiled runs one process per map; two run at a time.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "memory.h"
#include "prog_support.h"
#include "support.h"
#include "tiled_encoding.h"
#include "tiled_file.h"
#include "tiled_import.h"
#include "tiled_layout.h"

extern char** environ;

using namespace testsupport;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

//-----------------------------------------------------------------------------
// Processes
//-----------------------------------------------------------------------------

// Runs a program with its output into `log`; its exit status, or -1 if it did not start.
int run(const std::vector<std::string>& args, const fs::path& log)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// job(i) for i in 0..count − 1, two at a time: Tiled starts a Qt application per map, and
// CTest runs these tests beside the others.
void in_parallel(int count, const std::function<void(int)>& job)
{
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w)
        workers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) job(i);
        });
    for (std::thread& t : workers) t.join();
}

std::string map_name(int mapid, const std::string& extension)
{
    return fs::path(tiled_map_file(mapid)).replace_extension(extension).string();
}

//-----------------------------------------------------------------------------
// The world and its export
//-----------------------------------------------------------------------------

constexpr int SMALL_BG = 5;  // a 320 × 240 background, after the five of the default data

class TiledWorld {
public:
    ScratchDir dir;       // the working folder for the test
    std::string data = "data";
    std::string out  = "out";
    std::unique_ptr<MEMORY> world = std::make_unique<MEMORY>();  // as written to data/level
    std::string maps, mobs;  // the level files' bytes

    // The default world alone, or with the additions above.
    explicit TiledWorld(bool additions)
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fs::create_directories("xdg");
        fs::permissions("xdg", fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", (dir.path() / "xdg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path() / "xdg").c_str(), 1);  // Tiled's settings stay here
        EXPECT_EQ(run({MKDATA_EXE, "pictures", data}, "mkdata.log"), 0) << read_text("mkdata.log");
        EXPECT_EQ(run({MKDATA_EXE, "demo-world", data}, "mkdata.log"), 0) << read_text("mkdata.log");
        world->data_dir = data;
        world->load_maps();
        world->load_mobs();
        if (additions) add_to_world();
        maps = read_text(map_file_path(data));
        mobs = read_text(mob_file_path(data));
        EXPECT_EQ(tirna({"export-tiled", out, "--data", data}), 0) << read_text("tirna.log");
    }

    int tirna(std::vector<std::string> args)
    {
        args.insert(args.begin(), TIRNA_EXE);
        return run(args, "tirna.log");
    }

    // Imports `world_file` into a data folder of its own; its level files' bytes.
    std::pair<std::string, std::string> imported(const std::string& world_file)
    {
        const std::string back = "back-" + fs::path(world_file).stem().string();
        EXPECT_EQ(tirna({"import-tiled", world_file, "--data", back}), 0) << read_text("tirna.log");
        return {read_text(map_file_path(back)), read_text(mob_file_path(back))};
    }

    // A world file beside the maps Tiled wrote into `folder`, placed as ours are.
    std::string world_of(const std::string& folder, const std::function<std::string(int)>& file)
    {
        json list = json::array();
        for (int mapid = 0; mapid < MAP_COUNT; ++mapid)
            list.push_back({{"fileName", file(mapid)}, {"x", grid_column(mapid) * MAP_PX_W}, {"y", grid_row(mapid) * MAP_PX_H}});
        const std::string path = folder + "/rewritten.world";
        write_text(path, json{{"type", "world"}, {"maps", list}}.dump(1));
        return path;
    }

private:
    // The editor draws a mob at its position × 1.25 truncated to whole pixels; Tiled at the
    // exact product. Mobs at multiples of 4 map pixels stand on whole pixels in both, and
    // map 34 keeps positions that do not.
    void add_to_world()
    {
        for (int mapid : {0, 15, 240, 255})
            for (int k = 0; k < MOB_TYPES; ++k) {
                auto& list = world->mobs[mapid];
                list.push_back({k, -MOB_BOX / 2, k * 40});
                list.push_back({k, MAP_PX_W - MOB_BOX / 2, k * 40 + 8});
                list.push_back({k, k * 56, -MOB_BOX / 2});
                list.push_back({k, k * 56 + 4, MAP_PX_H - MOB_BOX / 2});
            }
        std::mt19937 rng(77);
        world->mobs[34] = {{1, -1, -1}, {2, -31, -33}, {3, -640, -480}, {4, -100, 5}, {5, 10, -7}, {6, 613, 451}};
        for (int i = 0; i < 40; ++i)
            world->mobs[34].push_back({static_cast<int>(rng() % MOB_TYPES), static_cast<int>(rng() % 660) - 10,
                                       static_cast<int>(rng() % 500) - 10});
        world->map[77] = world->map[1];
        for (int i = 0; i < 300; ++i)
            world->mobs[77].push_back({static_cast<int>(rng() % MOB_TYPES), 4 * static_cast<int>(rng() % 165) - 8,
                                       4 * static_cast<int>(rng() % 125) - 8});
        // Pixel noise, the hardest picture to stretch alike, at a size that is not the map's.
        SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 24, SDL_PIXELFORMAT_RGB24);
        auto* px = static_cast<Uint8*>(small->pixels);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320 * 3; ++x) px[y * small->pitch + x] = static_cast<Uint8>(rng());
        SDL_SaveBMP(small, background_path(SMALL_BG, data).c_str());
        SDL_FreeSurface(small);
        world->map[17].bg = SMALL_BG;
        world->map[77].bg = SMALL_BG;
        EXPECT_TRUE(world->save_map(map_file_path(data)));
        EXPECT_TRUE(world->save_mobs(mob_file_path(data)));
    }
};

//-----------------------------------------------------------------------------
// Re-encoding a layer as Tiled would save it
//-----------------------------------------------------------------------------

// Our CSV layer as base64 data, compressed as `compression` says ("" for none).
void reencode(const std::string& from, const std::string& to, const std::string& compression)
{
    pugi::xml_document doc;
    doc.load_file(from.c_str());
    pugi::xml_node data = doc.child("map").find_child_by_attribute("layer", "name", LAYER_TILES).child("data");
    std::string bytes;
    std::stringstream csv(data.text().get());
    std::string token;
    while (std::getline(csv, token, ',')) {
        const uint32_t g = static_cast<uint32_t>(std::stoul(token));
        for (int b = 0; b < 4; ++b) bytes += static_cast<char>((g >> (8 * b)) & 0xFF);
    }
    if (compression == "zlib") bytes = deflated(bytes, 15);
    if (compression == "gzip") bytes = deflated(bytes, 31);
    data.attribute("encoding") = "base64";
    if (!compression.empty()) data.append_attribute("compression") = compression.c_str();
    data.text().set(base64(bytes).c_str());
    doc.save_file(to.c_str());
}

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

// Pixels as 0xAARRGGBB, row by row; empty when the picture cannot be read.
std::vector<Uint32> pixels_of(const std::string& path, int& w, int& h)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    w = argb->w;
    h = argb->h;
    std::vector<Uint32> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(y * w)], static_cast<Uint8*>(argb->pixels) + y * argb->pitch, 4u * w);
    SDL_FreeSurface(argb);
    return px;
}

// A channel of a pixel composed over black, as the editor's cleared screen shows it.
int over_black(Uint32 p, int shift) { return static_cast<int>(((p >> shift) & 0xFF) * (p >> 24) / 255); }

//-----------------------------------------------------------------------------
// Tests
//-----------------------------------------------------------------------------

TEST(TiledCli, TheDefaultWorldComesBackByteForByte)
{
    TiledWorld w(false);
    const auto [maps, mobs] = w.imported(w.out + "/" + TILED_WORLD_FILE);
    EXPECT_TRUE(maps == w.maps) << "the map file differs";
    EXPECT_TRUE(mobs == w.mobs) << "the mob file differs";
}

// Tiled's JSON of each map holds our tiles in their places, our mobs in order and our
// background; the JSON maps then come back as the same level files.
TEST(TiledCli, TiledReadsEveryExportedMapAndItsJsonComesBack)
{
    TiledWorld w(true);
    fs::create_directories("json");
    std::vector<int> status(MAP_COUNT, -1);
    in_parallel(MAP_COUNT, [&](int mapid) {
        status[mapid] = run({TILED_EXE, "--export-map", w.out + "/" + tiled_map_file(mapid), "json/" + map_name(mapid, ".json")},
                            "json/" + map_name(mapid, ".log"));
    });
    const int background_count = static_cast<int>(get_all_files_names_within_folder(background_dir_path(w.data)).size());
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        SCOPED_TRACE("map " + std::to_string(mapid));
        ASSERT_EQ(status[mapid], 0) << read_text("json/" + map_name(mapid, ".log"));
        const json j = json::parse(read_text("json/" + map_name(mapid, ".json")));
        uint32_t tiles_first = 0, mobs_first = 0;
        for (const json& t : j["tilesets"]) {
            if (t["source"].get<std::string>().find(TILED_TILES_TSX) != std::string::npos) tiles_first = t["firstgid"];
            if (t["source"].get<std::string>().find(TILED_MOBS_TSX) != std::string::npos) mobs_first = t["firstgid"];
        }
        ASSERT_TRUE(tiles_first && mobs_first) << "our two tilesets";
        for (const json& layer : j["layers"]) {
            if (layer["type"] == "tilelayer") {
                ASSERT_EQ(layer["data"].size(), size_t(MAP_COLS * MAP_ROWS));
                for (int i = 0; i < MAP_COLS * MAP_ROWS; ++i) {
                    const int tile = w.world->map[mapid].tile[i % MAP_COLS][i / MAP_COLS];
                    ASSERT_EQ(layer["data"][i].get<uint32_t>(), tile ? tiles_first + uint32_t(tile) : 0u)
                        << "column " << i % MAP_COLS << ", row " << i / MAP_COLS;
                }
            } else if (layer["type"] == "objectgroup") {
                const auto& mobs = w.world->mobs[mapid];
                ASSERT_EQ(layer["objects"].size(), mobs.size());
                for (size_t i = 0; i < mobs.size(); ++i) {
                    const json& o = layer["objects"][i];
                    EXPECT_EQ(o["gid"].get<uint32_t>(), mobs_first + uint32_t(mobs[i].id)) << "mob " << i;
                    EXPECT_EQ(o["x"].get<double>(), mobs[i].x) << "mob " << i;
                    EXPECT_EQ(o["y"].get<double>(), mobs[i].y + MOB_BOX) << "mob " << i;
                }
            } else if (layer["type"] == "imagelayer") {
                const int bg = w.world->map[mapid].bg;
                const std::string image = layer["image"];
                if (bg < 0 || bg >= background_count) {
                    EXPECT_EQ(image, "");
                    continue;
                }
                const std::string want = bg == SMALL_BG ? background_path(bg, w.out) : background_path(bg, w.data);
                EXPECT_TRUE(fs::equivalent(fs::path("json") / image, want)) << image << " is not " << want;
            }
        }
    }
    const auto [maps, mobs] = w.imported(w.world_of("json", [](int m) { return map_name(m, ".json"); }));
    EXPECT_TRUE(maps == w.maps) << "the map file differs";
    EXPECT_TRUE(mobs == w.mobs) << "the mob file differs";
}

TEST(TiledCli, MapsTiledRewroteWithTheirTilesetsEmbeddedComeBack)
{
    TiledWorld w(true);
    fs::create_directories("embedded");
    std::vector<int> status(MAP_COUNT, -1);
    in_parallel(MAP_COUNT, [&](int mapid) {
        status[mapid] = run({TILED_EXE, "--export-map", "--embed-tilesets", w.out + "/" + tiled_map_file(mapid),
                             "embedded/" + tiled_map_file(mapid)},
                            "embedded/" + map_name(mapid, ".log"));
    });
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid)
        ASSERT_EQ(status[mapid], 0) << "map " << mapid << ": " << read_text("embedded/" + map_name(mapid, ".log"));
    pugi::xml_document one;
    one.load_file("embedded/map-017.tmx");
    ASSERT_FALSE(one.child("map").child("tileset").attribute("source")) << "Tiled embedded the tileset";

    const auto [maps, mobs] = w.imported(w.world_of("embedded", [](int m) { return tiled_map_file(m); }));
    EXPECT_TRUE(maps == w.maps) << "the map file differs";
    EXPECT_TRUE(mobs == w.mobs) << "the mob file differs";
}

// Tiled keeps a map's layer format when it rewrites it: our maps re-encoded in base64,
// zlib and gzip, then written by Tiled as TMX (even maps) and JSON (odd maps).
TEST(TiledCli, LayerDataTiledWritesInBase64ZlibAndGzipComesBack)
{
    TiledWorld w(true);
    const char* compressions[] = {"", "zlib", "gzip"};
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid)
        reencode(w.out + "/" + tiled_map_file(mapid), w.out + "/" + map_name(mapid, ".b64.tmx"), compressions[mapid % 3]);
    fs::create_directories("encoded");
    auto target = [](int mapid) { return map_name(mapid, mapid % 2 ? ".json" : ".tmx"); };
    std::vector<int> status(MAP_COUNT, -1);
    in_parallel(MAP_COUNT, [&](int mapid) {
        status[mapid] = run({TILED_EXE, "--export-map", w.out + "/" + map_name(mapid, ".b64.tmx"), "encoded/" + target(mapid)},
                            "encoded/" + map_name(mapid, ".log"));
    });
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        SCOPED_TRACE("map " + std::to_string(mapid));
        ASSERT_EQ(status[mapid], 0) << read_text("encoded/" + map_name(mapid, ".log"));
        std::string encoding, compression;
        if (mapid % 2) {
            const json map = json::parse(read_text("encoded/" + target(mapid)));
            for (const json& layer : map["layers"])
                if (layer["type"] == "tilelayer") {
                    encoding = layer.value("encoding", "");
                    compression = layer.value("compression", "");
                }
        } else {
            pugi::xml_document doc;
            doc.load_file(("encoded/" + target(mapid)).c_str());
            const pugi::xml_node data = doc.child("map").child("layer").child("data");
            encoding = data.attribute("encoding").value();
            compression = data.attribute("compression").value();
        }
        EXPECT_EQ(encoding, "base64") << "Tiled kept the layer's encoding";
        EXPECT_EQ(compression, compressions[mapid % 3]) << "Tiled kept the layer's compression";
    }
    const auto [maps, mobs] = w.imported(w.world_of("encoded", target));
    EXPECT_TRUE(maps == w.maps) << "the map file differs";
    EXPECT_TRUE(mobs == w.mobs) << "the mob file differs";
}

// Maps with tiles, mobs (on the edges, off the map, many on top of each other) and a
// background that is not 640 × 480 are drawn alike, pixel for pixel. (Map 34 is not among
// them: where a mob's window position is not whole, the editor truncates it and Tiled does
// not, so the sprite stands and samples its picture up to a pixel apart.)
TEST(TiledCli, TmxrasterizerDrawsAnExportedMapAsTirnaRenderDoes)
{
    TiledWorld w(true);
    for (int mapid : {0, 1, 16, 17, 32, 77, 255}) {
        SCOPED_TRACE("map " + std::to_string(mapid));
        const std::string tiled_png = map_name(mapid, ".tiled.png"), ours_png = map_name(mapid, ".tirna.png");
        ASSERT_EQ(run({TMXRASTERIZER_EXE, "--no-smoothing", "--scale", "1.25", w.out + "/" + tiled_map_file(mapid), tiled_png},
                      "raster.log"),
                  0)
            << read_text("raster.log");
        ASSERT_EQ(w.tirna({"render", "--map", std::to_string(mapid), "--plain", "--data", w.data, ours_png}), 0)
            << read_text("tirna.log");
        int tw = 0, th = 0, ow = 0, oh = 0;
        const std::vector<Uint32> tiled = pixels_of(tiled_png, tw, th), ours = pixels_of(ours_png, ow, oh);
        ASSERT_FALSE(tiled.empty() || ours.empty());
        ASSERT_EQ(tw, ow);
        ASSERT_EQ(th, oh);
        int differing = 0;
        std::string first;
        for (size_t i = 0; i < ours.size(); ++i) {
            bool alike = true;
            for (int shift : {16, 8, 0}) alike = alike && std::abs(over_black(tiled[i], shift) - over_black(ours[i], shift)) <= 2;
            if (alike || differing++ >= 5) continue;
            char text[96];
            std::snprintf(text, sizeof text, " (%zu, %zu): Tiled %08x, tirna %08x", i % size_t(ow), i / size_t(ow), tiled[i],
                          ours[i]);
            first += text;
        }
        EXPECT_EQ(differing, 0) << "pixels that differ by more than 2, the first:" << first;
    }
}

// The map bounds of the import are room for 2,000,000 mobs as Tiled writes them at their
// longest (positions of 11 digits), in JSON and in TMX: a map of 3,000 such mobs that
// Tiled rewrote takes per mob, over the same map without them, no more bytes than the
// room of its form gives one (with a quarter to spare for ids of 7 digits), and it is
// read within a parse bound of a small room plus the objects and values (JSON) or
// elements and attributes (TMX) the bound gives a mob, and TMX within its bytes.
TEST(TiledCli, AMobAsTiledWritesItAtItsLongestFitsTheRoomOfAMob)
{
    TiledWorld w(false);
    constexpr int MAPID = 9;
    constexpr size_t MOBS = 3000;
    const size_t had = w.world->mobs[MAPID].size();
    for (size_t i = 0; i < MOBS; ++i)
        w.world->mobs[MAPID].push_back({MOB_TYPES - 1, INT_MIN + 1 + static_cast<int>(i), INT_MIN + 1});
    ASSERT_TRUE(w.world->save_mobs(mob_file_path(w.data)));
    ASSERT_EQ(w.tirna({"export-tiled", "long", "--data", w.data}), 0) << read_text("tirna.log");
    const std::string map = tiled_map_file(MAPID);
    fs::create_directories("rewritten");
    fs::create_directories("base");
    const struct {
        const char* form;
        size_t      object_room;  // bytes of one mob in this form
    } forms[] = {{".json", TILED_JSON_OBJECT_ROOM}, {".tmx", TILED_TMX_OBJECT_ROOM}};
    for (const auto& [form, object_room] : forms) {
        SCOPED_TRACE(form);
        const std::string rewritten = map_name(MAPID, form);
        ASSERT_EQ(run({TILED_EXE, "--export-map", "long/" + map, "rewritten/" + rewritten}, "tiled.log"), 0) << read_text("tiled.log");
        ASSERT_EQ(run({TILED_EXE, "--export-map", w.out + "/" + map, "base/" + rewritten}, "tiled.log"), 0) << read_text("tiled.log");
        const size_t per_mob = (fs::file_size("rewritten/" + rewritten) - fs::file_size("base/" + rewritten)) / MOBS;
        EXPECT_LE(per_mob * 5 / 4, object_room) << "Tiled writes a mob in " << per_mob << " bytes";

        const json list = {{"maps", {{{"fileName", rewritten}, {"x", grid_column(MAPID) * MAP_PX_W}, {"y", grid_row(MAPID) * MAP_PX_H}}}}};
        write_text("rewritten/one.world", list.dump());
        const TILED_PARSE_BOUND real = tiled_parse_bound;
        constexpr size_t ROOM = 1000;  // a map without mobs, as Tiled writes it: its keys, values and the tile list
        const size_t mobs = had + MOBS;
        tiled_parse_bound = {ROOM + mobs * TILED_OBJECTS_PER_MOB, ROOM + mobs * TILED_JSON_NODES_PER_MOB,
                             ROOM + mobs * TILED_XML_NODES_PER_MOB, fs::file_size("base/" + rewritten) + MOBS * object_room};
        MEMORY back;
        TILED_IMPORT result;
        const bool read = read_tiled_world("rewritten/one.world", back, result, true);
        tiled_parse_bound = real;
        ASSERT_TRUE(read) << (result.errors.empty() ? "" : result.errors.front().message);
        EXPECT_EQ(back.mobs[MAPID].size(), had + MOBS);
    }
}

}  // namespace
