// edit_tools — the tile tools that change many cells at once, as world logic without a
// window: the bucket fill, rectangles, stamps (a rectangle of cells copied and pasted on
// any map), a whole map copied onto another, and the map clear. Each edit is one step of
// the undo history (EDITSTEP); one that changes nothing is no step.
#pragma once

#include <vector>

#include "memory.h"

// A rectangle of cells of one map, corners included: x0 <= x1, y0 <= y1, all on the map.
struct CELLRECT {
    int x0 = 0, y0 = 0;  // top-left cell
    int x1 = 0, y1 = 0;  // bottom-right cell

    int  w() const { return x1 - x0 + 1; }
    int  h() const { return y1 - y0 + 1; }
    bool operator==(const CELLRECT& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
    bool operator!=(const CELLRECT& o) const { return !(*this == o); }
};

// The rectangle spanned by two cells in any order, each first moved onto the map.
CELLRECT cell_rect(int ax, int ay, int bx, int by);

// The cells of the bucket fill from (x, y): those reached through edge neighbours that
// hold the same id, on this map only. False, with nothing marked, for a cell off the map.
bool fill_region(const MAPDATA& map, int x, int y, bool (&in)[MAP_COLS][MAP_ROWS]);

// The edits; each returns the cells it changed (0: no step was made). A map number
// outside 0..255 or a start cell off the map changes nothing.
int fill_at(MEMORY& mem, int mapid, int x, int y, int tile);
int fill_rect(MEMORY& mem, int mapid, const CELLRECT& r, int tile);
int clear_map(MEMORY& mem, int mapid);  // every tile to 0, one step
// Every cell holding `from` gets `to`: on map `mapid`, or on every map when it is
// ALL_MAPS; one step however many maps it touched.
constexpr int ALL_MAPS = -1;
int replace_tile(MEMORY& mem, int mapid, int from, int to);

// Cells copied off a map, or a whole map with its background and mobs.
struct STAMP {
    int                  w = 0, h = 0;       // size in cells; 0 × 0: nothing copied
    std::vector<int>     tiles;              // w × h ids, column-major: (x, y) at x × h + y
    bool                 whole_map = false;  // a whole map: bg and mobs below are its own
    int                  bg = 0;             // that map's background index
    // A whole map's mobs as they stand on it; an area's, the mobs standing inside it, their
    // x, y map pixels from the area's top-left corner.
    std::vector<MOBDATA> mobs;
    int                  hang_x = 0;         // the stamp's cell that hangs under the pointer
    int                  hang_y = 0;         // (where the copy drag began): 0..w-1, 0..h-1

    bool empty() const { return w <= 0 || h <= 0; }
    int  at(int x, int y) const { return tiles[static_cast<size_t>(x * h + y)]; }
};

// The cells of `r` and the mobs standing inside it (their x, y in its pixels), hanging
// from cell (hang_x, hang_y) of the map, moved into the rectangle.
STAMP copy_stamp(const MEMORY& mem, int mapid, const CELLRECT& r, int hang_x = 0, int hang_y = 0);
STAMP copy_map(const MEMORY& mem, int mapid);

// A stamp turned over while it is pasted; its cells, the cell it hangs from and its mobs
// all follow. A mob's box (MOB_BOX square from its x, y) stays on the same cells.
void stamp_flip_x(STAMP& s);  // left–right
void stamp_flip_y(STAMP& s);  // up–down
void stamp_turn(STAMP& s);    // a quarter turn clockwise: w × h becomes h × w

// How a stamp goes down.
struct PASTEOPTIONS {
    bool empty_erases = true;  // its empty cells (id 0) erase what is under them; false: leave it
    bool mobs         = true;  // its mobs are placed with it, where they stand on it
};

// The stamp's tiles with its top-left cell on (x, y), which may lie off the map; what falls
// off the map is left out, mobs whose position falls off it too. Returns the cells and mobs
// it changed, 0 when it made no step.
int paste_stamp(MEMORY& mem, int mapid, int x, int y, const STAMP& stamp, const PASTEOPTIONS& how = {});
// A whole-map stamp over the whole map: its tiles, and with `extras` its background and
// mobs as well. True when the map changed (one step). A rectangle stamp does nothing.
bool paste_map(MEMORY& mem, int mapid, const STAMP& stamp, bool extras);
