#include "world_diff.h"

#include <algorithm>

namespace {

bool same_record(const MOBDATA& p, const MOBDATA& q) { return p.id == q.id && p.x == q.x && p.y == q.y; }

// The records of each list that the other does not hold, as multisets, each in its own
// list's order. Any pairing of equal records leaves the same difference, so the lists are
// first walked side by side, pairing what stands in step (a record removed or added a few
// places away does not stop the walk); only the records left unpaired are sorted and
// paired by their keys.
void differences_of(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b, std::vector<MOBDATA>& only_a,
                 std::vector<MOBDATA>& only_b)
{
    constexpr size_t LOOK_AHEAD = 8;  // places a walk looks ahead for the record in step
    std::vector<std::pair<MOB_KEY, size_t>> left_a, left_b;  // unpaired: key, place in its list
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (same_record(a[i], b[j])) {
            ++i, ++j;
            continue;
        }
        size_t d = 1;
        for (; d <= LOOK_AHEAD; ++d) {
            if (j + d < b.size() && same_record(a[i], b[j + d])) {
                for (size_t n = j; n < j + d; ++n) left_b.emplace_back(mob_key(b[n]), n);
                j += d;
                break;
            }
            if (i + d < a.size() && same_record(a[i + d], b[j])) {
                for (size_t n = i; n < i + d; ++n) left_a.emplace_back(mob_key(a[n]), n);
                i += d;
                break;
            }
        }
        if (d > LOOK_AHEAD) {
            left_a.emplace_back(mob_key(a[i]), i), ++i;
            left_b.emplace_back(mob_key(b[j]), j), ++j;
        }
    }
    for (; i < a.size(); ++i) left_a.emplace_back(mob_key(a[i]), i);
    for (; j < b.size(); ++j) left_b.emplace_back(mob_key(b[j]), j);

    auto by_key = [](const auto& p, const auto& q) {
        return p.first < q.first || (p.first == q.first && p.second < q.second);
    };
    std::sort(left_a.begin(), left_a.end(), by_key);
    std::sort(left_b.begin(), left_b.end(), by_key);
    std::vector<size_t> lone_a, lone_b;
    size_t x = 0, y = 0;
    while (x < left_a.size() || y < left_b.size()) {
        if (y == left_b.size() || (x < left_a.size() && left_a[x].first < left_b[y].first)) lone_a.push_back(left_a[x++].second);
        else if (x == left_a.size() || left_b[y].first < left_a[x].first) lone_b.push_back(left_b[y++].second);
        else ++x, ++y;
    }
    std::sort(lone_a.begin(), lone_a.end());
    std::sort(lone_b.begin(), lone_b.end());
    for (size_t n : lone_a) only_a.push_back(a[n]);
    for (size_t n : lone_b) only_b.push_back(b[n]);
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

bool same_mob_list(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same_record);
}

std::string readable_map_name(int mapid)
{
    return "map " + std::to_string(mapid) + " (X " + std::to_string(grid_column(mapid)) + ", Y " +
           std::to_string(grid_row(mapid)) + ")";
}

void mob_differences(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b, std::vector<MOBDATA>& only_a,
                     std::vector<MOBDATA>& only_b)
{
    differences_of(a, b, only_a, only_b);
}

void pair_mob_changes(std::vector<MOBDATA>& removed, std::vector<MOBDATA>& added, std::vector<MOB_MOVE>& moved,
                      std::vector<MOB_MOVE>& retyped)
{
    pair_off(removed, added, retyped, [](const MOBDATA& p, const MOBDATA& q) { return p.x == q.x && p.y == q.y; });
    pair_off(removed, added, moved, [](const MOBDATA& p, const MOBDATA& q) { return p.id == q.id; });
}

std::vector<MAP_DIFF> diff_worlds(const MEMORY& old_world, const MEMORY& new_world)
{
    std::vector<MAP_DIFF> out;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const MAPDATA &a = old_world.map[m], &b = new_world.map[m];
        MAP_DIFF c;
        c.map = m;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (a.tile[x][y] != b.tile[x][y]) c.cells.push_back({x, y, a.tile[x][y], b.tile[x][y]});
        c.bg_changed = a.bg != b.bg;
        c.old_bg = a.bg, c.new_bg = b.bg;
        if (!same_mob_list(old_world.mobs[m], new_world.mobs[m]))
            mob_differences(old_world.mobs[m], new_world.mobs[m], c.removed, c.added);
        pair_mob_changes(c.removed, c.added, c.moved, c.retyped);
        if (!c.cells.empty() || c.bg_changed || c.mobs_changed()) out.push_back(std::move(c));
    }
    return out;
}
