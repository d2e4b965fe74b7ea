// atomic_file — the one way the project writes a file: the level files, the recovery
// copy, the pictures of `tirna render` and of the data tool, the Tiled export.
//
// The bytes go to a temporary file created new and exclusive beside the target (the same
// folder, so the rename cannot degrade into a copy); every write, the sync and the close
// are checked; only then is the temporary file renamed over the target and the folder
// synced. On any failure the temporary file is removed, the target is untouched, and the
// reason ("<file>: <what failed>: <the system's words>") is kept for the caller to report.
//
// While it exists, the temporary file is held open under an exclusive advisory lock, and
// its name carries the writer's process id, so another process can tell a live save's
// temporary file from one a killed save left (is_stale_temp), even in the moment between
// its creation and its lock: only the latter may be removed.
//
// Index
//   Where the bytes go: LINKS, temp names
//   ATOMIC_FILE: open, write, finish, commit, abandon
//   One call: write_file_atomic
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>

//-----------------------------------------------------------------------------
// Where the bytes go
//-----------------------------------------------------------------------------

// What a link standing at the target's name means.
enum class LINKS {
    FOLLOW,   // write where the link points, even when that file is not there yet; the link
              // stays a link (a level file linked into a game's folder)
    REPLACE,  // the name itself gets the new file; whatever a link there pointed at is never
              // opened, written or removed (an output folder may hold anything)
};

// The temporary files of a target are named "<target>.tmp-<tag>"; a save of several files
// gives all of them one tag, so what a killed save left can be told apart by it.
constexpr char TEMP_MARK[] = ".tmp-";
std::string temp_path(const std::string& target, const std::string& tag);
// A tag that no other save of this or another process uses: process id and a counter.
std::string unique_temp_tag();
// True when the name of `path` ends in a tag of unique_temp_tag's exact form ("<name>.tmp-<pid>-<n>",
// both numbers as written, without a leading zero):
// only such a name can be this program's temporary file; "readme.tmp-draft" is the user's.
bool has_temp_tag(const std::string& path);
// True when `path` names a regular file that no live process holds open under its lock
// and whose tag names no live process: a temporary file that a killed or crashed save
// left. A link is never one, nor a name without a tag of unique_temp_tag's (the older
// writers' fixed "<file>.tmp" aside, which the caller names for the level files only).
bool is_stale_temp(const std::string& path);
// True when `path` names a regular file that no process holds under its lock: with the
// save lock held, the one sign of a live writer, whatever process its tag names now.
bool is_unlocked_temp(const std::string& path);
// True when the tag of `path` ("<name>.tmp-<tag>") is one of unique_temp_tag's and the
// process it names is running: what that process makes under the name may not be locked
// yet, so it is not another's to remove.
bool made_by_live_process(const std::string& path);

//-----------------------------------------------------------------------------
// ATOMIC_FILE
//-----------------------------------------------------------------------------

// Whether a commit waits for the disk. DISK: the file and then its folder are synced, as
// every level file needs. NONE: the file still replaces the old one whole by a rename, but
// is left to the system's write-back: for a file that only informs (the lock's holder
// line), which a power cut may take back, never leave half written.
enum class DURABILITY { DISK, NONE };

class ATOMIC_FILE {
public:
    ATOMIC_FILE() = default;
    ATOMIC_FILE(const ATOMIC_FILE&) = delete;
    ATOMIC_FILE& operator=(const ATOMIC_FILE&) = delete;
    ~ATOMIC_FILE();  // abandons what was not committed

    // Creates the temporary file for `path`. Refuses a target that is not a plain file (a
    // folder, a device; with LINKS::REPLACE a link is replaced, so only what stands behind
    // no link counts) or that exists and cannot be written. An existing target's
    // permissions, and its owner where the process may set it, go to the new file. `tag`
    // empty: unique_temp_tag().
    bool open(const std::string& path, LINKS links, std::string& reason, const std::string& tag = "");
    // DURABILITY::DISK unless told otherwise before finish or commit.
    void set_durability(DURABILITY d) { durability_ = d; }
    // Appends bytes. After the first failure every later write fails too, and the reason
    // is kept for finish or commit.
    bool write(const void* data, size_t n);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    // Every byte on disk: checks the writes, syncs. The temporary file stays open and
    // locked, ready to be renamed. Idempotent.
    bool finish(std::string& reason);
    // finish, then the rename over the target, then the folder's sync. After a failure the
    // temporary file is gone and the target is as it was.
    bool commit(std::string& reason);
    // finish, then the finished file takes the name `name` only if nothing stands there
    // (a hard link, then the temporary name goes): never over anything. False with
    // `taken` when the name was in use, in which case the file stays ready for another
    // name; false without it on any other failure, after which the temporary file is gone.
    bool commit_as_new(const std::string& name, bool& taken, std::string& reason);
    // Removes the temporary file; the target is untouched. Safe to call at any time.
    void abandon();

    // An SDL stream over this file's write(), for SDL's picture writers (IMG_SavePNG_RW,
    // SDL_SaveBMP_RW). Valid until this object is committed, abandoned or destroyed; do not
    // let SDL close it (pass freedst = 0).
    SDL_RWops* rwops();
    // Moves the write position (SEEK_SET, SEEK_CUR, SEEK_END): a writer that fills in a
    // header at the end (SDL's BMP writer) goes back to it. The new position, or -1.
    long long seek(long long offset, int whence);

    const std::string& target() const { return target_; }  // the file replaced
    const std::string& temp() const { return temp_; }      // empty when none is open
    bool               is_open() const { return fd_ >= 0; }

private:
    int         fd_       = -1;
    bool        failed_   = false;  // a write failed: reason_ says why
    bool        finished_ = false;
    DURABILITY  durability_ = DURABILITY::DISK;
    std::string path_;              // as the caller named it
    std::string target_;            // path, or where its links lead (LINKS::FOLLOW)
    std::string temp_;
    std::string reason_;
    SDL_RWops*  rw_ = nullptr;
};

//-----------------------------------------------------------------------------
// One call
//-----------------------------------------------------------------------------

// open, write, commit: `bytes` replace `path` whole, or nothing changes and `reason` says
// why.
bool write_file_atomic(const std::string& path, const std::string& bytes, LINKS links, std::string& reason,
                       DURABILITY durability = DURABILITY::DISK);
