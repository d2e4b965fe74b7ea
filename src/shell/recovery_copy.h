// recovery_copy — how unsaved changes outlive a crash or a quit: a copy of the world
// beside the level files (unsaved_map_file_path, unsaved_mob_file_path, with its base in
// copy_base.h), kept in step with the changes by a tick while editing, written on the way
// out, and offered again at the next start. PROG's methods of it (OfferRecovery,
// KeepRecoveryCopy, Tick, FinishCopy, Leave, SetAside, ReloadLevel) are defined in
// recovery_copy.cpp, with what a save or a reload of the level files means for the copy.
#pragma once

#include <SDL.h>

#include "copy_base.h"
#include "copy_writer.h"
#include "level_watch.h"

class PROG;

// The unsaved state is looked at this often while editing, and the recovery copy written
// when it changed. Tests shorten the tick through the environment variable.
constexpr Uint64 RECOVERY_TICK_MS    = 30000;
constexpr char   RECOVERY_TICK_ENV[] = "TIRNA_RECOVERY_TICK_MS";

// Whose copy stands at unsaved_map_file_path() and unsaved_mob_file_path().
enum class COPY {
    NONE,     // none that this run knows of
    OURS,     // this run wrote it or restored from it
    KEPT,     // an earlier run's put off at start, or this run's changes set aside before a
              // reload of files changed outside: never written over or removed
    DAMAGED,  // an earlier run's that cannot be read whole: never written over or removed
};

// The tick looks at the world's print, not at its text: a world with nothing new since
// the last tick costs a pass over its records, and a changed one is written by the
// background writer from a snapshot.
struct RECOVERY {
    COPY        copy       = COPY::NONE;        // whose copy is on disk
    WORLD_PRINT saved;                          // the world as the level files hold it, as last read or written
    WORLD_PRINT copied;                         // what our copy holds; meaningful when copy_known
    bool        copy_known = false;             // with COPY::OURS: `copied` is what is on disk
    WORLD_PRINT ticked;                         // the world at the last tick's look
    Uint64      ticked_marks = 0;               // WORLDMARKS::serial at that look: equal, nothing was written since
    bool        looked     = false;             // `ticked` still stands for the state the tick left
    Uint64      tick_ms    = RECOVERY_TICK_MS;  // ms between two looks at the unsaved state
    Uint64      next_tick  = 0;                 // SDL_GetTicks64() of the next look
    bool        failing    = false;             // the last write failed and the user was told
    bool        reread_kept = false;            // the copy is KEPT: tile edits this session's Ctrl+r dropped
    bool        reread_told = false;            // this Ctrl+r kept them first: after_reload says so
    COPY_WRITER writer;                         // writes the copy off the frame
};

// After Ctrl+s: a save that worked makes the level files what counts as saved, and a copy
// of this run's has done its work; one that failed is told in a box and leaves the world,
// the files and the copy as they were.
void after_save(PROG& p, bool saved);

// Before Ctrl+r rereads the map file: the unsaved tile edits it would drop (maps the file
// holds, edited here since the last read or save) go into the recovery copy first, offered
// at the next start, as after a Reload; a later Ctrl+r adds its own to that copy. False,
// after a box, when they cannot be kept and the user would rather not lose them: then
// nothing may be read.
bool keep_before_reread(PROG& p);

// After Ctrl+r: what the map file holds is now the saved state of the maps; a reload that
// could not read the file says so, and what it could not read keeps the edits. The window
// title says where tile edits the reread dropped were kept.
void after_reload(PROG& p, bool read, const FILE_STAT& before_read);
