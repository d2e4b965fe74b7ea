// editor — the editing tools' state and the tile tools: the selected tile, the cell
// under the mouse, the brush (left button) and the eraser (right button).
//
// Painting is sampled once per frame by update_curpos; the mouse buttons only switch the
// brush and the eraser on and off. Every changed cell is recorded in the undo history
// before it is written. The mob tools of the same class live in editor_mob.
//
// The cursor cell is the mouse position divided by the cell size, truncated, as the map
// view lays the cells out. Only a mouse position inside the 20 × 15 cells of the map area
// is ever painted: a position left of or above the map (possible while a button is held
// and the pointer is dragged out of the window) truncates to column or row 0 but
// paints nothing. A map area too small for a 1 × 1 cell has no cells at all: cur_x and
// cur_y are then both -1 and nothing is painted.
#pragma once

#include "mob_history.h"

class PRGDATA;

class EDITOR {
public:
    PRGDATA* data     = nullptr;  // shared context: world and map view; borrowed
    int      select   = 1;        // selected tile id 0..60
    int*     mapid    = nullptr;  // the map view's mapid: tools act on the map shown
    int      cur_x    = 0;        // tile column under the mouse; 20+ over the panel, -1 no cells
    int      cur_y    = 0;        // tile row under the mouse; -1 when there are no cells
    MOBDATA* mob      = nullptr;  // selected mob, or null; cleared when its list changes
    int      mob_id   = 0;        // type 0..10 of the next placed mob
    bool     erase    = false;    // eraser held
    bool     paint    = false;    // brush held
    bool     mob_edit = false;    // Mob mode: false = place mode, true = select mode
    MOBHISTORY mob_history;       // the mob edits below, for their own undo and redo (Alt+z, Alt+y)

    void init_editor(PRGDATA* prgdata);
    void change_select(bool down);
    void update_curpos(int mouse_x, int mouse_y, int view_w, int view_h);
    void mouseclick(bool right, bool pressed);

    // Mob tools (editor_mob): positions in window pixels.
    void mob_select(int mouse_x, int mouse_y);
    void mob_move(int mouse_x, int mouse_y);
    void mob_place(int mouse_x, int mouse_y);
    void mob_delete(int mouse_x, int mouse_y);
    void mob_change(bool up);
    // The mobs' palette picked type `id` 0..10: the type of the next placed mob, and in
    // select mode the selected mob's own type (a mob edit, as mob_change's).
    void mob_pick(int id);
};
