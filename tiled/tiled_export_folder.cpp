// tiled_export_folder — see the header.
//
// Sections:
//   Handles: folders and files opened without following links
//   Carrying and emptying
//   Hashes and the manifest
//   What changed since the last export
//   Steps, for tests
//   EXPORT_FOLDER
#include "tiled_export_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "file_identity.h"
#include "tiled_file.h"
#include "tiled_layout.h"

namespace fs = std::filesystem;

namespace {

constexpr char MANIFEST_HEADER[] = "# tirna export-tiled: the files of this export and their FNV-1a hashes";

// The first file of every stage: a folder holding it holds nothing but what an export
// made (its files, and links to or copies of what OUT_DIR still holds), so a stage a
// killed export left may go whole. Never in a manifest, never carried.
constexpr char STAGE_MARK[]      = ".tirna-export-stage";
constexpr char STAGE_MARK_TEXT[] = "tirna export-tiled: the export's own folder, written only by it\n";

// How long put_in_place waits for another export's lock on OUT_DIR (its check and swap take
// milliseconds; a process stopped there must not hang this one).
constexpr int OUT_LOCK_WAIT_MS = 5000;

// The states a file of the manifest is compared by, besides its hash.
constexpr char STATE_ABSENT[]   = "absent";
constexpr char STATE_NOT_FILE[] = "not a file";

std::string system_words(int err) { return std::strerror(err); }

bool plain_name(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// "map/1/0.png": plain names joined by '/', so it stays inside the folder it is read in.
bool relative_name(const std::string& name)
{
    size_t from = 0;
    for (;;) {
        const size_t to = name.find('/', from);
        if (!plain_name(name.substr(from, to == std::string::npos ? std::string::npos : to - from))) return false;
        if (to == std::string::npos) return true;
        from = to + 1;
    }
}

std::string joined(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

//-----------------------------------------------------------------------------
// Handles: folders and files opened without following links
//-----------------------------------------------------------------------------

// A descriptor closed with its scope.
class FD {
public:
    explicit FD(int fd = -1) : fd_(fd) {}
    FD(FD&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    FD& operator=(FD&& o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    FD(const FD&) = delete;
    FD& operator=(const FD&) = delete;
    ~FD()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    int  get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// The folder `name` of the folder `at`, never through a link.
FD folder_at(int at, const std::string& name)
{
    return FD(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder `rel` ("map/3") under `root`, each step opened without following a link;
// with `make` the missing ones are made. Invalid with `why` set when it cannot be had.
FD folder_under(int root, const std::string& rel, bool make, std::string& why)
{
    FD at(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t from = 0;
    while (at.ok() && from < rel.size()) {
        size_t to = rel.find('/', from);
        if (to == std::string::npos) to = rel.size();
        const std::string part = rel.substr(from, to - from);
        from = to + 1;
        if (make && ::mkdirat(at.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
            why = rel + ": cannot make the folder: " + system_words(errno);
            return FD();
        }
        FD next = folder_at(at.get(), part);
        if (!next.ok()) {
            why = rel + (errno == ELOOP || errno == ENOTDIR ? ": a link or a file stands at a folder's name"
                                                             : ": cannot open the folder: " + system_words(errno));
            return FD();
        }
        at = std::move(next);
    }
    if (!at.ok() && why.empty()) why = rel + ": cannot open the folder: " + system_words(errno);
    return at;
}

// The names in the folder `dir` but "." and "..".
std::vector<std::string> names_in(int dir)
{
    std::vector<std::string> names;
    const int fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool stat_at(int dir, const std::string& name, struct stat& st)
{
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Writes all of `n` bytes.
bool write_all(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// `bytes` as the new file `name` of `dir`: created exclusively, never through a link,
// written, synced. Nothing is left of it on failure.
bool create_file_at(int dir, const std::string& name, const std::string& bytes, mode_t mode, std::string& why)
{
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        why = errno == EEXIST ? "something stands at its name already in the export's own folder, which no one else writes"
                              : "cannot be made: " + system_words(errno);
        return false;
    }
    const bool written = write_all(fd, bytes.data(), bytes.size());
    const int err = errno;
    const bool synced = written && ::fsync(fd) == 0;
    const int sync_err = errno;
    const bool closed = ::close(fd) == 0;
    if (written && synced && closed) return true;
    why = !written ? "cannot be written: " + system_words(err)
                   : !synced ? "cannot be synced: " + system_words(sync_err) : "cannot be closed: " + system_words(errno);
    ::unlinkat(dir, name.c_str(), 0);
    return false;
}

std::string hex_of(unsigned long long h)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", h);
    return hex;
}

// The inode of an entry and when it last changed: what tells a file from its replacement.
struct IDENTITY {
    dev_t     dev   = 0;
    ino_t     ino   = 0;
    off_t     size  = 0;
    timespec  mtime = {};
    timespec  ctime = {};
};

IDENTITY identity_of(const struct stat& st) { return IDENTITY{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

bool identity_at(int dir, const std::string& rel, IDENTITY& id)
{
    struct stat st;
    if (!stat_at(dir, rel, st)) return false;
    id = identity_of(st);
    return true;
}

bool operator==(const IDENTITY& a, const IDENTITY& b)
{
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
           a.mtime.tv_nsec == b.mtime.tv_nsec && a.ctime.tv_sec == b.ctime.tv_sec && a.ctime.tv_nsec == b.ctime.tv_nsec;
}

// How a manifest's file stands in `dir`: the hash of its bytes, read piece by piece (no
// bound: nothing is kept), STATE_ABSENT or STATE_NOT_FILE (a link, a folder, a fifo, a
// file that cannot be read, one written while it was read). `id` gets the identity of
// the very file hashed, from its open descriptor, when it is one.
std::string state_at(int dir, const std::string& rel, IDENTITY* id = nullptr)
{
    const int fd = ::openat(dir, rel.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        return ::fstatat(dir, rel.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT ? STATE_ABSENT
                                                                                              : STATE_NOT_FILE;
    }
    FD file(fd);
    struct stat st, after;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return STATE_NOT_FILE;
    static_assert(MANIFEST_HASH == HASH_FORM::FNV1A_64, "a manifest's files are hashed piece by piece as FNV-1a");
    uint64_t h = FNV1A_START;
    static thread_local std::vector<unsigned char> block(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return STATE_NOT_FILE;
        if (n == 0) break;
        h = fnv1a(h, block.data(), static_cast<size_t>(n));
    }
    if (::fstat(fd, &after) != 0 || !(identity_of(after) == identity_of(st))) return STATE_NOT_FILE;
    if (id) *id = identity_of(st);
    return hex_of(h);
}

std::string link_target_at(int dir, const std::string& name)
{
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(dir, name.c_str(), target.data(), target.size());
    if (n < 0) return {};
    target.resize(static_cast<size_t>(n));
    return target;
}

//-----------------------------------------------------------------------------
// Carrying and emptying
//-----------------------------------------------------------------------------

// The entry `name` of `from` as the entry of that name in `to`, without moving it: a hard
// link, a copy (of a file's bytes, of a link's target) where the file system links
// none, a folder made anew with its entries carried. False with `why` set.
bool carry(int from, int to, const std::string& name, const std::string& shown, std::string& why)
{
    struct stat st;
    if (!stat_at(from, name, st)) {
        if (errno == ENOENT) return true;  // gone since it was listed: nothing to keep
        why = "cannot look at " + shown + ": " + system_words(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        // Another disk mounted there would be copied whole and then emptied with the old folder.
        struct stat holder;
        if (::fstat(from, &holder) == 0 && holder.st_dev != st.st_dev) {
            why = shown + " is a mount point, and an export replaces its folder whole: unmount it, or choose another folder";
            return false;
        }
        if (::mkdirat(to, name.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + shown + " in the new export: " + system_words(errno);
            return false;
        }
        FD src = folder_at(from, name);
        if (!src.ok() && errno == ENOENT) {
            ::unlinkat(to, name.c_str(), AT_REMOVEDIR);
            return true;
        }
        FD dst = folder_at(to, name);
        if (!src.ok() || !dst.ok()) {
            why = "cannot open " + shown + ": " + system_words(errno);
            return false;
        }
        for (const std::string& inner : names_in(src.get()))
            if (!carry(src.get(), dst.get(), inner, shown + "/" + inner, why)) return false;
        ::fchown(dst.get(), static_cast<uid_t>(-1), st.st_gid);  // theirs: its group, where this user may give it
        ::fchmod(dst.get(), st.st_mode & 07777);                 // last: a folder of theirs may be read-only
        return true;
    }
    if (::linkat(from, name.c_str(), to, name.c_str(), 0) == 0) return true;
    const int err = errno;
    if (err == ENOENT) return true;
    if (err != EXDEV && err != EPERM && err != EMLINK && err != ENOTSUP && err != EOPNOTSUPP && err != ENOSYS) {
        why = "cannot carry " + shown + " into the new export: " + system_words(err);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        const std::string target = link_target_at(from, name);
        if (!target.empty() && ::symlinkat(target.c_str(), to, name.c_str()) == 0) return true;
        why = "cannot copy the link " + shown + " into the new export: " + system_words(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "cannot carry " + shown + " into the new export (the file system links none): " + system_words(err);
        return false;
    }
    const int fd = ::openat(from, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return true;
    if (fd < 0) {
        why = "cannot read " + shown + ": " + system_words(errno);
        return false;
    }
    FD file(fd);
    std::string bytes;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot read " + shown + ": " + system_words(errno);
            return false;
        }
        if (n == 0) break;
        bytes.append(block, static_cast<size_t>(n));
    }
    std::string failed;
    if (create_file_at(to, name, bytes, st.st_mode & 07777, failed)) return true;
    why = "cannot copy " + shown + " into the new export: " + failed;
    return false;
}

// Whether the entry `name` of `a` is the one of that name in `b`, or a copy of it: one
// inode, or two files of the same bytes, or two links to the same place.
bool same_entry(int a, int b, const std::string& name)
{
    struct stat sa, sb;
    if (!stat_at(a, name, sa) || !stat_at(b, name, sb)) return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return true;
    if (S_ISLNK(sa.st_mode) && S_ISLNK(sb.st_mode)) return link_target_at(a, name) == link_target_at(b, name);
    if (!S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) return false;
    const std::string ha = state_at(a, name);
    return ha != STATE_NOT_FILE && ha == state_at(b, name);
}

// Everything in the folder `dir`, removed through its handle: a link goes, never what it
// points to, and a folder put at a name meanwhile is never followed.
void remove_all_in(int dir)
{
    for (const std::string& name : names_in(dir)) {
        if (::unlinkat(dir, name.c_str(), 0) == 0) continue;
        FD inner = folder_at(dir, name);
        if (!inner.ok()) continue;
        remove_all_in(inner.get());
        ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
    }
}

// Whether the entry `name` of `parent` is still the folder open as `dir`.
bool still_at(int parent, const std::string& name, int dir)
{
    struct stat there, held;
    return stat_at(parent, name, there) && ::fstat(dir, &held) == 0 && there.st_dev == held.st_dev &&
           there.st_ino == held.st_ino;
}

// What emptying a folder did with what it could not simply remove.
struct EMPTIED {
    std::vector<std::string> moved;  // into the export, where nothing stood at their name
    std::vector<std::string> kept;   // left where they are: the export holds another entry at the name
};

// Empties the folder `old` (the previous export, or what a killed export left) into `out`,
// the export in place: what `own` says is the previous export's goes, so does an entry
// the export holds too (a carried link, a copy); one whose name is free in `out` moves
// there, and so does one whose name in `out` `carried` says holds what was carried from
// it (saved again since: the newer is theirs); every other stays. Folders left empty go.
// `rel` is the path of `old` inside.
using OWN_TEST = std::function<bool(const std::string& path, int dir, const std::string& name)>;
void empty_into(int old, int out, const std::string& rel, const OWN_TEST& own,
                const std::function<bool(const std::string& path)>& carried, EMPTIED& done)
{
    for (const std::string& name : names_in(old)) {
        const std::string path = joined(rel, name);
        struct stat st, there;
        if (!stat_at(old, name, st)) continue;
        const bool in_out = out >= 0 && stat_at(out, name, there);
        if (S_ISDIR(st.st_mode)) {
            const size_t kept_before = done.kept.size();
            FD inner = folder_at(old, name);
            FD inner_out = in_out && S_ISDIR(there.st_mode) ? folder_at(out, name) : FD();
            if (inner.ok()) empty_into(inner.get(), inner_out.get(), path, own, carried, done);
            if (::unlinkat(old, name.c_str(), AT_REMOVEDIR) == 0) continue;
            if (!in_out && out >= 0 && ::renameat(old, name.c_str(), out, name.c_str()) == 0) {
                done.kept.resize(kept_before);  // what stayed in it went along
                done.moved.push_back(path);
            }
            continue;
        }
        if (own(path, old, name) || (in_out && same_entry(old, out, name))) {
            ::unlinkat(old, name.c_str(), 0);
        } else if ((!in_out || (!S_ISDIR(there.st_mode) && carried(path))) && out >= 0 &&
                   ::renameat(old, name.c_str(), out, name.c_str()) == 0) {
            done.moved.push_back(path);
        } else {
            done.kept.push_back(path);
        }
    }
}

// Whether `dir` holds a stage's mark: a plain file of the mark's text.
bool marked_as_stage(int dir)
{
    const int fd = ::openat(dir, STAGE_MARK, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    FD file(fd);
    struct stat st;
    char text[sizeof STAGE_MARK_TEXT] = {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(std::strlen(STAGE_MARK_TEXT)) &&
           ::read(fd, text, sizeof text - 1) == st.st_size && std::strcmp(text, STAGE_MARK_TEXT) == 0;
}

// The manifest of `folder`, or false when it holds none that reads.
bool read_manifest(const fs::path& folder, std::map<std::string, std::string>& hashes)
{
    std::string text, reason;
    return read_named_file((folder / TILED_MANIFEST).string(), NAMED_LINK::REFUSE, text, reason) &&
           parse_manifest(text, hashes);
}

// Every file, link or other entry that is not a folder under `dir`, by its path relative
// to `base`; folders that are links are entries, never followed.
void entries_under(const fs::path& base, const fs::path& dir, std::vector<std::string>& out, std::error_code& ec)
{
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->symlink_status(ec).type() == fs::file_type::directory) continue;
        out.push_back(it->path().lexically_relative(base).generic_string());
    }
}

void sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // not every file system can; the files in it are on disk already
    ::close(fd);
}

// One rename that swaps two entries of `dir`; false with errno when the system has none.
bool exchange(int dir, const std::string& a, const std::string& b)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return ::renameat2(dir, a.c_str(), dir, b.c_str(), RENAME_EXCHANGE) == 0;
#else
    (void)dir;
    (void)a;
    (void)b;
    errno = ENOSYS;
    return false;
#endif
}

// The folders an export of `final` makes beside it: ".<name>.tmp-<tag>" while it writes,
// ".<name>.old.tmp-<tag>" for the old export during a swap of two renames.
bool own_sibling(const fs::path& final, const std::string& name)
{
    const std::string stem = "." + final.filename().string();
    return name.compare(0, stem.size() + std::strlen(TEMP_MARK), stem + TEMP_MARK) == 0 ||
           name.compare(0, stem.size() + 4 + std::strlen(TEMP_MARK), stem + ".old" + TEMP_MARK) == 0;
}

bool old_sibling(const fs::path& final, const std::string& name)
{
    const std::string stem = "." + final.filename().string() + ".old" + TEMP_MARK;
    return name.compare(0, stem.size(), stem) == 0;
}

// The previous export's own files in a folder that a killed export left: those its
// manifest lists, at an export's names, that still hold what it says.
std::function<bool(const std::string&, int, const std::string&)> listed_and_unchanged(const fs::path& folder)
{
    auto listed = std::make_shared<std::map<std::string, std::string>>();
    const bool has = read_manifest(folder, *listed);
    return [listed, has](const std::string& path, int dir, const std::string& name) {
        if (!has) return false;
        if (path == TILED_MANIFEST) return true;
        const auto found = listed->find(path);
        return found != listed->end() && export_entry(fs::path(path).begin()->string()) &&
               state_at(dir, name) == found->second;
    };
}

// Takes the lock on the folder open as `dir` that an export holds from its check to its
// swap, waiting a moment for one that holds it; false when it stays held. A system
// without locks: true (the compares still hold).
bool lock_folder(int dir)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(OUT_LOCK_WAIT_MS);
    while (flock(dir, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        ::poll(nullptr, 0, 10);
    }
    return true;
}

// What a folder kept beside OUT_DIR holds, for the note that keeps it: files that OUT_DIR
// holds at the same names with other bytes (saved there while an export ran), which copy
// is the newer, and what to do.
std::string kept_copies(int kept, int out, const std::string& out_dir, const std::vector<std::string>& names)
{
    size_t newer = 0;
    for (const std::string& name : names) {
        struct stat k, o;
        if (stat_at(kept, name, k) && stat_at(out, name, o) &&
            (k.st_mtim.tv_sec > o.st_mtim.tv_sec ||
             (k.st_mtim.tv_sec == o.st_mtim.tv_sec && k.st_mtim.tv_nsec > o.st_mtim.tv_nsec)))
            ++newer;
    }
    const bool one = names.size() == 1;
    const std::string which = newer == names.size() ? (one ? "this copy is the newer" : "these copies are the newer")
                              : newer == 0          ? out_dir + "'s " + (one ? "is" : "are") + " the newer"
                                                    : std::to_string(newer) + " of these copies are the newer";
    return some_names("", names) + ", other copies of what " + out_dir + " holds at " + (one ? "that name" : "those names") +
           " (saved there while an export ran); " + which + ": move what you want to keep into " + out_dir +
           " (a map then comes back with tirna import-tiled), then remove this folder";
}

// What a killed export left beside OUT_DIR, put right: a stage goes whole; the old folder
// of a swap is emptied into OUT_DIR (or, when OUT_DIR is gone, put back as OUT_DIR).
// A live export's folder (locked, or made by a running process that has not locked it
// yet) stays; so does what cannot be told to be ours, and the note says where.
void put_right(int parent, const fs::path& final, const std::string& name, std::vector<std::string>& notes)
{
    const fs::path path = final.parent_path() / name;
    if (made_by_live_process(path.string())) return;
    FD left = folder_at(parent, name);
    if (!left.ok() || flock(left.get(), LOCK_EX | LOCK_NB) != 0) return;
    if (marked_as_stage(left.get())) {
        // The folder that was checked, through its handle; the name removed only while it
        // still leads there.
        remove_all_in(left.get());
        if (still_at(parent, name, left.get())) ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        return;
    }
    struct stat st;
    const std::string final_name = final.filename().string();
    if (!stat_at(parent, final_name, st)) {
        if (old_sibling(final, name) && ::renameat(parent, name.c_str(), parent, final_name.c_str()) == 0)
            notes.push_back(final.string() + " was put back from " + path.string() + ", where a killed export left it");
        else
            notes.push_back(path.string() + " is kept: an export stopped before it could tell its files from yours, and " +
                            final.string() + " is gone; look through it, and rename it to " + final.string() +
                            " to have it back");
        return;
    }
    FD out = folder_at(parent, final_name);
    EMPTIED done;
    empty_into(left.get(), out.get(), "", listed_and_unchanged(path), [](const std::string&) { return false; }, done);
    ::unlinkat(left.get(), TILED_MANIFEST, 0);
    if (!done.moved.empty())
        notes.push_back(some_names(final.string(), done.moved) + " came back from " + path.string() +
                        ", where a killed export left " + (done.moved.size() == 1 ? "it" : "them"));
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0)
        notes.push_back(done.kept.empty()
                            ? path.string() + " is kept: it holds what could not be removed; look through it, then remove it"
                            : path.string() + " is kept: it holds " + kept_copies(left.get(), out.get(), final.string(), done.kept));
}

// What stands in the stage `dir` (at `rel` inside it) that the export neither wrote
// (`files`) nor carried (`carried`: an entry of the user's, with all it holds), nor a
// folder on the way to one of those: planted by someone else. By path, a folder of
// them once.
void strangers_in(int dir, const std::string& rel, const std::set<std::string>& files,
                  const std::set<std::string>& folders, const std::set<std::string>& carried,
                  std::vector<std::string>& found)
{
    for (const std::string& name : names_in(dir)) {
        const std::string path = joined(rel, name);
        if (rel.empty() && name == STAGE_MARK) continue;
        if (carried.count(path)) continue;
        struct stat st;
        if (!stat_at(dir, name, st)) continue;
        if (S_ISDIR(st.st_mode) && folders.count(path)) {
            FD inner = folder_at(dir, name);
            if (inner.ok()) strangers_in(inner.get(), path, files, folders, carried, found);
            else found.push_back(path);
        } else if (!S_ISREG(st.st_mode) || !files.count(path)) {
            found.push_back(path);
        }
    }
}

}  // namespace

std::string some_names(const std::string& folder, const std::vector<std::string>& names)
{
    constexpr size_t NAMED = 5;
    std::string text;
    for (size_t i = 0; i < names.size() && i < NAMED; ++i)
        text += (i ? ", " : "") + escaped((fs::path(folder) / names[i]).generic_string());
    if (names.size() > NAMED) text += " and " + std::to_string(names.size() - NAMED) + " more";
    return text;
}

std::filesystem::path resolved_folder(const std::filesystem::path& folder)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) p = fs::absolute(folder, ec);
    p = p.lexically_normal();
    if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
    return p;
}

//-----------------------------------------------------------------------------
// Hashes and the manifest
//-----------------------------------------------------------------------------

std::string content_hash(const std::string& bytes) { return hex_of(hash_in(MANIFEST_HASH, bytes)); }

std::string manifest_text(const std::map<std::string, std::string>& hashes)
{
    std::string text = std::string(MANIFEST_HEADER) + "\n";
    for (const auto& [name, hash] : hashes) text += hash + "  " + name + "\n";
    return text;
}

bool parse_manifest(const std::string& text, std::map<std::string, std::string>& hashes)
{
    hashes.clear();
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != MANIFEST_HEADER) return false;
    while (std::getline(in, line)) {
        if (line.size() < 19 || line.compare(16, 2, "  ") != 0) return false;
        const std::string name = line.substr(18);
        if (!relative_name(name)) return false;
        hashes[name] = line.substr(0, 16);
    }
    return true;
}

//-----------------------------------------------------------------------------
// What changed since the last export
//-----------------------------------------------------------------------------

namespace {

// OUT_DIR against its manifest; `states` gets how the manifest and each file it lists
// stand, to be compared again before the swap.
// `ids` gets the identity of each file as hashed, by name.
EXPORT_CHANGES look_at(const std::string& out_dir, std::map<std::string, std::string>* states,
                       std::map<std::string, IDENTITY>* ids = nullptr)
{
    EXPORT_CHANGES changes;
    FD out(::open(out_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!out.ok()) return changes;
    for (const std::string& name : names_in(out.get()))
        if (export_entry(name)) changes.export_named.push_back(name);
    IDENTITY id;
    if (states) (*states)[TILED_MANIFEST] = state_at(out.get(), TILED_MANIFEST, &id);
    if (ids && states && (*states)[TILED_MANIFEST] != STATE_NOT_FILE && (*states)[TILED_MANIFEST] != STATE_ABSENT)
        (*ids)[TILED_MANIFEST] = id;
    std::map<std::string, std::string> hashes;
    if (!read_manifest(out_dir, hashes)) return changes;
    changes.manifest = true;
    for (const auto& [name, hash] : hashes) {
        IDENTITY file_id;
        const std::string now = state_at(out.get(), name, &file_id);
        if (states) (*states)[name] = now;
        if (ids && now == hash) (*ids)[name] = file_id;
        if (now != STATE_ABSENT && now != hash) changes.changed.push_back(name);
    }
    return changes;
}

}  // namespace

EXPORT_CHANGES changes_since_export(const std::string& out_dir) { return look_at(out_dir, nullptr); }

bool note_imported(const fs::path& folder, const std::map<std::string, std::string>& read, int& updated,
                   std::string& reason)
{
    updated = 0;
    // Under OUT_DIR's lock, as an export's check and swap: no export puts its folder in
    // place between the read of the manifest and its rewrite, and the manifest is looked
    // at again right before it is replaced.
    const auto leads_to = [&](int dir) {
        struct stat named, held;
        return ::stat(folder.c_str(), &named) == 0 && ::fstat(dir, &held) == 0 && named.st_dev == held.st_dev &&
               named.st_ino == held.st_ino;
    };
    FD out(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!out.ok()) return true;
    if (!lock_folder(out.get()) || !leads_to(out.get())) {  // an export swapped it meanwhile
        reason = "another export into " + escaped(folder.generic_string()) + " is putting its files in place; import again";
        return false;
    }
    const std::string before = state_at(out.get(), TILED_MANIFEST);
    std::map<std::string, std::string> listed;
    if (!read_manifest(folder, listed)) return true;
    for (auto& [name, hash] : listed) {
        const auto found = read.find((folder / name).lexically_normal().generic_string());
        if (found == read.end() || found->second.empty() || found->second == hash) continue;
        hash = found->second;
        ++updated;
    }
    if (updated == 0) return true;
    if (state_at(out.get(), TILED_MANIFEST) != before) {
        reason = escaped((folder / TILED_MANIFEST).generic_string()) + " changed while it was read; import again";
        updated = 0;
        return false;
    }
    return write_file_atomic((folder / TILED_MANIFEST).string(), manifest_text(listed), LINKS::REPLACE, reason);
}

bool picture_copy_name(const std::string& name)
{
    const std::vector<std::string> folders = picture_folders();
    const std::string first = fs::path(name).begin()->string();
    return name.find('/') != std::string::npos && std::find(folders.begin(), folders.end(), first) != folders.end();
}

//-----------------------------------------------------------------------------
// Steps, for tests
//-----------------------------------------------------------------------------

const char* const EXPORT_STEPS[7] = {"begun", "written", "looked", "checked", "carried", "swapped", "emptied"};
std::function<void(const std::string& step)> export_step_hook;

namespace {

void export_step(const char* step)
{
    if (export_step_hook) export_step_hook(step);
    const char* stop = std::getenv(EXPORT_STOP_AT_ENV);
    if (stop && std::strcmp(stop, step) == 0) std::raise(SIGKILL);
}

}  // namespace

//-----------------------------------------------------------------------------
// EXPORT_FOLDER
//-----------------------------------------------------------------------------

EXPORT_CHANGES EXPORT_FOLDER::changes() const { return changes_; }

bool EXPORT_FOLDER::begin(const std::string& out_dir, std::string& reason)
{
    discard();
    listed_.clear();
    seen_.clear();
    notes_.clear();
    left_.clear();
    std::error_code ec;
    if (fs::is_symlink(out_dir, ec) && !fs::exists(out_dir, ec)) {
        reason = out_dir + " is a link to nothing; name a folder, or remove the link";
        return false;
    }
    const fs::path final = resolved_folder(out_dir);
    final_ = final.string();
    shown_ = fs::path(out_dir).generic_string();
    // The swap replaces the folder itself: the working folder would be left standing in
    // the removed old export, and the root has no folder beside it.
    if (!final.has_parent_path() || final == final.root_path() || final == resolved_folder(".")) {
        reason = out_dir + " is " + (final == resolved_folder(".") ? "the working folder" : "the root") +
                 ": an export replaces its folder whole; choose another folder";
        return false;
    }
    const fs::file_status st = fs::status(final, ec);
    if (fs::exists(st) && !fs::is_directory(st)) {
        reason = out_dir + " is not a folder";
        return false;
    }
    // The new export is made beside OUT_DIR and takes its place by a rename, which cannot
    // move a folder onto another file system: a mount point would have it written on the
    // disk below, all for nothing.
    struct stat here, above;
    if (::stat(final.c_str(), &here) == 0 && ::stat(final.parent_path().c_str(), &above) == 0 &&
        here.st_dev != above.st_dev) {
        reason = out_dir + " is a mount point: an export replaces its folder whole, which a mount point cannot be; "
                 "name a folder inside it";
        return false;
    }
    // The new export never writes into the old one, but a link there says the folder is
    // not what an export left: its pictures would seem to be somewhere else.
    for (const std::string& sub : picture_folders()) {
        if (!fs::is_symlink(final / sub, ec)) continue;
        reason = (fs::path(out_dir) / sub).generic_string() +
                 " is a link; an export keeps its pictures in folders of its own: remove the link or choose another folder";
        return false;
    }
    const fs::path parent = final.parent_path();
    fs::create_directories(parent, ec);
    if (ec) {
        reason = "cannot make the folder " + parent.string() + ": " + ec.message();
        return false;
    }
    FD parent_fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_fd.ok()) {
        reason = "cannot open the folder " + parent.string() + ": " + system_words(errno);
        return false;
    }
    for (const std::string& name : names_in(parent_fd.get()))
        if (own_sibling(final, name)) put_right(parent_fd.get(), final, name, notes_);
    // A kill right after a swap leaves the stage's mark in OUT_DIR.
    if (FD out = folder_at(parent_fd.get(), final.filename().string()); out.ok() && marked_as_stage(out.get()))
        ::unlinkat(out.get(), STAGE_MARK, 0);
    changes_ = look_at(final_, &seen_);

    const std::string name = "." + final.filename().string() + TEMP_MARK + unique_temp_tag();
    const std::string stage = (parent / name).string();
    if (::mkdirat(parent_fd.get(), name.c_str(), 0777) != 0) {
        reason = "cannot make the folder " + stage + " beside " + out_dir + ": " + system_words(errno);
        return false;
    }
    // Held until the folder is in place or gone: it tells a live export's folder from one
    // a killed export left, and goes with the process however it ends.
    FD stage_fd = folder_at(parent_fd.get(), name);
    struct stat made;
    if (!stage_fd.ok() || flock(stage_fd.get(), LOCK_EX) != 0 || ::fstat(stage_fd.get(), &made) != 0) {
        reason = "cannot open the folder " + stage + ": " + system_words(errno);
        ::unlinkat(parent_fd.get(), name.c_str(), AT_REMOVEDIR);
        return false;
    }
    // Only this process may look into it while it is written; a new OUT_DIR gets the mode
    // a folder made here would have.
    fresh_mode_ = made.st_mode & 07777;
    std::string why;
    if (::fchmod(stage_fd.get(), 0700) != 0 ||
        !create_file_at(stage_fd.get(), STAGE_MARK, STAGE_MARK_TEXT, 0600, why)) {
        reason = stage + ": cannot be made the export's own: " + (why.empty() ? system_words(errno) : why);
        ::unlinkat(stage_fd.get(), STAGE_MARK, 0);
        ::unlinkat(parent_fd.get(), name.c_str(), AT_REMOVEDIR);
        return false;
    }
    stage_ = stage;
    stage_fd_ = ::dup(stage_fd.get());  // keeps the lock: it is on the open folder, shared by both
    if (stage_fd_ < 0) {
        reason = stage + ": cannot be held open: " + system_words(errno);
        discard();
        return false;
    }
    export_step("begun");
    return true;
}

bool EXPORT_FOLDER::write(const std::string& name, const std::string& bytes, std::string& reason)
{
    collect_hash();
    if (stage_fd_ < 0 || !relative_name(name) || name == STAGE_MARK) {
        reason = (fs::path(stage_) / name).string() + ": not a name inside the export";
        return false;
    }
    const size_t slash = name.rfind('/');
    std::string why;
    FD dir = folder_under(stage_fd_, slash == std::string::npos ? "" : name.substr(0, slash), true, why);
    if (!dir.ok() || !create_file_at(dir.get(), name.substr(slash == std::string::npos ? 0 : slash + 1), bytes, 0666, why)) {
        reason = (fs::path(stage_) / name).string() + ": " + why;
        return false;
    }
    hash_aside(name, bytes);
    return true;
}

// The hash goes byte after byte and takes about as long as making a big map: a big file's
// is worked out on a thread of its own while the caller makes the next file; small files
// are hashed here.
void EXPORT_FOLDER::hash_aside(const std::string& name, const std::string& bytes)
{
    constexpr size_t BIG = 256 * 1024;  // below this, starting a thread costs about what it saves
    if (bytes.size() >= BIG) {
        hashed_name_ = name;
        hashed_bytes_ = bytes;
        try {
            hasher_ = std::thread([this] { hash_ = content_hash(hashed_bytes_); });
            return;
        } catch (const std::system_error&) {
        }
    }
    listed_[name] = content_hash(bytes);
}

void EXPORT_FOLDER::collect_hash()
{
    if (!hasher_.joinable()) return;
    hasher_.join();
    listed_[hashed_name_] = hash_;
    hashed_bytes_.clear();
}

bool EXPORT_FOLDER::put_in_place(bool force, std::string& reason)
{
    if (stage_.empty() || stage_fd_ < 0) {
        reason = "nothing was written to put in place";
        return false;
    }
    collect_hash();
    const fs::path final(final_), stage(stage_);
    const std::string final_name = final.filename().string(), stage_name = stage.filename().string();
    std::error_code ec;
    // Every file of the new export goes into the manifest, so the next export knows its
    // own from the user's; all of them were written through write() and hashed there.
    // Whatever else stands in the stage was planted: refused by name, never carried into
    // OUT_DIR or listed as the export's.
    if (!write(TILED_MANIFEST, manifest_text(listed_), reason)) return false;
    std::set<std::string> files, folders, carried_names;
    for (const auto& [name, hash] : listed_) files.insert(name);
    for (const std::string& name : files)
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
            folders.insert(up.generic_string());
    const auto planted = [&]() {
        std::vector<std::string> found;
        strangers_in(stage_fd_, "", files, folders, carried_names, found);
        if (found.empty()) return false;
        const bool one = found.size() == 1;
        reason = some_names(stage_, found) + (one ? " was" : " were") + " not made by this export (planted in its own folder while it ran?); " +
                 (one ? "it was" : "they were") + " not taken into " + shown_ + ", nothing was swapped";
        return true;
    };
    if (planted()) return false;
    // Where the new export needs the name: the file itself, a folder it writes into, or
    // a file standing where it has a folder.
    const auto in_the_way = [&](const std::string& name) {
        if (files.count(name) || folders.count(name)) return true;
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
            if (files.count(up.generic_string())) return true;
        return false;
    };
    export_step("written");

    FD parent(::open(final.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.ok()) {
        reason = "cannot open the folder " + final.parent_path().string() + ": " + system_words(errno);
        return false;
    }
    FD out = folder_at(parent.get(), final_name);
    const bool had_old = out.ok();
    if (!had_old && errno != ENOENT) {
        reason = "cannot open " + final_ + ": " + system_words(errno);
        return false;
    }
    // From the compare to the swap, no other export puts its folder in OUT_DIR's place.
    if (had_old && !lock_folder(out.get())) {
        reason = "another export into " + shown_ + " is putting its files in place; try again";
        return false;
    }
    // The previous export's own files are those this look hashed, by the identity of the
    // very file it read: one saved over them after it is never taken for theirs.
    std::map<std::string, std::string> now;
    std::map<std::string, IDENTITY>    own_ids;
    look_at(final_, &now, &own_ids);
    export_step("looked");
    std::vector<std::string> changed;
    for (const auto& [name, state] : now) {
        const auto then = seen_.find(name);
        if (then == seen_.end() ? state != STATE_ABSENT : then->second != state) changed.push_back(name);
    }
    for (const auto& [name, state] : seen_)
        if (!now.count(name) && state != STATE_ABSENT) changed.push_back(name);
    if (seen_[TILED_MANIFEST] != now[TILED_MANIFEST]) changed = {TILED_MANIFEST};  // what it lists says nothing now
    if (!changed.empty()) {
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        const bool one = changed.size() == 1;
        reason = some_names(shown_, changed) + (one ? " was" : " were") +
                 " changed while the export ran (saved in Tiled?); nothing was swapped: bring " + (one ? "it" : "them") +
                 " back with tirna import-tiled " + escaped((fs::path(shown_) / TILED_WORLD_FILE).generic_string()) +
                 " and export again, or export again with --force to write over " + (one ? "it" : "them");
        return false;
    }
    std::map<std::string, std::string> previous;
    for (const auto& [name, id] : own_ids) previous[name] = now[name];
    // What OUT_DIR holds now: the old export's and the user's entries. One of the user's
    // that goes before it is carried is gone, nothing to keep; one that comes after is
    // taken along as the old folder is emptied.
    std::vector<std::string> own;
    std::set<std::string>    export_named;
    for (fs::directory_iterator it(had_old ? final : fs::path(), ec), end; had_old && !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == STAGE_MARK) continue;
        const bool named = export_entry(name);
        if (named) export_named.insert(name);
        if (named && it->symlink_status(ec).type() == fs::file_type::directory) entries_under(final, it->path(), own, ec);
        else own.push_back(name);
        if (ec) break;
    }
    if (had_old && ec) {
        reason = "cannot list " + final_ + ": " + ec.message();
        return false;
    }
    export_step("checked");

    std::set<std::string> overwritten;  // the user's, written over with `force`
    if (had_old) {
        std::vector<std::string> replaced;
        std::vector<std::string> carried;
        for (const std::string& name : own) {
            if (previous.count(name) && export_named.count(fs::path(name).begin()->string())) continue;  // the old export's
            if (!in_the_way(name)) carried.push_back(name);
            else replaced.push_back(name);
        }
        if (!replaced.empty() && !force) {
            std::sort(replaced.begin(), replaced.end());
            reason = some_names(shown_, replaced) + (replaced.size() == 1 ? " is not a file" : " are not files") +
                     " of the export its manifest lists, and the new export writes there: move " +
                     (replaced.size() == 1 ? "it" : "them") + " away, or --force to write over " +
                     (replaced.size() == 1 ? "it" : "them");
            return false;
        }
        overwritten.insert(replaced.begin(), replaced.end());
        carried_names.insert(carried.begin(), carried.end());
        // Carried, not moved: until the swap, OUT_DIR keeps all of them, whatever happens to
        // this process.
        for (const std::string& name : carried) {
            const size_t slash = name.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
            const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
            std::string why;
            FD from = folder_under(out.get(), folder, false, why);
            if (!from.ok() && errno == ENOENT) continue;  // its folder went since it was listed
            FD to = from.ok() ? folder_under(stage_fd_, folder, true, why) : FD();
            if (!to.ok() || !carry(from.get(), to.get(), base, escaped(joined(shown_, name)), why)) {
                reason = why;
                return false;
            }
        }
    }
    export_step("carried");

    // OUT_DIR's own mode, owner and group go to the folder that takes its place.
    struct stat was;
    if (had_old && ::fstat(out.get(), &was) == 0) {
        if (::fchown(stage_fd_, was.st_uid, was.st_gid) != 0) {
            struct stat is;
            if (::fstat(stage_fd_, &is) == 0 && (is.st_uid != was.st_uid || is.st_gid != was.st_gid))
                notes_.push_back(shown_ + " could not keep its owner and group (" + system_words(errno) +
                                 "): it is now this user's");
        }
        ::fchmod(stage_fd_, was.st_mode & 07777);
        // In a folder with the set-group bit, what is made inside takes its group, and a
        // folder the bit too: the export's own files and folders as if made in OUT_DIR.
        if (was.st_mode & S_ISGID) {
            for (const std::string& name : files)
                ::fchownat(stage_fd_, name.c_str(), static_cast<uid_t>(-1), was.st_gid, AT_SYMLINK_NOFOLLOW);
            for (const std::string& name : folders) {
                std::string why;
                FD folder = folder_under(stage_fd_, name, false, why);
                struct stat st;
                if (!folder.ok() || ::fchown(folder.get(), static_cast<uid_t>(-1), was.st_gid) != 0 ||
                    ::fstat(folder.get(), &st) != 0)
                    continue;
                ::fchmod(folder.get(), (st.st_mode & 07777) | S_ISGID);
            }
        }
    } else {
        ::fchmod(stage_fd_, fresh_mode_);
    }
    for (fs::recursive_directory_iterator it(stage_, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory) sync_folder(it->path().string());
    ::fsync(stage_fd_);
    for (const std::string& name : carried_names)
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
            folders.insert(up.generic_string());
    if (planted()) return false;

    std::string old_name;  // where the old export is once the new one is in place
    if (!had_old) {
        if (::renameat(parent.get(), stage_name.c_str(), parent.get(), final_name.c_str()) != 0) {
            reason = "cannot rename " + stage_ + " to " + final_ + ": " + system_words(errno);
            return false;
        }
    } else if (exchange(parent.get(), stage_name, final_name)) {
        old_name = stage_name;
    } else {
        // Two renames: for a moment OUT_DIR is absent, never a mix of two exports. The old
        // folder stays locked under its passing name (the lock is on `out`).
        old_name = "." + final_name + ".old" + TEMP_MARK + unique_temp_tag();
        if (::renameat(parent.get(), final_name.c_str(), parent.get(), old_name.c_str()) != 0) {
            reason = "cannot rename " + final_ + " out of the way: " + system_words(errno);
            return false;
        }
        if (::renameat(parent.get(), stage_name.c_str(), parent.get(), final_name.c_str()) != 0) {
            reason = "cannot rename " + stage_ + " to " + final_ + ": " + system_words(errno);
            ::renameat(parent.get(), old_name.c_str(), parent.get(), final_name.c_str());
            return false;
        }
    }
    ::fsync(parent.get());
    export_step("swapped");
    ::unlinkat(stage_fd_, STAGE_MARK, 0);  // the folder is OUT_DIR now
    stage_.clear();

    if (had_old) {
        // The old folder: what came into OUT_DIR while the export ran goes into the new one;
        // an entry saved over one of the new export's is kept, and said.
        const auto own = [&](const std::string& path, int dir, const std::string& name) {
            if (overwritten.count(path)) return true;
            const auto found = own_ids.find(path);
            IDENTITY id;
            return found != own_ids.end() && identity_at(dir, name, id) && id == found->second;
        };
        const auto was_carried = [&](const std::string& path) {
            for (std::string p = path;; p = fs::path(p).parent_path().generic_string()) {
                if (carried_names.count(p)) return true;
                if (p.find('/') == std::string::npos) return false;
            }
        };
        EMPTIED done;
        empty_into(out.get(), stage_fd_, "", own, was_carried, done);
        if (!done.moved.empty())
            notes_.push_back(some_names(shown_, done.moved) + " came into " + shown_ + " while the export ran and " +
                             (done.moved.size() == 1 ? "is" : "are") + " kept in it");
        if (::unlinkat(parent.get(), old_name.c_str(), AT_REMOVEDIR) != 0) {
            left_ = (final.parent_path() / old_name).string();
            if (!done.kept.empty())
                notes_.push_back(left_ + " is kept: it holds " + kept_copies(out.get(), stage_fd_, shown_, done.kept));
        }
    }
    export_step("emptied");
    unlock();
    return true;
}

void EXPORT_FOLDER::discard()
{
    collect_hash();
    if (!stage_.empty() && stage_fd_ >= 0) {
        // Nothing in it but what the export made and links to what OUT_DIR holds; gone
        // through its handle, and its name only while it still leads to it.
        remove_all_in(stage_fd_);
        const fs::path stage(stage_);
        FD parent(::open(stage.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::string name = stage.filename().string();
        if (parent.ok() && still_at(parent.get(), name, stage_fd_)) ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR);
    }
    stage_.clear();
    unlock();
}

void EXPORT_FOLDER::unlock()
{
    if (stage_fd_ < 0) return;
    ::close(stage_fd_);
    stage_fd_ = -1;
}
