#include "world_diff.h"

#include <algorithm>
#include <tuple>

namespace {

using MOB_KEY = std::tuple<int, int, int>;  // type, x, y
MOB_KEY key(const MOBDATA& m) { return {m.id, m.x, m.y}; }

// The records of `a` that `b` does not hold, as multisets, in `a`'s order.
std::vector<MOBDATA> minus(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    std::vector<MOB_KEY> left;
    left.reserve(b.size());
    for (const MOBDATA& m : b) left.push_back(key(m));
    std::sort(left.begin(), left.end());
    std::vector<bool> used(left.size(), false);
    std::vector<MOBDATA> out;
    for (const MOBDATA& m : a) {
        auto it = std::lower_bound(left.begin(), left.end(), key(m));
        size_t i = static_cast<size_t>(it - left.begin());
        while (i < left.size() && left[i] == key(m) && used[i]) ++i;
        if (i < left.size() && left[i] == key(m)) used[i] = true;
        else out.push_back(m);
    }
    return out;
}

// Pairs one removed with one added record for which `same` holds, first come first paired.
template <class SAME>
void pair_off(std::vector<MOBDATA>& removed, std::vector<MOBDATA>& added, std::vector<MOB_MOVE>& pairs, SAME same)
{
    for (size_t r = 0; r < removed.size();) {
        auto it = std::find_if(added.begin(), added.end(), [&](const MOBDATA& a) { return same(removed[r], a); });
        if (it == added.end()) {
            ++r;
            continue;
        }
        pairs.push_back({removed[r], *it});
        added.erase(it);
        removed.erase(removed.begin() + static_cast<long>(r));
    }
}

}  // namespace

std::vector<MAP_CHANGE> diff_worlds(const MEMORY& old_world, const MEMORY& new_world)
{
    std::vector<MAP_CHANGE> out;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const MAPDATA &a = old_world.map[m], &b = new_world.map[m];
        MAP_CHANGE c;
        c.map = m;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (a.tile[x][y] != b.tile[x][y]) c.cells.push_back({x, y, a.tile[x][y], b.tile[x][y]});
        c.bg_changed = a.bg != b.bg;
        c.old_bg = a.bg, c.new_bg = b.bg;
        c.removed = minus(old_world.mobs[m], new_world.mobs[m]);
        c.added = minus(new_world.mobs[m], old_world.mobs[m]);
        pair_off(c.removed, c.added, c.retyped, [](const MOBDATA& p, const MOBDATA& q) { return p.x == q.x && p.y == q.y; });
        pair_off(c.removed, c.added, c.moved, [](const MOBDATA& p, const MOBDATA& q) { return p.id == q.id; });
        if (!c.cells.empty() || c.bg_changed || c.mobs_changed()) out.push_back(std::move(c));
    }
    return out;
}
