// bench_hud — the cost of drawing the side panel (fills, two previews, eight lines
// composed and rendered from the font anew) with the software renderer at 1000 × 600,
// next to a frame that only clears and presents, in the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <unistd.h>

#include "hud.h"
#include "map.h"
#include "memory.h"
#include "prog.h"

namespace {

namespace fs = std::filesystem;

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

//-----------------------------------------------------------------------------
// A window, a software renderer, a world with pictures and the panel on the real font
//-----------------------------------------------------------------------------

struct HudRig {
    SDL_Window*               window   = nullptr;  // offscreen, 1000 × 600
    SDL_Renderer*             renderer = nullptr;  // software
    PRGDATA*                  data     = nullptr;  // shared context of the panel
    MEMORY*                   mem      = nullptr;  // map 37 full of tiles
    GMAP*                     gmap     = nullptr;  // only mapid is used
    HUD*                      hud      = nullptr;  // started in a folder holding the font
    std::vector<SDL_Texture*> made;                // every tile texture, destroyed in close()

    bool open(benchmark::State& state)
    {
        if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The software renderer's frames go straight into the window surface; without
        // this SDL may present them through a GL texture, whose cost would hide the panel's.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(state, "SDL_Init");
        window = SDL_CreateWindow("bench", 0, 0, 1000, 600, SDL_WINDOW_HIDDEN);
        if (!window) return fail(state, "SDL_CreateWindow");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return fail(state, "SDL_CreateRenderer");
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return true;
    }

    bool fail(benchmark::State& state, const std::string& what)
    {
        state.SkipWithError((what + ": " + SDL_GetError()).c_str());
        return false;
    }

    // 40 × 40 tile pictures as the default data has them; the previews stretch them.
    void fill_world()
    {
        mem = new MEMORY;
        mem->renderer = renderer;
        mem->tex = new TEXBANK;
        for (int n = 1; n < TILE_TYPES; ++n) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 24, SDL_PIXELFORMAT_RGB24);
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, Uint8(n * 4), Uint8(255 - n * 3), Uint8(n * 2)));
            SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
            made.push_back(t);
            mem->tex->slot[n] = t;
            SDL_FreeSurface(s);
        }
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) mem->map[37].tile[x][y] = 1 + (x * MAP_ROWS + y) % (TILE_TYPES - 1);
        gmap = new GMAP;
        gmap->mapid = 37;
        data = new PRGDATA;
        data->renderer = renderer;
        data->mem = mem;
        data->gmap = gmap;
    }

    // The panel opens "data/font/0.ttf" relative to the working directory, once, in
    // init_hud: a throw-away folder holding the font is current only for that call.
    bool start_hud(benchmark::State& state)
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return fail(state, "mkdtemp");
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
        if (!copied || !hud->font) return fail(state, std::string("cannot use the font ") + DEJAVU);
        hud->select = 12;
        SDL_WarpMouseInWindow(window, 123, 87);
        SDL_PumpEvents();
        return true;
    }

    void close()
    {
        if (hud) hud->close_hud();
        delete hud;
        for (SDL_Texture* t : made) SDL_DestroyTexture(t);
        if (mem) {
            delete mem->tex;
            mem->tex = nullptr;
        }
        delete mem;
        delete gmap;
        delete data;
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

//-----------------------------------------------------------------------------
// Benchmarks
//-----------------------------------------------------------------------------

void clear_frame(SDL_Renderer* renderer)
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

// What a frame costs before anything is drawn in it: the yardstick of the next one.
void BM_HudBaseClearPresent(benchmark::State& state)
{
    HudRig rig;
    if (rig.open(state)) {
        for (auto _ : state) {
            clear_frame(rig.renderer);
            SDL_RenderPresent(rig.renderer);
        }
    }
    rig.close();
}
BENCHMARK(BM_HudBaseClearPresent)->Unit(benchmark::kMicrosecond);

// The panel within a frame, pointer over the map: highlight, both previews and the
// eight lines re-rendered from the font, as every frame of the editor does.
void BM_HudRender(benchmark::State& state)
{
    HudRig rig;
    if (rig.open(state)) {
        rig.fill_world();
        if (rig.start_hud(state)) {
            for (auto _ : state) {
                clear_frame(rig.renderer);
                rig.hud->render();
                SDL_RenderPresent(rig.renderer);
            }
        }
    }
    rig.close();
}
BENCHMARK(BM_HudRender)->Unit(benchmark::kMicrosecond);

// The eight lines alone: composition, TTF rendering and texture creation.
void BM_HudUpdateTexts(benchmark::State& state)
{
    HudRig rig;
    if (rig.open(state)) {
        rig.fill_world();
        if (rig.start_hud(state)) {
            for (auto _ : state) rig.hud->update_texts();
        }
    }
    rig.close();
}
BENCHMARK(BM_HudUpdateTexts)->Unit(benchmark::kMicrosecond);

}  // namespace
