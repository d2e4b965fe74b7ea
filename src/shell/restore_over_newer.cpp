/*
 * Merges a recovery copy into the world against the base kept in the world's data folder, or
 * applies the plan's whole-map restore when that base cannot be read or parsed.
 */
#include "restore_over_newer.h"

#include "level_read.h"
#include "restore_merge.h"

void restore_over_newer(MEMORY& world, MEMORY& copy, const RESTORE_PLAN& plan)
{
    std::string text, reason;
    COPY_BASE base;
    if (!read_level_text(copy_base_path(world.data_dir), text, reason, nullptr, COPY_BASE_BOUND) || !parse_copy_base(text, base)) {
        apply_restore(plan, copy, world);  // the base went since the box: whole maps, as the box said
        return;
    }
    const RESTORE_MERGE merged = merge_restore(base.print, copy, world);
    // Maps that merged with nothing in `whole` or `conflicts` give no notice; their names are told
    // only beside one of those.
    if (merged.whole.empty() && merged.conflicts.empty()) return;
    std::string notice = "Restored over the newer save: ";
    if (!merged.merged.empty()) notice += map_list(merged.merged) + " merged, each side's changes kept";
    if (!merged.whole.empty())
        notice += std::string(merged.merged.empty() ? "" : "; ") + map_list(merged.whole) +
                  " changed in the same part (its tiles, or its mobs) on both sides past telling apart: that part "
                  "is the copy's";
    constexpr MERGE_SIDES RESTORE_SIDES{"the copy", "the newer save", "the copy's kept"};
    for (const MERGE_CONFLICT& c : merged.conflicts) notice += "\n" + conflict_line(c, RESTORE_SIDES);
    // The full stop ends the whole notice, so with conflicts it follows the last conflict line.
    world.notices.push_back(notice + ".");
}
