#include "prog_support.h"

#include <charconv>
#include <filesystem>


std::string NTS(int n)
{
    // to_chars knows no locale, and the text fits a short string's own room: the panel
    // composes its numbers every frame without touching the heap.
    char digits[12];  // "-2147483648"
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
    return std::string(digits, end.ptr);
}

static bool ends_in_bmp(const std::string& name)
{
    static const char suffix[] = ".bmp";
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    for (size_t i = 0; i < 4; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

std::vector<std::string> get_all_files_names_within_folder(std::string folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!ends_in_bmp(name)) continue;
        // is_directory follows links, as the Windows search reports a linked folder as one.
        std::error_code status_ec;
        if (fs::is_directory(it->path(), status_ec)) continue;
        names.push_back(name);
    }
    return names;
}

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
