// history — undo and redo of whole steps, and the recording of an edit of many cells
// (a fill, a rectangle, a paste, a clear) as one step of the world's undo history.
//
// A step is undone and redone by the same exchange: each recorded value is swapped with
// what the world holds there, so the node taken off one stack is, unchanged in shape, the
// step for the other. Nothing is allocated on the way, but for a step that changed a mob
// list: mobs are placed and deleted outside the history, so the mobs placed or deleted
// since the step are carried over to the list put back rather than lost with it. The
// brush keeps pushing one cell per step straight through ACTIONMEM::stackup, which also
// drops the redos.
#pragma once

#include <vector>

#include "memory.h"

// One edit being made. set() writes a cell and remembers what it held; keep_map() keeps a
// map's background and mobs before they are changed; commit() makes all of it one step
// (nothing at all when the world ends as it was). A step not committed stays applied but
// cannot be undone, so every edit commits.
class EDITSTEP {
public:
    explicit EDITSTEP(MEMORY& mem) : mem(mem) {}

    // Cells outside the world are ignored; a cell that already holds `tile` is no change.
    void set(int mapid, int x, int y, int tile);
    void keep_map(int mapid);  // once per step, before its background or mob list changes
    bool commit();             // true when a step went into the history
    int  cells() const { return static_cast<int>(changed.size()); }

private:
    MEMORY&              mem;
    std::vector<ACTION>  changed;         // cells with what they held, in order
    bool                 whole  = false;  // keep_map ran
    int                  mapid  = 0;      // the map it kept
    int                  bg     = 0;      // its background then
    std::vector<MOBDATA> mobs;            // its mobs then
};

// Where an undone or redone step changed the world: the map and cell of its first record
// and how many cells it held, so that a step on a map out of sight can be named.
struct STEPPLACE {
    int  mapid = -1;         // map of the step's first cell, 0..255; -1: no step
    int  x     = 0;          // its column 0..19
    int  y     = 0;          // its row 0..14
    int  cells = 0;          // the cells the step holds, 1 and up
    bool maps  = false;      // the step also spans cells of other maps than mapid
};

// Undo the newest step, or redo the last one undone. False when there was none. When
// `mobs_changed` is given it tells whether a mob list was exchanged (a selection into it
// no longer names a mob); when `where` is given it says where the step was.
bool history_undo(MEMORY& mem, bool* mobs_changed = nullptr, STEPPLACE* where = nullptr);
bool history_redo(MEMORY& mem, bool* mobs_changed = nullptr, STEPPLACE* where = nullptr);
