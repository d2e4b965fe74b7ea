// bench_hud — the cost of drawing the side panel (fills, two previews, eight lines
// composed, kept or rendered from the font anew) with the software renderer at 1000 × 600;
// BM_FrameClearPresentOnly, in the same run, is the frame it is to be read against.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench_rig.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "prog.h"

namespace {

namespace fs = std::filesystem;

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

//-----------------------------------------------------------------------------
// The shared rig, with map 37 full of tiles and the panel on the real font
//-----------------------------------------------------------------------------

struct HudRig {
    benchrig::BenchRig base;
    PRGDATA*           data = nullptr;  // shared context of the panel
    HUD*               hud  = nullptr;  // started in a folder holding the font

    bool open(benchmark::State& state) { return base.open(state); }

    // The previews stretch the 40 × 40 tile pictures of the plain set.
    void fill_world()
    {
        base.fill_world(37);
        data = new PRGDATA;
        data->renderer = base.renderer;
        data->mem = base.mem;
        data->gmap = base.gmap;
    }

    // The panel opens "data/font/0.ttf" relative to the working directory, once, in
    // init_hud: a throw-away folder holding the font is current only for that call.
    bool start_hud(benchmark::State& state)
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return base.fail(state, "mkdtemp");
        const fs::path folder = pattern;
        std::error_code ec;
        fs::create_directories(folder / "data" / "font", ec);
        const bool copied = !ec && fs::copy_file(DEJAVU, folder / "data" / "font" / "0.ttf", ec) && !ec;
        const fs::path old = fs::current_path(ec);
        if (copied) fs::current_path(folder, ec);
        hud = new HUD;
        hud->init_hud(data);
        fs::current_path(old, ec);
        fs::remove_all(folder, ec);
        if (!copied || !hud->font) return base.fail(state, std::string("cannot use the font ") + DEJAVU);
        hud->select = 12;
        SDL_WarpMouseInWindow(base.window, 123, 87);
        SDL_PumpEvents();
        return true;
    }

    // The panel's line textures go before the renderer that made them.
    void close()
    {
        if (hud) hud->close_hud();
        delete hud;
        delete data;
        base.close();
    }
};

//-----------------------------------------------------------------------------
// Benchmarks
//-----------------------------------------------------------------------------

// The panel within a frame, pointer over the map: highlight, both previews and the
// eight lines, kept as they are (new:0, an idle editor) or every one rendered from the
// font anew (new:8, as when the font size changes).
void BM_HudRender(benchmark::State& state)
{
    HudRig rig;
    if (rig.open(state)) {
        rig.fill_world();
        if (rig.start_hud(state)) {
            const bool all_new = state.range(0) != 0;
            for (auto _ : state) {
                rig.base.clear();
                if (all_new) rig.hud->delete_texts();
                rig.hud->render();
                SDL_RenderPresent(rig.base.renderer);
            }
        }
    }
    rig.close();
}
BENCHMARK(BM_HudRender)->ArgName("new")->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

// The eight lines alone: composition, and for new:8 TTF rendering and texture creation.
void BM_HudUpdateTexts(benchmark::State& state)
{
    HudRig rig;
    if (rig.open(state)) {
        rig.fill_world();
        if (rig.start_hud(state)) {
            const bool all_new = state.range(0) != 0;
            for (auto _ : state) {
                if (all_new) rig.hud->delete_texts();
                rig.hud->update_texts();
            }
        }
    }
    rig.close();
}
BENCHMARK(BM_HudUpdateTexts)->ArgName("new")->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
