// level_records — the two records of the level files, each read and written side by side
// in one place: the map block (a background, its 300 tiles column by column, then "-", one
// a line) and the mob record "pnj(type,number,x,y);". What a writer writes, its reader
// reads back to the same world, and that world writes the same text again, byte for byte.
//
// The readers are tolerant, behind MEMORY::read_maps and read_mobs: line breaks are only
// white space; the first value that cannot be read ends the reading, and it and everything
// after it keep what they held. A number beyond the signed 32-bit range is as unreadable as
// text. Asked for, a read fills a report of where each value of a file stood and what the
// reader met. The writers make the exact text a save writes, which the unsaved-changes
// test compares, in the line end they are given: LEVEL_LINE_END unless told otherwise.
//
// Index
//   Line ends
//   The read report
//   The map record
//   The mob record
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

class MEMORY;

//-----------------------------------------------------------------------------
// Line ends
//-----------------------------------------------------------------------------

// The two line ends of text files: a program writing in text mode ends its lines with
// CR LF on Windows and LF elsewhere. The readers take either, and any mix: a CR is white
// space to them like a blank.
inline constexpr std::string_view LINE_END_LF   = "\n";
inline constexpr std::string_view LINE_END_CRLF = "\r\n";
// The line end the writers put after every line of a level file: the platform's own, LF
// here and CR LF on Windows, as a text file written there in text mode.
inline constexpr std::string_view LEVEL_LINE_END = platform::NATIVE_LINE_END;
static_assert(LEVEL_LINE_END == LINE_END_LF || LEVEL_LINE_END == LINE_END_CRLF, "a level file ends its lines in LF or CR LF");

// The line end `text` keeps: the one most of its lines end with, LF or CR LF; a text
// with as many of each (none at all, say) has LEVEL_LINE_END. A CR without LF after it
// ends no line. What a writer writes for a world read from `text` in this line end is
// `text` again, byte for byte, when `text` is as the writers write it.
std::string_view line_end_of(std::string_view text);

//-----------------------------------------------------------------------------
// The read report
//-----------------------------------------------------------------------------

// Filled by read_maps and read_mobs when asked for, so that a tool can tell the user where
// a file differs from what the writers write, or where the reading stopped and why. The
// reading itself is the same with or without a report. Lines are counted from 1; a line
// ends at "\n", so a file with CR LF line ends counts the same lines. A report is filled
// afresh by each read; the fields of the other file's kind stay empty.
struct LEVEL_READ_REPORT {
    // Asked for by the caller and kept by the read: only where reading stopped and what
    // stood after it (the fields of both files, `maps`, `map_values`, `separators`,
    // `unread_records`), whose memory stays small whatever the file holds; the lists of
    // every value, record, dropped record and stray text stay empty. For the editor's loads,
    // and for a map file whose values need no line each.
    bool stop_only = false;

    // Both files
    int         lines     = 0;  // lines of the file; a last line without a line break counts
    int         stop_line = 0;  // line where reading stopped short; 0 when it read to the end
    std::string stop_text;      // the text that stood there, cut to 40 characters; empty
                                // when the file ended too early
    int         lines_after_stop = 0;  // lines after stop_line, which the reader never looked at

    // Map file
    struct SEPARATOR {
        int  line;   // where it stood
        int  map;    // the map it ended, 0..255
        char text;   // what stood there instead of "-"
        bool glued;  // more text followed without a blank: the next value is read from
                     // the rest, so every later map is read out of step
    };
    int                    maps       = 0;  // maps read whole, separator included, 0..256
    int                    map_values = 0;  // values read of map `maps` when it was cut: 0..301
    std::vector<int>       value_line;      // line of value v of map m at m × MAP_BLOCK_LINES + v
                                            // (v 0 the background, 1 + x × 15 + y the tiles,
                                            // 301 the separator); as far as reading went
    std::vector<SEPARATOR> separators;      // every separator but a "-" standing alone, in
                                            // file order
    int                    trailing_line = 0;  // first line holding text after the 256th map

    // Mob file
    enum class DROP { CUT, MAP_RANGE };
    struct RECORD {
        int    line;    // line of its "("
        int    number;  // map number as written, 0..255 (16 × row + column)
        int    mapid;   // the list it went into
        size_t index;   // its position in that list
    };
    struct DROPPED {
        int  line;    // line of its "("
        DROP why;     // cut short (which ends the reading), or map number outside 0..255
        int  number;  // the map number for MAP_RANGE; 0 for CUT
    };
    struct STRAY {
        int         line;  // line of the text
        std::string text;  // the non-blank characters skipped there, cut to 40
    };
    std::vector<RECORD>  records;       // every stored record, in file order
    std::vector<DROPPED> dropped;       // every dropped record, in file order
    std::vector<STRAY>   stray;         // text between records that the reader skipped,
                                        // one entry per line; the keyword right before "("
                                        // and the ";" right after ")" are not stray
    int                  unread_records = 0;  // "(" after the stop, never looked at
};

//-----------------------------------------------------------------------------
// The map record
//-----------------------------------------------------------------------------

// Into mem.map: true when all 256 maps were read. With `report`, it is filled as well;
// what is read into the world is the same.
bool scan_maps(MEMORY& mem, std::istream& in, LEVEL_READ_REPORT* report);
// The map file: per map its background, its 300 tiles column by column, then "-", one a
// line, each line ended by `line_end` (LINE_END_CRLF for CR LF; anything else is LF).
std::string map_text(const MEMORY& mem, std::string_view line_end = LEVEL_LINE_END);
// The part of it that maps first .. first + count - 1 take, for a reader that compares a
// file with the writer's text and stops at the first difference.
std::string map_text(const MEMORY& mem, int first, int count, std::string_view line_end = LEVEL_LINE_END);

//-----------------------------------------------------------------------------
// The mob record
//-----------------------------------------------------------------------------

// A mob record at about its shortest, for room made ahead by the writer and the reader.
constexpr size_t MOB_LINE_GUESS = sizeof "pnj(0,0,0,0);\n";

// Into mem.mobs: how many records were dropped (one cut short, which ends the reading, and
// each whose map number lies outside 0..255).
int scan_mobs(MEMORY& mem, std::istream& in, LEVEL_READ_REPORT* report);
// The room of one mob record at its longest: every number at its longest, a CR LF line end.
constexpr size_t MOB_RECORD_MAX = sizeof "pnj(,,,);\r\n" + 4 * sizeof "-2147483648";
// One record "pnj(id,n,x,y);" and its line end (as map_text takes it) into `out`, which
// has MOB_RECORD_MAX bytes of room; its length.
size_t mob_record_text(char* out, int id, int number, int x, int y, std::string_view line_end = LEVEL_LINE_END);
// The mob file, "pnj(id,n,x,y);" a line, by map number n 0..255, the mob file's own
// numbering (16 × row + column), each map's list in its order; its line end as map_text's.
std::string mob_text(const MEMORY& mem, std::string_view line_end = LEVEL_LINE_END);
