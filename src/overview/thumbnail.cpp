// thumbnail — a map drawn small by the map view's own drawing, and the world grid.
#include "thumbnail.h"

#include "map.h"

void grid_lines(THUMBSIZE size, SDL_Rect (&lines)[GRID_LINES])
{
    const int picture_w = size.w * GRID_SIDE, picture_h = size.h * GRID_SIDE;
    for (int k = 1; k < GRID_SIDE; ++k) {
        lines[2 * (k - 1)] = SDL_Rect{0, k * size.h, picture_w, 1};      // across
        lines[2 * (k - 1) + 1] = SDL_Rect{k * size.w, 0, 1, picture_h};  // down
    }
}

void draw_thumbnail(GMAP& view, int mapid, THUMBSIZE size)
{
    SDL_Renderer* r = view.renderer;
    if (!r) return;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(r, &sx, &sy);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (view.bg_rect.w > 0 && view.bg_rect.h > 0 && size.w > 0 && size.h > 0) {
        // The map view draws at its layout; the renderer scales what it draws. Drawn
        // scaled, the view never uses its kept picture of the map area.
        SDL_RenderSetScale(r, static_cast<float>(size.w) / view.bg_rect.w, static_cast<float>(size.h) / view.bg_rect.h);
        const int shown = view.mapid;
        view.mapid = mapid;
        view.render(nullptr);
        view.mapid = shown;
        SDL_RenderSetScale(r, sx, sy);
    }
}
