// level_lock — who has a data folder's level files open for editing.
//
// An editor holds an advisory lock (flock) on "<data>/level/lock" for as long as it runs,
// with a line saying who it is written into the file. The system drops the lock when the
// process ends, however it ends, so a crash never leaves a stale lock behind: the file's
// text is only a description, the lock is the truth. A second editor, or `tirna
// import-tiled`, asks who holds it before it writes.
#pragma once

#include <string>

// Who holds the lock, as the holder wrote it into the lock file.
struct LOCK_HOLDER {
    std::string program;  // "tirna-tools", "tirna import-tiled", ...
    long        pid = 0;  // its process id; 0 when the file said nothing readable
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

    // Takes the lock of `data_dir`'s level folder without waiting, and writes who holds it.
    // False when another process holds it (`other` says who) or when it cannot be had at
    // all (`reason` says why, `other` stays empty): a folder that cannot be written is not
    // a reason to refuse work, only to work unlocked.
    bool acquire(const std::string& data_dir, const std::string& program, LOCK_HOLDER& other, std::string& reason);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// <data>/level/lock
std::string lock_file_path(const std::string& data_dir);

// True, with `holder`, when a live process holds the data folder's lock; false when it is
// free or there is no lock file. It holds the lock only for the moment of asking and
// writes nothing. (A lock this process holds through a LEVEL_LOCK counts as another's.)
bool lock_held_by_other(const std::string& data_dir, LOCK_HOLDER& holder);
