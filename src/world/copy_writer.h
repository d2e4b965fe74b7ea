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
//
// `was`, when given, is the base world's text (the level files as last read or saved):
// it replaces the two files of the base world (copy_was_map_path, copy_was_mob_path)
// first, each through the checked writer with the same last look, and a failure stops the
// write before the copy. A kill after them leaves base files newer than the base's
// hashes, which a restore then does not trust (the hashes tell them apart).
bool write_copy_with_base(MEMORY& snapshot, const COPY_BASE& base, std::string& reason,
                          const LEVELTEXT* was = nullptr);

class COPY_WRITER {
public:
    COPY_WRITER() = default;
    COPY_WRITER(const COPY_WRITER&) = delete;
    COPY_WRITER& operator=(const COPY_WRITER&) = delete;
    ~COPY_WRITER();  // waits for a write under way

    // Snapshots `world` now and writes the copy of it in the background. Only when idle.
    // `was` is the base world's text: written beside the copy only when it is not the one
    // last written there (was_due), so a tick costs no more than before between saves.
    void start(const MEMORY& world, const COPY_BASE& base, const WORLD_PRINT& print, const SAVEDTEXT& was);
    bool busy() const { return thread_.joinable(); }
    // True, with how it ended, once a write started has ended; then idle again.
    bool ended(COPY_WRITTEN& out);
    // Waits for a write under way; true, with how it ended, when there was one.
    bool wait(COPY_WRITTEN& out);

    // The base world's files beside the copy: whether `was` must be written there again
    // (it was set since the last write of it, or what is there is not known), and what a
    // write on the frame tells of them.
    bool was_due(const SAVEDTEXT& was) const { return !was_known_ || was.serial != was_serial_; }
    void was_written(const SAVEDTEXT& was) { was_known_ = true, was_serial_ = was.serial; }
    void forget_was() { was_known_ = false; }  // removed, or a write of them failed

private:
    std::thread                 thread_;
    std::atomic<bool>           done_{false};
    COPY_WRITTEN                result_;    // the thread's; read once done_ is set
    std::unique_ptr<MEMORY>     snapshot_;  // the thread's while it runs; kept for the next
    LEVELTEXT                   was_;       // the thread's: the base world's text to write, when was_writing_
    bool                        was_writing_ = false;
    Uint64                      was_serial_  = 0;      // SAVEDTEXT::serial of the base world on disk
    bool                        was_known_   = false;  // the base world on disk is that of was_serial_
    void                        took(const COPY_WRITTEN& out);
};
