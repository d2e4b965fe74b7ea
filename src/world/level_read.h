// level_read — opening a level file the safe way and reading it: regular files only,
// never waiting on a fifo, taken from the system a block at a time, a failure given as a
// reason, never an exception. The one way the world store reads a whole file.
//
// Every read has a bound fit for what the file holds: a file larger than it is refused by
// name with its size, before a byte of it is read or held, and one that grows past it
// while it is read fails there. Nothing a file says makes a reader take more.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

// The most a level file (or a copy of one) may hold: 2,000,000 mobs on one map in records
// of the longest form the writers make take about 112 MB, so this leaves four times that.
constexpr uint64_t LEVEL_FILE_BOUND = uint64_t{512} << 20;

// What one reading of a level file came to, for a caller that words its own messages.
struct LEVEL_READING {
    bool        began   = false;  // the file opened, and `read` ran
    bool        missing = false;  // the file is not there (no level yet), rather than unreadable
    std::string why;              // the system's reason when it did not open or a read failed
};

// Opens `path` and hands `read` a stream over it; it reads as much as it needs (nothing,
// to test that the file opens), so a huge file is never held whole. A read that fails ends
// the stream as the file's end would. True when the file opened and no read failed. A
// file larger than `bound` is handed as a stream that ends at once, and the read fails
// with its size: to the loaders it is a file whose reading stopped before its first line,
// which the next save keeps before it writes over it (and cannot, so it refuses).
bool read_level_file(const std::string& path, const std::function<void(std::istream&)>& read, LEVEL_READING& result,
                     uint64_t bound = LEVEL_FILE_BOUND);
// For tests: called with the path just before read_level_file opens it (another program
// saving while the editor reads). Empty in the program.
extern std::function<void(const std::string& path)> before_level_read;

// The same, with the reason as "<path>: <reason>"; `missing`, when not null, tells a file
// that is not there from the rest. For the tools and for what is read back after a load.
bool read_level_stream(const std::string& path, const std::function<void(std::istream&)>& read, std::string& reason,
                       bool* missing = nullptr);
// The file read whole, as read_level_file reads it; `text` is empty when it failed.
bool read_level_bytes(const std::string& path, std::string& text, LEVEL_READING& result,
                      uint64_t bound = LEVEL_FILE_BOUND);
// The file open as `fd` read whole, from where it stands, in the same way; it stays open.
// For a caller that opened it its own way (through a folder's handle, never a link);
// `bound` UINT64_MAX: no bound but memory.
bool read_open_bytes(int fd, std::string& text, LEVEL_READING& result, uint64_t bound = LEVEL_FILE_BOUND);
// The same, with the reason as read_level_stream words it.
bool read_level_text(const std::string& path, std::string& text, std::string& reason, bool* missing = nullptr,
                     uint64_t bound = LEVEL_FILE_BOUND);
