// file_identity — which file stands at a name, whether two names lead to one file, and
// whether two hold the same bytes: the one stat of the world store (FILE_STAT), the one
// test of the same file (same_file), the one identity (FILE_ID: its stat and the hash of
// its bytes) and the one hash for comparing bytes (hash_bytes, taken over a file a block
// at a time by hash_file).
//
// Three hashes are written to disk, each in the form the files written before hold, so
// that those still read: they are named here with their algorithm (HASH_FORM) and never
// change. A new record compares bytes with hash_bytes.
//
// Index
//   Hashes: hash_bytes, the forms written to disk
//   What a stat says: FILE_STAT, stat_file, same_file
//   What a file is: FILE_ID, hash_file, identify, file_holds
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform.h"

//-----------------------------------------------------------------------------
// Hashes
//-----------------------------------------------------------------------------

// A 64-bit hash of bytes, eight at a time (little-endian words, each multiplied by
// 0x9E3779B97F4A7C15 and folded; the length goes in first and a final mix ends it):
// a fingerprint of files and of the maps of a world, not a defence against anyone
// forging one.
uint64_t hash_bytes(const void* data, size_t n, uint64_t seed = 0);

// The forms of hash that files on disk hold.
enum class HASH_FORM {
    // hash_bytes over blocks of HASH_BLOCK bytes, each block's hash the next one's seed
    // (hash_file, hash_as_file); a map's or a mob list's bytes in one piece (copy_base).
    BLOCKS_64,
    // A 64-bit hash of the whole text, eight bytes at a step (little-endian words,
    // multiplied by 0xff51afd7ed558ccd and folded, the length mixed into the start
    // 0x9e3779b97f4a7c15): the save journal's records of what a save wrote.
    WORDS_64,
    // FNV-1a, 64 bits (offset basis 0xcbf29ce484222325, prime 0x100000001b3), written as
    // 16 hex digits: the export manifest's, which Tiled users' files are compared by.
    FNV1A_64,
};

// The save journal ("<map file>.pair-<tag>"): sizes and hashes of what a save wrote, and
// the mob file it replaces as hash_file took it.
constexpr HASH_FORM JOURNAL_HASH          = HASH_FORM::WORDS_64;
constexpr HASH_FORM JOURNAL_REPLACED_HASH = HASH_FORM::BLOCKS_64;
// The recovery copy's base: the level files as hash_file took them, each map and mob
// list as hash_bytes of its record.
constexpr HASH_FORM COPY_BASE_HASH = HASH_FORM::BLOCKS_64;
// The export's manifest.
constexpr HASH_FORM MANIFEST_HASH = HASH_FORM::FNV1A_64;

// The bytes in the form `form` (for BLOCKS_64: as hash_as_file).
uint64_t hash_in(HASH_FORM form, const std::string& bytes);

// FNV-1a, carried over pieces: start with FNV1A_START, then each piece in turn.
constexpr uint64_t FNV1A_START = 0xcbf29ce484222325ull;
uint64_t fnv1a(uint64_t h, const void* data, size_t n);

// The block of BLOCKS_64: blocks are hashed on their own and chained, which gives the
// same hash for the same bytes whatever sizes the reads come back in, as each block is
// filled whole.
constexpr size_t HASH_BLOCK = size_t{1} << 20;

//-----------------------------------------------------------------------------
// What a stat says
//-----------------------------------------------------------------------------

// What a stat says of a file.
struct FILE_STAT {
    bool     present  = false;  // a regular file (or one a link leads to) stands there
    uint64_t dev      = 0;      // its device
    uint64_t ino      = 0;      // its inode
    int64_t  size     = 0;      // bytes
    int64_t  mtime_ns = 0;      // modification time, ns since the epoch
    int64_t  ctime_ns = 0;      // change time (inode or bytes), ns since the epoch: no program sets it

    bool operator==(const FILE_STAT& o) const {
        return present == o.present && dev == o.dev && ino == o.ino && size == o.size && mtime_ns == o.mtime_ns &&
               ctime_ns == o.ctime_ns;
    }
    bool operator!=(const FILE_STAT& o) const { return !(*this == o); }
};

// The one stat wrapper: links followed; not present unless a regular file stands there.
FILE_STAT stat_file(const std::string& path);
// What a status the system gave says of a file, in the same form: present when it is a
// regular file.
FILE_STAT file_stat_of(const platform::STATUS& st);
// stat_file of each, in order: what the files were before a read, for note_read.
std::vector<FILE_STAT> stat_files(const std::vector<std::string>& paths);
// The one test of "the same file": two statuses the system gave name one file (one
// device, one inode), whatever names or links led to them. A copy of the same bytes is
// another file.
bool same_file(const platform::STATUS& a, const platform::STATUS& b);

//-----------------------------------------------------------------------------
// What a file is
//-----------------------------------------------------------------------------

// What a file is: its stat and the hash of its bytes. Two ids name the same contents when
// both are absent, or both present with the same hash.
struct FILE_ID {
    FILE_STAT stat;
    uint64_t  hash = 0;  // hash_file of the whole file; 0 when absent or unreadable

    bool same_bytes(const FILE_ID& o) const { return stat.present == o.stat.present && hash == o.hash; }
};

// The hash of the file's bytes (BLOCKS_64), read in blocks; 0 when it cannot be read. A
// file larger than any level file may be (LEVEL_FILE_BOUND) is not read: a hash of its
// stat stands for its bytes, so a look at it costs no more than at any other.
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
