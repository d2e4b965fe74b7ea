// bench_render — the cost of drawing one full map with the software renderer at the
// editor's 1000 × 600, next to a frame that only clears and presents, in the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "bench_rig.h"
#include "map.h"
#include "memory.h"

namespace {

using benchrig::BenchRig;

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
        MOBDATA* selected = &rig.mem->mobs[0][100];
        for (auto _ : state) {
            rig.clear();
            rig.gmap->render(selected);
            SDL_RenderPresent(rig.renderer);
        }
        state.counters["tiles"] = MAP_COLS * MAP_ROWS;
        state.counters["mobs"] = static_cast<double>(rig.mem->mobs[0].size());
    }
    rig.close();
}
BENCHMARK(BM_FrameFullMap)->Unit(benchmark::kMicrosecond);

}  // namespace
