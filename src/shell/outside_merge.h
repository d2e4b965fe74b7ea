// outside_merge — the third answer of the Ctrl+s box for level files changed outside:
// this session's changes merged onto the other program's version with the world merge
// (world_merge.h), the base being the files as the editor last read or saved them. Where
// both changed the same cell, background or mob, the editor's is kept, and the conflicts
// are listed after the save.
#pragma once

#include <memory>
#include <vector>

#include "world_merge.h"

class PROG;

struct OUTSIDE_MERGE {
    std::unique_ptr<MEMORY>     world;      // the merged maps and mobs; nothing else of it is set
    std::vector<MERGE_CONFLICT> conflicts;  // ours (this session's) kept for each
};

// Reads the level files as they are now and merges onto them. False, told in a box, when
// their version cannot be read whole: a merge would lose what was not read.
bool prepare_outside_merge(PROG& p, OUTSIDE_MERGE& merge);

// The merge into the editor's world, which the save then writes: its maps and mobs, the
// undo history emptied (its steps were made on the world before), the selection dropped;
// what was merged, and every conflict, goes into a notice shown after the save.
void take_outside_merge(PROG& p, OUTSIDE_MERGE& merge);
