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

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "atomic_file.h"
#include "data_paths.h"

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

#ifndef _WIN32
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
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return std::to_string(static_cast<long>(getpid())) + " " + when + " " + program + "\n";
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
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        absent = errno == ENOENT;
        return false;
    }
    struct stat st;
    char buf[LINE_BOUND];
    ssize_t got = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = pread(fd, buf, sizeof buf, 0);
    close(fd);
    if (got < 0) return false;
    text.assign(buf, static_cast<size_t>(got));
    return true;
}

//-----------------------------------------------------------------------------
// The holder through the system's list of locks
//-----------------------------------------------------------------------------

// The process that holds a flock on the folder open as `fd`, from /proc/locks ("1: FLOCK
// ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF"); 0 when none is listed there.
long flock_holder(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return 0;
    const int lf = open("/proc/locks", O_RDONLY | O_CLOEXEC);
    if (lf < 0) return 0;
    std::string text;
    char buf[4096];
    for (ssize_t n; text.size() < (1u << 20) && (n = read(lf, buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(lf);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, kind, mode, access, where;
        long pid = 0;
        if (!(f >> id >> kind) || kind != "FLOCK" || !(f >> mode >> access >> pid >> where)) continue;
        unsigned int major = 0, minor = 0;
        unsigned long long ino = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &ino) != 3) continue;
        if (ino == static_cast<unsigned long long>(st.st_ino) && major == ::major(st.st_dev) &&
            minor == ::minor(st.st_dev))
            return pid;
    }
    return 0;
}

// The program of a process, as the system names it ("tirna-tools").
std::string program_of(long pid)
{
    std::string text;
    const std::string path = "/proc/" + std::to_string(pid) + "/comm";
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    char buf[64];
    const ssize_t got = read(fd, buf, sizeof buf);
    close(fd);
    if (got <= 0) return "";
    text.assign(buf, static_cast<size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
    return text;
}

// Who holds the lock on the folder open as `fd`: its line, when the line is the holder's
// (the pid the system lists, where it lists one); else what the system's list says.
LOCK_HOLDER holder_of(const std::string& data_dir, int fd)
{
    LOCK_HOLDER h;
    std::string text;
    bool absent = false;
    const long listed = flock_holder(fd);
    if (read_line_file(lock_file_path(data_dir), text, absent) && parse_holder(text, h) &&
        (listed == 0 || listed == h.pid))
        return h;
    h = LOCK_HOLDER{};
    h.pid = listed;
    if (listed) h.program = program_of(listed);
    return h;
}

int open_folder(const std::string& data_dir, std::string& reason)
{
    const int fd = open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) reason = data_dir + ": " + std::strerror(errno);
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
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) other = holder_of(data_dir, fd);
        else reason = data_dir + ": " + std::strerror(errno);
        close(fd);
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
    struct stat folder;
    if ((absent || ours) && stat(level_dir_path(data_dir).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) &&
        write_file_atomic(path, holder_line(program), LINKS::REPLACE, why)) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0) {
            line_path_ = path;
            line_dev_ = static_cast<unsigned long long>(st.st_dev);
            line_ino_ = static_cast<unsigned long long>(st.st_ino);
        }
    }
    return true;
}

void LEVEL_LOCK::release()
{
    if (fd_ < 0) return;
    // The line goes first, while the lock still holds, and only when it is the one written.
    struct stat st;
    if (!line_path_.empty() && lstat(line_path_.c_str(), &st) == 0 &&
        static_cast<unsigned long long>(st.st_dev) == line_dev_ &&
        static_cast<unsigned long long>(st.st_ino) == line_ino_)
        unlink(line_path_.c_str());
    line_path_.clear();
    close(fd_);
    fd_ = -1;
}

bool lock_held_by_other(const std::string& data_dir, LOCK_HOLDER& holder)
{
    holder = LOCK_HOLDER{};
    std::string reason;
    const int fd = open_folder(data_dir, reason);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (held) holder = holder_of(data_dir, fd);
    close(fd);
    return held;
}
#else
bool LEVEL_LOCK::acquire(const std::string&, const std::string&, LOCK_HOLDER& other, std::string& reason)
{
    other = LOCK_HOLDER{};
    reason = "no lock on this system";
    return false;
}
void LEVEL_LOCK::release() {}
bool lock_held_by_other(const std::string&, LOCK_HOLDER& holder)
{
    holder = LOCK_HOLDER{};
    return false;
}
#endif
