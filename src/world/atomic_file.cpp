// atomic_file — see the header. POSIX below; the Windows branch keeps the same contract
// where its system allows (no locks on temporary files, no owners).
//
// Index
//   Platform: create, lock, write, sync, inspect
//   Temp names and stale temporaries
//   ATOMIC_FILE
//   SDL stream
//   One call
#include "atomic_file.h"
#include "file_kind.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Platform
//-----------------------------------------------------------------------------

namespace {

std::string system_words(int err) { return std::strerror(err); }

#ifndef _WIN32
struct FILEMODE {
    bool   existed = false;  // the target was there before
    mode_t mode    = 0;      // its permission bits, for the file that replaces it
    uid_t  uid     = 0;      // its owner and group, kept where the process may
    gid_t  gid     = 0;
};

// The target's permissions and owner, or why it cannot be replaced: a read-only file
// stays as it is, as it would with a write in place; so does anything that is not a
// file. With `follow` false the name is looked at itself: a link there is simply replaced.
bool inspect_target(const std::string& target, bool follow, FILEMODE& out, std::string& reason)
{
    struct stat st;
    const int got = follow ? stat(target.c_str(), &st) : lstat(target.c_str(), &st);
    out.existed = got == 0;
    if (!out.existed) {
        if (errno == ENOENT) return true;
        reason = "cannot look at the file: " + system_words(errno);
        return false;
    }
    if (!follow && S_ISLNK(st.st_mode)) {
        out.existed = false;  // replaced as a name; what it points at is none of ours
        return true;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = std::string("it is ") + file_kind(st.st_mode) + ", not a file";
        return false;
    }
    out.mode = st.st_mode & 07777;
    out.uid = st.st_uid;
    out.gid = st.st_gid;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) return true;
    reason = "the file cannot be written: " + system_words(errno);
    return false;
}

// O_EXCL never opens what stands there and O_NOFOLLOW never follows a link, so nothing
// left under the name can turn the write into one into whatever it points at.
int create_new(const std::string& path, int& err)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    err = fd < 0 ? errno : 0;
    return fd;
}

bool lock_exclusive(int fd, bool wait) { return flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0; }

// The old file's owner, group and permissions onto the new one. The owner first: a change
// of owner clears the set-id bits, which the mode then restores. Only a privileged process
// may give a file away, so a refused owner leaves the writer's own.
void take_mode(int fd, const FILEMODE& mode)
{
    if (!mode.existed) return;
    if (fchown(fd, mode.uid, mode.gid) != 0) {
        // EPERM: not ours to give; the file stays the writer's
    }
    fchmod(fd, mode.mode);
}

bool write_all(int fd, const char* p, size_t n, int& err)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            err = put < 0 ? errno : ENOSPC;
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool sync_file(int fd) { return fsync(fd) == 0; }
bool close_file(int fd) { return close(fd) == 0; }
bool remove_name(const std::string& path) { return unlink(path.c_str()) == 0; }
long process_id() { return static_cast<long>(getpid()); }

// After a rename the folder entry must reach the disk too, or a power cut may undo it.
void sync_folder_of(const std::string& file)
{
    std::string folder = fs::path(file).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // not every file system can; the file itself is already on disk
    close(fd);
}
#else
struct FILEMODE {
    bool existed = false;
};
bool inspect_target(const std::string& target, bool, FILEMODE& out, std::string& reason)
{
    struct _stat64 st;
    out.existed = _stat64(target.c_str(), &st) == 0;
    if (out.existed && !(st.st_mode & _S_IFREG)) {
        reason = "it is not a file";
        return false;
    }
    return true;
}
// Text mode would turn "\n" into CR LF behind the caller's back: bytes go as given.
int create_new(const std::string& path, int& err)
{
    const int fd = _open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    err = fd < 0 ? errno : 0;
    return fd;
}
bool lock_exclusive(int, bool) { return true; }
void take_mode(int, const FILEMODE&) {}
bool write_all(int fd, const char* p, size_t n, int& err)
{
    while (n > 0) {
        const int put = _write(fd, p, static_cast<unsigned>(std::min<size_t>(n, 1 << 30)));
        if (put <= 0) {
            err = put < 0 ? errno : ENOSPC;
            return false;
        }
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}
bool sync_file(int fd) { return _commit(fd) == 0; }
bool close_file(int fd) { return _close(fd) == 0; }
bool remove_name(const std::string& path) { return _unlink(path.c_str()) == 0; }
long process_id() { return static_cast<long>(_getpid()); }
void sync_folder_of(const std::string&) {}
#endif

// A level that is a link is written where the link points, so the game that reads the
// linked file sees the save, even when that file is not there yet. Each link's text is
// read against the folder it stands in, so ".." goes where the system takes it.
bool resolve_links(const std::string& path, std::string& target, std::string& reason)
{
    constexpr int MAX_LINKS = 40;  // as the system counts them before it calls it a loop
    fs::path p = path;
    std::error_code ec;
    for (int links = 0; fs::is_symlink(p, ec); ++links) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec || links == MAX_LINKS) {
            reason = ec ? "cannot read the link: " + ec.message() : "too many levels of links";
            return false;
        }
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    target = p.string();
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// Temp names and stale temporaries
//-----------------------------------------------------------------------------

std::string temp_path(const std::string& target, const std::string& tag) { return target + TEMP_MARK + tag; }

std::string unique_temp_tag()
{
    static std::atomic<unsigned> counter{0};
    return std::to_string(process_id()) + "-" + std::to_string(++counter);
}

#ifndef _WIN32
namespace {

// The process a temporary file's name says made it: the tag's leading number, 0 when
// the tag is not one of unique_temp_tag's.
long tag_process(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    const size_t at = name.rfind(TEMP_MARK);
    if (at == std::string::npos) return 0;
    const std::string tag = name.substr(at + sizeof TEMP_MARK - 1);
    const size_t dash = tag.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 9) return 0;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (tag[i] < '0' || tag[i] > '9') return 0;
        pid = pid * 10 + (tag[i] - '0');
    }
    return pid;
}

}  // namespace
#endif

bool made_by_live_process(const std::string& path)
{
#ifndef _WIN32
    const long pid = tag_process(path);
    // EPERM: there, only not ours to signal.
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#else
    (void)path;
    return false;
#endif
}

bool has_temp_tag(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    const size_t at = name.rfind(TEMP_MARK);
    if (at == std::string::npos) return false;
    const std::string tag = name.substr(at + sizeof TEMP_MARK - 1);
    // Two numbers as std::to_string writes them: digits, no leading zero, neither empty.
    const size_t dash = tag.find('-');
    if (dash == std::string::npos) return false;
    for (const std::string& number : {tag.substr(0, dash), tag.substr(dash + 1)}) {
        if (number.empty() || number.size() > 19 || number[0] == '0') return false;
        for (const char c : number)
            if (c < '0' || c > '9') return false;
    }
    return true;
}

bool is_unlocked_temp(const std::string& path)
{
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_exclusive(fd, false);
    close(fd);
    return free;
#else
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
#endif
}

bool is_stale_temp(const std::string& path)
{
#ifndef _WIN32
    const std::string name = fs::path(path).filename().string();
    if (name.find(TEMP_MARK) != std::string::npos && !has_temp_tag(path)) return false;
    // A writer's file exists a moment before its lock does; while the process that made
    // it lives, the file may still be on its way to being locked. A process of that
    // number that is another is only a leftover kept longer.
    if (made_by_live_process(path)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool stale = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && lock_exclusive(fd, false);
    close(fd);  // drops the lock just taken
    return stale;
#else
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
#endif
}

//-----------------------------------------------------------------------------
// ATOMIC_FILE
//-----------------------------------------------------------------------------

ATOMIC_FILE::~ATOMIC_FILE() { abandon(); }

bool ATOMIC_FILE::open(const std::string& path, LINKS links, std::string& reason, const std::string& tag)
{
    abandon();
    reason.clear();
    path_ = path;
    failed_ = false;
    finished_ = false;
    reason_.clear();
    target_ = path;
    const bool follow = links == LINKS::FOLLOW;
    FILEMODE mode;
    if ((follow && !resolve_links(path, target_, reason)) || !inspect_target(target_, follow, mode, reason)) {
        reason = path + ": " + reason;
        return false;
    }
    const std::string name = temp_path(target_, tag.empty() ? unique_temp_tag() : tag);
    int err = 0;
    const int fd = create_new(name, err);
    if (fd < 0) {
        reason = path + ": cannot create " + name + ": " + system_words(err);
        return false;
    }
    // Nobody else knows the name yet, so the lock is ours at once; a killed process's lock
    // goes with it, which is what tells its leftovers from a live save's file.
    lock_exclusive(fd, true);
    take_mode(fd, mode);
    fd_ = fd;
    temp_ = name;
    return true;
}

bool ATOMIC_FILE::write(const void* data, size_t n)
{
    if (fd_ < 0 || failed_) return false;
    int err = 0;
    if (write_all(fd_, static_cast<const char*>(data), n, err)) return true;
    failed_ = true;
    reason_ = path_ + ": writing " + temp_ + " failed: " + system_words(err);
    return false;
}

bool ATOMIC_FILE::finish(std::string& reason)
{
    if (fd_ < 0) {
        reason = path_ + ": nothing was opened to write";
        return false;
    }
    if (finished_) return true;
    if (!failed_ && !sync_file(fd_)) {
        failed_ = true;
        reason_ = path_ + ": flushing " + temp_ + " to disk failed: " + system_words(errno);
    }
    if (failed_) {
        reason = reason_;
        abandon();
        return false;
    }
    finished_ = true;
    return true;
}

bool ATOMIC_FILE::commit(std::string& reason)
{
    if (!finish(reason)) return false;
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        reason = path_ + ": renaming " + temp_ + " over it failed: " + ec.message();
        abandon();
        return false;
    }
    temp_.clear();
    // The data is on disk already (synced above); a failed close can no longer lose it.
    close_file(fd_);
    fd_ = -1;
    sync_folder_of(target_);
    return true;
}

bool ATOMIC_FILE::commit_as_new(const std::string& name, bool& taken, std::string& reason)
{
    taken = false;
    if (!finish(reason)) return false;
#ifndef _WIN32
    if (link(temp_.c_str(), name.c_str()) != 0) {
        taken = errno == EEXIST;
        reason = path_ + ": cannot make " + name + ": " + system_words(errno);
        if (!taken) abandon();
        return false;
    }
    remove_name(temp_);
#else
    std::error_code ec;
    if (fs::exists(name, ec)) {
        taken = true;
        reason = path_ + ": " + name + " exists";
        return false;
    }
    fs::rename(temp_, name, ec);
    if (ec) {
        reason = path_ + ": cannot make " + name + ": " + ec.message();
        abandon();
        return false;
    }
#endif
    temp_.clear();
    close_file(fd_);
    fd_ = -1;
    sync_folder_of(name);
    return true;
}

void ATOMIC_FILE::abandon()
{
    if (rw_) {
        SDL_FreeRW(rw_);
        rw_ = nullptr;
    }
    if (fd_ >= 0) {
        // Removed while still locked, so no other process can take the name for stale.
        if (!temp_.empty()) remove_name(temp_);
        close_file(fd_);
        fd_ = -1;
    }
    temp_.clear();
}

//-----------------------------------------------------------------------------
// SDL stream
//-----------------------------------------------------------------------------

long long ATOMIC_FILE::seek(long long offset, int whence)
{
    if (fd_ < 0 || failed_) return -1;
#ifndef _WIN32
    return static_cast<long long>(lseek(fd_, static_cast<off_t>(offset), whence));
#else
    return _lseeki64(fd_, offset, whence);
#endif
}

namespace {

size_t SDLCALL rw_write(SDL_RWops* rw, const void* data, size_t size, size_t count)
{
    auto* file = static_cast<ATOMIC_FILE*>(rw->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    return file->write(data, size * count) ? count : 0;
}
size_t SDLCALL rw_read(SDL_RWops*, void*, size_t, size_t) { return 0; }
Sint64 SDLCALL rw_seek(SDL_RWops* rw, Sint64 offset, int whence)
{
    const int how = whence == RW_SEEK_SET ? SEEK_SET : whence == RW_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return static_cast<ATOMIC_FILE*>(rw->hidden.unknown.data1)->seek(offset, how);
}
Sint64 SDLCALL rw_size(SDL_RWops*) { return -1; }
int SDLCALL rw_close(SDL_RWops*) { return 0; }  // freed by ATOMIC_FILE itself

}  // namespace

SDL_RWops* ATOMIC_FILE::rwops()
{
    if (fd_ < 0) return nullptr;
    if (!rw_) {
        rw_ = SDL_AllocRW();
        if (!rw_) return nullptr;
        rw_->type = SDL_RWOPS_UNKNOWN;
        rw_->size = rw_size;
        rw_->seek = rw_seek;
        rw_->read = rw_read;
        rw_->write = rw_write;
        rw_->close = rw_close;
        rw_->hidden.unknown.data1 = this;
    }
    return rw_;
}

//-----------------------------------------------------------------------------
// One call
//-----------------------------------------------------------------------------

bool write_file_atomic(const std::string& path, const std::string& bytes, LINKS links, std::string& reason)
{
    ATOMIC_FILE file;
    return file.open(path, links, reason) && (file.write(bytes), file.commit(reason));
}
