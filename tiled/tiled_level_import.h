// tiled_level_import — a Tiled world into a data folder's level files, without losing
// what the folder held: maps the world leaves out stay as they are (unless asked to be
// emptied), the old pair is kept as 0.before-import / 0M.before-import first, an editor
// holding the folder is not written under, and a dry run says what would change, map by
// map, writing nothing.
#pragma once

#include <string>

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
