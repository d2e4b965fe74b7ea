#include "level_watch.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "level_read.h"

uint64_t hash_bytes(const void* data, size_t n, uint64_t seed)
{
    // Eight bytes per multiply, then a final mix so that every input bit reaches every
    // output bit; the length goes in, so trailing zero bytes change the hash.
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = seed ^ (n * K);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * K;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    for (size_t j = 0; i + j < n; ++j) tail |= static_cast<uint64_t>(p[i + j]) << (8 * j);
    h = (h ^ tail) * K;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return h;
}

std::vector<FILE_STAT> stat_files(const std::vector<std::string>& paths)
{
    std::vector<FILE_STAT> stats;
    for (const std::string& p : paths) stats.push_back(stat_file(p));
    return stats;
}

FILE_STAT stat_file(const std::string& path)
{
    FILE_STAT s;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
    s.present = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

namespace {

// Blocks are hashed on their own and chained, which gives the same hash for the same bytes
// whatever sizes the reads come back in, as each block is filled whole.
constexpr size_t HASH_BLOCK = 1 << 20;

}  // namespace

uint64_t hash_as_file(const std::string& bytes)
{
    uint64_t h = 0;
    size_t at = 0;
    for (; bytes.size() - at >= HASH_BLOCK; at += HASH_BLOCK) h = hash_bytes(bytes.data() + at, HASH_BLOCK, h);
    return hash_bytes(bytes.data() + at, bytes.size() - at, h);
}

uint64_t hash_file(const std::string& path)
{
    // Never waits on a fifo; a folder reads as an error.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    if (static_cast<uint64_t>(st.st_size) > LEVEL_FILE_BOUND) {
        // More than any level file may hold, and never read: its stat stands for its bytes.
        ::close(fd);
        const int64_t words[] = {static_cast<int64_t>(st.st_dev), static_cast<int64_t>(st.st_ino),
                                 static_cast<int64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec,
                                 st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
        return hash_bytes(words, sizeof words, 1);
    }
    constexpr size_t BLOCK = HASH_BLOCK;
    std::string block(BLOCK, '\0');
    uint64_t h = 0;
    size_t filled = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &block[filled], BLOCK - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return 0;
        }
        filled += static_cast<size_t>(n);
        if (n == 0 || filled == BLOCK) {
            h = hash_bytes(block.data(), filled, h);
            if (n == 0) break;
            filled = 0;
        }
    }
    ::close(fd);
    return h;
}

bool file_holds(const std::string& path, uint64_t size, uint64_t want,
                const std::function<uint64_t(const std::string&)>& hash)
{
    const FILE_STAT now = stat_file(path);
    return now.present && static_cast<uint64_t>(now.size) == size && hash(path) == want;
}

FILE_ID identify(const std::string& path)
{
    FILE_ID id;
    id.stat = stat_file(path);
    if (id.stat.present) id.hash = hash_file(path);
    return id;
}

std::string local_hh_mm(const FILE_STAT& stat)
{
    if (!stat.present) return "an unknown time";
    const std::time_t t = static_cast<std::time_t>(stat.mtime_ns / 1000000000);
    const std::tm* local = std::localtime(&t);
    char text[16];
    if (!local || std::strftime(text, sizeof text, "%H:%M", local) == 0) return "an unknown time";
    return text;
}

void LEVEL_WATCH::watch(const std::vector<std::string>& files)
{
    paths = files;
    ours.assign(paths.size(), FILE_ID{});
    told.assign(paths.size(), FILE_ID{});
    seen.assign(paths.size(), FILE_ID{});
    note();
}

void LEVEL_WATCH::watch(const std::vector<std::string>& files, const std::vector<FILE_STAT>& before)
{
    paths = files;
    ours.assign(paths.size(), FILE_ID{});
    told.assign(paths.size(), FILE_ID{});
    seen.assign(paths.size(), FILE_ID{});
    note_read(before);
}

FILE_ID LEVEL_WATCH::look(int index)
{
    FILE_ID id;
    id.stat = stat_file(paths[static_cast<size_t>(index)]);
    if (id.stat.present) id.hash = hasher(paths[static_cast<size_t>(index)]);
    return id;
}

void LEVEL_WATCH::note(int index)
{
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (index >= 0 && i != index) continue;
        ours[static_cast<size_t>(i)] = look(i);
        told[static_cast<size_t>(i)] = ours[static_cast<size_t>(i)];
        seen[static_cast<size_t>(i)] = ours[static_cast<size_t>(i)];
    }
}

void LEVEL_WATCH::note_read(const std::vector<FILE_STAT>& before, int index)
{
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (index >= 0 && i != index) continue;
        const size_t at = static_cast<size_t>(i);
        FILE_ID id = look(i);
        // The stat again after the hash: a file replaced between the two is not taken for
        // the bytes hashed.
        const bool still = at < before.size() && before[at] == id.stat && stat_file(paths[at]) == id.stat;
        if (!still) id = FILE_ID{at < before.size() ? before[at] : FILE_STAT{}, 0};
        ours[at] = told[at] = seen[at] = id;
    }
}

void LEVEL_WATCH::note_as(int index, const FILE_ID& id)
{
    if (index < 0 || index >= static_cast<int>(paths.size())) return;
    ours[static_cast<size_t>(index)] = id;
    told[static_cast<size_t>(index)] = id;
    seen[static_cast<size_t>(index)] = id;
}

std::vector<int> LEVEL_WATCH::changed()
{
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        FILE_ID& mine = ours[static_cast<size_t>(i)];
        FILE_ID& now = seen[static_cast<size_t>(i)];
        const FILE_STAT stat = stat_file(paths[static_cast<size_t>(i)]);
        // A file that is gone (or is a folder now) holds nothing that a save could write over.
        if (stat == mine.stat || !stat.present) {
            now = mine;
            continue;
        }
        if (stat != now.stat) {  // not the version the last look hashed
            now.stat = stat;
            now.hash = stat.present ? hasher(paths[static_cast<size_t>(i)]) : 0;
        }
        if (now.same_bytes(mine)) {
            mine.stat = stat;  // touched, or written again with the same bytes
            continue;
        }
        out.push_back(i);
    }
    return out;
}

std::vector<int> LEVEL_WATCH::untold(const std::vector<int>& changed)
{
    std::vector<int> out;
    for (int i : changed) {
        FILE_ID& last = told[static_cast<size_t>(i)];
        const FILE_ID& now = seen[static_cast<size_t>(i)];
        const bool news = !now.same_bytes(last);
        last = now;
        if (news) out.push_back(i);
    }
    return out;
}
