// fuzz_tiled — import-tiled's reader fed any bytes as a map that a world lists, in a
// folder holding a world file and the export's two tilesets. Built twice: fuzz_tiled_tmx
// takes the inputs that begin as XML does, fuzz_tiled_json the others, so each spends its
// time on one front end. It must never crash, hang or leak; a refusal is one line of
// bounded length; a map read whole holds only tile ids and mob types the editor has.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "memory.h"
#include "tiled_import.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t MESSAGE_MAX = 2000;  // a refusal quotes a value's start, never the whole

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A scratch folder with the world and the tilesets the inputs refer to, removed at exit.
const fs::path& folder()
{
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("fuzz_tiled." + std::to_string(getpid()));
        fs::create_directories(d);
        write_file(d / "w.world", R"({"type":"world","maps":[{"fileName":"m.tmx","x":0,"y":0}]})");
        write_file(d / "tiles.tsx",
                   R"(<tileset name="tiles" tilewidth="32" tileheight="32" tilecount="3" columns="0">)"
                   R"(<tile id="1"><image source="map/1/0.png"/></tile><tile id="2"><image source="map/2/0.png"/></tile>)"
                   R"(<tile id="60"><image source="map/60/0.png"/></tile></tileset>)");
        write_file(d / "mobs.tsj",
                   R"({"type":"tileset","name":"mobs","tiles":[{"id":0,"image":"character/0/0.png"},)"
                   R"({"id":10,"image":"character/10/0.png"}]})");
        static const char* const left = strdup(d.c_str());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(left, ec);
        });
        return d;
    }();
    return dir;
}

bool looks_like_xml(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n') continue;
        return data[i] == '<';
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef FUZZ_TILED_XML
    if (!looks_like_xml(data, size)) return -1;
#else
    if (looks_like_xml(data, size)) return -1;
#endif
    write_file(folder() / "m.tmx", std::string(reinterpret_cast<const char*>(data), size));
    auto world = std::make_unique<MEMORY>();
    TILED_IMPORT result;
    if (!read_tiled_world((folder() / "w.world").string(), *world, result)) {
        for (const TILED_ERROR& e : result.errors)
            if (e.message.size() > MESSAGE_MAX || e.message.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    for (const MAPDATA& m : world->map) {
        for (const auto& column : m.tile)
            for (int t : column)
                if (t < 0 || t >= TILE_TYPES) std::abort();
    }
    for (const auto& mobs : world->mobs)
        for (const MOBDATA& mob : mobs)
            if (mob.id < 0 || mob.id >= MOB_TYPES) std::abort();
    return 0;
}
