// bench_render — the cost of drawing one map with the software renderer at the editor's
// 1000 × 600, next to a frame that only clears and presents, in the same run: a map full
// of tiles and mobs, the default world as the editor starts on it, and maps of 20,000
// and of two million mobs, in view or not. Each map frame is timed with its picture kept between frames
// (kept:1, what an idle editor draws) and drawn afresh every frame (kept:0, as while
// painting, and what other renderers always do).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench_rig.h"
#include "map.h"
#include "memory.h"

namespace {

namespace fs = std::filesystem;

using benchrig::BenchRig;
using benchrig::draw_default_data;

// What a frame costs before anything is drawn in it: the yardstick of the map and
// panel frames.
void BM_FrameClearPresentOnly(benchmark::State& state)
{
    BenchRig rig;
    if (rig.open(state)) {
        for (auto _ : state) {
            rig.clear();
            SDL_RenderPresent(rig.renderer);
        }
    }
    rig.close();
}
BENCHMARK(BM_FrameClearPresentOnly)->Unit(benchmark::kMicrosecond);

void frames(benchmark::State& state, BenchRig& rig, MOBDATA* selected)
{
    rig.gmap->keep_layer = state.range(0) != 0;
    for (auto _ : state) {
        rig.clear();
        rig.gmap->render(selected);
        SDL_RenderPresent(rig.renderer);
    }
    int tiles = 0;
    for (const auto& column : rig.mem->map[rig.gmap->mapid].tile)
        for (int id : column) tiles += id != 0;
    state.counters["tiles"] = tiles;
    state.counters["mobs"] = static_cast<double>(rig.mem->mobs[rig.gmap->mapid].size());
}

// Map 0 with 300 tiles of the keyed set blended over the background and 200 mobs, one
// of them selected.
void BM_FrameFullMap(benchmark::State& state)
{
    BenchRig rig;
    if (rig.open(state)) {
        rig.fill_world(0);
        rig.mem->map[0].bg = 0;
        rig.mem->tileset = 1;
        for (int i = 0; i < 200; ++i)
            rig.mem->mobs[0].push_back(MOBDATA{i % MOB_TYPES, (i * 37) % 608, (i * 53) % 448});
        frames(state, rig, &rig.mem->mobs[0][100]);
    }
    rig.close();
}
BENCHMARK(BM_FrameFullMap)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The full map under mobs spread over the whole area, the middle one selected: 20,000,
// and two million (a hand-made mob file of some 40 MB), of which MOB_DRAW_CAP are drawn.
void BM_FrameManyMobs(benchmark::State& state)
{
    BenchRig rig;
    if (rig.open(state)) {
        rig.fill_world(0);
        rig.mem->map[0].bg = 0;
        rig.mem->tileset = 1;
        const int count = static_cast<int>(state.range(1));
        std::vector<MOBDATA>& mobs = rig.mem->mobs[0];
        mobs.reserve(static_cast<size_t>(count));
        unsigned seed = 1;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            mobs.push_back(MOBDATA{i % MOB_TYPES, static_cast<int>((seed >> 4) % 640u) - 16,
                                   static_cast<int>((seed >> 14) % 480u) - 16});
        }
        frames(state, rig, &mobs[mobs.size() / 2]);
    }
    rig.close();
}
BENCHMARK(BM_FrameManyMobs)
    ->ArgNames({"kept", "mobs"})
    ->Args({1, 20000})
    ->Args({0, 20000})
    ->Args({1, 2000000})
    ->Args({0, 2000000})
    ->Unit(benchmark::kMicrosecond);

// Two million mobs out of view (left of the map area) before 100 in view: every frame
// looks at all of them to find the ones it draws.
void BM_FrameMobsOutOfView(benchmark::State& state)
{
    BenchRig rig;
    if (rig.open(state)) {
        rig.fill_world(0);
        rig.mem->map[0].bg = 0;
        rig.mem->tileset = 1;
        std::vector<MOBDATA>& mobs = rig.mem->mobs[0];
        mobs.assign(2000000, MOBDATA{1, -100, 100});
        for (int i = 0; i < 100; ++i) mobs.push_back(MOBDATA{i % MOB_TYPES, (i * 37) % 608, (i * 53) % 448});
        frames(state, rig, nullptr);
    }
    rig.close();
}
BENCHMARK(BM_FrameMobsOutOfView)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The default pictures and demo world of tirna-mkdata in a scratch folder, loaded into
// the rig's world and view; false, with the benchmark failed, when they cannot be drawn.
struct DefaultData {
    std::string root;  // the scratch folder; removed by the destructor
    ~DefaultData()
    {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    bool load(benchmark::State& state, BenchRig& rig)
    {
        std::string failed;
        if (!draw_default_data(root, failed)) return rig.fail(state, failed);
        const fs::path data = fs::path(root) / "data";
        rig.mem = new MEMORY;
        rig.mem->data_dir = data.string();
        rig.mem->init_mem(rig.renderer, nullptr);
        rig.gmap = new GMAP;
        rig.gmap->init_gmap(rig.renderer, rig.mem, nullptr);
        return true;
    }
    // The bank's textures are the world's own: released by it, not by the rig.
    static void unload(BenchRig& rig)
    {
        delete rig.gmap;
        rig.gmap = nullptr;
        if (rig.mem) rig.mem->unload();
    }
};

// A frame after an edit, on map 0 of the default pictures (32 px, drawn at 40 px) full
// of tiles of the keyed set, under `mobs` mobs spread over the area, the middle one
// selected, as the editor's frame draws the map (no clear: the kept picture and the panel
// cover the window; the panel is BM_HudRender's). Compare with BM_FrameClearPresentOnly.
// The edit: one tile painted (the brush walks the map, one cell a frame, each a new
// tile), or one mob moved by a cell and back.
enum class EDIT { TILE, MOB };

void frames_after_edits(benchmark::State& state, EDIT edit)
{
    BenchRig rig;
    DefaultData data;
    if (rig.open(state) && data.load(state, rig)) {
        MAPDATA& m = rig.mem->map[0];
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) m.tile[x][y] = 1 + (x * MAP_ROWS + y) % (TILE_TYPES - 1);
        rig.mem->tileset = 1;
        std::vector<MOBDATA>& mobs = rig.mem->mobs[0];
        unsigned seed = 1;
        for (int i = 0; i < state.range(0); ++i) {
            seed = seed * 1103515245u + 12345u;
            mobs.push_back(MOBDATA{i % MOB_TYPES, static_cast<int>((seed >> 4) % 640u) - 16,
                                   static_cast<int>((seed >> 14) % 480u) - 16});
        }
        MOBDATA* selected = &mobs[mobs.size() / 2];
        rig.gmap->window_cleared = false;
        rig.gmap->render(selected);
        int n = 0;
        MOBDATA& moved = mobs[mobs.size() / 3];
        for (auto _ : state) {
            if (edit == EDIT::TILE) {
                const int cell = n++ % (MAP_COLS * MAP_ROWS);
                int& t = m.tile[cell / MAP_ROWS][cell % MAP_ROWS];
                t = t % (TILE_TYPES - 1) + 1;
            } else {
                moved.x += (n++ % 2 == 0) ? 32 : -32;
            }
            rig.gmap->render(selected);
            SDL_RenderPresent(rig.renderer);
        }
        state.counters["mobs"] = static_cast<double>(mobs.size());
    }
    DefaultData::unload(rig);
    rig.close();
}
void BM_FrameAfterPaintingOneTile(benchmark::State& state) { frames_after_edits(state, EDIT::TILE); }
void BM_FrameAfterMovingOneMob(benchmark::State& state) { frames_after_edits(state, EDIT::MOB); }
BENCHMARK(BM_FrameAfterPaintingOneTile)->ArgName("mobs")->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAfterMovingOneMob)->ArgName("mobs")->Arg(200)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Map 0 of the demo world on the default pictures, with the opaque tile set the editor
// starts with: the frame of an idle editor.
void BM_FrameDefaultWorld(benchmark::State& state)
{
    BenchRig rig;
    if (rig.open(state)) {
        std::string pattern, failed;
        const bool drawn = draw_default_data(pattern, failed);
        const fs::path data = fs::path(pattern) / "data";
        if (drawn) {
            rig.mem = new MEMORY;
            rig.mem->data_dir = data.string();
            rig.mem->init_mem(rig.renderer, nullptr);
            rig.gmap = new GMAP;
            rig.gmap->init_gmap(rig.renderer, rig.mem, nullptr);
            frames(state, rig, nullptr);
            // The bank's textures are the world's own: released by it, not by the rig.
            delete rig.gmap;
            rig.gmap = nullptr;
            rig.mem->unload();
        } else {
            rig.fail(state, failed);
        }
        std::error_code ec;
        if (!pattern.empty()) fs::remove_all(pattern, ec);
    }
    rig.close();
}
BENCHMARK(BM_FrameDefaultWorld)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
