// copy_writer — the recovery copy written off the frame.
//
// With millions of mobs the copy's text takes longer to build and write than many frames
// last. The writer takes a snapshot of the world's records on the frame (a copy of the
// maps and the mob lists, which costs a few milliseconds where building the text costs a
// tenth of a second and more) and writes the copy from it, with its base beside it, on a
// thread of its own through the level files' safe writer. The frame loop asks each frame
// whether it has ended; whoever is about to touch the copy waits for it first.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "copy_base.h"
#include "memory.h"

// How a write of the copy ended.
struct COPY_WRITTEN {
    bool        ok = false;  // the base and both files of the copy are on disk
    std::string reason;      // why not: "<file>: <what failed>"
    WORLD_PRINT print;       // the world the copy holds
};

// The base first, then the copy, in one pair save: under the folder's save lock, right
// before the renames, the copy's two files and its base are looked at again, and one that
// is not what this process last wrote or read there (expect_file) stops the write with
// none of them replaced: another editor's copy and base stay, and the reason says so. A
// kill between the base and the copy leaves a copy with the base it was made from, as the
// base changes only when the level files are read or written, and then the copy goes.
// Memory that runs out while the text is built is a failed write like any other.
bool write_copy_with_base(MEMORY& snapshot, const COPY_BASE& base, std::string& reason);

class COPY_WRITER {
public:
    COPY_WRITER() = default;
    COPY_WRITER(const COPY_WRITER&) = delete;
    COPY_WRITER& operator=(const COPY_WRITER&) = delete;
    ~COPY_WRITER();  // waits for a write under way

    // Snapshots `world` now and writes the copy of it in the background. Only when idle.
    void start(const MEMORY& world, const COPY_BASE& base, const WORLD_PRINT& print);
    bool busy() const { return thread_.joinable(); }
    // True, with how it ended, once a write started has ended; then idle again.
    bool ended(COPY_WRITTEN& out);
    // Waits for a write under way; true, with how it ended, when there was one.
    bool wait(COPY_WRITTEN& out);

private:
    std::thread                 thread_;
    std::atomic<bool>           done_{false};
    COPY_WRITTEN                result_;    // the thread's; read once done_ is set
    std::unique_ptr<MEMORY>     snapshot_;  // the thread's while it runs; kept for the next
};
