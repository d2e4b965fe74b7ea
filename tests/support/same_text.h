// same_text — comparing two long texts (whole level files) in a test: equal or not, and
// where they first differ in a short message, never a diff of every line.
#pragma once

#include <algorithm>
#include <string>

namespace testsupport {

// "" when equal; otherwise the first line that differs, both versions cut to 60
// characters, and the two sizes.
inline std::string first_difference(const std::string& got, const std::string& want)
{
    if (got == want) return "";
    const size_t at = static_cast<size_t>(std::mismatch(got.begin(), got.begin() + static_cast<long>(std::min(got.size(), want.size())),
                                                        want.begin())
                                              .first -
                                          got.begin());
    const size_t line_start = at == 0 ? 0 : got.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const long line = 1 + std::count(got.begin(), got.begin() + static_cast<long>(at), '\n');
    auto line_of = [line_start](const std::string& s) {
        if (line_start >= s.size()) return std::string("(the end)");
        const std::string l = s.substr(line_start, s.find('\n', line_start) - line_start);
        return "'" + l.substr(0, 60) + "'";
    };
    return "first difference at line " + std::to_string(line) + ": got " + line_of(got) + ", wanted " + line_of(want) +
           " (" + std::to_string(got.size()) + " against " + std::to_string(want.size()) + " bytes)";
}

}  // namespace testsupport

// Two long texts equal, with a short message where they are not.
#define EXPECT_SAME_TEXT(got, want)                                          \
    do {                                                                     \
        const std::string same_text_got_ = (got), same_text_want_ = (want);  \
        EXPECT_TRUE(same_text_got_ == same_text_want_)                       \
            << #got << " against " << #want << ": "                          \
            << ::testsupport::first_difference(same_text_got_, same_text_want_); \
    } while (0)
