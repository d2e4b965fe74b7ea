// level_text — the writers' text of the two level files: what a save writes, byte for
// byte, and what the unsaved-changes test compares.
#pragma once

#include <cstddef>
#include <string>

class MEMORY;

// A mob record at about its shortest, for room made ahead by the writer and the reader.
constexpr size_t MOB_LINE_GUESS = sizeof "pnj(0,0,0,0);\n";

// The map file: per map its background, its 300 tiles column by column, then "-", one a line.
std::string map_text(const MEMORY& mem);
// The part of it that maps first .. first + count - 1 take, for a reader that compares a
// file with the writer's text and stops at the first difference.
std::string map_text(const MEMORY& mem, int first, int count);
// The room of one mob record at its longest: every number at its longest.
constexpr size_t MOB_RECORD_MAX = sizeof "pnj(,,,);\n" + 4 * sizeof "-2147483648";
// One record "pnj(id,n,x,y);\n" into `out`, which has MOB_RECORD_MAX bytes of room; its length.
size_t mob_record_text(char* out, int id, int number, int x, int y);
// The mob file, "pnj(id,n,x,y);" a line, by map number n 0..255, the mob file's own
// numbering (16 × row + column), each map's list in its order.
std::string mob_text(const MEMORY& mem);
