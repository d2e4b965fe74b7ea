// platform_posix — the POSIX side of platform.h (Linux: /proc answers for the processes
// and the lock list).
//
// Index
//   Words and numbers
//   What stands at a name
//   Opening, reading, writing, syncing
//   Names
//   Names inside an open folder
//   Locks
//   Processes and the terminal
//   Listing
#include "platform.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

//-----------------------------------------------------------------------------
// Words and numbers
//-----------------------------------------------------------------------------

int last_error() { return errno; }
// The text is copied into a string at once, since strerror may reuse its buffer on the next call.
std::string system_words(int err) { return std::strerror(err); }
bool is_missing(int err) { return err == ENOENT; }
bool is_taken(int err) { return err == EEXIST; }
// ELOOP is what Linux gives when O_NOFOLLOW meets a link at the last part of the path, as an
// open_read with `follow` false does.
bool is_link_refused(int err) { return err == ELOOP; }

bool local_time(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }

//-----------------------------------------------------------------------------
// What stands at a name
//-----------------------------------------------------------------------------

namespace {

// LINK can only come out of a status taken without following links; ::stat looks through a link
// and gives the kind of its target.
KIND kind_of(mode_t mode)
{
    if (S_ISREG(mode)) return KIND::FILE;
    if (S_ISDIR(mode)) return KIND::FOLDER;
    if (S_ISLNK(mode)) return KIND::LINK;
    if (S_ISFIFO(mode)) return KIND::FIFO;
    if (S_ISSOCK(mode)) return KIND::SOCKET;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return KIND::DEVICE;
    return KIND::OTHER;
}

STATUS status_from(const struct stat& st)
{
    STATUS s;
    s.kind = kind_of(st.st_mode);
    s.dev = static_cast<uint64_t>(st.st_dev);
    s.ino = static_cast<uint64_t>(st.st_ino);
    // A negative size would wrap to a huge unsigned number, so it counts as 0.
    s.size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    // The seconds are widened to 64 bits before they are multiplied. 2 s and 5 ns give 2000000005.
    s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    // Keeps the permission bits with setuid, setgid and sticky, and drops the type bits, which
    // `kind` already carries: 0100644 becomes 0644.
    s.mode = st.st_mode & 07777;
    s.uid = st.st_uid;
    s.gid = st.st_gid;
    return s;
}

}  // namespace

// `out` is reset even on failure, so a caller never sees an earlier status in it; `err` is written
// only on failure.
bool status_of(const std::string& path, bool follow, STATUS& out, int& err)
{
    struct stat st;
    const int got = follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    out = STATUS{};
    if (got != 0) {
        err = errno;
        return false;
    }
    out = status_from(st);
    return true;
}

// There is no `err` here: a failed fstat leaves its reason in errno, where last_error() reads it.
bool status_of_open(int fd, STATUS& out)
{
    struct stat st;
    out = STATUS{};
    if (::fstat(fd, &st) != 0) return false;
    out = status_from(st);
    return true;
}

bool can_write(const std::string& path, int& err)
{
    // AT_EACCESS asks for the effective user and group, the ones a real open is judged by; without
    // it the real ids would be checked.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return true;
    err = errno;
    return false;
}

//-----------------------------------------------------------------------------
// Opening, reading, writing, syncing
//-----------------------------------------------------------------------------

namespace {

// `path`, relative to the folder `at`, opened for reading.
int open_reading_at(int at, const std::string& path, bool follow, int& err)
{
    // O_NONBLOCK: a fifo opens at once instead of waiting for a writer; a plain file never
    // makes a read wait, so reads may block again once it is open.
    const int fd = ::openat(at, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        err = errno;
        return NO_FILE;
    }
    // F_SETFL replaces the whole set of status flags, so the present ones are read first and only
    // O_NONBLOCK is taken out. If they cannot be read, the descriptor is still returned, as it was
    // opened.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

// AT_FDCWD makes a relative path start at the working folder, as a plain open would.
int open_read(const std::string& path, bool follow, int& err) { return open_reading_at(AT_FDCWD, path, follow, err); }

int create_new(const std::string& path, unsigned mode, int& err)
{
    // O_EXCL never opens what stands there and O_NOFOLLOW never follows a link, so nothing
    // left under the name can turn the write into one into whatever it points at.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    // Unlike the other openers, this one also clears `err` on success. The mode given to open is
    // still reduced by the process's umask.
    err = fd < 0 ? errno : 0;
    return fd < 0 ? NO_FILE : fd;
}

int open_folder(const std::string& path, int& err)
{
    // O_DIRECTORY makes the open fail with ENOTDIR on anything but a folder. A link to a folder is
    // followed here; open_folder_at refuses one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) err = errno;
    return fd < 0 ? NO_FILE : fd;
}

// Returns the bytes read, which may be fewer than `n`; 0 is the end of the file and -1 a failure.
// A signal that arrives before any byte was read only restarts the read.
long read_some(int fd, char* into, size_t n, int& err)
{
    ssize_t got;
    do got = ::read(fd, into, n);
    while (got < 0 && errno == EINTR);
    if (got < 0) err = errno;
    return static_cast<long>(got);
}

long read_at(int fd, char* into, size_t n, uint64_t offset, int& err)
{
    ssize_t got;
    // pread takes its own offset and leaves the descriptor's position alone, so it can be mixed
    // with read_some and seek.
    do got = ::pread(fd, into, n, static_cast<off_t>(offset));
    while (got < 0 && errno == EINTR);
    if (got < 0) err = errno;
    return static_cast<long>(got);
}

// One write may take only part of the bytes, so the loop goes on from where it stopped: of 10
// bytes with 4 taken, `p` moves on by 4 and 6 remain. On failure, the bytes already taken stay in
// the file.
bool write_all(int fd, const char* p, size_t n, int& err)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // A write that returns 0 sets no errno, so a number is supplied; going round again
            // could loop forever.
            err = put < 0 ? errno : ENOSPC;
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

long long seek(int fd, long long offset, int whence)
{
    return static_cast<long long>(::lseek(fd, static_cast<off_t>(offset), whence));
}

bool sync(int fd, int& err)
{
    if (::fsync(fd) == 0) return true;
    err = errno;
    return false;
}

// Makes new or renamed entries of the folder durable, which syncing the files alone does not
// promise. It is a best effort: no failure is reported.
void sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // not every file system can; the files themselves are on disk already
    ::close(fd);
}

// Not repeated on EINTR: Linux has freed the descriptor by then, and a second close could hit one
// that another thread has just been given.
bool close(int fd) { return ::close(fd) == 0; }

// The owner is set before the mode because a change of owner can clear the setuid and setgid bits;
// the fchmod that follows puts them back.
void take_owner_and_mode(int fd, const STATUS& like)
{
    if (::fchown(fd, like.uid, like.gid) != 0) {
        // EPERM: not ours to give; the file stays the writer's
    }
    ::fchmod(fd, static_cast<mode_t>(like.mode));
}

void set_mode(const std::string& path, unsigned mode) { ::chmod(path.c_str(), static_cast<mode_t>(mode)); }

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

bool replace(const std::string& from, const std::string& to, int& err)
{
    // rename swaps the name over in one step: whoever opens `to` gets either the old file or the
    // new one. Both names must be on one file system, or it fails with EXDEV.
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    err = errno;
    return false;
}

bool link_new(const std::string& existing, const std::string& name, int& err)
{
    // link fails with EEXIST when `name` is taken, so nothing is ever overwritten. On success both
    // names lead to the same file, and `existing` stays.
    if (::link(existing.c_str(), name.c_str()) == 0) return true;
    err = errno;
    return false;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

//-----------------------------------------------------------------------------
// Names inside an open folder
//-----------------------------------------------------------------------------

std::vector<std::string> names_at(int dir)
{
    std::vector<std::string> names;
    // Opening "." anew gives a descriptor with its own reading position. A dup would share the
    // position of `dir`, and a second listing could start at the end; closedir also closes what it
    // was given, and `dir` must stay open for the caller.
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    // Only a successful fdopendir takes the descriptor over, so after a failure it is still ours
    // to close.
    if (!d) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

bool status_at(int dir, const std::string& name, STATUS& out, int& err)
{
    struct stat st;
    out = STATUS{};
    // A link is reported as a link, never as what it leads to.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno;
        return false;
    }
    out = status_from(st);
    return true;
}

int open_folder_at(int dir, const std::string& name, int& err)
{
    // O_NOFOLLOW guards the last part of `name` only; links in the parts before it would still be
    // followed.
    const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) err = errno;
    return fd < 0 ? NO_FILE : fd;
}

// A link met by open_folder_at may be reported with either number, depending on how the system
// weighs O_DIRECTORY against O_NOFOLLOW, so both mean that no real folder stands there.
bool is_not_folder(int err) { return err == ELOOP || err == ENOTDIR; }

bool make_folder_at(int dir, const std::string& name, unsigned mode, int& err)
{
    if (::mkdirat(dir, name.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    err = errno;
    return false;
}

int open_read_at(int dir, const std::string& name, int& err) { return open_reading_at(dir, name, false, err); }

int create_new_at(int dir, const std::string& name, unsigned mode, int& err)
{
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode));
    if (fd < 0) err = errno;
    return fd < 0 ? NO_FILE : fd;
}

bool remove_at(int dir, const std::string& name, int& err)
{
    // With flags 0 a folder is refused, and a link is removed itself while its target stays.
    if (::unlinkat(dir, name.c_str(), 0) == 0) return true;
    err = errno;
    return false;
}

bool remove_folder_at(int dir, const std::string& name, int& err)
{
    // AT_REMOVEDIR takes only an empty folder, so the contents must be removed first; a link to a
    // folder fails with ENOTDIR.
    if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) == 0) return true;
    err = errno;
    return false;
}

bool rename_at(int from, const std::string& name, int to, const std::string& to_name, int& err)
{
    if (::renameat(from, name.c_str(), to, to_name.c_str()) == 0) return true;
    err = errno;
    return false;
}

bool exchange_at(int dir, const std::string& a, const std::string& b, int& err)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    // Both names must exist. They trade places in one step, so neither is ever absent, as it would
    // be between two plain renames.
    if (::renameat2(dir, a.c_str(), dir, b.c_str(), RENAME_EXCHANGE) == 0) return true;
    err = errno;
#else
    (void)dir;
    (void)a;
    (void)b;
    // is_unsupported() accepts this number, so a caller can tell "not available here" from a real
    // failure.
    err = ENOSYS;
#endif
    return false;
}

bool link_at(int from, const std::string& name, int to, int& err)
{
    // Flags 0 leave a link unfollowed: the new name is a second name of the link itself. The entry
    // keeps its name in the folder `to`.
    if (::linkat(from, name.c_str(), to, name.c_str(), 0) == 0) return true;
    err = errno;
    return false;
}

bool make_fifo(const std::string& path, unsigned mode, int& err)
{
    if (::mkfifo(path.c_str(), static_cast<mode_t>(mode)) == 0) return true;
    err = errno;
    return false;
}

bool is_unsupported(int err)
{
    // These stand for "cannot be done here" rather than a broken disk: EXDEV for two file systems,
    // EPERM for one without hard links, EMLINK for a file with no room for another link. ENOTSUP
    // and EOPNOTSUPP are one number on Linux but may differ elsewhere.
    return err == EXDEV || err == EPERM || err == EMLINK || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

std::string link_text_at(int dir, const std::string& name)
{
    // readlinkat adds no terminating zero and returns the length, so the buffer is cut to it: for
    // "a/b" it returns 3 and 4096 shrinks to 3. An empty result means the name could not be read
    // as a link.
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n < 0) return {};
    target.resize(static_cast<size_t>(n));
    return target;
}

bool make_link_at(const std::string& text, int dir, const std::string& name, int& err)
{
    if (::symlinkat(text.c_str(), dir, name.c_str()) == 0) return true;
    err = errno;
    return false;
}

bool set_owner(int fd, uint32_t uid, uint32_t gid, int& err)
{
    // chown takes an id of -1 as "leave as it is"; UNCHANGED is turned into that for the user.
    if (::fchown(fd, uid == UNCHANGED ? static_cast<uid_t>(-1) : uid, gid) == 0) return true;
    err = errno;
    return false;
}

bool set_group_at(int dir, const std::string& name, uint32_t gid)
{
    // The owner stays, and a link has its own group changed, not its target's.
    return ::fchownat(dir, name.c_str(), static_cast<uid_t>(-1), gid, AT_SYMLINK_NOFOLLOW) == 0;
}

bool set_mode_of(int fd, unsigned mode, int& err)
{
    // Unlike a mode given at creation, this one is not reduced by the umask, so the bits end up as
    // asked.
    if (::fchmod(fd, static_cast<mode_t>(mode)) == 0) return true;
    err = errno;
    return false;
}

//-----------------------------------------------------------------------------
// Locks
//-----------------------------------------------------------------------------

LOCKED lock(int fd, bool exclusive, bool wait, int& err)
{
    // A flock belongs to the open file, not to the process: descriptors made by dup or inherited
    // through fork share it, and it goes when the last of them is closed or one of them unlocks
    // it.
    const int how = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    int got;
    do got = ::flock(fd, how);
    while (got != 0 && errno == EINTR);
    if (got == 0) return LOCKED::TAKEN;
    err = errno;
    // BUSY can only come when `wait` is false, since LOCK_NB alone makes flock give EWOULDBLOCK.
    // `err` is filled for BUSY as well as for FAILED.
    return errno == EWOULDBLOCK ? LOCKED::BUSY : LOCKED::FAILED;
}

namespace {

// A small file of /proc read whole, up to `bound` bytes.
std::string proc_text(const std::string& path, size_t bound)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[4096];
    // Files of /proc report no useful size, so they are read until a read gives nothing. The bound
    // is tested before each read, so the last chunk can carry the text up to 4095 bytes past it.
    for (ssize_t n; text.size() < bound && (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

}  // namespace

// Finds the lock by comparing the file's device and inode with each line of the kernel's list.
// Returns 0 when nothing matches or the file's status cannot be had; with several shared holders,
// the first one listed is returned.
long lock_holder(int fd)
{
    // /proc/locks: "1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF".
    struct stat st;
    if (::fstat(fd, &st) != 0) return 0;
    std::istringstream in(proc_text("/proc/locks", 1u << 20));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string id, kind, mode, access, where;
        long pid = 0;
        // A process still waiting for a lock is listed as "1: -> FLOCK ...", so its second word is
        // "->" and it is not taken for a holder. Locks of other kinds, such as POSIX, drop out the
        // same way.
        if (!(f >> id >> kind) || kind != "FLOCK" || !(f >> mode >> access >> pid >> where)) continue;
        unsigned int major = 0, minor = 0;
        unsigned long long ino = 0;
        // Device numbers are in hex and the inode in decimal: "08:01:1234" gives 8, 1 and 1234.
        if (std::sscanf(where.c_str(), "%x:%x:%llu", &major, &minor, &ino) != 3) continue;
        // An inode number is unique only within its device, so all three must agree.
        if (ino == static_cast<unsigned long long>(st.st_ino) && major == ::major(st.st_dev) &&
            minor == ::minor(st.st_dev))
            return pid;
    }
    return 0;
}

//-----------------------------------------------------------------------------
// Processes and the terminal
//-----------------------------------------------------------------------------

long process_id() { return static_cast<long>(::getpid()); }

bool set_env(const char* name, const char* value)
{
    // A null `value` removes the variable; the 1 lets setenv replace one that is already there.
    return (value ? ::setenv(name, value, 1) : ::unsetenv(name)) == 0;
}

void kill_self()
{
    ::raise(SIGKILL);
    ::_exit(128 + SIGKILL);  // never reached
}

// Signal 0 only checks and sends nothing. Zero and negative numbers are ruled out first, because
// kill reads them as process groups. An ended child that has not been waited for still counts as
// alive.
bool process_alive(long pid)
{
    // EPERM: there, only not ours to signal.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::string program_of(long pid)
{
    std::string text = proc_text("/proc/" + std::to_string(pid) + "/comm", 64);
    // proc_text can return more than its bound, so the limit is enforced here; the kernel's
    // closing newline is then stripped.
    if (text.size() > 64) text.resize(64);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
    return text;
}

namespace {

std::string link_text(const std::string& path)
{
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return {};
    target.resize(static_cast<size_t>(n));
    return target;
}

// A pipe and a child process: the child's pid, the pipe's ends open on both sides (closed
// at an exec); -1, with no end left open, when either could not be had.
pid_t fork_with_pipe(int fds[2])
{
    // O_CLOEXEC keeps the pipe's own ends out of a program started by exec; the copy that dup2
    // puts on standard output does not carry the flag and survives.
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    return pid;
}

}  // namespace

std::string folder_of_process(long pid) { return link_text("/proc/" + std::to_string(pid) + "/cwd"); }
std::string this_program() { return link_text("/proc/self/exe"); }
bool error_is_terminal() { return ::isatty(STDERR_FILENO) != 0; }

int run_program(const std::vector<std::string>& words, std::string& out)
{
    out.clear();
    // execvp wants writable char pointers. They point into `copy`, which must therefore stay alive
    // and unchanged until the child has used them.
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (std::string& w : copy) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (copy.empty()) return RUN_NOT_FOUND;

    int pipe_fd[2];
    const pid_t pid = fork_with_pipe(pipe_fd);
    if (pid < 0) return RUN_NOT_FOUND;
    if (pid == 0) {
        ::dup2(pipe_fd[1], STDOUT_FILENO);
        const int null_in = ::open("/dev/null", O_RDONLY);
        if (null_in >= 0) ::dup2(null_in, STDIN_FILENO);  // it never waits for an answer
        ::execvp(argv[0], argv.data());
        ::_exit(RUN_NOT_FOUND);
    }
    ::close(pipe_fd[1]);
    char buf[65536];
    // The output is drained before the child is waited for: a child that fills the pipe would
    // block, and waiting first would then never end. The end of file arrives only once every write
    // end is closed, which is why the parent has closed its own.
    for (;;) {
        const ssize_t n = ::read(pipe_fd[0], buf, sizeof buf);
        if (n > 0) out.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(pipe_fd[0]);
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    // An exit with status 3 returns 3; a child ended by a signal returns -1. If execvp fails, the
    // child exits with RUN_NOT_FOUND.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// `ask` runs in a forked child, so if it hangs it can be killed, and whatever it changes in memory
// is lost; only the string comes back, through the pipe. Returns false with an empty answer when
// the fork fails or time runs out. A true with an empty answer is possible.
bool answer_from_copy(const std::function<std::string()>& ask, int deadline_ms, std::string& answer)
{
    answer.clear();
    int fds[2];
    const pid_t pid = fork_with_pipe(fds);
    if (pid < 0) return false;
    if (pid == 0) {
        ::close(fds[0]);
        const std::string said = ask();
        for (size_t done = 0; done < said.size();) {
            const ssize_t n = ::write(fds[1], said.data() + done, said.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    using clock = std::chrono::steady_clock;
    // A steady clock, so setting the system time cannot stretch or shorten the wait.
    const clock::time_point end = clock::now() + std::chrono::milliseconds(deadline_ms);
    bool ended = true;
    for (;;) {
        // The time left is worked out anew each round, so bytes that trickle in cannot extend the
        // deadline: with 500 ms allowed and a first piece after 200, the next poll waits at most
        // 300.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        pollfd p{fds[0], POLLIN, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        // No time left, a poll that timed out and a poll that failed all end here; the part of the
        // answer already read is thrown away rather than passed off as whole.
        if (ready <= 0) {
            ::kill(pid, SIGKILL);
            answer.clear();
            ended = false;
            break;
        }
        char chunk[256];
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // The child is reaped on both ways out, killed or finished, so no zombie stays behind.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return ended;
}

void run_apart(const std::function<void()>& work, int deadline_ms)
{
    // The copy in between ends at once and is reaped here; its own copy, the one that
    // works, belongs to nobody.
    const pid_t pid = ::fork();
    if (pid < 0) return;
    if (pid == 0) {
        if (::fork() == 0) {
            const int quiet = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                if (quiet >= 0) ::dup2(quiet, fd);
            ::alarm(static_cast<unsigned>((deadline_ms + 999) / 1000));
            // The alarm set just above counts whole seconds, rounded up: 1500 ms gives (1500 +
            // 999) / 1000 = 2. Left at its default action, SIGALRM then ends this process if
            // `work` is still running.
            work();
        }
        ::_exit(0);
    }
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

QUIET_ERRORS::QUIET_ERRORS()
{
    // Keeps the real standard error aside for the destructor. The redirection holds for the whole
    // process, other threads included, and nested objects must end in reverse order to restore it
    // properly.
    saved_ = ::dup(STDERR_FILENO);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If either descriptor could not be had, standard error stays as it was.
    if (saved_ >= 0 && quiet >= 0) ::dup2(quiet, STDERR_FILENO);
    if (quiet >= 0) ::close(quiet);
}

QUIET_ERRORS::~QUIET_ERRORS()
{
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

//-----------------------------------------------------------------------------
// Listing
//-----------------------------------------------------------------------------

namespace {

bool ends_in_bmp(const std::string& name)
{
    static const char suffix[] = ".bmp";
    if (name.size() < 4) return false;
    for (size_t i = 0; i < 4; ++i) {
        // Only ASCII capitals are lowered, so the locale plays no part: "A.BMP" matches, and so
        // does a bare ".bmp".
        char c = name[name.size() - 4 + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> picture_names(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!ends_in_bmp(name)) continue;  // "." and ".." among them
        // stat follows links, as the Windows search reports a linked folder as one.
        struct stat st;
        const std::string path = folder + "/" + name;
        // Only what is known to be a folder is left out: a link that leads nowhere fails the stat
        // and its name stays in the list. Names come in the order readdir gives them, unsorted.
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        names.push_back(name);
    }
    ::closedir(d);
    return names;
}

}  // namespace platform
