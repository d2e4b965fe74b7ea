// check — the world checker behind `tirna check`: reads the level files exactly as the
// editor reads them and lists every place where they differ from what the editor's
// writers would write, or hold what the game cannot show (ids without a picture, mobs
// outside their map). Other commands call it to refuse a world they cannot export.
//
// Finding codes (stable; scripts and other commands match on them):
//   file-missing    error    a level file that cannot be opened or read
//   read-stop       error    the first value that cannot be read; the editor ignores the rest
//   short-file      error    the map file ends before the 256th map is whole
//   out-of-step     error    a separator that is a number or has text glued to it: later
//                            maps are read shifted
//   separator       warning  a separator other than "-" that stands alone
//   trailing-text   warning  text after the last map; the editor ignores it
//   layout          warning  the first line that reads the same but is not as the writer
//                            writes it, when no other finding of the file's form explains it
//   tile-range      error    a tile id outside 0..60
//   tile-missing    error    a tile id the world uses whose picture cannot be loaded
//   bg-missing      error    a background index with no picture
//   mob-cut         error    a mob record cut short; the editor drops it and stops reading
//   mob-map         error    a mob record with a map number outside 0..255; dropped
//   stray-text      warning  text between mob records that is not a record; ignored
//   mob-type        error    a mob type outside 0..10
//   sprite-missing  error    a mob type the world uses whose sprite cannot be loaded
//   mob-outside     error    a mob whose box lies wholly outside its map
//   mob-order       warning  mob records not in the writer's order; the next save reorders
#pragma once

#include <string>
#include <vector>

#include "data_paths.h"

class MEMORY;
struct COMMAND;
namespace CLI {
class App;
}

//-----------------------------------------------------------------------------
// Findings
//-----------------------------------------------------------------------------

struct FINDING {
    std::string file;          // the file as named to the checker: "data/level/0"
    int         line   = -1;   // line in that file, from 1; -1 for the file as a whole
    std::string severity;      // "error" or "warning"
    std::string code;          // one of the codes above
    std::string message;       // what is wrong and what the editor makes of it
    int         map    = -1;   // map 0..255 (16 × column + row); -1 where none applies
    int         column = -1;   // tile column 0..19; -1 where none applies
    int         row    = -1;   // tile row 0..14; -1 where none applies
};

// The line compilers print, which CI annotations and editors pick up:
//   data/level/0:1234: error: tile id 75 outside 0..60 (map 4, column 1, row 3) [tile-range]
std::string finding_line(const FINDING& f);

// The findings as a JSON array of objects with the fields of FINDING, in the same order.
std::string findings_json(const std::vector<FINDING>& findings);

//-----------------------------------------------------------------------------
// Checking a world
//-----------------------------------------------------------------------------

struct CHECK_INPUT {
    std::string data_dir = DATA_DIR;  // the data folder: level files and pictures
    std::string map_file;           // empty: the map file of data_dir
    std::string mob_file;           // empty: the mob file of data_dir
    bool        pictures = true;    // also look for the pictures the world uses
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
