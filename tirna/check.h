// check — the world checker behind `tirna check`: reads the level files exactly as the
// editor reads them and lists every place where they differ from what the editor's
// writers would write, or hold what the game cannot show (ids without a picture, mobs
// outside their map). Other commands call it to refuse a world they cannot export.
//
// The finding codes, their names and severities are listed in finding.h.
#pragma once

#include <string>
#include <vector>

#include "data_paths.h"
#include "finding.h"

class MEMORY;
struct COMMAND;
namespace CLI {
class App;
}

//-----------------------------------------------------------------------------
// Checking a world
//-----------------------------------------------------------------------------

struct CHECK_INPUT {
    std::string data_dir = DATA_DIR;  // the data folder: level files and pictures
    std::string map_file;             // empty: the map file of data_dir
    std::string mob_file;             // empty: the mob file of data_dir
    bool        pictures = true;      // also look for the pictures the world uses
};

struct CHECK_RESULT {
    std::vector<FINDING> findings;          // map file, mob file, any other; by line in each
    bool                 readable = false;  // both level files could be opened and read
    int                  maps     = 0;      // maps read whole, 0..256
    int                  tiles    = 0;      // non-empty tiles of the world as loaded
    int                  mobs     = 0;      // mobs the editor stores
    int                  errors   = 0;      // findings of severity "error"
    int                  warnings = 0;      // findings of severity "warning"

    // 0 with no error (with strict, no warning either), 1 with one, 2 when unreadable.
    int status(bool strict) const;
};

// Reads the world as the editor does and checks it. When `world` is given, its maps and
// mob lists are replaced by the world as the editor would have loaded it, and its
// data_dir set to the input's; nothing else of it is touched.
CHECK_RESULT check_world(const CHECK_INPUT& input, MEMORY* world = nullptr);

// "256 maps, 61440 non-empty tiles, 20000 mobs: 0 errors, 1 warning"
std::string summary_line(const CHECK_RESULT& result);

// `tirna check`, added to `parent` (command.h).
COMMAND add_check(CLI::App& parent);
