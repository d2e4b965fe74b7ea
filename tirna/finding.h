// finding — what the world checker reports: its finding codes, each with its printed name
// and severity in one table, the finding record and the two ways it is printed (the line
// compilers print, JSON). The names are stable: scripts and other commands match on them,
// and programs on the enumerators.
#pragma once

#include <string>
#include <vector>

//-----------------------------------------------------------------------------
// Finding codes
//-----------------------------------------------------------------------------

enum class FINDING_CODE {
    FILE_MISSING,
    READ_STOP,
    SHORT_FILE,
    OUT_OF_STEP,
    SEPARATOR,
    TRAILING_TEXT,
    LAYOUT,
    TILE_RANGE,
    TILE_MISSING,
    BG_MISSING,
    MOB_CUT,
    MOB_MAP,
    STRAY_TEXT,
    MOB_TYPE,
    SPRITE_MISSING,
    MOB_OUTSIDE,
    MOB_ORDER,
    MERGE_CONFLICT,
    DUPLICATE_MOB,
    PICTURE_UNREADABLE,
    PICTURE_SIZE,
    BG_NUMBERING,
};

struct FINDING_KIND {
    FINDING_CODE code;     // the row's own code: the table is in the enumeration's order
    const char*  name;     // the code as printed: "tile-range"
    bool         error;    // severity: an error (true) or a warning (false)
    bool         a_value;  // about a value the file holds, not about the file's form: a
                           // file with only these can still be what the writer writes
};

inline constexpr FINDING_KIND FINDING_KINDS[] = {
    // code                       name              error  a_value
    // a level file that cannot be opened or read
    {FINDING_CODE::FILE_MISSING,   "file-missing",   true,  false},
    // the first value that cannot be read; the editor ignores the rest
    {FINDING_CODE::READ_STOP,      "read-stop",      true,  false},
    // the map file ends before the 256th map is whole
    {FINDING_CODE::SHORT_FILE,     "short-file",     true,  false},
    // a separator that is a number or has text glued to it: later maps are read shifted
    {FINDING_CODE::OUT_OF_STEP,    "out-of-step",    true,  false},
    // a separator other than "-" that stands alone
    {FINDING_CODE::SEPARATOR,      "separator",      false, false},
    // text after the last map; the editor ignores it
    {FINDING_CODE::TRAILING_TEXT,  "trailing-text",  false, false},
    // the first line that reads the same but is not as the writer writes it,
    // when no other finding of the file's form explains it
    {FINDING_CODE::LAYOUT,         "layout",         false, false},
    // a tile id outside 0..60
    {FINDING_CODE::TILE_RANGE,     "tile-range",     true,  true},
    // a tile id the world uses whose picture cannot be loaded
    {FINDING_CODE::TILE_MISSING,   "tile-missing",   true,  true},
    // a background index with no picture
    {FINDING_CODE::BG_MISSING,     "bg-missing",     true,  true},
    // a mob record cut short; the editor drops it and stops reading
    {FINDING_CODE::MOB_CUT,        "mob-cut",        true,  false},
    // a mob record with a map number outside 0..255; dropped
    {FINDING_CODE::MOB_MAP,        "mob-map",        true,  false},
    // text between mob records that is not a record; ignored
    {FINDING_CODE::STRAY_TEXT,     "stray-text",     false, false},
    // a mob type outside 0..10
    {FINDING_CODE::MOB_TYPE,       "mob-type",       true,  true},
    // a mob type the world uses whose sprite cannot be loaded
    {FINDING_CODE::SPRITE_MISSING, "sprite-missing", true,  true},
    // a mob whose box lies wholly outside its map
    {FINDING_CODE::MOB_OUTSIDE,    "mob-outside",    true,  true},
    // mob records not in the writer's order; the next save reorders
    {FINDING_CODE::MOB_ORDER,      "mob-order",      false, false},
    // a conflict marker a git merge left: the file holds two versions, unresolved
    {FINDING_CODE::MERGE_CONFLICT, "merge-conflict", true,  false},
    // a mob record the same as another of its map (type, x, y): two in one place
    {FINDING_CODE::DUPLICATE_MOB,  "duplicate-mob",  false, true},
    // a picture file that is there but cannot be loaded: drawn as a placeholder
    {FINDING_CODE::PICTURE_UNREADABLE, "picture-unreadable", false, true},
    // a tile or sprite picture that is not 32 × 32: stretched to it
    {FINDING_CODE::PICTURE_SIZE,   "picture-size",   false, true},
    // a .bmp in background/ not named 0.bmp..N-1.bmp: it only raises the count
    {FINDING_CODE::BG_NUMBERING,   "bg-numbering",   false, true},
};

constexpr const FINDING_KIND& finding_kind(FINDING_CODE code) { return FINDING_KINDS[static_cast<int>(code)]; }

constexpr bool kinds_in_order()
{
    int i = 0;
    for (const FINDING_KIND& k : FINDING_KINDS)
        if (static_cast<int>(k.code) != i++) return false;
    return i == static_cast<int>(FINDING_CODE::BG_NUMBERING) + 1;
}
static_assert(kinds_in_order(), "one row per finding code, in the enumeration's order");

//-----------------------------------------------------------------------------
// Findings
//-----------------------------------------------------------------------------

// The printed fields come first, in the order of the JSON form; a finding read back
// from it prints the same line.
struct FINDING {
    std::string  file;          // the file as named to the checker: "data/level/0"
    int          line   = -1;   // line in that file, from 1; -1 for the file as a whole
    std::string  severity;      // "error" or "warning": the severity of `id`, as printed
    std::string  code;          // the name of `id`, as printed
    std::string  message;       // what is wrong and what the editor makes of it
    int          map    = -1;   // map 0..255 (16 × column + row); -1 where none applies
    int          column = -1;   // tile column 0..19; -1 where none applies
    int          row    = -1;   // tile row 0..14; -1 where none applies
    FINDING_CODE id     = FINDING_CODE::FILE_MISSING;  // what programs match on; set with code and severity
};

// A finding of code `id`, its printed name and severity from the table.
FINDING make_finding(FINDING_CODE id, const std::string& file, int line, std::string message, int map = -1,
                     int column = -1, int row = -1);

// The line compilers print, which CI annotations and editors pick up:
//   data/level/0:1234: error: tile id 75 outside 0..60 (map 4, column 1, row 3) [tile-range]
std::string finding_line(const FINDING& f);

// The findings as a JSON array of objects with the printed fields of FINDING, in the same order.
std::string findings_json(const std::vector<FINDING>& findings);
