// world_diff — what changed between two worlds, map by map: the cells (with their
// columns and rows), the background, and the mobs added, removed, moved and retyped.
//
// The mobs of a map are compared as records (type, x, y), as the merge compares them: a
// record on one side only is added or removed; of those, one removed and one added at the
// same place are one mob retyped, then one removed and one added of the same type are one
// mob moved (in the order of their lists).
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "memory.h"

// A mob record as one ordered key: its type, then x, then y. The one order by which the
// world's tools sort, pair and count records.
using MOB_KEY = std::tuple<int, int, int>;
inline MOB_KEY mob_key(const MOBDATA& m) { return MOB_KEY{m.id, m.x, m.y}; }
inline MOBDATA mob_of(const MOB_KEY& k) { return MOBDATA{std::get<0>(k), std::get<1>(k), std::get<2>(k)}; }

// The same records in the same order: a list no tool counts as changed.
bool same_mob_list(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b);

// Map m as every tool names it to a person: "map 10 (X 0, Y 10)", its place in the world grid.
std::string readable_map_name(int mapid);

struct CELL_CHANGE {
    int column;  // 0..19
    int row;     // 0..14
    int old_id;  // tile id before
    int new_id;  // tile id after
};

struct MOB_MOVE {
    MOBDATA from;  // the record before
    MOBDATA to;    // after: the same type (moved) or the same place (retyped)
};

struct MAP_DIFF {
    int                      map = 0;             // 0..255
    std::vector<CELL_CHANGE> cells;               // column by column
    bool                     bg_changed = false;
    int                      old_bg = 0, new_bg = 0;
    std::vector<MOBDATA>     added, removed;      // records on one side only
    std::vector<MOB_MOVE>    moved, retyped;

    bool mobs_changed() const { return !added.empty() || !removed.empty() || !moved.empty() || !retyped.empty(); }
};

// The records of each list that the other does not hold, as multisets, each in its own
// list's order (appended to the two lists).
void mob_differences(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b, std::vector<MOBDATA>& only_a,
                     std::vector<MOBDATA>& only_b);

// Of the records one side removed and added (mob_differences), the pairs that are one mob
// changed, taken out of the two lists: one removed and one added at the same place are one
// mob retyped; then one removed and one added of the same type are one mob moved; each
// removed record paired with the first added one that fits.
void pair_mob_changes(std::vector<MOBDATA>& removed, std::vector<MOBDATA>& added, std::vector<MOB_MOVE>& moved,
                      std::vector<MOB_MOVE>& retyped);

// The maps that differ, in map order; a map whose list only changed its order is no change.
std::vector<MAP_DIFF> diff_worlds(const MEMORY& old_world, const MEMORY& new_world);
