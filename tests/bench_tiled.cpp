// bench_tiled — the round trip with Tiled on a full world: every tile non-empty, every
// background used, 10,000 mobs, pictures of the default sizes plus one background that
// is not 640 × 480 (so each export also stretches a copy). Export writes the 256 maps,
// the tilesets, the copies and the world file; import reads them all back and writes
// the two level files through the safe writers.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "memory.h"
#include "tiled_export.h"
#include "tiled_import.h"
#include "tiled_level_import.h"
#include "tiled_layout.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder with the pictures of a data folder, removed after the benchmark.
class PictureFolder {
public:
    PictureFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        data = (fs::path(path_) / "data").string();
        out = (fs::path(path_) / "tiled").string();
        back = (fs::path(path_) / "back").string();
        picture(background_path(0, data), MAP_PX_W, MAP_PX_H);
        picture(background_path(1, data), 800, 600);
        for (int n = 1; n < TILE_TYPES; ++n) picture(tile_path(n, data), TILE_PX, TILE_PX);
        for (int k = 0; k < MOB_TYPES; ++k) picture(sprite_path(k, data), MOB_BOX, MOB_BOX);
    }
    ~PictureFolder()
    {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    std::string data;  // the data folder
    std::string out;   // the export
    std::string back;  // the data folder the import writes

private:
    static void picture(const std::string& path, int w, int h)
    {
        fs::create_directories(fs::path(path).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 120, 200));
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
    }

    std::string path_;
};

std::unique_ptr<MEMORY> full_world()
{
    auto m = std::make_unique<MEMORY>();
    unsigned n = 1;
    for (MAPDATA& d : m->map) {
        d.bg = static_cast<int>(n % 2);
        for (auto& column : d.tile)
            for (int& t : column) t = static_cast<int>(1 + (n = n * 1103515245u + 12345u) % (TILE_TYPES - 1));
    }
    for (int i = 0; i < 10000; ++i)
        m->mobs[i * 7 % MAP_COUNT].push_back({i % MOB_TYPES, (i * 37) % 700 - 30, (i * 91) % 520 - 20});
    return m;
}

bool exported(benchmark::State& state, const MEMORY& world, const PictureFolder& dir)
{
    TILED_EXPORT result;
    std::string error;
    if (export_tiled(world, dir.data, dir.out, result, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

bool imported(benchmark::State& state, const PictureFolder& dir)
{
    TILED_IMPORT result;
    if (import_tiled(dir.out + "/" + TILED_WORLD_FILE, dir.back, result)) return true;
    state.SkipWithError(result.errors.empty() ? "import failed" : result.errors.front().message.c_str());
    return false;
}

void BM_FullWorld_ExportTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = full_world();
    for (auto _ : state)
        if (!exported(state, *world, dir)) return;
}

void BM_FullWorld_ImportTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = full_world();
    if (!exported(state, *world, dir)) return;
    for (auto _ : state)
        if (!imported(state, dir)) return;
}

void BM_FullWorld_RoundTripTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = full_world();
    for (auto _ : state)
        if (!exported(state, *world, dir) || !imported(state, dir)) return;
}

}  // namespace

BENCHMARK(BM_FullWorld_ExportTiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_ImportTiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_RoundTripTiled)->Unit(benchmark::kMillisecond);
