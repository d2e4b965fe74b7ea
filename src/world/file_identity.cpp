// file_identity — see the header.
//
// Index
//   Hashes
//   What a stat says
//   What a file is
#include "file_identity.h"

#include <cstring>

#include "level_read.h"
#include "platform.h"

//-----------------------------------------------------------------------------
// Hashes
//-----------------------------------------------------------------------------

uint64_t hash_bytes(const void* data, size_t n, uint64_t seed)
{
    // Eight bytes per multiply, then a final mix so that every input bit reaches every
    // output bit; the length goes in, so trailing zero bytes change the hash.
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // With the default seed and no bytes this starts at 0, and every later step keeps 0, so empty
    // input hashes to 0.
    uint64_t h = seed ^ (n * K);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w = 0;
        for (int b = 7; b >= 0; --b) w = w << 8 | p[i + static_cast<size_t>(b)];  // little-endian on every machine
        h = (h ^ w) * K;
        h ^= h >> 32;
    }
    // The 0 to 7 bytes left over, first byte lowest: of 11 bytes, the last three go in at shifts
    // 0, 8 and 16. This round runs even when none are left.
    uint64_t tail = 0;
    for (size_t j = 0; i + j < n; ++j) tail |= static_cast<uint64_t>(p[i + j]) << (8 * j);
    h = (h ^ tail) * K;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

namespace {

// The same word-by-word scheme as hash_bytes with another multiplier, start value and ending, so
// the two never stand in for each other. Its results are kept on disk: a changed constant, shift
// or order would stop old records from matching.
uint64_t words_64(const std::string& bytes)
{
    constexpr uint64_t MUL = 0xff51afd7ed558ccdull;
    uint64_t h = 0x9e3779b97f4a7c15ull ^ bytes.size();
    size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        uint64_t word = 0;
        for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
        h = (h ^ word) * MUL;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    // Walks back from the last byte so that the first leftover byte ends up lowest: for 11 bytes,
    // at is 8 and bytes 10, 9, 8 are taken in that order.
    for (size_t i = bytes.size(); i > at; --i) tail = tail << 8 | static_cast<unsigned char>(bytes[i - 1]);
    h = (h ^ tail) * MUL;
    return h ^ (h >> 29);
}

}  // namespace

// The returned value is the whole state, so passing it in as h for the next piece gives the hash
// of the pieces joined; an empty piece returns h unchanged.
uint64_t fnv1a(uint64_t h, const void* data, size_t n)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

uint64_t hash_in(HASH_FORM form, const std::string& bytes)
{
    switch (form) {
    case HASH_FORM::BLOCKS_64: return hash_as_file(bytes);
    case HASH_FORM::WORDS_64: return words_64(bytes);
    case HASH_FORM::FNV1A_64: return fnv1a(FNV1A_START, bytes.data(), bytes.size());
    }
    // Reached only by a value that names no form; without a default case, compilers can warn when
    // a new form is left out of the switch.
    return 0;
}

//-----------------------------------------------------------------------------
// What a stat says
//-----------------------------------------------------------------------------

FILE_STAT file_stat_of(const platform::STATUS& st)
{
    FILE_STAT s;
    // Anything but a regular file keeps every field at its default, so all absent stats compare
    // equal.
    if (st.kind != platform::KIND::FILE) return s;
    s.present = true;
    s.dev = st.dev;
    s.ino = st.ino;
    s.size = static_cast<int64_t>(st.size);
    s.mtime_ns = st.mtime_ns;
    s.ctime_ns = st.ctime_ns;
    return s;
}

FILE_STAT stat_file(const std::string& path)
{
    platform::STATUS st;
    int err = 0;
    return platform::status_of(path, true, st, err) ? file_stat_of(st) : FILE_STAT{};
}

std::vector<FILE_STAT> stat_files(const std::vector<std::string>& paths)
{
    std::vector<FILE_STAT> stats;
    for (const std::string& p : paths) stats.push_back(stat_file(p));
    return stats;
}

// An inode number is unique only within its device, so both must match.
bool same_file(const platform::STATUS& a, const platform::STATUS& b) { return a.dev == b.dev && a.ino == b.ino; }

//-----------------------------------------------------------------------------
// What a file is
//-----------------------------------------------------------------------------

uint64_t hash_as_file(const std::string& bytes)
{
    uint64_t h = 0;
    size_t at = 0;
    // The rest is hashed even when empty: exactly HASH_BLOCK bytes make two calls, the second with
    // length 0. hash_file does the same at the end of a file, and the two must stay in step.
    for (; bytes.size() - at >= HASH_BLOCK; at += HASH_BLOCK) h = hash_bytes(bytes.data() + at, HASH_BLOCK, h);
    return hash_bytes(bytes.data() + at, bytes.size() - at, h);
}

namespace {

// A time in ns as the system's seconds and nanoseconds (the latter 0..999999999).
void split_ns(int64_t ns, int64_t& sec, int64_t& nsec)
{
    sec = ns / 1000000000;
    nsec = ns % 1000000000;
    // Division truncates toward zero, so a time before the epoch leaves a negative remainder: -1
    // ns becomes second -1 and 999999999 ns.
    if (nsec < 0) {
        nsec += 1000000000;
        --sec;
    }
}

}  // namespace

uint64_t hash_file(const std::string& path)
{
    // Never waits on a fifo; a folder reads as an error.
    int err = 0;
    const int fd = platform::open_read(path, true, err);
    if (fd == platform::NO_FILE) return 0;
    platform::STATUS st;
    // Asked of the open descriptor, not the path, so the kind and size belong to the very file
    // that is read, even if the name is replaced meanwhile.
    if (!platform::status_of_open(fd, st) || st.kind != platform::KIND::FILE) {
        platform::close(fd);
        return 0;
    }
    if (st.size > LEVEL_FILE_BOUND) {
        // More than any level file may hold, and never read: its stat stands for its bytes.
        platform::close(fd);
        int64_t words[7] = {static_cast<int64_t>(st.dev), static_cast<int64_t>(st.ino), static_cast<int64_t>(st.size)};
        split_ns(st.mtime_ns, words[3], words[4]);
        split_ns(st.ctime_ns, words[5], words[6]);
        return hash_bytes(words, sizeof words, 1);
    }
    std::string block(HASH_BLOCK, '\0');
    uint64_t h = 0;
    size_t filled = 0;
    for (;;) {
        // A short read is added to behind what the block already holds: reads of 700000 and 348576
        // bytes fill one block of 1048576. The length asked for is never 0, so a return of 0 means
        // the end of the file.
        const long n = platform::read_some(fd, &block[filled], HASH_BLOCK - filled, err);
        if (n < 0) {
            platform::close(fd);
            return 0;
        }
        filled += static_cast<size_t>(n);
        if (n == 0 || filled == HASH_BLOCK) {
            h = hash_bytes(block.data(), filled, h);
            if (n == 0) break;
            filled = 0;
        }
    }
    platform::close(fd);
    return h;
}

bool file_holds(const std::string& path, uint64_t size, uint64_t want,
                const std::function<uint64_t(const std::string&)>& hash)
{
    const FILE_STAT now = stat_file(path);
    // The size is compared first, so a file of another length is never hashed.
    return now.present && static_cast<uint64_t>(now.size) == size && hash(path) == want;
}

FILE_ID identify(const std::string& path)
{
    FILE_ID id;
    id.stat = stat_file(path);
    // The stat comes before the hash, so a write between the two leaves the older stat in the id,
    // and a later stat that shows the write differs from it.
    if (id.stat.present) id.hash = hash_file(path);
    return id;
}
