// level_read — opening a level file the safe way and reading it: regular files only,
// never waiting on a fifo, taken from the system a block at a time, a failure given as a
// reason, never an exception. The one way the world store reads a whole file.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

// What one reading of a level file came to, for a caller that words its own messages.
struct LEVEL_READING {
    bool        began   = false;  // the file opened, and `read` ran
    bool        missing = false;  // the file is not there (no level yet), rather than unreadable
    std::string why;              // the system's reason when it did not open or a read failed
};

// Opens `path` and hands `read` a stream over it; it reads as much as it needs (nothing,
// to test that the file opens), so a huge file is never held whole. A read that fails ends
// the stream as the file's end would. True when the file opened and no read failed.
bool read_level_file(const std::string& path, const std::function<void(std::istream&)>& read, LEVEL_READING& result);

// The same, with the reason as "<path>: <reason>"; `missing`, when not null, tells a file
// that is not there from the rest. For the tools and for what is read back after a load.
bool read_level_stream(const std::string& path, const std::function<void(std::istream&)>& read, std::string& reason,
                       bool* missing = nullptr);
// The file read whole, as read_level_file reads it; `text` is empty when it failed.
bool read_level_bytes(const std::string& path, std::string& text, LEVEL_READING& result);
// The same, with the reason as read_level_stream words it.
bool read_level_text(const std::string& path, std::string& text, std::string& reason, bool* missing = nullptr);
