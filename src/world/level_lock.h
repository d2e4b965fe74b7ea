// level_lock — who has a data folder's level files open for editing.
//
// An editor holds an advisory lock (flock) on the data folder itself for as long as it
// runs. The system drops the lock when the process ends, however it ends, and no file
// can be deleted, linked or planted in its way: the lock is the truth. While it holds the
// lock, the holder writes a line saying who it is into "<data>/level/lock" and removes it
// again when it lets go, so a run leaves nothing behind; a line a killed holder left is
// known for stale by the free lock and written over by the next holder. Where that line
// cannot be read (removed, or something else planted at its name) the holder is found
// through the system's list of locks. A second editor, or `tirna import-tiled`, asks who
// holds the lock before it writes.
#pragma once

#include <string>

// Who holds the lock, as the holder wrote it into the lock file.
struct LOCK_HOLDER {
    std::string program;  // "tirna-tools", "tirna import-tiled", ...
    long        pid = 0;  // its process id; 0 when nothing says
    std::string since;    // local time it took the lock, "YYYY-MM-DD HH:MM"
};

// "tirna-tools (process 1234) since 2026-12-25 17:03", or "another program" when the file
// said nothing readable.
std::string describe(const LOCK_HOLDER& holder);

class LEVEL_LOCK {
public:
    LEVEL_LOCK() = default;
    LEVEL_LOCK(const LEVEL_LOCK&) = delete;
    LEVEL_LOCK& operator=(const LEVEL_LOCK&) = delete;
    ~LEVEL_LOCK() { release(); }

    // Takes the lock of `data_dir` without waiting, and writes who holds it. False when
    // another process holds it (`other` says who, as far as anything says; `reason` stays
    // empty) or when it cannot be had at all (`reason` says why): a folder that cannot be
    // opened is not a reason to refuse work, only to work unlocked.
    bool acquire(const std::string& data_dir, const std::string& program, LOCK_HOLDER& other, std::string& reason);
    // Removes the holder's line (when it is still the one written), then lets go.
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int                fd_ = -1;     // the data folder, locked
    std::string        line_path_;   // the holder's line as written; empty when none was
    unsigned long long line_dev_ = 0, line_ino_ = 0;
};

// <data>/level/lock: the holder's line.
std::string lock_file_path(const std::string& data_dir);

// True, with `holder`, when a live process holds the data folder's lock; false when it is
// free or there is no such folder. It holds the lock only for the moment of asking and
// writes nothing. (A lock this process holds through a LEVEL_LOCK counts as another's.)
bool lock_held_by_other(const std::string& data_dir, LOCK_HOLDER& holder);
