#include "restore_merge.h"

#include <algorithm>
#include <memory>
#include <tuple>

#include "level_read.h"
#include "world_diff.h"

namespace {

// Cells (and the background) the two sides differ on, past which trying every mix of the
// two as the base costs more than it is worth: 2^12 prints of one map.
constexpr int MIX_MAX = 12;
// With one of them changed on both sides, its base any tile id: 61 × 2^7 prints for each.
constexpr int THIRD_MAX = 8;

// The base of map m's tiles and background, among the mixes of the two sides; false when
// none has the base's print.
bool tell_base_map(uint64_t want, const MAPDATA& a, const MAPDATA& b, MAPDATA& out)
{
    std::vector<int*> differ;
    std::vector<std::pair<int, int>> values;  // a's, b's
    out = a;
    if (a.bg != b.bg) differ.push_back(&out.bg), values.emplace_back(a.bg, b.bg);
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y)
            if (a.tile[x][y] != b.tile[x][y])
                differ.push_back(&out.tile[x][y]), values.emplace_back(a.tile[x][y], b.tile[x][y]);
    const size_t k = differ.size();
    if (static_cast<int>(k) > MIX_MAX) return false;
    for (unsigned mix = 0; mix < (1u << k); ++mix) {
        for (size_t i = 0; i < k; ++i) *differ[i] = (mix >> i) & 1 ? values[i].second : values[i].first;
        if (print_map(out) == want) return true;
    }
    // One cell both sides changed, differently: its base is a third value, a tile id (or
    // a background of as many), the others a mix.
    if (static_cast<int>(k) > THIRD_MAX) return false;
    for (size_t third = 0; third < k; ++third) {
        for (int v = 0; v < TILE_TYPES; ++v) {
            *differ[third] = v;
            for (unsigned mix = 0; mix < (1u << k); ++mix) {
                if ((mix >> third) & 1) continue;  // each mix of the others once
                for (size_t i = 0; i < k; ++i)
                    if (i != third) *differ[i] = (mix >> i) & 1 ? values[i].second : values[i].first;
                if (print_map(out) == want) return true;
            }
        }
    }
    return false;
}

// The base of a mob list: the records both sides hold, in either side's order.
bool tell_base_mobs(uint64_t want, const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b,
                    std::vector<MOBDATA>& out)
{
    auto common_in_order_of = [](const std::vector<MOBDATA>& first, const std::vector<MOBDATA>& other) {
        std::vector<MOB_KEY> left;
        for (const MOBDATA& m : other) left.push_back(mob_key(m));
        std::sort(left.begin(), left.end());
        std::vector<MOBDATA> common;
        for (const MOBDATA& m : first) {
            auto it = std::lower_bound(left.begin(), left.end(), mob_key(m));
            if (it == left.end() || *it != mob_key(m)) continue;
            left.erase(it);
            common.push_back(m);
        }
        return common;
    };
    for (const std::vector<MOBDATA>* first : {&a, &b}) {
        out = common_in_order_of(*first, first == &a ? b : a);
        if (print_mobs(out) == want) return true;
    }
    return false;
}

// Map m of `world` is as the print has it: tiles, background and mobs.
bool print_world_map_same(const MEMORY& world, const WORLD_PRINT& print, int m)
{
    return print_map(world.map[m]) == print.maps[m] && print_mobs(world.mobs[m]) == print.mobs[m];
}

}  // namespace

bool read_copy_was(const std::string& data, const WORLD_PRINT& print, MEMORY& into)
{
    const std::string paths[2] = {copy_was_map_path(data), copy_was_mob_path(data)};
    const LEVEL_FILE kinds[2] = {LEVEL_FILE::MAP, LEVEL_FILE::MOB};
    for (int f = 0; f < 2; ++f) {
        std::string text, reason;
        if (!read_level_text(paths[f], text, reason) || !read_level_whole_text(kinds[f], paths[f], text, into, reason))
            return false;
    }
    return print_world(into) == print;
}

RESTORE_MERGE merge_restore(const WORLD_PRINT& base, const MEMORY& copy, MEMORY& now)
{
    RESTORE_MERGE out;
    auto was = std::make_unique<MEMORY>();
    if (read_copy_was(now.data_dir, base, *was)) {
        for (int m = 0; m < MAP_COUNT; ++m)
            if (!print_world_map_same(copy, base, m) && !print_world_map_same(now, base, m)) out.merged.push_back(m);
        out.real_base = true;
        out.conflicts = merge_worlds(*was, copy, now, now);
        return out;
    }
    auto told = std::make_unique<MEMORY>();  // the base, as far as it can be told
    for (int m = 0; m < MAP_COUNT; ++m) {
        const bool copy_maps = print_map(copy.map[m]) != base.maps[m], now_maps = print_map(now.map[m]) != base.maps[m];
        const bool copy_mobs = print_mobs(copy.mobs[m]) != base.mobs[m], now_mobs = print_mobs(now.mobs[m]) != base.mobs[m];
        bool whole = false;
        // A part one side left alone is the base's; one both changed is told, or else
        // taken from the copy (its base set to the save's, which the merge then leaves).
        told->map[m] = copy_maps ? now.map[m] : copy.map[m];
        if (copy_maps && now_maps && !tell_base_map(base.maps[m], copy.map[m], now.map[m], told->map[m])) {
            told->map[m] = now.map[m];
            whole = true;
        }
        told->mobs[m] = copy_mobs ? now.mobs[m] : copy.mobs[m];
        if (copy_mobs && now_mobs && !tell_base_mobs(base.mobs[m], copy.mobs[m], now.mobs[m], told->mobs[m])) {
            told->mobs[m] = now.mobs[m];
            whole = true;
        }
        if ((copy_maps || copy_mobs) && (now_maps || now_mobs)) (whole ? out.whole : out.merged).push_back(m);
    }
    out.conflicts = merge_worlds(*told, copy, now, now);
    return out;
}
