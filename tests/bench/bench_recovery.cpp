// bench_recovery — the recovery tick on a world of 2,000,000 mobs: the longest frame of
// the editor's loop (input, drawing, the tick) while a tick looks at an unchanged world,
// and while one writes the copy after an edit. The mobs lie off the map in view, so the
// frames time the tick, not the drawing of mobs.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor.h"
#include "bench_folder.h"
#include "memory.h"
#include "prog.h"

namespace {

namespace fs = std::filesystem;

constexpr int BENCH_MOBS = 2000000;


double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One pass of the editor's loop, as PROG::Main runs it, without the pause.
double frame(PROG& p)
{
    const auto t0 = std::chrono::steady_clock::now();
    p.Input();
    p.Show();
    p.Tick();
    return ms_since(t0);
}

void BM_RecoveryTick2000000Mobs(benchmark::State& state)
{
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
    SDL_setenv(RECOVERY_TICK_ENV, "1", 1);  // every frame looks: each one is a tick
    BenchFolder dir;
    {
        auto world = std::make_unique<MEMORY>();
        for (int i = 0; i < BENCH_MOBS; ++i)
            world->mobs[1 + i % (MAP_COUNT - 1)].push_back({i % MOB_TYPES, (i * 37) % 600, (i * 91) % 440});
        if (!world->save_level(map_file_path(), mob_file_path())) {
            state.SkipWithError("cannot write the level files");
            return;
        }
    }
    PROG prog;
    prog.show_box = [](SDL_Window*, const MESSAGE&) { return BOX_CLOSED; };
    if (!prog.Init()) {
        state.SkipWithError("the editor did not start");
        prog.Close();
        return;
    }
    double plain = 0, idle = 0, edit = 0, written_after = 0;
    for (auto _ : state) {
        frame(prog);  // the first frame draws everything afresh
        for (int i = 0; i < 5; ++i) {
            prog.recovery.next_tick = ~Uint64(0);  // no tick: what a frame costs without one
            plain = std::max(plain, frame(prog));
        }
        prog.recovery.next_tick = 0;
        for (int i = 0; i < 5; ++i) idle = std::max(idle, frame(prog));
        MEMORY* mem = prog.data->mem;
        mem->map[0].tile[1][1] = mem->map[0].tile[1][1] == 0 ? 1 : 0;
        const auto t0 = std::chrono::steady_clock::now();
        // Until the copy holds the edit, and a few frames more.
        for (int i = 0; i < 400 && !fs::exists(unsaved_map_file_path()); ++i) edit = std::max(edit, frame(prog));
        written_after = ms_since(t0);
        for (int i = 0; i < 5; ++i) edit = std::max(edit, frame(prog));
    }
    state.counters["frame_without_tick_ms"] = plain;
    state.counters["idle_tick_longest_frame_ms"] = idle;
    state.counters["edit_tick_longest_frame_ms"] = edit;
    state.counters["copy_on_disk_after_ms"] = written_after;
    prog.Close();
}

}  // namespace

BENCHMARK(BM_RecoveryTick2000000Mobs)->Iterations(1)->Unit(benchmark::kMillisecond);
