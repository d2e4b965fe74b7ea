// editor — the tile tools: selection stepping, the cursor cell and the brush/eraser.
#include "editor.h"

#include "map.h"
#include "memory.h"
#include "shared_context.h"

//-----------------------------------------------------------------------------
// Set-up and the selected tile
//-----------------------------------------------------------------------------

void EDITOR::init_editor(PRGDATA* prgdata)
{
    data = prgdata;
    select = 1;
    mob = nullptr;
    mob_id = 0;
    mapid = (prgdata && prgdata->gmap) ? &prgdata->gmap->mapid : nullptr;
    cur_x = 0;
    cur_y = 0;
    paint = false;
    erase = false;
    mob_edit = false;
    mob_history.clear();
}

void EDITOR::change_select(bool down)
{
    select = step_wrapped(select, !down, 0, TILE_TYPES - 1);
}

//-----------------------------------------------------------------------------
// Cursor cell, brush and eraser
//-----------------------------------------------------------------------------

void EDITOR::update_curpos(int mouse_x, int mouse_y, int view_w, int view_h)
{
    // Truncated: -cell+1..-1 fold onto column/row 0, so whether the pointer is on the map
    // comes from the floored cell, which puts a pointer left of or above it at -1.
    const GRIDCELL under = tile_under(mouse_x, mouse_y, tile_cell(view_w, view_h));
    cur_x = under.trunc_x;
    cur_y = under.trunc_y;
    if (!under.on) return;
    if (!paint && !erase) return;
    if (!data || !data->mem || !mapid || *mapid < 0 || *mapid >= MAP_COUNT) return;

    MEMORY* mem = data->mem;
    int& cell = mem->map[*mapid].tile[cur_x][cur_y];
    const int want = paint ? select : 0;
    if (cell == want) return;

    // The record goes in first so the history always holds what the cell had before.
    ACTION action;
    action.set(cur_x, cur_y, *mapid, cell);
    if (mem->actions) mem->actions->stackup(action);
    cell = want;
    mark_cell(*mem, *mapid, cur_x, cur_y);
}

void EDITOR::mouseclick(bool right, bool pressed)
{
    if (right) {
        erase = pressed;
        if (pressed) paint = false;
    } else {
        paint = pressed;
        if (pressed) erase = false;
    }
}
