// level_file_texts — level files as texts, for tests: what the writers write, and the same
// text with a line replaced, cut after a line, or a piece replaced throughout.
#pragma once

#include <sstream>
#include <string>

#include "level_records.h"
#include "memory.h"

namespace testsupport {

// `text` written with "\n" as the writers write it: each line end the writers' own
// (LEVEL_LINE_END, CR LF in the Windows build).
inline std::string in_level_line_end(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c == '\n') out += LEVEL_LINE_END;
        else out += c;
    return out;
}

inline std::string maps_text(const MEMORY& m)
{
    std::ostringstream out;
    m.write_maps(out);
    return out.str();
}

inline std::string mobs_text(const MEMORY& m)
{
    std::ostringstream out;
    m.write_mobs(out);
    return out.str();
}

// `file` with line `line` (from 1) replaced by `text`.
inline std::string with_line(std::string file, int line, const std::string& text)
{
    size_t start = 0;
    for (int l = 1; l < line; ++l) start = file.find('\n', start) + 1;
    const size_t end = file.find('\n', start);
    return file.replace(start, end == std::string::npos ? std::string::npos : end - start, text);
}

// The first `lines` lines of `file`, each with its line end.
inline std::string first_lines(const std::string& file, int lines)
{
    size_t end = 0;
    for (int l = 0; l < lines; ++l) end = file.find('\n', end) + 1;
    return file.substr(0, end);
}

inline std::string replaced_all(std::string s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace testsupport
