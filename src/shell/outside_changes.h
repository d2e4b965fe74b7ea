// outside_changes — the level files as other programs change them while the editor runs.
//
// At start the editor takes the data folder's lock; a second editor is told who holds it.
// While it runs it looks at the level files before Ctrl+s writes, on the recovery tick
// and when its window gains focus (LEVEL_WATCH). A change made outside is never written
// over unseen: with nothing unsaved here the user may read the files again or keep the
// editor's world; with unsaved changes Ctrl+s asks, and the other version is kept beside
// the file (".theirs") before a save goes over it. A look on the tick or the focus tells
// of one outside version once; Ctrl+s asks every time it would write over one, and a save
// that finds, at its last look under the save lock, that another program wrote meanwhile
// replaces nothing and asks the same.
#pragma once

class PROG;

// The lock file's word for the editor.
constexpr char EDITOR_LOCK_NAME[] = "tirna-tools";

// Before the world is read. True when the editor may go on: it holds the lock, or cannot
// have one at all (no folder, read-only: it runs unlocked, with a line in the debug log),
// or the user chose "Open anyway" over another holder. False when they chose "Quit".
bool take_level_lock(PROG& p);

// The tick's and the focus's look: a box for each outside version not yet told. An
// editor running without the lock takes it here once it is free, without a word.
void look_outside(PROG& p);

// Before Ctrl+s writes. True when the save may go on: nothing changed outside, or the
// user chose "Save over it" and every other version is kept beside its file. False when
// nothing is to be written (Cancel, Keep, Reload, or the other version cannot be kept).
// The files are looked at again when the box is answered: one changed while it was open
// brings the box back. What the save may replace is what the user was shown (expect_file):
// the save looks once more under its lock and stops when another program wrote since.
bool clear_to_save(PROG& p);

// After a save that failed: when it stopped because another program replaced a level file
// while it was being written, the Ctrl+s box comes up as over any outside change, and the
// save is made again on "Save over it". True when that was the failure (it is told here).
bool ask_after_stopped_save(PROG& p);
