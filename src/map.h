// map — the map view: which of the 256 maps is current, the layout of the map area
// (the window left of the side panel) and the drawing of the current map every frame.
//
// The world is a torus: every arrow key moves one map and wraps at the grid's edges.
// Mob positions are map pixels, drawn at WINDOW_PER_MAP_PX window pixels per map pixel.
#pragma once

#include <SDL.h>

#include "memory.h"

class DEBUG;

constexpr double WINDOW_PER_MAP_PX = 1.25;  // window pixels per map pixel, fixed

// The codes of mapid_refresh.
enum DIRECTION { DIR_NONE = 0, DIR_UP = 1, DIR_LEFT = 2, DIR_DOWN = 3, DIR_RIGHT = 4 };

struct CELLSIZE {
    int w;  // window pixels
    int h;  // window pixels
};

// One tile cell of a map area of area_w × area_h window pixels. Integer cells: the strip
// the divisions leave at the right and bottom shows only the background. The map view,
// the brush and the panel's cursor all find their cells with this.
inline CELLSIZE tile_cell(int area_w, int area_h) { return CELLSIZE{area_w / MAP_COLS, area_h / MAP_ROWS}; }

class GMAP {
public:
    SDL_Renderer* renderer = nullptr;      // the window's renderer; borrowed
    MEMORY*       mem      = nullptr;      // the world and its texture bank; borrowed
    DEBUG*        debug    = nullptr;      // the debug log; borrowed
    int           mapid    = 0;            // current map 0..255 (16 × column + row)
    SDL_Rect      bg_rect  = {};           // background destination: the whole map area
    SDL_Rect      tile_rect[MAP_COLS][MAP_ROWS] = {};  // cell of tile [column][row], window pixels
    SDL_Rect      mob_rect = {};           // scratch box of one mob; x, y are 0 between frames
    bool          outlines = true;         // false: mobs without outlines, as the game shows them

    void init_gmap(SDL_Renderer* renderer, MEMORY* mem, DEBUG* debug);
    // direction: a DIRECTION; DIR_NONE and other codes do nothing.
    void mapid_refresh(int direction);
    // Window width and height and panel width in pixels; integer cell sizes.
    void update_size(int width, int height, int panel_width);
    // Draws background, tiles, mobs (red outlines, unless `outlines` is false) and
    // `selected` (blue) if not null, wherever it belongs, last. Ids that name no picture
    // draw nothing; a mob of an unknown type still gets its outline. Leaves mob_rect.x,
    // .y at 0.
    void render(MOBDATA* selected);
};
