// bench_render — the cost of drawing one full map with the software renderer at the
// editor's 1000 × 600, next to a frame that only clears and presents, in the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "map.h"
#include "memory.h"

namespace {

//-----------------------------------------------------------------------------
// A window, a software renderer and a full world: 300 tiles, 200 mobs
//-----------------------------------------------------------------------------

struct RenderRig {
    SDL_Window*               window   = nullptr;  // offscreen, 1000 × 600
    SDL_Renderer*             renderer = nullptr;  // software
    MEMORY*                   mem      = nullptr;  // one full map at mapid 0
    GMAP*                     gmap     = nullptr;  // default layout: 40 × 40 cells
    std::vector<SDL_Texture*> made;                // every texture, destroyed in close()

    bool open(benchmark::State& state)
    {
        if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // Without this, SDL backs an offscreen window's surface with a GL texture, and
        // every present would also time a copy that the measured renderer never makes.
        // The environment still wins over this hint.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(state, "SDL_Init");
        window = SDL_CreateWindow("bench", 0, 0, 1000, 600, SDL_WINDOW_HIDDEN);
        if (!window) return fail(state, "SDL_CreateWindow");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) return fail(state, "SDL_CreateRenderer");
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        return true;
    }

    bool fail(benchmark::State& state, const char* what)
    {
        state.SkipWithError((std::string(what) + ": " + SDL_GetError()).c_str());
        return false;
    }

    SDL_Texture* texture(SDL_Surface* s)
    {
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        made.push_back(t);
        return t;
    }

    // Pictures the size of the default data: 40 × 40 tiles and sprites with a keyed
    // corner, an 800 × 600 background.
    void fill_world()
    {
        mem = new MEMORY;
        mem->renderer = renderer;
        mem->tex = new TEXBANK;
        const SDL_Rect corner = {0, 0, 12, 12};

        SDL_Surface* bg = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(bg, nullptr, SDL_MapRGB(bg->format, 0, 90, 160));
        mem->tex->bg.push_back(texture(bg));
        SDL_FreeSurface(bg);
        mem->bg_count = 1;

        for (int n = 1; n < TILE_TYPES + MOB_TYPES; ++n) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 24, SDL_PIXELFORMAT_RGB24);
            SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, Uint8(n * 4), Uint8(255 - n * 3), Uint8(n * 2)));
            SDL_FillRect(s, &corner, SDL_MapRGB(s->format, KEY_R, KEY_G, KEY_B));
            const Uint32 key = SDL_MapRGB(s->format, KEY_R, KEY_G, KEY_B);
            if (n < TILE_TYPES) {
                mem->tex->slot[n] = texture(s);
                SDL_SetColorKey(s, SDL_TRUE, key);
                mem->tex->slot[TILE_TYPES + n] = texture(s);
            } else {
                SDL_SetColorKey(s, SDL_TRUE, key);
                mem->tex->slot[TEX_MOB_FIRST + (n - TILE_TYPES)] = texture(s);
            }
            SDL_FreeSurface(s);
        }

        MAPDATA& m = mem->map[0];
        m.bg = 0;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) m.tile[x][y] = 1 + (x * MAP_ROWS + y) % (TILE_TYPES - 1);
        mem->tileset = 1;  // the keyed set: every tile blends over the background
        for (int i = 0; i < 200; ++i)
            mem->mobs[0].push_back(MOBDATA{i % MOB_TYPES, (i * 37) % 608, (i * 53) % 448});

        gmap = new GMAP;
        gmap->init_gmap(renderer, mem, nullptr);
    }

    void close()
    {
        for (SDL_Texture* t : made) SDL_DestroyTexture(t);
        made.clear();
        if (mem) {
            delete mem->tex;
            mem->tex = nullptr;
        }
        delete gmap;
        delete mem;
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void clear()
    {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
};

//-----------------------------------------------------------------------------
// The two frames
//-----------------------------------------------------------------------------

void BM_FrameClearPresentOnly(benchmark::State& state)
{
    RenderRig rig;
    if (rig.open(state)) {
        for (auto _ : state) {
            rig.clear();
            SDL_RenderPresent(rig.renderer);
        }
    }
    rig.close();
}
BENCHMARK(BM_FrameClearPresentOnly)->Unit(benchmark::kMicrosecond);

void BM_FrameFullMap(benchmark::State& state)
{
    RenderRig rig;
    if (rig.open(state)) {
        rig.fill_world();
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
