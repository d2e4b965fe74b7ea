// restore_merge — a recovery copy restored over level files saved after it was made, as a
// three-way merge (world_merge.h): the copy is ours, the newer save theirs, and the base
// the world the copy was made from. That world is known only by its print (copy_base.h),
// so it is told part by part: a map's tiles with its background, and its mob list, are
// the base's where one side left them alone (its print is the base's); where both sides
// changed a part, the base is the one world that both sides' values allow and whose print
// is the base's, when there is one: every cell the two sides differ on holds one side's
// value in the base, or one of them (at most 8 differ then) any tile id, a cell both
// changed; the mob list is the records both sides hold. A part whose base cannot be told
// is taken whole from the copy, as a restore took whole maps before.
//
// A copy that keeps its base world beside it (copy_was_map_path, copy_was_mob_path) need
// not be told: when those files read whole and hold the world of the base's print, the
// merge is against them, and every change of either side is kept, however many.
#pragma once

#include <vector>

#include "copy_base.h"
#include "world_merge.h"

struct RESTORE_MERGE {
    std::vector<int>            merged;       // maps changed on both sides, merged part by part or cell by cell
    std::vector<int>            whole;        // maps of which a part was taken whole from the copy
    std::vector<MERGE_CONFLICT> conflicts;    // the copy's value kept for each (none when every base was told)
    bool                        real_base = false;  // merged against the base world kept beside the copy
};

// The base world kept beside the copy in the data folder `data`, into `into` (its maps and
// mobs): true only when both files are there, read whole within the level files' bound,
// and hold the world whose print is `print`. Otherwise (a copy made before they were kept,
// files changed by hand, or a kill between them and the copy's base) `into` means nothing.
bool read_copy_was(const std::string& data, const WORLD_PRINT& print, MEMORY& into);

// Merges `copy` onto `now` (the level files' world, changed in place: its maps and mobs),
// against the base world kept beside the copy in now.data_dir when it is there and true
// to `base` (read_copy_was), else against what `base` tells.
RESTORE_MERGE merge_restore(const WORLD_PRINT& base, const MEMORY& copy, MEMORY& now);
