// map — the map view: moving through the world grid, the layout of the map area and
// the drawing of the current map.
#include "map.h"

#include "memory.h"
#include "prog.h"

namespace {

constexpr double MOB_FAR = 16777216.0;  // 2^24 window pixels: beyond any window

// Window coordinate of a mob's map coordinate: the product truncated toward zero.
// A hand-edited mob file can hold any int, and the product of a large one does not fit
// an int (converting it would be undefined). Such a mob is far outside any window, so it
// is pinned at 2^24, where it stays off-screen and exact in SDL's float coordinates.
int mob_to_window(int map_px)
{
    double px = map_px * WINDOW_PER_MAP_PX;
    if (px > MOB_FAR) px = MOB_FAR;
    if (px < -MOB_FAR) px = -MOB_FAR;
    return static_cast<int>(px);
}

}  // namespace

//-----------------------------------------------------------------------------
// Set-up and layout
//-----------------------------------------------------------------------------

void GMAP::init_gmap(SDL_Renderer* renderer_, MEMORY* mem_, DEBUG* debug_)
{
    renderer = renderer_;
    mem = mem_;
    debug = debug_;
    mapid = 0;
    bg_rect.x = 0;
    bg_rect.y = 0;
    mob_rect.x = 0;
    mob_rect.y = 0;
    // The shell's sizes reach the view only through a size event: until then, the start's.
    update_size(START_WIN_W, START_WIN_H, START_PANEL_W);
}

void GMAP::update_size(int width, int height, int panel_width)
{
    const int area_w = width - panel_width;
    bg_rect.w = area_w;
    bg_rect.h = height;

    const CELLSIZE cell = tile_cell(area_w, height);
    const int tw = cell.w, th = cell.h;
    mob_rect.w = tw;
    mob_rect.h = th;

    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) tile_rect[x][y] = SDL_Rect{x * tw, y * th, tw, th};
}

//-----------------------------------------------------------------------------
// Moving through the world grid
//-----------------------------------------------------------------------------

void GMAP::mapid_refresh(int direction)
{
    if (direction == DIR_NONE) return;

    const int row = mapid % GRID_SIDE;
    switch (direction) {
    case DIR_UP: mapid = row > 0 ? mapid - 1 : mapid + (GRID_SIDE - 1); break;
    case DIR_LEFT: mapid -= GRID_SIDE; break;
    case DIR_DOWN: mapid = row == GRID_SIDE - 1 ? mapid - (GRID_SIDE - 1) : mapid + 1; break;
    case DIR_RIGHT: mapid += GRID_SIDE; break;
    default: break;
    }

    // Up and down wrap inside the column above; left and right leave the grid by at
    // most one column, which one fold brings back: the world is a torus.
    if (mapid < 0)
        mapid += MAP_COUNT;
    else if (mapid > MAP_COUNT - 1)
        mapid -= MAP_COUNT;
}

//-----------------------------------------------------------------------------
// Drawing
//-----------------------------------------------------------------------------

void GMAP::render(MOBDATA* selected)
{
    if (!mem) return;
    // mapid is kept in range by mapid_refresh; a bad value set from outside must
    // still not index the world.
    if (mapid < 0 || mapid >= MAP_COUNT) return;

    // Every lookup goes through the bank's checked accessors: an id read from a file
    // that names no picture gives null and is not copied, like the empty tile.
    const TEXBANK* tex = mem->tex;
    const MAPDATA& m = mem->map[mapid];

    if (tex) {
        if (SDL_Texture* bg = tex->background(m.bg)) SDL_RenderCopy(renderer, bg, nullptr, &bg_rect);

        for (int x = 0; x < MAP_COLS; ++x) {
            for (int y = 0; y < MAP_ROWS; ++y) {
                const int id = m.tile[x][y];
                if (id == 0) continue;
                if (SDL_Texture* t = tex->tile(mem->tileset, id))
                    SDL_RenderCopy(renderer, t, nullptr, &tile_rect[x][y]);
            }
        }
    }

    // A mob of an unknown type has no sprite, but its outline is still drawn so the
    // user can find it, select it and retype or delete it.
    auto draw_mob = [&](const MOBDATA& mob) {
        mob_rect.x = mob_to_window(mob.x);
        mob_rect.y = mob_to_window(mob.y);
        if (tex) {
            if (SDL_Texture* s = tex->sprite(mob.id)) SDL_RenderCopy(renderer, s, nullptr, &mob_rect);
        }
        if (outlines) SDL_RenderDrawRect(renderer, &mob_rect);
    };

    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    for (const MOBDATA& mob : mem->mobs[mapid]) draw_mob(mob);

    // Last and on top, wherever it belongs: the view does not look for it in this map.
    if (selected) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        draw_mob(*selected);
    }

    mob_rect.x = 0;
    mob_rect.y = 0;
}
