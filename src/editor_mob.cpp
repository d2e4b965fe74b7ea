// editor_mob — the mob tools: hit test, select, move, place, delete and retype.
#include "editor_mob.h"

#include "map.h"
#include "memory.h"
#include "shared_context.h"

#include <cstddef>
#include <vector>

//-----------------------------------------------------------------------------
// Coordinates and the hit test
//-----------------------------------------------------------------------------

namespace {

constexpr int MOB_HALF = MOB_BOX / 2;  // centring offset, map pixels

// Window pixels per map pixel of the map view the editor acts in.
double scale_of(const EDITOR& ed) { return ed.data && ed.data->gmap ? ed.data->gmap->scale : WINDOW_PER_MAP_PX; }

// Window to map pixels of a box centred on the mouse: the offset is taken off before
// truncating, so a mouse at 1 gives -15 and not -16.
int place_pixel(const EDITOR& ed, int m) { return window_to_map(m, -MOB_HALF, scale_of(ed)); }

// The mob list of the map shown, or null when the editor is not wired to a world.
std::vector<MOBDATA>* shown_list(const EDITOR& ed)
{
    if (!ed.data || !ed.data->mem || !ed.mapid) return nullptr;
    if (*ed.mapid < 0 || *ed.mapid >= MAP_COUNT) return nullptr;
    return &ed.data->mem->mobs[*ed.mapid];
}

// Position in `list` of the first mob whose box holds the window point, or -1.
std::ptrdiff_t first_hit(const std::vector<MOBDATA>& list, int mouse_x, int mouse_y, double scale)
{
    const int px = window_to_map(mouse_x, 0, scale), py = window_to_map(mouse_y, 0, scale);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const SDL_Rect box{list[i].x, list[i].y, MOB_BOX, MOB_BOX};
        if (check_hitbox(box, px, py)) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Whether `mob` is one of the elements of `list`. Only addresses of the list's own
// elements are compared, so a selection on another map's list is never mistaken for one.
bool holds(const std::vector<MOBDATA>& list, const MOBDATA* mob)
{
    if (!mob) return false;
    for (const MOBDATA& m : list)
        if (&m == mob) return true;
    return false;
}

// The map whose list holds the selected mob, and its place there; false when none does.
bool locate(const EDITOR& ed, const MOBDATA* mob, int& mapid, size_t& index)
{
    if (!mob || !ed.data || !ed.data->mem) return false;
    // The map shown first: that is where a selection nearly always is.
    const int shown = ed.mapid && *ed.mapid >= 0 && *ed.mapid < MAP_COUNT ? *ed.mapid : 0;
    for (int k = 0; k < MAP_COUNT; ++k) {
        const int m = (shown + k) % MAP_COUNT;
        const std::vector<MOBDATA>& list = ed.data->mem->mobs[m];
        if (list.empty() || mob < list.data() || mob >= list.data() + list.size()) continue;
        mapid = m;
        index = static_cast<size_t>(mob - list.data());
        return true;
    }
    return false;
}

// The selected mob changed by `change`, kept in the mob history as `kind`.
template <typename CHANGE>
void change_selected(EDITOR& ed, MOBEDITKIND kind, CHANGE change)
{
    MOBEDIT e;
    e.kind = kind;
    const bool known = locate(ed, ed.mob, e.mapid, e.index);
    e.before = *ed.mob;
    change(*ed.mob);
    e.after = *ed.mob;
    // The box it left and the one it takes (a retype: the same box twice, drawn anew).
    if (known) {
        mark_mob(*ed.data->mem, e.mapid, e.before);
        mark_mob(*ed.data->mem, e.mapid, e.after);
    }
    if (known && !(e.before.id == e.after.id && e.before.x == e.after.x && e.before.y == e.after.y))
        ed.mob_history.record(e);
}

}  // namespace

bool check_hitbox(const SDL_Rect& rect, const int& px, const int& py)
{
    // A mob file may hold positions near the int limits: the far edges are summed wide.
    const long long right = static_cast<long long>(rect.x) + rect.w;
    const long long bottom = static_cast<long long>(rect.y) + rect.h;
    return rect.x <= px && px <= right && rect.y <= py && py <= bottom;
}

//-----------------------------------------------------------------------------
// Selection
//-----------------------------------------------------------------------------

void EDITOR::mob_select(int mouse_x, int mouse_y)
{
    std::vector<MOBDATA>* list = shown_list(*this);
    if (!list) return;
    const std::ptrdiff_t hit = first_hit(*list, mouse_x, mouse_y, scale_of(*this));
    mob = hit < 0 ? nullptr : &(*list)[static_cast<std::size_t>(hit)];
}

void EDITOR::mob_move(int mouse_x, int mouse_y)
{
    if (!mob) return;
    change_selected(*this, MOBEDITKIND::MOVE, [&](MOBDATA& m) {
        m.x = place_pixel(*this, mouse_x);
        m.y = place_pixel(*this, mouse_y);
    });
}

void EDITOR::mob_change(bool up)
{
    if (!mob_edit) {
        mob_id = step_wrapped(mob_id, up, 0, MOB_TYPES - 1);
    } else if (mob) {
        change_selected(*this, MOBEDITKIND::RETYPE, [&](MOBDATA& m) { m.id = step_wrapped(m.id, up, 0, MOB_TYPES - 1); });
    }
}

void EDITOR::mob_pick(int id)
{
    if (id < 0 || id >= MOB_TYPES) return;
    mob_id = id;
    if (mob_edit && mob) change_selected(*this, MOBEDITKIND::RETYPE, [&](MOBDATA& m) { m.id = id; });
}

//-----------------------------------------------------------------------------
// Changes to the list: both may move or remove the selected element
//-----------------------------------------------------------------------------

void EDITOR::mob_place(int mouse_x, int mouse_y)
{
    std::vector<MOBDATA>* list = shown_list(*this);
    if (!list) return;
    // Asked before the append: afterwards the old element may already have moved.
    const bool selection_here = holds(*list, mob);
    list->push_back(MOBDATA{mob_id, place_pixel(*this, mouse_x), place_pixel(*this, mouse_y)});
    if (selection_here) mob = nullptr;
    MOBEDIT e;
    e.kind = MOBEDITKIND::PLACE;
    e.mapid = *mapid;
    e.index = list->size() - 1;
    e.after = list->back();
    mark_mob(*data->mem, e.mapid, e.after);
    mob_history.record(e);
}

void EDITOR::mob_delete(int mouse_x, int mouse_y)
{
    std::vector<MOBDATA>* list = shown_list(*this);
    if (!list) return;
    const std::ptrdiff_t hit = first_hit(*list, mouse_x, mouse_y, scale_of(*this));
    if (hit < 0) return;
    const bool selection_here = holds(*list, mob);
    MOBEDIT e;
    e.kind = MOBEDITKIND::DELETE;
    e.mapid = *mapid;
    e.index = static_cast<size_t>(hit);
    e.before = (*list)[e.index];
    list->erase(list->begin() + hit);
    mark_mob(*data->mem, e.mapid, e.before);
    if (selection_here) mob = nullptr;
    mob_history.record(e);
}
