// bench_overview — the world overview with the software renderer at the editor's
// 1000 × 600: its first opening (its first frame, and all its frames until every thumbnail
// is drawn: a big world opens in parts), on the default world, on
// a world whose every map is full of tiles and mobs, and on one of 2,000,000 mobs; and an
// idle frame of the open overview next to an idle frame of the map view, in the same run,
// on the default world and on the big one; and the frame after a save of the big one.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench_rig.h"
#include "map.h"
#include "memory.h"
#include "overview.h"
#include "prog.h"

namespace {

namespace fs = std::filesystem;

using benchrig::BenchRig;
using benchrig::draw_default_data;

constexpr int WORLD_DEFAULT = 0;  // the demo world on the default pictures
constexpr int WORLD_FULL    = 1;  // every map: 300 keyed tiles and 50 mobs
constexpr int WORLD_BIG     = 2;  // the default world with 2,000,000 mobs spread over its maps
constexpr int BIG_MOBS      = 2000000;

// The world of `which` into rig.mem and rig.gmap; false, with the benchmark skipped, when
// the default world cannot be drawn. `folder` is removed by the caller.
bool make_world(benchmark::State& state, BenchRig& rig, int which, std::string& folder)
{
    if (which == WORLD_FULL) {
        rig.fill_world(0);
        rig.mem->tileset = TILESET_KEYED;
        for (int m = 0; m < MAP_COUNT; ++m) {
            rig.mem->map[m] = rig.mem->map[0];
            rig.mem->map[m].tile[m % MAP_COLS][m % MAP_ROWS] = 1 + m % (TILE_TYPES - 1);  // no two alike
            for (int i = 0; i < 50; ++i)
                rig.mem->mobs[m].push_back(MOBDATA{i % MOB_TYPES, (i * 37 + m) % 608, (i * 53) % 448});
        }
        rig.mem->saved = rig.mem->level_text();
        return true;
    }
    std::string failed;
    if (!draw_default_data(folder, failed)) return rig.fail(state, failed);
    const fs::path data = fs::path(folder) / "data";
    rig.mem = new MEMORY;
    rig.mem->data_dir = data.string();
    rig.mem->init_mem(rig.renderer, nullptr);
    rig.gmap = new GMAP;
    rig.gmap->init_gmap(rig.renderer, rig.mem, nullptr);
    if (which == WORLD_BIG) {
        for (int i = 0; i < BIG_MOBS; ++i)
            rig.mem->mobs[i % MAP_COUNT].push_back(MOBDATA{i % MOB_TYPES, (i * 37) % 608, (i * 53) % 448});
        rig.mem->saved = rig.mem->level_text();
    }
    return true;
}

void release_world(BenchRig& rig, int which, const std::string& folder)
{
    if (which != WORLD_FULL && rig.mem) {
        // The bank's textures are the world's own: released by it, not by the rig.
        delete rig.gmap;
        rig.gmap = nullptr;
        rig.mem->unload();
    }
    std::error_code ec;
    if (!folder.empty()) fs::remove_all(folder, ec);
}

// The shell as the overview sees it: the window's sizes and no panel font.
void set_shell(PROG& p)
{
    p.win_w = START_WIN_W;
    p.win_h = START_WIN_H;
    p.panel_w = START_PANEL_W;
}

// Tab pressed: a fresh overview (no textures yet) opened and drawn once, then presented.
void BM_OverviewFirstOpening(benchmark::State& state)
{
    BenchRig rig;
    std::string folder;
    const int which = static_cast<int>(state.range(0));
    if (rig.open(state) && make_world(state, rig, which, folder)) {
        PROG p;
        set_shell(p);
        for (auto _ : state) {
            auto ov = std::make_unique<OVERVIEW>();
            ov->init_overview(rig.renderer, rig.mem, rig.gmap);
            ov->show(0, 0);
            rig.clear();
            ov->render(p);
            SDL_RenderPresent(rig.renderer);
            state.PauseTiming();
            ov.reset();
            state.ResumeTiming();
        }
    }
    release_world(rig, which, folder);
    rig.close();
}
BENCHMARK(BM_OverviewFirstOpening)
    ->ArgName("world")
    ->Arg(WORLD_DEFAULT)
    ->Arg(WORLD_FULL)
    ->Arg(WORLD_BIG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Tab pressed and the frames drawn until every thumbnail is (busy() false): on a big world
// the opening in parts, whole; the time of all 256 thumbnails in one frame as before.
void BM_OverviewWholeOpening(benchmark::State& state)
{
    BenchRig rig;
    std::string folder;
    const int which = static_cast<int>(state.range(0));
    if (rig.open(state) && make_world(state, rig, which, folder)) {
        PROG p;
        set_shell(p);
        int frames = 0;
        for (auto _ : state) {
            auto ov = std::make_unique<OVERVIEW>();
            ov->init_overview(rig.renderer, rig.mem, rig.gmap);
            ov->show(0, 0);
            frames = 0;
            do {
                rig.clear();
                ov->render(p);
                SDL_RenderPresent(rig.renderer);
                ++frames;
            } while (ov->busy() && frames < 1000);
            state.PauseTiming();
            ov.reset();
            state.ResumeTiming();
        }
        state.counters["frames"] = frames;
    }
    release_world(rig, which, folder);
    rig.close();
}
BENCHMARK(BM_OverviewWholeOpening)
    ->ArgName("world")
    ->Arg(WORLD_DEFAULT)
    ->Arg(WORLD_BIG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// An idle frame as the editor draws it: the map view with its kept picture (overview:0),
// or the open overview with its thumbnails drawn (overview:1), whose state the shell's
// gate asks for first; on the default world (big:0) or with 2,000,000 mobs (big:1).
void BM_IdleFrame(benchmark::State& state)
{
    BenchRig rig;
    std::string folder;
    const int which = state.range(1) != 0 ? WORLD_BIG : WORLD_DEFAULT;
    if (rig.open(state) && make_world(state, rig, which, folder)) {
        PROG p;
        set_shell(p);
        auto ov = std::make_unique<OVERVIEW>();  // its copies of the world would crowd the stack
        ov->init_overview(rig.renderer, rig.mem, rig.gmap);
        if (state.range(0) != 0) {
            ov->show(0, 0);
            ov->render(p);  // the first opening, not timed
        }
        for (auto _ : state) {
            rig.clear();
            if (ov->open) benchmark::DoNotOptimize(ov->state());
            else rig.gmap->render(nullptr);
            ov->render(p);
            SDL_RenderPresent(rig.renderer);
        }
        state.counters["redrawn"] = static_cast<double>(ov->redrawn);
        ov.reset();
    }
    release_world(rig, which, folder);
    rig.close();
}
BENCHMARK(BM_IdleFrame)->ArgNames({"overview", "big"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The frame of the open overview right after a save of the big world, whose saved text is
// read back beside the frames into the prints the unsaved marks compare with: the copy of
// the text it starts from.
void BM_OverviewFrameAfterSave(benchmark::State& state)
{
    BenchRig rig;
    std::string folder;
    if (rig.open(state) && make_world(state, rig, WORLD_BIG, folder)) {
        PROG p;
        set_shell(p);
        auto ov = std::make_unique<OVERVIEW>();
        ov->init_overview(rig.renderer, rig.mem, rig.gmap);
        ov->show(0, 0);
        ov->render(p);
        for (auto _ : state) {
            state.PauseTiming();
            if (ov->reading.valid()) {  // the last one read and taken in, untimed
                ov->reading.wait();
                ov->state();
            }
            rig.mem->saved = LEVELTEXT(rig.mem->saved);  // as a save sets it, the same text anew
            rig.clear();
            state.ResumeTiming();
            benchmark::DoNotOptimize(ov->state());
            ov->render(p);
            SDL_RenderPresent(rig.renderer);
        }
        ov.reset();
    }
    release_world(rig, WORLD_BIG, folder);
    rig.close();
}
BENCHMARK(BM_OverviewFrameAfterSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
