// mob_history — mob edits undone and redone, each finding its mob before it acts.
#include "mob_history.h"

#include <algorithm>

static bool same(const MOBDATA& a, const MOBDATA& b) { return a.id == b.id && a.x == b.x && a.y == b.y; }

// Where `mob` stands in `list`: at `hint` when it is there, else the last equal one; -1 none.
static long long find_mob(const std::vector<MOBDATA>& list, size_t hint, const MOBDATA& mob)
{
    if (hint < list.size() && same(list[hint], mob)) return static_cast<long long>(hint);
    for (size_t i = list.size(); i-- > 0;)
        if (same(list[i], mob)) return static_cast<long long>(i);
    return -1;
}

void MOBHISTORY::record(MOBEDIT edit)
{
    if (edit.mapid < 0 || edit.mapid >= MAP_COUNT) return;
    undone.clear();
    done.push_back(std::move(edit));
    while (done.size() > DEPTH) done.pop_front();
}

void MOBHISTORY::clear()
{
    done.clear();
    undone.clear();
}

namespace {

// Applies `e` forward (redo) or backward (undo) to its map's list; false, with nothing
// changed, when a mob it names is not there.
bool apply(MEMORY& mem, MOBEDIT& e, bool backward, MOBSTEP& step)
{
    std::vector<MOBDATA>& list = mem.mobs[e.mapid];
    step.mobs = 1;
    switch (e.kind) {
    case MOBEDITKIND::PLACE:
    case MOBEDITKIND::DELETE: {
        // A placed mob comes back on a redo, a deleted one on an undo.
        const MOBDATA& mob = e.kind == MOBEDITKIND::PLACE ? e.after : e.before;
        if ((e.kind == MOBEDITKIND::PLACE) != backward) {
            e.index = std::min(e.index, list.size());
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(e.index), mob);
            mark_mob(mem, e.mapid, mob);
        } else {
            const long long at = find_mob(list, e.index, mob);
            if (at < 0) return false;
            e.index = static_cast<size_t>(at);
            list.erase(list.begin() + at);
            mark_mob(mem, e.mapid, mob);
        }
        step.x = mob.x;
        step.y = mob.y;
        return true;
    }
    case MOBEDITKIND::MOVE:
    case MOBEDITKIND::RETYPE: {
        const MOBDATA& from = backward ? e.after : e.before;
        const MOBDATA& to = backward ? e.before : e.after;
        const long long at = find_mob(list, e.index, from);
        if (at < 0) return false;
        e.index = static_cast<size_t>(at);
        list[e.index] = to;
        mark_mob(mem, e.mapid, from);
        mark_mob(mem, e.mapid, to);
        step.x = to.x;
        step.y = to.y;
        return true;
    }
    }
    return false;
}

}  // namespace

MOBSTEP MOBHISTORY::undo(MEMORY& mem)
{
    MOBSTEP step;
    if (done.empty()) return step;
    MOBEDIT e = std::move(done.back());
    done.pop_back();
    step.kind = e.kind;
    step.mapid = e.mapid;
    if (!apply(mem, e, true, step)) {
        step.lost = true;  // its mob went another way: nothing to bring back, and no redo
        return step;
    }
    step.done = true;
    undone.push_back(std::move(e));
    return step;
}

MOBSTEP MOBHISTORY::redo(MEMORY& mem)
{
    MOBSTEP step;
    if (undone.empty()) return step;
    MOBEDIT e = std::move(undone.back());
    undone.pop_back();
    step.kind = e.kind;
    step.mapid = e.mapid;
    if (!apply(mem, e, false, step)) {
        step.lost = true;
        return step;
    }
    step.done = true;
    done.push_back(std::move(e));
    return step;
}
