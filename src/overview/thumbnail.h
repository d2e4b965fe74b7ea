// thumbnail — a map drawn small, as the map view draws it, and the world grid of such
// pictures: where each map stands, and the lines between maps. The editor's overview and
// `tirna render --world` both draw with this, so the two show the same pixels.
#pragma once

#include <SDL.h>

#include "memory.h"

class GMAP;

// The pixel format maps are drawn into when they are drawn as pictures of their own (the
// overview's thumbnails, tirna render's canvas): one format, so that the software
// renderer blends and scales them alike.
constexpr Uint32 MAP_PICTURE_FORMAT = SDL_PIXELFORMAT_RGB888;

constexpr SDL_Color GRID_LINE = {0, 0, 0, 255};  // the line between two maps of the grid

struct THUMBSIZE {
    int w = 0;  // pixels of one map
    int h = 0;  // pixels of one map
};

// The largest whole size at which the 16 × 16 maps fit an area of area_w × area_h pixels.
inline THUMBSIZE thumbnail_size(int area_w, int area_h) { return THUMBSIZE{area_w / GRID_SIDE, area_h / GRID_SIDE}; }

// Map mapid's place: column mapid / 16 across, row mapid % 16 down, as the panel's X and
// Y name it, for maps of `size`.
inline SDL_Rect thumbnail_cell(int mapid, THUMBSIZE size)
{
    return SDL_Rect{grid_column(mapid) * size.w, grid_row(mapid) * size.h, size.w, size.h};
}

// The lines between the maps of a grid of `size` maps: one pixel wide, on the first
// column and row of every map but those of the first column and row.
constexpr int GRID_LINES = 2 * (GRID_SIDE - 1);
void grid_lines(THUMBSIZE size, SDL_Rect (&lines)[GRID_LINES]);

// Draws map `mapid` of the view's world into the renderer's current target: cleared to
// black, as the editor clears its window, then the map view's own drawing at its present
// layout, scaled to size.w × size.h pixels at the target's top-left corner. The view's
// current map and the renderer's scale are left as they were. A view without a layout
// draws nothing but the black.
void draw_thumbnail(GMAP& view, int mapid, THUMBSIZE size);
