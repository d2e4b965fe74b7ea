// map — the map view: which of the 256 maps is current, the layout of the map area
// (the window left of the side panel) and the drawing of the current map every frame.
//
// The world is a torus: every arrow key moves one map and wraps at the grid's edges.
// Mob positions are map pixels, drawn at WINDOW_PER_MAP_PX window pixels per map pixel.
//
// A frame draws the tiles one picture at a time and the mob outlines in batches, so a
// driver switches texture once per picture, not once per cell; the order never changes a
// pixel (cells do not overlap, and a batch of outlines is drawn before any sprite that
// could cover one of them). Drawing allocates nothing once the largest map was shown.
#pragma once

#include <SDL.h>

#include <vector>

#include "memory.h"

class DEBUG;

constexpr double WINDOW_PER_MAP_PX = 1.25;  // window pixels per map pixel, fixed

// Mobs drawn in one frame at most: the last ones of the map's list (those on top) whose
// box meets the map area. At 20,000 boxes of one tile cell the area is covered some 67
// times over, so what lies below them could show only through gaps they leave; a hand-made
// file of millions of mobs then costs a bounded frame instead of stalling the input.
constexpr int MOB_DRAW_CAP = 20000;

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

// a / b rounded toward minus infinity (b ≠ 0), so that a point one pixel left of or
// above the map area lies in column or row -1, not in 0 where truncation would put it.
inline int floor_div(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

class GMAP {
public:
    SDL_Renderer* renderer = nullptr;      // the window's renderer; borrowed
    MEMORY*       mem      = nullptr;      // the world and its texture bank; borrowed
    DEBUG*        debug    = nullptr;      // the debug log; borrowed
    int           mapid    = 0;            // current map 0..255 (16 × column + row)
    SDL_Rect      bg_rect  = {};           // background destination: the whole map area
    SDL_Rect      tile_rect[MAP_COLS][MAP_ROWS] = {};  // cell of tile [column][row], window pixels
    SDL_Rect      mob_rect = {};           // scratch box of one mob; x, y are 0 between frames
    bool          outlines = true;         // false: mobs are drawn without their outlines

    // Scratch of render(), kept so that a frame allocates nothing.
    SDL_Rect      tile_cells[MAP_COLS * MAP_ROWS] = {};  // the map's drawn cells, grouped by tile id
    int           tile_first[TILE_TYPES + 1] = {};       // id t's cells: tile_cells[tile_first[t] .. tile_first[t + 1])
    std::vector<SDL_Rect> outline_rects;   // red outlines not yet drawn; capacity kept between frames
    // Outline batch whose boxes touch each coarse cell (tile cells, plus one ring for boxes
    // across the area's edge): a sprite over a cell of the current batch draws it first.
    Uint32        outline_mark[(MAP_COLS + 2) * (MAP_ROWS + 2)] = {};
    Uint32        outline_batch = 1;       // number of the batch being gathered; never 0

    void init_gmap(SDL_Renderer* renderer, MEMORY* mem, DEBUG* debug);
    // direction: a DIRECTION; DIR_NONE and other codes do nothing.
    void mapid_refresh(int direction);
    // Window width and height and panel width in pixels; integer cell sizes.
    void update_size(int width, int height, int panel_width);
    // Draws background, tiles, mobs (red outlines) and `selected` (blue) if not null,
    // wherever it belongs, last. Ids that name no picture draw nothing; a mob of an
    // unknown type still gets its outline. Mobs whose box lies wholly outside the map area
    // are not drawn, nor those below the MOB_DRAW_CAP topmost of the rest; `selected`
    // always is, when in view. Leaves mob_rect.x, .y at 0.
    void render(MOBDATA* selected);
};
