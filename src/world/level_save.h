// level_save — the two level files saved as one, by any number of processes at once, and
// a save that a kill stopped between its two files finished at the next start.
//
// A pair save writes both files to temporary files of one tag (atomic_file), each synced,
// then, holding the level folder's save lock, writes and syncs a journal naming the tag and
// both files' sizes and hashes, renames the map file's temporary file, then the mob
// file's, and removes the journal. So the two renames of one save never interleave with
// another's, and a kill can leave only one half-done pair: a journal, the map file already
// the new one, and the synced mob temporary file beside the old mob file. The next start
// (finish_killed_saves) renames that temporary file over the mob file when its bytes and
// the map file's are what the journal names; otherwise it keeps what the save wrote as a
// copy (kept_copy, ".unfinished") and says so. Nothing a save wrote is ever thrown away
// unless a whole, newer pair stands in its place.
//
// A failed save says what the files are now, found out afterwards by reading them back:
// this save's text, as they were before it, or changed meanwhile by someone else.
//
// A writer that read the files and means to replace them names each as it read it
// (expect_file). Every save of such a file looks at it again with the save lock held,
// right before its renames, and stops with nothing replaced when another program put
// something else there meanwhile: two editors, an import and a save can never replace
// each other's pair unseen, however close together they save.
//
// Index
//   Names: journal, stale temporaries, the save lock
//   What a save may replace: expect_file, EXPECT_AS_NOW
//   Saving: one file, the pair
//   The next start: finish_killed_saves, settle_stopped_saves
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "level_watch.h"

class DEBUG;
class MEMORY;
struct LEVELTEXT;

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

// A pair save's journal stands beside the map file as the caller named it:
// "<map file>.pair-<tag>", the tag of the save's temporary files.
constexpr char PAIR_MARK[] = ".pair-";
std::string journal_path(const std::string& map_path, const std::string& tag);

// The temporary name of the writers before temporary names were unique: "<file>.tmp".
constexpr char OLD_TEMP_MARK[] = ".tmp";

// How long a save waits for another process's save in the same folder to finish its
// renames (they take milliseconds; a process stopped there must not hang this one).
constexpr int SAVE_LOCK_WAIT_MS = 5000;

// The save lock of a level folder: an advisory lock on the folder itself, held while a
// save creates its temporary files and while it renames them, and while the start looks
// at what a killed save left. The system drops it with the process, however it ends.
class SAVE_LOCK {
public:
    SAVE_LOCK() = default;
    SAVE_LOCK(const SAVE_LOCK&) = delete;
    SAVE_LOCK& operator=(const SAVE_LOCK&) = delete;
    ~SAVE_LOCK() { release(); }

    // Waits up to SAVE_LOCK_WAIT_MS; false with the reason when the lock was not had.
    bool take(const std::string& folder, std::string& reason);
    void release();
    bool held() const { return fd_ >= 0; }
    bool timed_out() const { return timed_out_; }  // the last take waited in vain

private:
    int  fd_        = -1;
    bool timed_out_ = false;
};

// A test seam: when this variable is set, a pair save ends the process (_Exit, status
// KILLED_BETWEEN_RENAMES) right after its first rename, as a kill there would.
constexpr char STOP_BETWEEN_RENAMES_ENV[] = "TIRNA_STOP_BETWEEN_RENAMES";
constexpr int  KILLED_BETWEEN_RENAMES      = 86;
// The same seam for tests in one process: called between the renames when set.
extern std::function<void()> between_renames;

// A test seam for the race of two saves: called, when set, once a pair save has written
// its temporary files and before it takes the lock for its last look and its renames: the
// moment in which another editor's whole save used to slip in unseen.
extern std::function<void()> before_last_look;

// Removes the temporary files a killed save left beside `target` ("<target>.tmp-<tag>" and
// the old "<target>.tmp") that no live process holds, except those whose tag has a journal
// in `journal_dir`: those are a half-done pair's, for finish_killed_saves.
void remove_stale_temps(const std::string& target, const std::string& journal_dir);

//-----------------------------------------------------------------------------
// What a save may replace
//-----------------------------------------------------------------------------

// `path` (as the saves are given it) is expected to be `id` (identify(), taken before the
// file was read, or what this process last wrote there). From here on every save_file and
// save_pair of it in this process looks at it with the folder's save lock held, right
// before the renames, and stops with nothing replaced when it is another file with other
// bytes now (a file touched or written again with the same bytes is no change, nor one
// that is gone: it holds nothing to write over). A save that went through makes what it
// wrote the expected file. A path never named is replaced without that look.
void expect_file(const std::string& path, const FILE_ID& id);
// The path is replaced without the look again.
void forget_expected(const std::string& path);
// Whether `path` is expected, and as what.
bool expected_file(const std::string& path, FILE_ID& id);
// True when `path` is not expected or still holds what it was expected to hold: the look a
// save takes under its lock, for what a writer does before its save (a file it writes
// first, a file it removes).
bool is_as_expected(const std::string& path);

// The reason of a save stopped that way, after "<file>: ".
constexpr char CHANGED_WHILE_SAVING[] = "was changed by another program while this save was being written";

// For a command that reads the level files and then saves them (tirna import-tiled): the
// files are expected as they are when it is made, and forgotten again when it goes. Make
// it before the files are read; a save through MEMORY::save_level then refuses when either
// changed since (save_error "<file>: " CHANGED_WHILE_SAVING, SAVE_FAILURE::changed).
class EXPECT_AS_NOW {
public:
    explicit EXPECT_AS_NOW(const std::vector<std::string>& paths);
    ~EXPECT_AS_NOW();
    EXPECT_AS_NOW(const EXPECT_AS_NOW&) = delete;
    EXPECT_AS_NOW& operator=(const EXPECT_AS_NOW&) = delete;

private:
    std::vector<std::string> paths_;
};

//-----------------------------------------------------------------------------
// Saving
//-----------------------------------------------------------------------------

// Called once a save knows it may write (the targets can be replaced) and before any
// temporary file is written, with each file as the caller named it: the store keeps a file
// read short here. False, with `reason`, stops the save with nothing changed.
using BEFORE_WRITING = std::function<bool(const std::string& path, std::string& reason)>;

// What a failed save leaves the user: the file and the reason, and what the files are now.
struct SAVE_FAILURE {
    std::string error;  // "<file>: <reason>"
    std::string left;   // "<map> and <mob> are as they were", "<map> holds this save, <mob> is as it was", ...
    bool        changed = false;  // stopped because a file was not what was expected (expect_file)
};

// `text` replaces `path` (links followed) whole, or nothing changes.
bool save_file(const std::string& path, const std::string& text, const BEFORE_WRITING& before, SAVE_FAILURE& failed);
// A file a pair save writes first, under the same lock and the same last look (the
// recovery copy's base): a link at its name is replaced, never followed.
struct SIDE_FILE {
    std::string path;
    std::string text;
};
// Both files as one save; the folder of `map_path` is made if missing. True only when both
// were replaced. `first`, when given, replaces its file right before the pair's renames,
// once the last look found it, too, as expected; when it cannot, the pair is not touched.
bool save_pair(const std::string& map_path, const std::string& map_text, const std::string& mob_path,
               const std::string& mob_text, const BEFORE_WRITING& before, SAVE_FAILURE& failed,
               const SIDE_FILE* first = nullptr);

// The texts of a pair save, built by `build` into the two strings, then save_pair: memory
// that runs out while they are built is a failed save like any other, with nothing written
// ("<map file>: not enough memory for the save"). The editor's Ctrl+s and the recovery
// copy's writer save this way. With `wrote`, a save that went through leaves the two
// texts it wrote there (moved, not built again): what the files hold now.
using BUILD_TEXTS = std::function<void(std::string& map_text, std::string& mob_text)>;
bool save_pair_built(const std::string& map_path, const std::string& mob_path, const BUILD_TEXTS& build,
                     const BEFORE_WRITING& before, SAVE_FAILURE& failed, const SIDE_FILE* first = nullptr,
                     LEVELTEXT* wrote = nullptr);
// A test seam: called, when set, right after save_pair_built's texts are built (a test
// throws std::bad_alloc from it, as the building would when memory runs out).
extern std::function<void()> after_building_texts;

//-----------------------------------------------------------------------------
// The next start
//-----------------------------------------------------------------------------

// Before the level is loaded: every pair save of `mem.data_dir`'s level folder that a kill
// stopped is finished or kept (see the header's top), and the temporary files no live
// process holds are removed. What the user must know goes to mem.notices (one box each)
// and a line to `debug` and stderr.
void finish_killed_saves(MEMORY& mem, DEBUG* debug);

// For the commands that read the level files (tirna check, tirna export-tiled): before
// reading, what a stopped save left in `data_dir`'s level folder is finished or kept, as
// the editor's start does, so that they never read half of one save with half of
// another. What the user must know comes back, one message each (lines broken by '\n').
std::vector<std::string> settle_stopped_saves(const std::string& data_dir);
