#include "prog_support.h"

#include <charconv>

#include "platform.h"


std::string NTS(int n)
{
    // to_chars knows no locale, and the text fits a short string's own room: the panel
    // composes its numbers every frame without touching the heap.
    char digits[12];  // "-2147483648"
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
    return std::string(digits, end.ptr);
}

// The system's own listing (platform.h): every name ending in ".bmp" of any case that is
// not a folder, in the order the system gives them.
std::vector<std::string> get_all_files_names_within_folder(std::string folder) { return platform::picture_names(folder); }

void DEBUG::debug(std::string line)
{
    file.open("debug.txt", std::ios::out | std::ios::app);
    if (!file.is_open()) {
        file.clear();
        return;
    }
    file << line << '\n';
    file.flush();
    file.close();
    file.clear();
}
