// icon_png — the window icon as the menu's icon: data/ico/ico.bmp with its key colour
// made transparent, scaled by whole pixels to a side of the hicolor theme, written as PNG.
//   tirna-icon-png ICON.bmp OUT.png SIDE
// Built and run at build time only; it is not installed.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "memory.h"  // KEY_R, KEY_G, KEY_B: the key colour every keyed picture shares

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tirna-icon-png ICON.bmp OUT.png SIDE\n");
        return 2;
    }
    const int side = std::atoi(argv[3]);
    SDL_Surface* raw = IMG_Load(argv[1]);
    if (!raw || side <= 0) {
        std::fprintf(stderr, "tirna-icon-png: cannot load %s: %s\n", argv[1], raw ? "bad side" : SDL_GetError());
        return 1;
    }
    SDL_Surface* icon = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon || !out) {
        std::fprintf(stderr, "tirna-icon-png: %s\n", SDL_GetError());
        return 1;
    }
    // Nearest pixel, so the pixel art stays sharp at every size.
    const Uint32 key = SDL_MapRGB(icon->format, KEY_R, KEY_G, KEY_B) | 0xff000000u;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int sx = x * icon->w / side, sy = y * icon->h / side;
            const Uint32 v = static_cast<const Uint32*>(icon->pixels)[sy * (icon->pitch / 4) + sx] | 0xff000000u;
            static_cast<Uint32*>(out->pixels)[y * (out->pitch / 4) + x] = v == key ? 0u : v;
        }
    }
    const int saved = IMG_SavePNG(out, argv[2]);
    if (saved != 0) std::fprintf(stderr, "tirna-icon-png: cannot write %s: %s\n", argv[2], SDL_GetError());
    SDL_FreeSurface(icon);
    SDL_FreeSurface(out);
    return saved == 0 ? 0 : 1;
}
