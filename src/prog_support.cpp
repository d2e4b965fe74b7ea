#include "prog_support.h"

#include <charconv>
#include <filesystem>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// glibc hands the free top of its heap back to the system once it passes the trim
// threshold, and moves both thresholds as it sees large blocks come and go; a frame that
// makes and frees a few large blocks then grows and trims the heap every frame, and so
// does a command that reads a world's files again and again (a check in a watch loop). Fixed
// thresholds end that: blocks of HEAP_MMAP_BYTES and more are mapped on their own and
// returned when freed, and up to HEAP_KEEP_BYTES of free heap top is kept for reuse.
constexpr int HEAP_MMAP_BYTES = 32 << 20;  // glibc's own ceiling for the moving threshold
constexpr int HEAP_KEEP_BYTES = 64 << 20;  // twice that, as glibc pairs them

void fix_heap_thresholds()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, HEAP_MMAP_BYTES);
    mallopt(M_TRIM_THRESHOLD, HEAP_KEEP_BYTES);
#endif
}
