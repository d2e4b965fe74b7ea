// map — the map view: which of the 256 maps is current, the layout of the map area
// (the window left of the side panel) and the drawing of the current map every frame.
//
// The world is a torus: every arrow key moves one map and wraps at the grid's edges.
// Mob positions are map pixels, drawn at a fixed 1.25 window pixels per map pixel.
#pragma once

#include <SDL.h>

class MEMORY;
class DEBUG;
struct MOBDATA;

class GMAP {
public:
    SDL_Renderer* renderer = nullptr;      // the window's renderer; borrowed
    MEMORY*       mem      = nullptr;      // the world and its texture bank; borrowed
    DEBUG*        debug    = nullptr;      // the debug log; borrowed
    int           mapid    = 0;            // current map 0..255 (16 × column + row)
    SDL_Rect      bg_rect  = {};           // background destination: the whole map area
    SDL_Rect      tile_rect[20][15] = {};  // cell of tile [column][row], window pixels
    SDL_Rect      mob_rect = {};           // scratch box of one mob; x, y are 0 between frames

    void init_gmap(SDL_Renderer* renderer, MEMORY* mem, DEBUG* debug);
    // direction: 0 none, 1 up, 2 left, 3 down, 4 right; other codes do nothing.
    void mapid_refresh(int direction);
    // Window width and height and panel width in pixels; integer cell sizes.
    void update_size(int width, int height, int panel_width);
    // Draws background, tiles, mobs (red outlines) and `selected` (blue) if not null,
    // wherever it belongs, last. Ids that name no picture draw nothing; a mob of an
    // unknown type still gets its outline. Leaves mob_rect.x, .y at 0.
    void render(MOBDATA* selected);
};
