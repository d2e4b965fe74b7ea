// level_lock — see the header.
//
// Index
//   Words
//   The holder's line: written, read, told from a user's file
//   The holder through the system's list of locks
//   LEVEL_LOCK
#include "level_lock.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "atomic_file.h"
#include "data_paths.h"
#include "file_identity.h"
#include "platform.h"

std::string lock_file_path(const std::string& data_dir) { return level_dir_path(data_dir) + "/lock"; }

//-----------------------------------------------------------------------------
// Words
//-----------------------------------------------------------------------------

std::string describe(const LOCK_HOLDER& holder)
{
    if (holder.program.empty() && holder.pid == 0) return "another program";
    std::string text = holder.program.empty() ? "a program" : holder.program;
    if (holder.pid > 0) text += " (process " + std::to_string(holder.pid) + ")";
    if (!holder.since.empty()) text += " since " + holder.since;
    return text;
}

namespace {

//-----------------------------------------------------------------------------
// The holder's line
//-----------------------------------------------------------------------------

// The most a holder's line takes; a file at the name is read this far, whatever it holds.
constexpr size_t LINE_BOUND = 256;

// The lock file's one line: "<pid> <YYYY-MM-DD> <HH:MM> <program...>".
std::string holder_line(const std::string& program)
{
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (platform::local_time(now, local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return std::to_string(platform::process_id()) + " " + when + " " + program + "\n";
}

// A line as holder_line writes it; false for anything else.
bool parse_holder(const std::string& text, LOCK_HOLDER& h)
{
    h = LOCK_HOLDER{};
    std::istringstream in(text);
    std::string day, time;
    if (!(in >> h.pid >> day >> time) || h.pid <= 0 || day.size() != 10 || time.size() != 5) {
        h = LOCK_HOLDER{};
        return false;
    }
    h.since = day + " " + time;
    std::getline(in >> std::ws, h.program);
    return true;
}

// What stands at the line's name: nothing (`absent`), or a plain file read up to
// LINE_BOUND bytes. Never through a link, never waiting on a fifo. False for anything
// else there (a link, a fifo, a folder): not this program's to touch.
bool read_line_file(const std::string& path, std::string& text, bool& absent)
{
    text.clear();
    absent = false;
    int err = 0;
    const int fd = platform::open_read(path, false, err);
    if (fd == platform::NO_FILE) {
        absent = platform::is_missing(err);
        return false;
    }
    platform::STATUS st;
    char buf[LINE_BOUND];
    long got = -1;
    if (platform::status_of_open(fd, st) && st.kind == platform::KIND::FILE) got = platform::read_at(fd, buf, sizeof buf, 0, err);
    platform::close(fd);
    if (got < 0) return false;
    text.assign(buf, static_cast<size_t>(got));
    return true;
}

//-----------------------------------------------------------------------------
// The holder through the system's list of locks
//-----------------------------------------------------------------------------

// Who holds the lock on the folder open as `fd`: its line, when the line is the holder's
// (the pid the system lists, where it lists one); else what the system's list says.
LOCK_HOLDER holder_of(const std::string& data_dir, int fd)
{
    LOCK_HOLDER h;
    std::string text;
    bool absent = false;
    const long listed = platform::lock_holder(fd);
    if (read_line_file(lock_file_path(data_dir), text, absent) && parse_holder(text, h) &&
        (listed == 0 || listed == h.pid))
        return h;
    h = LOCK_HOLDER{};
    h.pid = listed;
    if (listed) h.program = platform::program_of(listed);
    return h;
}

int open_folder(const std::string& data_dir, std::string& reason)
{
    int err = 0;
    const int fd = platform::open_folder(data_dir, err);
    if (fd == platform::NO_FILE) reason = data_dir + ": " + platform::system_words(err);
    return fd;
}

}  // namespace

//-----------------------------------------------------------------------------
// LEVEL_LOCK
//-----------------------------------------------------------------------------

bool LEVEL_LOCK::acquire(const std::string& data_dir, const std::string& program, LOCK_HOLDER& other,
                         std::string& reason)
{
    release();
    other = LOCK_HOLDER{};
    reason.clear();
    const int fd = open_folder(data_dir, reason);
    if (fd == platform::NO_FILE) return false;
    int err = 0;
    const platform::LOCKED got = platform::lock(fd, true, false, err);
    if (got != platform::LOCKED::TAKEN) {
        if (got == platform::LOCKED::BUSY) other = holder_of(data_dir, fd);
        else reason = data_dir + ": " + platform::system_words(err);
        platform::close(fd);
        return false;
    }
    fd_ = fd;
    // The line goes where nothing stands, or over a line a holder that is gone left (the
    // free lock says it is gone); anything else at the name is the user's, and stays.
    const std::string path = lock_file_path(data_dir);
    std::string text, why;
    bool absent = false;
    LOCK_HOLDER stale;
    const bool ours = read_line_file(path, text, absent) && (text.empty() || parse_holder(text, stale));
    platform::STATUS folder, st;
    if ((absent || ours) && platform::status_of(level_dir_path(data_dir), true, folder, err) &&
        folder.kind == platform::KIND::FOLDER &&
        write_file_atomic(path, holder_line(program), LINKS::REPLACE, why, DURABILITY::NONE)) {
        if (platform::status_of(path, false, st, err)) {
            line_path_ = path;
            line_dev_ = st.dev;
            line_ino_ = st.ino;
        }
    }
    return true;
}

void LEVEL_LOCK::release()
{
    if (fd_ < 0) return;
    // The line goes first, while the lock still holds, and only when it is the one written.
    platform::STATUS st, written;
    written.dev = line_dev_;
    written.ino = line_ino_;
    int err = 0;
    if (!line_path_.empty() && platform::status_of(line_path_, false, st, err) && same_file(st, written))
        platform::remove_file(line_path_);
    line_path_.clear();
    platform::close(fd_);
    fd_ = platform::NO_FILE;
}

bool lock_held_by_other(const std::string& data_dir, LOCK_HOLDER& holder)
{
    holder = LOCK_HOLDER{};
    std::string reason;
    const int fd = open_folder(data_dir, reason);
    if (fd == platform::NO_FILE) return false;
    int err = 0;
    const bool held = platform::lock(fd, false, false, err) == platform::LOCKED::BUSY;
    if (held) holder = holder_of(data_dir, fd);
    platform::close(fd);
    return held;
}
