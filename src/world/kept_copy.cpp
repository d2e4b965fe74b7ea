// kept_copy — see the header.
#include "kept_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "atomic_file.h"
#include "level_read.h"
#include "level_watch.h"
#include "platform.h"

namespace fs = std::filesystem;

std::string kept_copy_temp_target(const std::string& file, const std::string& mark) { return file + "." + mark + ".new"; }

std::string kept_copy_path(const std::string& file, int n, const std::string& mark)
{
    return file + "." + mark + (n > 1 ? "." + std::to_string(n) : "");
}

namespace {

// Whether the file at `name` holds `bytes`, by the one test of equal bytes; never follows a
// link, never waits.
bool holds(const std::string& name, const std::string& bytes)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(name, ec)) && !ec &&
           file_holds(name, bytes.size(), hash_as_file(bytes));
}

// The three oldest copies by modification time, for the user to remove.
std::string oldest_copies(const std::string& path, const std::string& mark)
{
    std::vector<std::pair<fs::file_time_type, std::string>> all;
    for (int n = 1; n <= KEPT_COPY_MAX; ++n) {
        const std::string name = kept_copy_path(path, n, mark);
        std::error_code ec;
        const auto t = fs::last_write_time(name, ec);
        if (!ec) all.emplace_back(t, fs::path(name).filename().string());
    }
    std::sort(all.begin(), all.end());
    std::string list;
    for (size_t i = 0; i < all.size() && i < 3; ++i) list += (i ? ", " : "") + all[i].second;
    return list;
}

// The file whole, as the loaders take it (a plain file, opened without waiting), and its
// permissions, which the copy is given too.
bool read_file(const std::string& path, std::string& bytes, bool& missing, unsigned& mode, std::string& reason)
{
    LEVEL_READING result;
    const bool read = read_level_bytes(path, bytes, result);
    missing = result.missing;
    reason = result.why;
    mode = 0;
    platform::STATUS st;
    int err = 0;
    if (read && platform::status_of(path, true, st, err)) mode = st.mode;
    return read;
}

}  // namespace

bool keep_copy(const std::string& path, const std::string& mark, KEPT& kept, std::string& reason)
{
    return keep_copy_of(path, path, mark, kept, reason);
}

bool keep_copy_of(const std::string& from, const std::string& path, const std::string& mark, KEPT& kept,
                  std::string& reason)
{
    kept = KEPT{};
    reason.clear();
    std::string bytes;
    bool missing = false;
    unsigned mode = 0;
    if (!read_file(from, bytes, missing, mode, reason)) {
        if (missing) {
            reason.clear();  // gone since it was read: nothing left to lose
            return true;
        }
        reason = "cannot read it to keep a copy: " + reason;
        return false;
    }
    for (int n = 1; n <= KEPT_COPY_MAX; ++n) {
        const std::string name = kept_copy_path(path, n, mark);
        if (holds(name, bytes)) {
            kept.name = name;
            kept.again = true;
            return true;
        }
    }
    // Written beside the file under a temporary name, then linked to the first free name:
    // the temporary file's own target is a name no copy takes, so what stands at a copy's
    // name (a folder, a read-only earlier copy) never stops it.
    ATOMIC_FILE file;
    if (!file.open(kept_copy_temp_target(path, mark), LINKS::REPLACE, reason)) return false;
    file.write(bytes);
    if (!file.finish(reason)) return false;
    platform::set_mode(file.temp(), mode);
    for (int n = 1; n <= KEPT_COPY_MAX; ++n) {
        const std::string name = kept_copy_path(path, n, mark);
        bool taken = false;
        if (file.commit_as_new(name, taken, reason)) {
            kept.name = name;
            return true;
        }
        if (!taken) return false;
    }
    std::string folder = fs::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    reason = "no free name for a copy beside it: " + folder + " holds " + std::to_string(KEPT_COPY_MAX) +
             " copies of ." + mark + "; remove the oldest (" + oldest_copies(path, mark) + ") to make room";
    return false;
}
