// tiled_level_import — a Tiled world into a data folder's level files, without losing
// what the folder held: maps the world leaves out stay as they are (unless asked to be
// emptied), the old pair is kept as 0.before-import / 0M.before-import first, an editor
// holding the folder is not written under, and a dry run says what would change, map by
// map, writing nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "tiled_import.h"

class MEMORY;

struct IMPORT_OPTIONS {
    bool empty_missing = false;  // maps the world leaves out are emptied instead of kept
    bool dry_run       = false;  // read, check and compare only: nothing is written
    bool force         = false;  // write even while an editor holds the data folder
};

// What changed between two versions of one map. Mobs are matched first where they are the
// same, then by place (another type: retyped), then by type in their order (moved); the
// rest were added or removed.
MAP_CHANGE map_change(int mapid, const MEMORY& before, const MEMORY& after);
// One pass of that matching: every old item not yet paired, in order, is paired with the
// first new one not yet paired whose key(item) is equal, and both are marked; returns the
// pairs. Within one key that pairs the k-th old item with the k-th new one, so each side
// is sorted by key (stably: in their order within a key) and the two merged, O(n log n)
// comparisons of keys (operator<) whatever the keys are: a file's values cannot make it
// slower, as they could flood a hash table's bucket.
template <class ITEM, class KEY_OF>
size_t pair_in_order(const std::vector<ITEM>& olds, std::vector<char>& old_paired, const std::vector<ITEM>& news,
                     std::vector<char>& new_paired, KEY_OF key)
{
    const auto unpaired_sorted = [&key](const std::vector<ITEM>& items, const std::vector<char>& paired) {
        std::vector<size_t> at;
        for (size_t i = 0; i < items.size(); ++i)
            if (!paired[i]) at.push_back(i);
        std::stable_sort(at.begin(), at.end(), [&](size_t a, size_t b) { return key(items[a]) < key(items[b]); });
        return at;
    };
    const std::vector<size_t> a = unpaired_sorted(olds, old_paired), b = unpaired_sorted(news, new_paired);
    size_t pairs = 0;
    for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
        const auto ka = key(olds[a[i]]), kb = key(news[b[j]]);
        if (ka < kb) {
            ++i;
        } else if (kb < ka) {
            ++j;
        } else {
            old_paired[a[i++]] = 1;
            new_paired[b[j++]] = 1;
            ++pairs;
        }
    }
    return pairs;
}
// "map 18: 3 tiles, background 0 → 2, 1 mob added, 2 moved"
std::string describe_change(const MAP_CHANGE& change);

// Reads the world against data_dir's level files as they are, then (unless a dry run)
// replaces them through the editor's safe writers: both or neither. Refused, with nothing
// written: any error of the world's files; a level file that cannot be read or that is
// read only in part, when maps would be kept from it; an editor holding the folder
// (unless `force`); a copy of the old pair that cannot be kept. When nothing would change
// nothing is written either. `result.changes` says what changed, `result.kept` where the
// old pair went.
bool import_tiled(const std::string& world_file, const std::string& data_dir, TILED_IMPORT& result,
                  const IMPORT_OPTIONS& options = IMPORT_OPTIONS{});
