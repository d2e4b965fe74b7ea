// world_marks — the writers' marks.
#include "memory.h"

namespace {

MAPMARK* counted_mark(MEMORY& mem, int mapid)
{
    if (mapid < 0 || mapid >= MAP_COUNT) return nullptr;
    ++mem.marks.serial;
    MAPMARK& m = mem.marks.map[mapid];
    ++m.serial;
    return &m;
}

}  // namespace

void mark_cell(MEMORY& mem, int mapid, int x, int y)
{
    // Checked before counted_mark, so a cell off the map raises no count.
    if (x < 0 || x >= MAP_COLS || y < 0 || y >= MAP_ROWS) return;
    if (MAPMARK* m = counted_mark(mem, mapid)) m->cell[x][y] = true;
}

void mark_mob(MEMORY& mem, int mapid, const MOBDATA& mob)
{
    MAPMARK* m = counted_mark(mem, mapid);
    if (!m) return;
    ++m->mob_serial;
    // The counts have already grown, so their readers still see this change; only the spot is
    // needless now.
    if (m->whole) return;
    // The 65th box does not fit: the mark widens to the whole map and spots stays at 64.
    if (m->spots == MARKED_MOBS_MAX) {
        m->whole = true;
        return;
    }
    m->spot[m->spots++] = MOBSPOT{mob.x, mob.y};
}

void mark_map(MEMORY& mem, int mapid)
{
    MAPMARK* m = counted_mark(mem, mapid);
    if (!m) return;
    ++m->mob_serial;
    m->whole = true;
}

void mark_world(MEMORY& mem)
{
    for (int m = 0; m < MAP_COUNT; ++m) mark_map(mem, m);
}

void forget_marked(MAPMARK& mark)
{
    // The serials are kept, since readers compare them with the count they last saw.
    mark.whole = false;
    for (auto& column : mark.cell)
        for (bool& c : column) c = false;
    mark.spots = 0;
}
