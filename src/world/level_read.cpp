// Opening a level file the safe way and reading it. The index of its sections:
//   What the system does for it
//   The block stream
//   Reading
#include "level_read.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <istream>
#include <streambuf>

#include "file_kind.h"
#include "platform.h"

namespace {

//-----------------------------------------------------------------------------
// What the system does for it
//-----------------------------------------------------------------------------

// A level file opened for reading, or NO_FILE with the reason. The open does not wait:
// on a fifo it would block until a writer came, with a window that never draws. Only a
// regular file is taken. `missing` tells a plain missing file (no level yet) from the rest.
int open_level(const std::string& path, std::string& reason, bool& missing)
{
    missing = false;
    reason.clear();
    int err = 0;
    const int fd = platform::open_read(path, true, err);
    if (fd == platform::NO_FILE) {
        missing = platform::is_missing(err);
        reason = platform::system_words(err);
        return platform::NO_FILE;
    }
    platform::STATUS st;
    if (!platform::status_of_open(fd, st)) reason = platform::system_words(platform::last_error());
    else if (st.kind != platform::KIND::FILE) reason = std::string("it is ") + file_kind(st.kind) + ", not a file";
    if (!reason.empty()) {
        platform::close(fd);
        return platform::NO_FILE;
    }
    return fd;
}

//-----------------------------------------------------------------------------
// The block stream
//-----------------------------------------------------------------------------

// An open file's bytes for the readers, taken from the system a block at a time: a reader
// that goes a character at a time (getline, istreambuf_iterator) costs one system call per
// block, not one per byte. The scanner asks for whole chunks, which go from the system
// straight into them once the block is used up; besides, the loaders only go back to the
// start. A read that fails ends the input as the end of the file would, and `error` keeps
// it for the loader.
class FILEBUF : public std::streambuf {
public:
    FILEBUF(int fd, uint64_t bound) : fd_(fd), left_(bound) {}

    int error = 0;  // errno of the read that failed; 0 while none has

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const long got = take(block_, sizeof block_);
        if (got <= 0) {
            setg(block_, block_, block_);
            return traits_type::eof();
        }
        setg(block_, block_, block_ + got);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        std::streamsize done = 0;
        if (n > 0 && gptr() < egptr()) {  // what a block read left over
            done = std::min<std::streamsize>(n, egptr() - gptr());
            std::memcpy(s, gptr(), static_cast<size_t>(done));
            gbump(static_cast<int>(done));
        }
        while (done < n) {
            const long got = take(s + done, static_cast<size_t>(n - done));
            if (got <= 0) break;
            done += got;
        }
        return done;
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        if (platform::seek(fd_, static_cast<long long>(pos), SEEK_SET) != static_cast<long long>(pos))
            return pos_type(off_type(-1));
        setg(nullptr, nullptr, nullptr);
        error = 0;
        left_ = bound_ > static_cast<uint64_t>(pos) ? bound_ - static_cast<uint64_t>(pos) : 0;
        return pos;
    }

private:
    long take(char* into, size_t n)
    {
        if (error != 0) return 0;
        // One byte past the bound is asked for, to tell a file that grew past it.
        int err = 0;
        const uint64_t ask = left_ == UINT64_MAX ? left_ : left_ + 1;
        const long got = platform::read_some(fd_, into, static_cast<size_t>(std::min<uint64_t>(n, ask)), err);
        if (got < 0) {
            error = err;
            return 0;
        }
        if (static_cast<uint64_t>(got) > left_) {
            error = EFBIG;
            left_ = 0;
            return 0;
        }
        left_ -= static_cast<uint64_t>(got);
        return got;
    }

    int      fd_;               // the open file; borrowed
    uint64_t left_;             // bytes it may still hand out
    uint64_t bound_ = left_;    // the most it hands out from the start
    char block_[1 << 16];   // get area of underflow, for whoever reads a character at a time
};

}  // namespace

//-----------------------------------------------------------------------------
// Reading
//-----------------------------------------------------------------------------

namespace {

// "1.5 GB (1610612736 bytes)": a size as a person reads it, and exactly.
std::string size_words(uint64_t bytes)
{
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
    double n = static_cast<double>(bytes);
    int u = 0;
    while (n >= 1024 && u < 4) {
        n /= 1024;
        ++u;
    }
    char text[64];
    if (u == 0) std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%.1f %s (%llu bytes)", n, units[u], static_cast<unsigned long long>(bytes));
    return text;
}

// The size of an open file; 0 when the system will not say.
uint64_t size_of(int fd)
{
    platform::STATUS st;
    return platform::status_of_open(fd, st) ? st.size : 0;
}

}  // namespace

std::function<void(const std::string& path)> before_level_read;

namespace {

// `read` over the open file, within `bound`, as read_level_file hands it.
bool read_open_file(int fd, const std::function<void(std::istream&)>& read, LEVEL_READING& result, uint64_t bound)
{
    const uint64_t size = size_of(fd);
    const bool too_large = size > bound;
    FILEBUF buf(fd, too_large ? 0 : bound);
    std::istream in(&buf);
    result.began = true;
    if (too_large) buf.error = EFBIG;  // nothing is handed out
    read(in);
    if (too_large) {
        result.why = "it is " + size_words(size) + ", more than the " + size_words(bound) + " such a file may hold";
        return false;
    }
    if (buf.error == 0) return true;
    result.why = buf.error == EFBIG ? "it grew past the " + size_words(bound) + " such a file may hold while it was read"
                                    : std::strerror(buf.error);
    return false;
}

// The whole of what `in` hands out into `text`, a block at a time, with room for `size`
// made at once.
void read_all(std::istream& in, std::string& text, uint64_t size)
{
    constexpr size_t BLOCK = 1 << 16;
    size_t have = 0;
    // One byte past the size: the read that finds the end fits, and a text of exactly the
    // size it was told is never grown (a grown string doubles its room).
    text.resize(static_cast<size_t>(size) + 1);
    for (;;) {
        if (have == text.size()) text.resize(have + BLOCK);
        const std::streamsize n = in.rdbuf()->sgetn(text.data() + have, static_cast<std::streamsize>(text.size() - have));
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    text.resize(have);
}

}  // namespace

bool read_level_file(const std::string& path, const std::function<void(std::istream&)>& read, LEVEL_READING& result,
                     uint64_t bound)
{
    result = LEVEL_READING{};
    if (before_level_read) before_level_read(path);
    const int fd = open_level(path, result.why, result.missing);
    if (fd == platform::NO_FILE) return false;
    const bool whole = read_open_file(fd, read, result, bound);
    platform::close(fd);
    return whole;
}

bool read_open_bytes(int fd, std::string& text, LEVEL_READING& result, uint64_t bound)
{
    result = LEVEL_READING{};
    const uint64_t size = size_of(fd);
    const bool read = read_open_file(fd, [&](std::istream& in) { read_all(in, text, size <= bound ? size : 0); }, result, bound);
    if (!read) text.clear();
    return read;
}

bool read_level_stream(const std::string& path, const std::function<void(std::istream&)>& read, std::string& reason,
                       bool* missing)
{
    LEVEL_READING result;
    const bool read_whole = read_level_file(path, read, result);
    if (missing) *missing = result.missing;
    reason = read_whole ? std::string() : path + ": " + result.why;
    return read_whole;
}

// In blocks, which the block stream reads from the system straight into the text: a
// character at a time would cost as much as a whole check. A save reads the mob file it
// replaces and must not cost more than writing it. The room is made once where the size
// is known; a file that grows while it is read is read on a block at a time.
bool read_level_bytes(const std::string& path, std::string& text, LEVEL_READING& result, uint64_t bound)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const bool read = read_level_file(
        path, [&](std::istream& in) { read_all(in, text, !ec && size <= bound ? size : 0); }, result, bound);
    if (!read) text.clear();
    return read;
}

bool read_level_text(const std::string& path, std::string& text, std::string& reason, bool* missing, uint64_t bound)
{
    LEVEL_READING result;
    const bool read = read_level_bytes(path, text, result, bound);
    if (missing) *missing = result.missing;
    reason = read ? std::string() : path + ": " + result.why;
    return read;
}
