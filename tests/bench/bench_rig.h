// bench_rig — what the drawing benchmarks share, so that their frames are timed on the
// same ground: an offscreen 1000 × 600 window with the software renderer, and a world
// whose pictures have the sizes of the default data.
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

#include "map.h"
#include "memory.h"

namespace benchrig {

struct BenchRig {
    SDL_Window*               window   = nullptr;  // offscreen, 1000 × 600
    SDL_Renderer*             renderer = nullptr;  // software
    MEMORY*                   mem      = nullptr;  // one map full of tiles; from fill_world()
    GMAP*                     gmap     = nullptr;  // default layout, showing the filled map
    std::vector<SDL_Texture*> made;                // every texture, destroyed in close()

    bool open(benchmark::State& state);
    bool fail(benchmark::State& state, const std::string& what);
    SDL_Texture* texture(SDL_Surface* s);
    void fill_world(int mapid);
    void close();
    void clear();
};

inline bool BenchRig::open(benchmark::State& state)
{
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Without this, SDL backs an offscreen window's surface with a GL texture, and every
    // present would also time a copy that the measured renderer never makes, hiding the
    // cost of what is drawn. The environment still wins over this hint.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail(state, "SDL_Init");
    window = SDL_CreateWindow("bench", 0, 0, 1000, 600, SDL_WINDOW_HIDDEN);
    if (!window) return fail(state, "SDL_CreateWindow");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return fail(state, "SDL_CreateRenderer");
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return true;
}

#ifdef TIRNA_MKDATA
// The default pictures and the demo world, drawn by the data tool into <folder>/data of a
// fresh folder. `folder` names it, empty when none could be made; false with what failed.
inline bool draw_default_data(std::string& folder, std::string& failed)
{
    namespace fs = std::filesystem;
    folder = (fs::temp_directory_path() / "tirna-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        folder.clear();
        failed = "mkdtemp";
        return false;
    }
    const fs::path data = fs::path(folder) / "data";
    for (const char* step : {"pictures", "demo-world"}) {
        const std::string command =
            std::string("\"") + TIRNA_MKDATA + "\" " + step + " \"" + data.string() + "\" > /dev/null";
        if (std::system(command.c_str()) != 0) {
            failed = "tirna-mkdata could not draw the default world";
            return false;
        }
    }
    return true;
}
#endif

inline bool BenchRig::fail(benchmark::State& state, const std::string& what)
{
    state.SkipWithError((what + ": " + SDL_GetError()).c_str());
    return false;
}

inline SDL_Texture* BenchRig::texture(SDL_Surface* s)
{
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
    made.push_back(t);
    return t;
}

// Pictures the size of the default data: 40 × 40 tiles in both sets and sprites, those
// of the keyed set with a keyed corner, and one 800 × 600 background. Every cell of map
// `mapid` holds a tile; the map has no mobs yet.
inline void BenchRig::fill_world(int mapid)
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

    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) mem->map[mapid].tile[x][y] = 1 + (x * MAP_ROWS + y) % (TILE_TYPES - 1);

    gmap = new GMAP;
    gmap->init_gmap(renderer, mem, nullptr);
    gmap->mapid = mapid;
}

inline void BenchRig::close()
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

inline void BenchRig::clear()
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

}  // namespace benchrig
