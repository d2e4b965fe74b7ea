// history — grouped undo and redo over ACTIONMEM's two stacks.
#include "history.h"

#include <utility>

static bool in_world(int mapid, int x, int y)
{
    return mapid >= 0 && mapid < MAP_COUNT && x >= 0 && x < MAP_COLS && y >= 0 && y < MAP_ROWS;
}

static bool same_mobs(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

void EDITSTEP::set(int m, int x, int y, int tile)
{
    if (!in_world(m, x, y)) return;
    int& cell = mem.map[m].tile[x][y];
    if (cell == tile) return;
    ACTION a;
    a.set(x, y, m, cell);
    changed.push_back(a);
    cell = tile;
    mark_cell(mem, m, x, y);
}

void EDITSTEP::keep_map(int m)
{
    if (whole || m < 0 || m >= MAP_COUNT) return;
    whole = true;
    mapid = m;
    bg = mem.map[m].bg;
    mobs = mem.mobs[m];
}

bool EDITSTEP::commit()
{
    const bool extras = whole && (bg != mem.map[mapid].bg || !same_mobs(mobs, mem.mobs[mapid]));
    if (changed.empty() && !extras) return false;

    ACTION head;
    // A step that changed only the background or the mobs still needs a cell for its
    // record: one whose exchange writes back what it holds.
    if (changed.empty()) head.set(0, 0, mapid, mem.map[mapid].tile[0][0]);
    else head = changed.front();

    ACTIONGROUP* group = nullptr;
    if (changed.size() > 1 || extras) {
        group = new ACTIONGROUP;
        if (changed.size() > 1) group->cells.assign(changed.begin() + 1, changed.end());
        if (extras) {
            group->whole_map = true;
            group->mapid = mapid;
            group->bg = bg;
            group->mobs.swap(mobs);
            group->mobs_left = mem.mobs[mapid];
        }
    }
    changed.clear();
    whole = false;
    if (mem.actions) mem.actions->stackup(head, group);
    else delete group;
    return true;
}

static bool same_mob(const MOBDATA& a, const MOBDATA& b) { return a.id == b.id && a.x == b.x && a.y == b.y; }

// `a` without the mobs of `b`, as multisets (each mob of b takes away one equal mob of
// a); a's order is kept.
static std::vector<MOBDATA> without(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    std::vector<bool> used(b.size(), false);
    std::vector<MOBDATA> out;
    out.reserve(a.size());
    for (const MOBDATA& m : a) {
        bool taken = false;
        for (size_t i = 0; i < b.size() && !taken; ++i)
            if (!used[i] && same_mob(m, b[i])) used[i] = taken = true;
        if (!taken) out.push_back(m);
    }
    return out;
}

// Puts the other side's mob list in place of the one the step left, with the mobs placed
// since added and those deleted since taken away from both sides (a mob moved is both).
static void exchange_mobs(std::vector<MOBDATA>& now, ACTIONGROUP& g)
{
    if (same_mobs(now, g.mobs_left)) {  // the common case: nothing touched since
        now.swap(g.mobs);
        g.mobs_left = now;
        return;
    }
    const std::vector<MOBDATA> added = without(now, g.mobs_left);
    const std::vector<MOBDATA> removed = without(g.mobs_left, now);
    std::vector<MOBDATA> base = without(g.mobs, removed);
    g.mobs = without(g.mobs_left, removed);
    g.mobs_left = base;
    base.insert(base.end(), added.begin(), added.end());
    now.swap(base);
}

static void exchange(MEMORY& mem, int mapid, int x, int y, int& tile)
{
    if (!in_world(mapid, x, y)) return;
    int& cell = mem.map[mapid].tile[x][y];
    if (cell == tile) return;
    std::swap(cell, tile);
    mark_cell(mem, mapid, x, y);
}

// Undo runs the cells newest first, redo oldest first, so even a step that changed one
// cell twice comes back right.
static void exchange_step(MEMORY& mem, ACTIONNODE& node, bool backward, bool* mobs_changed)
{
    ACTIONGROUP* g = node.group;
    if (backward && g)
        for (auto it = g->cells.rbegin(); it != g->cells.rend(); ++it) exchange(mem, it->mapid, it->x, it->y, it->tile);
    exchange(mem, node.mapid, node.x, node.y, node.tile);
    if (!backward && g)
        for (ACTION& a : g->cells) exchange(mem, a.mapid, a.x, a.y, a.tile);
    if (g && g->whole_map && g->mapid >= 0 && g->mapid < MAP_COUNT) {
        std::swap(mem.map[g->mapid].bg, g->bg);
        exchange_mobs(mem.mobs[g->mapid], *g);
        mark_map(mem, g->mapid);
        if (mobs_changed) *mobs_changed = true;
    }
}

static void place_of(const ACTIONNODE& node, STEPPLACE* where)
{
    if (!where) return;
    *where = STEPPLACE{node.mapid, node.x, node.y, 1, false};
    if (!node.group) return;
    where->cells += static_cast<int>(node.group->cells.size());
    for (const ACTION& a : node.group->cells)
        if (a.mapid != node.mapid) where->maps = true;
}

bool history_undo(MEMORY& mem, bool* mobs_changed, STEPPLACE* where)
{
    if (where) *where = STEPPLACE{};
    if (mobs_changed) *mobs_changed = false;
    if (!mem.actions) return false;
    ACTIONNODE* node = mem.actions->take_top();
    if (!node) return false;
    exchange_step(mem, *node, true, mobs_changed);
    place_of(*node, where);
    mem.actions->put_undone(node);
    return true;
}

bool history_redo(MEMORY& mem, bool* mobs_changed, STEPPLACE* where)
{
    if (where) *where = STEPPLACE{};
    if (mobs_changed) *mobs_changed = false;
    if (!mem.actions) return false;
    ACTIONNODE* node = mem.actions->take_undone();
    if (!node) return false;
    exchange_step(mem, *node, false, mobs_changed);
    place_of(*node, where);
    mem.actions->put_top(node);
    return true;
}
