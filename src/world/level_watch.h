// level_watch — whether the level files are still what the editor last read or wrote.
//
// Another program (`tirna import-tiled`, a second editor, a text editor, a sync tool) may
// replace a level file while the editor has it open. The editor notes what each file is
// when it reads or writes it (device, inode, size, modification and change times and a
// hash of its bytes) and looks again before it saves and now and then while it runs. A
// look is a stat; the bytes are read and hashed only when the stat differs, so a file
// touched or rewritten with the same bytes is not a change. The change time moves with
// every write and every change of the times themselves, so a rewrite in place that keeps
// the size and puts the modification time back is seen too.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A 64-bit hash of bytes, eight at a time: a fingerprint of the level files and of the
// maps of a world, not a defence against anyone forging one.
uint64_t hash_bytes(const void* data, size_t n, uint64_t seed = 0);

// What a stat says of a file.
struct FILE_STAT {
    bool    present  = false;  // a regular file (or one a link leads to) stands there
    dev_t   dev      = 0;      // its device
    ino_t   ino      = 0;      // its inode
    off_t   size     = 0;      // bytes
    int64_t mtime_ns = 0;      // modification time, ns since the epoch
    int64_t ctime_ns = 0;      // change time (inode or bytes), ns since the epoch: no program sets it

    bool operator==(const FILE_STAT& o) const {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size && mtime_ns == o.mtime_ns &&
               ctime_ns == o.ctime_ns;
    }
    bool operator!=(const FILE_STAT& o) const { return !(*this == o); }
};

// What a file is: its stat and the hash of its bytes. Two ids name the same contents when
// both are absent, or both present with the same hash.
struct FILE_ID {
    FILE_STAT stat;
    uint64_t  hash = 0;  // hash_bytes of the whole file; 0 when absent or unreadable

    bool same_bytes(const FILE_ID& o) const { return stat.present == o.stat.present && hash == o.hash; }
};

FILE_STAT stat_file(const std::string& path);
// stat_file of each, in order: what the files were before a read, for note_read.
std::vector<FILE_STAT> stat_files(const std::vector<std::string>& paths);
// The hash of the file's bytes, read in blocks; 0 when it cannot be read. A file larger
// than any level file may be (LEVEL_FILE_BOUND) is not read: a hash of its stat stands for
// its bytes, so a look at it costs no more than at any other.
uint64_t hash_file(const std::string& path);
// The hash hash_file gives a file that holds `bytes`: what a writer expects of the file it
// just wrote, without reading it back.
uint64_t hash_as_file(const std::string& bytes);
// stat_file, then hash_file when present.
FILE_ID identify(const std::string& path);
// The one test of equal bytes: `path` is a regular file of `size` bytes whose hash, as
// `hash` takes it (hash_file unless a record was made in another form), is `want`. A kept
// copy, a journal's record, a file beside another are all compared this way.
bool file_holds(const std::string& path, uint64_t size, uint64_t want,
                const std::function<uint64_t(const std::string&)>& hash = hash_file);

// The modification time of a stat as local "HH:MM"; "an unknown time" when absent.
std::string local_hh_mm(const FILE_STAT& stat);

// The watch over a set of files (the map file and the mob file).
class LEVEL_WATCH {
public:
    std::vector<std::string> paths;  // the files watched, in a fixed order
    std::vector<FILE_ID>     ours;   // each as the editor last read or wrote it
    std::vector<FILE_ID>     told;   // each as the user was last told of it
    std::vector<FILE_ID>     seen;   // each as the last look found it
    // Hashes a file; tests count the calls through it.
    std::function<uint64_t(const std::string&)> hasher = hash_file;

    // Starts watching `files`, noting each as it is now.
    void watch(const std::vector<std::string>& files);
    // Starts watching `files` that were just read, with `before` their stats taken before
    // the read (stat_files): as note_read.
    void watch(const std::vector<std::string>& files, const std::vector<FILE_STAT>& before);
    // The file at `index` (or every file, index −1) is ours as it is now: read or written.
    void note(int index = -1);
    // The file at `index` (or every file) was just read, and `before` holds the stats of
    // every watched file taken before that read began. A file still as `before` found it
    // is ours as it is now; one that moved while it was read (another program saved
    // meanwhile) is ours as it was before, so the next look finds it changed and no save
    // writes over it unasked.
    void note_read(const std::vector<FILE_STAT>& before, int index = -1);
    // The file at `index` is ours as `id` says: what a save just wrote, known without
    // reading it back.
    void note_as(int index, const FILE_ID& id);
    // The files that are no longer ours, by index: a stat for each, the hash when the stat
    // differs. A file whose stat moved but whose bytes are the same stays ours, with the
    // new stat, so the next look is a stat again. A file that is gone, or is no regular
    // file now, is no change: it holds nothing a save could write over.
    std::vector<int> changed();
    // Of what `changed` returned, those the user has not been told of in the form the look
    // found; they count as told from here on. The same outside version is told once.
    std::vector<int> untold(const std::vector<int>& changed);

private:
    FILE_ID look(int index);
};
