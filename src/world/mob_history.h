// mob_history — undo and redo of mob edits, a history of their own beside the tiles' one:
// a mob placed, deleted, moved or retyped. The mobs a stamp puts down are not mob edits:
// they belong to the paste's step of the tiles' history, which alone takes them away.
//
// An edit is kept as what it did (the mob before and after, where in which map's list), not
// as a copy of the list, so 64 of them cost a few hundred bytes. The lists change outside
// this history too (a whole map pasted or its paste undone, a reread after another program
// wrote the files): before acting, an undo or a redo finds the mob it names, where it left
// it or else by its value; an edit whose mob is no longer there is dropped, never applied
// to another mob and never reaching outside a list.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "memory.h"

enum class MOBEDITKIND { PLACE, DELETE, MOVE, RETYPE };

struct MOBEDIT {
    MOBEDITKIND          kind   = MOBEDITKIND::PLACE;
    int                  mapid  = 0;   // the map whose list it changed, 0..255
    size_t               index  = 0;   // where in that list: the mob's place
    MOBDATA              before = {};  // DELETE, MOVE, RETYPE: the mob as it was
    MOBDATA              after  = {};  // PLACE, MOVE, RETYPE: the mob as it is now
};

// What an undo or a redo did, for the note line.
struct MOBSTEP {
    bool        done  = false;   // an edit was undone or redone
    bool        lost  = false;   // the edit's mob was no longer there: it was dropped instead
    MOBEDITKIND kind  = MOBEDITKIND::PLACE;
    int         mapid = -1;      // the map it changed
    int         x = 0, y = 0;    // the mob's position after it, map pixels
    int         mobs  = 0;       // mobs it changed
};

class MOBHISTORY {
public:
    static constexpr size_t DEPTH = 64;  // edits kept; the oldest goes first

    // A new edit: kept as the newest, the redos dropped.
    void record(MOBEDIT edit);
    // The newest edit undone, or the last undone one redone, on the map it names.
    MOBSTEP undo(MEMORY& mem);
    MOBSTEP redo(MEMORY& mem);
    void   clear();
    size_t done_count() const { return done.size(); }
    size_t undone_count() const { return undone.size(); }

private:
    std::deque<MOBEDIT> done;    // oldest first
    std::deque<MOBEDIT> undone;  // the last undone at the back
};
