// partial_read_box — the box at start for a level file the editor read only in part: which
// file, the line where reading stopped, what was not read (maps N..255, or the mob records
// after line L), conflict markers a merge left named as such, and what the first save will
// do with the rest. It comes before any editing, and offers to open anyway or to quit.
#pragma once

#include <string>

#include "memory.h"

class PROG;

// The box's text for one file read in part; `text` is the file as it stands.
std::string partial_read_text(const MEMORY::SHORT_READ& read, bool map_file, const std::string& text);

// The box's text for a level file that could not be read at all (too large for a level file,
// a read error), with the reader's `reason`.
std::string unreadable_text(const std::string& path, bool map_file, const std::string& reason);

// A mob file holding conflict markers is read whole (the markers are stray text between
// records), yet it holds both sides of a merge: it is noted as read in part, from its
// first marker, for the box below to name the markers and the first save to keep the file
// first. How its records were read does not change. After the world is read.
void note_conflict_markers(MEMORY& mem);

// After the world is read. True when the editor goes on: nothing was read in part, the user
// chose Open anyway, or no box could be shown (the text went to standard error). False when
// they chose Quit or closed the box.
bool offer_partial_read(PROG& p);
