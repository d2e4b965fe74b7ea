// atomic_file — see the header. What the system does for it goes through the platform
// room (platform.h); where a system keeps no owners, none are given.
//
// Index
//   The target: inspect, links
//   Temp names and stale temporaries
//   ATOMIC_FILE
//   SDL stream
//   One call
#include "atomic_file.h"
#include "file_kind.h"

#include <atomic>
#include <filesystem>

#include "platform.h"

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// The target
//-----------------------------------------------------------------------------

namespace {

using platform::system_words;

struct FILEMODE {
    bool             existed = false;  // the target was there before
    platform::STATUS status;           // its permissions and owner, for the file that replaces it
};

// The target's permissions and owner, or why it cannot be replaced: a read-only file
// stays as it is, as it would with a write in place; so does anything that is not a
// file. With `follow` false the name is looked at itself: a link there is simply replaced.
bool inspect_target(const std::string& target, bool follow, FILEMODE& out, std::string& reason)
{
    int err = 0;
    out.existed = platform::status_of(target, follow, out.status, err);
    if (!out.existed) {
        if (platform::is_missing(err)) return true;
        reason = "cannot look at the file: " + system_words(err);
        return false;
    }
    if (!follow && out.status.kind == platform::KIND::LINK) {
        out.existed = false;  // replaced as a name; what it points at is none of ours
        return true;
    }
    if (out.status.kind != platform::KIND::FILE) {
        reason = std::string("it is ") + file_kind(out.status.kind) + ", not a file";
        return false;
    }
    if (platform::can_write(target, err)) return true;
    reason = "the file cannot be written: " + system_words(err);
    return false;
}

bool lock_exclusive(int fd, bool wait)
{
    int err = 0;
    return platform::lock(fd, true, wait, err) == platform::LOCKED::TAKEN;
}

// After a rename the folder entry must reach the disk too, or a power cut may undo it.
void sync_folder_of(const std::string& file)
{
    std::string folder = fs::path(file).parent_path().string();
    if (folder.empty()) folder = ".";
    platform::sync_folder(folder);
}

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
    return std::to_string(platform::process_id()) + "-" + std::to_string(++counter);
}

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

bool made_by_live_process(const std::string& path)
{
    return platform::process_alive(tag_process(path));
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

namespace {

// True when `path` names a regular file (never through a link, never waiting on a fifo)
// that no process holds under its lock.
bool unlocked_file(const std::string& path)
{
    int err = 0;
    const int fd = platform::open_read(path, false, err);
    if (fd == platform::NO_FILE) return false;
    platform::STATUS st;
    const bool free = platform::status_of_open(fd, st) && st.kind == platform::KIND::FILE && lock_exclusive(fd, false);
    platform::close(fd);  // drops the lock just taken
    return free;
}

}  // namespace

bool is_unlocked_temp(const std::string& path) { return unlocked_file(path); }

bool is_stale_temp(const std::string& path)
{
    const std::string name = fs::path(path).filename().string();
    if (name.find(TEMP_MARK) != std::string::npos && !has_temp_tag(path)) return false;
    // A writer's file exists a moment before its lock does; while the process that made
    // it lives, the file may still be on its way to being locked. A process of that
    // number that is another is only a leftover kept longer.
    if (made_by_live_process(path)) return false;
    return unlocked_file(path);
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
    const int fd = platform::create_new(name, 0666, err);
    if (fd == platform::NO_FILE) {
        reason = path + ": cannot create " + name + ": " + system_words(err);
        return false;
    }
    // Nobody else knows the name yet, so the lock is ours at once; a killed process's lock
    // goes with it, which is what tells its leftovers from a live save's file.
    lock_exclusive(fd, true);
    if (mode.existed) platform::take_owner_and_mode(fd, mode.status);
    fd_ = fd;
    temp_ = name;
    return true;
}

bool ATOMIC_FILE::write(const void* data, size_t n)
{
    if (fd_ < 0 || failed_) return false;
    int err = 0;
    if (platform::write_all(fd_, static_cast<const char*>(data), n, err)) return true;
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
    int err = 0;
    if (!failed_ && durability_ == DURABILITY::DISK && !platform::sync(fd_, err)) {
        failed_ = true;
        reason_ = path_ + ": flushing " + temp_ + " to disk failed: " + system_words(err);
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
    int err = 0;
    if (!platform::replace(temp_, target_, err)) {
        reason = path_ + ": renaming " + temp_ + " over it failed: " + system_words(err);
        abandon();
        return false;
    }
    temp_.clear();
    // The data is on disk already (synced above); a failed close can no longer lose it.
    platform::close(fd_);
    fd_ = -1;
    if (durability_ == DURABILITY::DISK) sync_folder_of(target_);
    return true;
}

bool ATOMIC_FILE::commit_as_new(const std::string& name, bool& taken, std::string& reason)
{
    taken = false;
    if (!finish(reason)) return false;
    int err = 0;
    if (!platform::link_new(temp_, name, err)) {
        taken = platform::is_taken(err);
        reason = path_ + ": cannot make " + name + ": " + system_words(err);
        if (!taken) abandon();
        return false;
    }
    platform::remove_file(temp_);  // where the system links no files, link_new moved it
    temp_.clear();
    platform::close(fd_);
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
        if (!temp_.empty()) platform::remove_file(temp_);
        platform::close(fd_);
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
    return platform::seek(fd_, offset, whence);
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

bool write_file_atomic(const std::string& path, const std::string& bytes, LINKS links, std::string& reason,
                       DURABILITY durability)
{
    ATOMIC_FILE file;
    file.set_durability(durability);
    return file.open(path, links, reason) && (file.write(bytes), file.commit(reason));
}
