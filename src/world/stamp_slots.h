// stamp_slots — the nine numbered stamp slots as a text file: its writer and its bounded,
// all-or-nothing reader. The file is the user's: anything in it that this writer would not
// have written refuses the whole file, and nothing in it is trusted for a size or an index.
#pragma once

#include <string>

#include "edit_tools.h"

constexpr int STAMP_SLOTS = 9;  // slots 1..9, kept at index 0..8

// The largest file that can be slots: nine full maps' worth of ids and a generous share of
// mobs. A bigger one is refused unread.
constexpr size_t STAMP_SLOTS_FILE_MAX = 16u << 20;  // bytes
constexpr int    STAMP_SLOT_MOBS_MAX  = 100000;     // mobs a slot may carry

// The slots' text; empty slots are left out, whole-map copies are never slots.
std::string stamp_slots_text(const STAMP (&slots)[STAMP_SLOTS]);
// Reads `text` into `slots`, all of them or none: false, with `why` saying where and what
// (the slots as they were), for anything that is not stamp_slots_text's.
bool read_stamp_slots(const std::string& text, STAMP (&slots)[STAMP_SLOTS], std::string& why);
