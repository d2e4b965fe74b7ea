// world_marks — what the world's writers changed, so that what shows the world (the map
// view, the overview, the recovery copy's tick) learns of a change from a count and a
// few marks, never by comparing the world with a copy of it.
//
// Every writer of MEMORY::map or MEMORY::mobs marks what it wrote, where it writes it:
//
//     mem.map[m].tile[x][y] = t;  mark_cell(mem, m, x, y);
//     list.push_back(mob);        mark_mob(mem, m, mob);         // and the box it left, if moved
//     mem.mobs[m] = other;        mark_map(mem, m);              // background, whole list
//     (the whole world read)      mark_world(mem);
//
// A writer that forgets its mark leaves every view of the change stale until something
// else changes that map, which the tests of the frame and the overview catch.
//
// The counts only grow: a reader keeps the count it last saw and looks again when it
// differs. The cells and mob boxes changed since the map view last drew its kept picture
// are its own (one reader: the view redraws a map whole when it comes to it, and then
// forgets them); they grow into `whole` past what a redraw in parts is worth.
//
// memory.h includes this after its world records (MAP_COUNT, MOBDATA) and before
// MEMORY, which holds the marks; include memory.h, not this header.
#pragma once

#include <SDL.h>

class MEMORY;

// Mob boxes one map keeps marked, before its mark says the whole map: more changed mobs
// cost about as much to redraw cell by cell as the whole picture.
constexpr int MARKED_MOBS_MAX = 64;

// A mob's box as a mark keeps it: the top-left corner, map pixels (MOBDATA's x and y).
struct MOBSPOT {
    int x = 0;  // map pixels
    int y = 0;  // map pixels
};

struct MAPMARK {
    Uint64  serial     = 0;      // changes of the map (tiles, background, mobs) so far; only grows
    Uint64  mob_serial = 0;      // of those, changes of its mob list; only grows
    // Since the map view last drew this map (forget_marked):
    bool    whole      = false;  // anything may differ: the background, the whole list, many mobs
    bool    cell[MAP_COLS][MAP_ROWS] = {};  // tile cells written, [column][row]
    int     spots      = 0;      // entries of spot in use, 0..MARKED_MOBS_MAX
    MOBSPOT spot[MARKED_MOBS_MAX] = {};     // boxes of mobs placed, deleted, moved (both places) or retyped
};

struct WORLDMARKS {
    Uint64  serial = 0;          // changes of the world so far: every mark adds one; only grows
    MAPMARK map[MAP_COUNT] = {};  // by mapid
};

// The marks; a map number outside 0..255, or a cell off the map, marks nothing.
void mark_cell(MEMORY& mem, int mapid, int x, int y);
void mark_mob(MEMORY& mem, int mapid, const MOBDATA& mob);
void mark_map(MEMORY& mem, int mapid);
void mark_world(MEMORY& mem);

// The map view drew map `mapid` as it is: the cells and boxes marked so far are shown.
void forget_marked(MAPMARK& mark);
