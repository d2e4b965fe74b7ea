// bench_check — tirna check of a full world (every tile non-empty) with 20,000 mobs, next
// to the editor's own load of the same files: the level files alone, then with the
// pictures, which the checker loads through the editor's texture bank as the editor does.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "check.h"
#include "memory.h"

namespace {

namespace fs = std::filesystem;

constexpr int MOBS = 20000;

// The world and pictures of the sizes of the default data, written once into a scratch
// folder that lives as long as the program.
class BenchWorld {
public:
    BenchWorld()
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-check-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        data = (root_ / "data").string();
        fs::create_directories(level_dir_path(data));
        auto m = std::make_unique<MEMORY>();
        unsigned n = 1;
        for (MAPDATA& d : m->map)
            for (auto& column : d.tile)
                for (int& t : column) t = static_cast<int>(1 + (n = n * 1103515245u + 12345u) % (TILE_TYPES - 1));
        for (int i = 0; i < MOBS; ++i)
            m->mobs[i * 7 % MAP_COUNT].push_back({i % MOB_TYPES, (i * 37) % 608, (i * 91) % 448});
        ok = m->save_map(map_file_path(data)) && m->save_mobs(mob_file_path(data));
        picture(background_path(0, data), 640, 480);
        for (int t = 1; t < TILE_TYPES; ++t) picture(tile_path(t, data), 32, 32);
        for (int k = 0; k < MOB_TYPES; ++k) picture(sprite_path(k, data), 32, 32);
    }
    ~BenchWorld()
    {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    std::string data;  // the data folder
    bool        ok = false;

private:
    void picture(const std::string& path, int w, int h)
    {
        fs::create_directories(fs::path(path).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        if (!s) {
            ok = false;
            return;
        }
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 120, 200));
        ok = ok && SDL_SaveBMP(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
    }

    fs::path root_;
};

BenchWorld& world()
{
    static BenchWorld w;
    return w;
}

// A software renderer on a small surface, as the checker makes for the bank.
struct SoftRenderer {
    SDL_Surface*  surface  = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~SoftRenderer()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// What init_mem does with the files: the pictures when asked, the maps, the mobs.
void editor_load(benchmark::State& state, bool pictures)
{
    if (!world().ok) return state.SkipWithError("cannot write the bench world");
    SoftRenderer soft;
    for (auto _ : state) {
        auto m = std::make_unique<MEMORY>();
        m->data_dir = world().data;
        if (pictures) {
            m->renderer = soft.renderer;
            m->tex = new TEXBANK;
            m->load_texture();
        }
        m->load_maps();
        m->load_mobs();
        benchmark::DoNotOptimize(m->mobs[0].data());
        m->unload();
    }
}

void check(benchmark::State& state, bool pictures)
{
    if (!world().ok) return state.SkipWithError("cannot write the bench world");
    CHECK_INPUT input;
    input.data_dir = world().data;
    input.pictures = pictures;
    for (auto _ : state) {
        const CHECK_RESULT r = check_world(input);
        if (!r.findings.empty() || r.mobs != MOBS) return state.SkipWithError("the bench world is not clean");
        benchmark::DoNotOptimize(r.tiles);
    }
}

void BM_World20000Mobs_EditorLoadsLevelFiles(benchmark::State& s) { editor_load(s, false); }
void BM_World20000Mobs_CheckLevelFiles(benchmark::State& s) { check(s, false); }
void BM_World20000Mobs_EditorLoadsWithPictures(benchmark::State& s) { editor_load(s, true); }
void BM_World20000Mobs_CheckWithPictures(benchmark::State& s) { check(s, true); }

}  // namespace

BENCHMARK(BM_World20000Mobs_EditorLoadsLevelFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World20000Mobs_CheckLevelFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World20000Mobs_EditorLoadsWithPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_World20000Mobs_CheckWithPictures)->Unit(benchmark::kMillisecond);
