// level_lock — see the header.
#include "level_lock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "data_paths.h"

std::string lock_file_path(const std::string& data_dir) { return level_dir_path(data_dir) + "/lock"; }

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

// The lock file's one line: "<pid> <YYYY-MM-DD> <HH:MM> <program...>".
std::string holder_line(const std::string& program)
{
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return std::to_string(static_cast<long>(getpid())) + " " + when + " " + program + "\n";
}

// What the holder wrote; a file of a few hundred bytes at most is read, whatever it holds.
LOCK_HOLDER read_holder(int fd)
{
    LOCK_HOLDER h;
    char buf[256];
    const ssize_t got = pread(fd, buf, sizeof buf - 1, 0);
    if (got <= 0) return h;
    std::istringstream in(std::string(buf, static_cast<size_t>(got)));
    std::string day, time;
    if (!(in >> h.pid >> day >> time) || h.pid <= 0) return LOCK_HOLDER{};
    h.since = day + " " + time;
    std::getline(in >> std::ws, h.program);
    return h;
}

// The lock file, made if missing; never through a link (O_NOFOLLOW) and never a fifo
// (O_NONBLOCK, then a plain-file check).
int open_lock_file(const std::string& data_dir, bool create, std::string& reason)
{
    const std::string path = lock_file_path(data_dir);
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) {
        reason = path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = path + ": not a plain file";
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool LEVEL_LOCK::acquire(const std::string& data_dir, const std::string& program, LOCK_HOLDER& other,
                         std::string& reason)
{
    release();
    other = LOCK_HOLDER{};
    reason.clear();
    const int fd = open_lock_file(data_dir, true, reason);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) other = read_holder(fd);
        else reason = lock_file_path(data_dir) + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    const std::string line = holder_line(program);
    if (ftruncate(fd, 0) != 0 || pwrite(fd, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) {
        // The lock is what counts; a holder that cannot describe itself is still the holder.
    }
    fd_ = fd;
    return true;
}

void LEVEL_LOCK::release()
{
    if (fd_ < 0) return;
    // The text stays: it is only read while the lock is held, and the next holder rewrites it.
    close(fd_);
    fd_ = -1;
}

bool lock_held_by_other(const std::string& data_dir, LOCK_HOLDER& holder)
{
    holder = LOCK_HOLDER{};
    std::string reason;
    const int fd = open_lock_file(data_dir, false, reason);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (held) holder = read_holder(fd);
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
