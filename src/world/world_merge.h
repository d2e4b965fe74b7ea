// world_merge — the three-way merge of worlds: a base and two worlds made from it (ours,
// theirs) give one world that holds the changes of both. Every tool that meets two
// versions of a world merges with it: git's merge driver, the restore of a recovery copy
// over a newer save, the editor's save over files changed outside.
//
// Per map, each cell and the background come from the side that changed them; the mobs
// of a map are records (type, x, y) compared as multisets, so what either side added or
// removed is kept; a side's removed and added records are paired into one mob moved or
// retyped as tirna diff pairs them (pair_mob_changes). A cell, background or mob that both
// sides changed, differently, is a conflict: the result keeps ours for it, and the
// conflict is listed. The result is a whole world, written by the editor's own writers: a
// merge never writes conflict markers.
//
// Index
//   Conflicts
//   The merge
//   Reading a side whole
//   Conflict markers in a file's text
#pragma once

#include <string>
#include <vector>

#include "memory.h"

//-----------------------------------------------------------------------------
// Conflicts
//-----------------------------------------------------------------------------

// A mob conflict is of two kinds. MOB: the count of one record (type, x, y) changed
// differently (a copy added on one side, one removed on the other). MOB_CHANGE: one record
// of the base that each side changed its own way, as tirna diff pairs a side's removed and
// added records into one mob moved or retyped: moved or retyped two ways, or deleted by one
// side and moved or retyped by the other.
struct MERGE_CONFLICT {
    enum class KIND { CELL, BACKGROUND, MOB, MOB_CHANGE };
    KIND    kind   = KIND::CELL;
    int     map    = 0;   // the map, 0..255 (16 × column + row of the world grid)
    int     column = -1;  // tile column 0..19 of a cell; -1 otherwise
    int     row    = -1;  // tile row 0..14 of a cell; -1 otherwise
    int     base   = 0;   // cell: tile id; background: index; MOB: how many of `mob` the side
    int     ours   = 0;   // holds; MOB_CHANGE: ours and theirs 1 when the side holds the mob
    int     theirs = 0;   // changed (into ours_mob, theirs_mob), 0 when it deleted it
    MOBDATA mob{};        // the record (type, x, y): MOB, the one counted; MOB_CHANGE, the base's
    MOBDATA ours_mob{}, theirs_mob{};  // MOB_CHANGE: what each side made of it
};

// How a conflict line names the two sides and the one kept: git's words, with which is which.
struct MERGE_SIDES {
    const char* ours;    // "ours (this branch)"
    const char* theirs;  // "theirs (the branch merged in)"
    const char* kept;    // "ours kept"
};
constexpr MERGE_SIDES GIT_SIDES{"ours (this branch)", "theirs (the branch merged in)", "ours kept"};

// One line that names it: "map 10 (X 0, Y 10), column 4, row 5: tile 0 in the base, 12 in
// ours (this branch), 13 in theirs (the branch merged in); ours kept".
std::string conflict_line(const MERGE_CONFLICT& c, const MERGE_SIDES& sides = GIT_SIDES);

//-----------------------------------------------------------------------------
// The merge
//-----------------------------------------------------------------------------

// Fills `out`'s maps and mob lists (nothing else of it) with the merge of `ours` and
// `theirs` over `base`; the conflicts in map order, cells column by column, then the
// background, then the mobs. `out` may be `ours` or `theirs` itself.
//
// A map's mob list is taken whole from the side that changed it (its order too); when
// both did, differently, it holds the merged records: those of the base in the base's
// order, then the others by type, x and y, so that a merge without conflicts is the
// same whichever side is ours.
std::vector<MERGE_CONFLICT> merge_worlds(const MEMORY& base, const MEMORY& ours, const MEMORY& theirs, MEMORY& out);

//-----------------------------------------------------------------------------
// Reading a side whole
//-----------------------------------------------------------------------------

enum class LEVEL_FILE { MAP, MOB };

// Which level file `path` names by its name: "0", "0M" (or a temporary name ending in
// "_0", "_0M", as git names the sides it hands a tool); `text`, its content, settles it
// otherwise: mob records, or nothing at all, make a mob file.
LEVEL_FILE level_file_kind(const std::string& path, const std::string& text);

// Reads one side's file of `kind` into `world` (its maps or its mob lists, the other part
// untouched). True only when every byte of it was read: a map file of all 256 maps (one
// that ends early is not whole: a merge would empty what it lacks) with nothing after
// them, a mob file of records alone. Otherwise `reason` names the file, the
// line and what stood there (a conflict marker as such), and merging it would lose the rest.
// `text`, when not null, gets the file's bytes.
bool read_level_whole(LEVEL_FILE kind, const std::string& path, MEMORY& world, std::string& reason,
                      std::string* text = nullptr);
// The same on text already read; `path` only names it.
bool read_level_whole_text(LEVEL_FILE kind, const std::string& path, const std::string& text, MEMORY& world,
                           std::string& reason);

// A world of two files: both read whole (read_level_whole), or false with the reason.
bool read_world_whole(const std::string& map_file, const std::string& mob_file, MEMORY& world, std::string& reason);

//-----------------------------------------------------------------------------
// Conflict markers in a file's text
//-----------------------------------------------------------------------------

// git's marker lines: "<<<<<<<", "|||||||" (the base, in diff3 style), "=======", ">>>>>>>",
// each at the start of a line, the first two and the last followed by a blank or the line's end.
struct CONFLICT_MARKER {
    int         line;  // from 1
    std::string text;  // the line, cut to 40 characters, without its line end
};
std::vector<CONFLICT_MARKER> find_conflict_markers(const std::string& text);

// A piece of a file's text as a message quotes it: its first 40 characters, control
// characters as "?", in single quotes.
std::string quoted(const std::string& text);
