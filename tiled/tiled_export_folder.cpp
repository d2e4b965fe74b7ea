// tiled_export_folder — see the header.
//
// Index
//   Handles: folders and files opened without following links
//   Carrying and emptying
//   Hashes and the manifest
//   What changed since the last export
//   Steps, for tests
//   EXPORT_FOLDER: begin, write
//   EXPORT_FOLDER: put in place, a step at a time
//   EXPORT_FOLDER: discard
#include "tiled_export_folder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "atomic_file.h"
#include "file_identity.h"
#include "level_read.h"
#include "platform.h"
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

using platform::system_words;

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
        if (fd_ >= 0) platform::close(fd_);
    }
    int  get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int  release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// The folder `name` of the folder `at`, never through a link; `err` says why not.
FD folder_at(int at, const std::string& name, int& err) { return FD(platform::open_folder_at(at, name, err)); }
FD folder_at(int at, const std::string& name)
{
    int err = 0;
    return folder_at(at, name, err);
}

// The folder `rel` ("map/3") under `root`, each step opened without following a link;
// with `make` the missing ones are made. Invalid with `why` set when it cannot be had.
FD folder_under(int root, const std::string& rel, bool make, std::string& why, bool& missing)
{
    missing = false;
    int err = 0;
    FD at = folder_at(root, ".", err);
    size_t from = 0;
    while (at.ok() && from < rel.size()) {
        size_t to = rel.find('/', from);
        if (to == std::string::npos) to = rel.size();
        const std::string part = rel.substr(from, to - from);
        from = to + 1;
        if (make && !platform::make_folder_at(at.get(), part, 0777, err) && !platform::is_taken(err)) {
            why = rel + ": cannot make the folder: " + system_words(err);
            return FD();
        }
        FD next = folder_at(at.get(), part, err);
        if (!next.ok()) {
            why = rel + (platform::is_not_folder(err) ? ": a link or a file stands at a folder's name"
                                                      : ": cannot open the folder: " + system_words(err));
            missing = platform::is_missing(err);
            return FD();
        }
        at = std::move(next);
    }
    if (!at.ok() && why.empty()) why = rel + ": cannot open the folder: " + system_words(err);
    return at;
}

FD folder_under(int root, const std::string& rel, bool make, std::string& why)
{
    bool missing = false;
    return folder_under(root, rel, make, why, missing);
}

// The names in the folder `dir` but "." and "..", sorted.
std::vector<std::string> names_in(int dir)
{
    std::vector<std::string> names = platform::names_at(dir);
    std::sort(names.begin(), names.end());
    return names;
}

using platform::KIND;
using platform::STATUS;

bool stat_at(int dir, const std::string& name, STATUS& st, int& err) { return platform::status_at(dir, name, st, err); }
bool stat_at(int dir, const std::string& name, STATUS& st)
{
    int err = 0;
    return stat_at(dir, name, st, err);
}

// `bytes` as the new file `name` of `dir`: created exclusively, never through a link,
// written, synced. Nothing is left of it on failure.
bool create_file_at(int dir, const std::string& name, const std::string& bytes, unsigned mode, std::string& why)
{
    int err = 0;
    const int fd = platform::create_new_at(dir, name, mode, err);
    if (fd == platform::NO_FILE) {
        why = platform::is_taken(err)
                  ? "something stands at its name already in the export's own folder, which no one else writes"
                  : "cannot be made: " + system_words(err);
        return false;
    }
    int sync_err = 0;
    const bool written = platform::write_all(fd, bytes.data(), bytes.size(), err);
    const bool synced = written && platform::sync(fd, sync_err);
    const bool closed = platform::close(fd);
    if (written && synced && closed) return true;
    why = !written ? "cannot be written: " + system_words(err)
                   : !synced ? "cannot be synced: " + system_words(sync_err)
                             : "cannot be closed: " + system_words(platform::last_error());
    platform::remove_at(dir, name, err);
    return false;
}

std::string hex_of(unsigned long long h)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", h);
    return hex;
}

// The inode of an entry and when it last changed, as the world store's identity of a file
// takes them: what tells a file from its replacement.
bool identity_at(int dir, const std::string& rel, FILE_STAT& id)
{
    STATUS st;
    if (!stat_at(dir, rel, st)) return false;
    id = file_stat_of(st);
    return true;
}

// How a manifest's file stands in `dir`: the hash of its bytes, read piece by piece (no
// bound: nothing is kept), STATE_ABSENT or STATE_NOT_FILE (a link, a folder, a fifo, a
// file that cannot be read, one written while it was read). `id` gets the identity of
// the very file hashed, from its open descriptor, when it is one.
std::string state_at(int dir, const std::string& rel, FILE_STAT* id = nullptr)
{
    int err = 0;
    const int fd = platform::open_read_at(dir, rel, err);
    if (fd == platform::NO_FILE) {
        STATUS st;
        return !stat_at(dir, rel, st, err) && platform::is_missing(err) ? STATE_ABSENT : STATE_NOT_FILE;
    }
    FD file(fd);
    STATUS st, after;
    if (!platform::status_of_open(fd, st) || st.kind != KIND::FILE) return STATE_NOT_FILE;
    static_assert(MANIFEST_HASH == HASH_FORM::FNV1A_64, "a manifest's files are hashed piece by piece as FNV-1a");
    uint64_t h = FNV1A_START;
    static thread_local std::vector<unsigned char> block(1 << 20);
    for (;;) {
        const long n = platform::read_some(fd, reinterpret_cast<char*>(block.data()), block.size(), err);
        if (n < 0) return STATE_NOT_FILE;
        if (n == 0) break;
        h = fnv1a(h, block.data(), static_cast<size_t>(n));
    }
    if (!platform::status_of_open(fd, after) || file_stat_of(after) != file_stat_of(st)) return STATE_NOT_FILE;
    if (id) *id = file_stat_of(st);
    return hex_of(h);
}

std::string link_target_at(int dir, const std::string& name) { return platform::link_text_at(dir, name); }

//-----------------------------------------------------------------------------
// Carrying and emptying
//-----------------------------------------------------------------------------

// The entry `name` of `from` as the entry of that name in `to`, without moving it: a hard
// link, a copy (of a file's bytes, of a link's target) where the file system links
// none, a folder made anew with its entries carried. False with `why` set.
bool carry(int from, int to, const std::string& name, const std::string& shown, std::string& why)
{
    STATUS st;
    int err = 0;
    if (!stat_at(from, name, st, err)) {
        if (platform::is_missing(err)) return true;  // gone since it was listed: nothing to keep
        why = "cannot look at " + shown + ": " + system_words(err);
        return false;
    }
    if (st.kind == KIND::FOLDER) {
        // Another disk mounted there would be copied whole and then emptied with the old folder.
        STATUS holder;
        if (platform::status_of_open(from, holder) && holder.dev != st.dev) {
            why = shown + " is a mount point, and an export replaces its folder whole: unmount it, or choose another folder";
            return false;
        }
        if (!platform::make_folder_at(to, name, 0700, err) && !platform::is_taken(err)) {
            why = "cannot make " + shown + " in the new export: " + system_words(err);
            return false;
        }
        FD src = folder_at(from, name, err);
        if (!src.ok() && platform::is_missing(err)) {
            platform::remove_folder_at(to, name, err);
            return true;
        }
        FD dst = src.ok() ? folder_at(to, name, err) : FD();
        if (!src.ok() || !dst.ok()) {
            why = "cannot open " + shown + ": " + system_words(err);
            return false;
        }
        for (const std::string& inner : names_in(src.get()))
            if (!carry(src.get(), dst.get(), inner, shown + "/" + inner, why)) return false;
        platform::set_owner(dst.get(), platform::UNCHANGED, st.gid, err);  // theirs: its group, where this user may give it
        platform::set_mode_of(dst.get(), st.mode, err);                     // last: a folder of theirs may be read-only
        return true;
    }
    if (platform::link_at(from, name, to, err)) return true;
    if (platform::is_missing(err)) return true;
    if (!platform::is_unsupported(err)) {
        why = "cannot carry " + shown + " into the new export: " + system_words(err);
        return false;
    }
    const int link_err = err;
    if (st.kind == KIND::LINK) {
        const std::string target = link_target_at(from, name);
        if (!target.empty() && platform::make_link_at(target, to, name, err)) return true;
        why = "cannot copy the link " + shown + " into the new export: " + system_words(err);
        return false;
    }
    if (st.kind != KIND::FILE) {
        why = "cannot carry " + shown + " into the new export (the file system links none): " + system_words(link_err);
        return false;
    }
    const int fd = platform::open_read_at(from, name, err);
    if (fd == platform::NO_FILE && platform::is_missing(err)) return true;
    if (fd == platform::NO_FILE) {
        why = "cannot read " + shown + ": " + system_words(err);
        return false;
    }
    // The whole file, through the one whole-file read; a user's file has no bound but the
    // copy's own.
    std::string bytes;
    LEVEL_READING read;
    const bool whole = read_open_bytes(fd, bytes, read, UINT64_MAX);
    platform::close(fd);
    if (!whole) {
        why = "cannot read " + shown + ": " + read.why;
        return false;
    }
    std::string failed;
    if (create_file_at(to, name, bytes, st.mode, failed)) return true;
    why = "cannot copy " + shown + " into the new export: " + failed;
    return false;
}

// Whether the entry `name` of `a` is the one of that name in `b`, or a copy of it: one
// inode, or two files of the same bytes, or two links to the same place.
bool same_entry(int a, int b, const std::string& name)
{
    STATUS sa, sb;
    if (!stat_at(a, name, sa) || !stat_at(b, name, sb)) return false;
    if (same_file(sa, sb)) return true;
    if (sa.kind == KIND::LINK && sb.kind == KIND::LINK) return link_target_at(a, name) == link_target_at(b, name);
    if (sa.kind != KIND::FILE || sb.kind != KIND::FILE || sa.size != sb.size) return false;
    const std::string ha = state_at(a, name);
    return ha != STATE_NOT_FILE && ha == state_at(b, name);
}

// Everything in the folder `dir`, removed through its handle: a link goes, never what it
// points to, and a folder put at a name meanwhile is never followed.
void remove_all_in(int dir)
{
    int err = 0;
    for (const std::string& name : names_in(dir)) {
        if (platform::remove_at(dir, name, err)) continue;
        FD inner = folder_at(dir, name);
        if (!inner.ok()) continue;
        remove_all_in(inner.get());
        platform::remove_folder_at(dir, name, err);
    }
}

// Whether the entry `name` of `parent` is still the folder open as `dir`.
bool still_at(int parent, const std::string& name, int dir)
{
    STATUS there, held;
    return stat_at(parent, name, there) && platform::status_of_open(dir, held) && same_file(there, held);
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
    int err = 0;
    for (const std::string& name : names_in(old)) {
        const std::string path = joined(rel, name);
        STATUS st, there;
        if (!stat_at(old, name, st)) continue;
        const bool in_out = out >= 0 && stat_at(out, name, there);
        if (st.kind == KIND::FOLDER) {
            const size_t kept_before = done.kept.size();
            FD inner = folder_at(old, name);
            FD inner_out = in_out && there.kind == KIND::FOLDER ? folder_at(out, name) : FD();
            if (inner.ok()) empty_into(inner.get(), inner_out.get(), path, own, carried, done);
            if (platform::remove_folder_at(old, name, err)) continue;
            if (!in_out && out >= 0 && platform::rename_at(old, name, out, name, err)) {
                done.kept.resize(kept_before);  // what stayed in it went along
                done.moved.push_back(path);
            }
            continue;
        }
        if (own(path, old, name) || (in_out && same_entry(old, out, name))) {
            platform::remove_at(old, name, err);
        } else if ((!in_out || (there.kind != KIND::FOLDER && carried(path))) && out >= 0 &&
                   platform::rename_at(old, name, out, name, err)) {
            done.moved.push_back(path);
        } else {
            done.kept.push_back(path);
        }
    }
}

// Whether `dir` holds a stage's mark: a plain file of the mark's text.
bool marked_as_stage(int dir)
{
    int err = 0;
    const int fd = platform::open_read_at(dir, STAGE_MARK, err);
    if (fd == platform::NO_FILE) return false;
    FD file(fd);
    STATUS st;
    char text[sizeof STAGE_MARK_TEXT] = {};
    return platform::status_of_open(fd, st) && st.kind == KIND::FILE && st.size == std::strlen(STAGE_MARK_TEXT) &&
           platform::read_some(fd, text, sizeof text - 1, err) == static_cast<long>(st.size) &&
           std::strcmp(text, STAGE_MARK_TEXT) == 0;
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
    int err = 0;
    for (platform::LOCKED got; (got = platform::lock(dir, true, false, err)) != platform::LOCKED::TAKEN;) {
        if (got == platform::LOCKED::FAILED) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
        STATUS k, o;
        if (stat_at(kept, name, k) && stat_at(out, name, o) && k.mtime_ns > o.mtime_ns) ++newer;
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
    int err = 0;
    if (!left.ok() || platform::lock(left.get(), true, false, err) != platform::LOCKED::TAKEN) return;
    if (marked_as_stage(left.get())) {
        // The folder that was checked, through its handle; the name removed only while it
        // still leads there.
        remove_all_in(left.get());
        if (still_at(parent, name, left.get())) platform::remove_folder_at(parent, name, err);
        return;
    }
    STATUS st;
    const std::string final_name = final.filename().string();
    if (!stat_at(parent, final_name, st)) {
        if (old_sibling(final, name) && platform::rename_at(parent, name, parent, final_name, err))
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
    platform::remove_at(left.get(), TILED_MANIFEST, err);
    if (!done.moved.empty())
        notes.push_back(some_names(final.string(), done.moved) + " came back from " + path.string() +
                        ", where a killed export left " + (done.moved.size() == 1 ? "it" : "them"));
    if (!platform::remove_folder_at(parent, name, err))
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
        STATUS st;
        if (!stat_at(dir, name, st)) continue;
        if (st.kind == KIND::FOLDER && folders.count(path)) {
            FD inner = folder_at(dir, name);
            if (inner.ok()) strangers_in(inner.get(), path, files, folders, carried, found);
            else found.push_back(path);
        } else if (st.kind != KIND::FILE || !files.count(path)) {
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
                       std::map<std::string, FILE_STAT>* ids = nullptr)
{
    EXPORT_CHANGES changes;
    int err = 0;
    FD out(platform::open_folder(out_dir, err));
    if (!out.ok()) return changes;
    for (const std::string& name : names_in(out.get()))
        if (export_entry(name)) changes.export_named.push_back(name);
    FILE_STAT id;
    if (states) (*states)[TILED_MANIFEST] = state_at(out.get(), TILED_MANIFEST, &id);
    if (ids && states && (*states)[TILED_MANIFEST] != STATE_NOT_FILE && (*states)[TILED_MANIFEST] != STATE_ABSENT)
        (*ids)[TILED_MANIFEST] = id;
    std::map<std::string, std::string> hashes;
    if (!read_manifest(out_dir, hashes)) return changes;
    changes.manifest = true;
    for (const auto& [name, hash] : hashes) {
        FILE_STAT file_id;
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
    int err = 0;
    const auto leads_to = [&](int dir) {
        STATUS named, held;
        return platform::status_of(folder.string(), true, named, err) && platform::status_of_open(dir, held) &&
               same_file(named, held);
    };
    FD out(platform::open_folder(folder.string(), err));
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
    if (stop && std::strcmp(stop, step) == 0) platform::kill_self();
}

}  // namespace

//-----------------------------------------------------------------------------
// EXPORT_FOLDER: begin, write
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
    STATUS here, above;
    int err = 0;
    if (platform::status_of(final.string(), true, here, err) &&
        platform::status_of(final.parent_path().string(), true, above, err) && here.dev != above.dev) {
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
    FD parent_fd(platform::open_folder(parent.string(), err));
    if (!parent_fd.ok()) {
        reason = "cannot open the folder " + parent.string() + ": " + system_words(err);
        return false;
    }
    for (const std::string& name : names_in(parent_fd.get()))
        if (own_sibling(final, name)) put_right(parent_fd.get(), final, name, notes_);
    // A kill right after a swap leaves the stage's mark in OUT_DIR.
    if (FD out = folder_at(parent_fd.get(), final.filename().string()); out.ok() && marked_as_stage(out.get()))
        platform::remove_at(out.get(), STAGE_MARK, err);
    changes_ = look_at(final_, &seen_);

    const std::string name = "." + final.filename().string() + TEMP_MARK + unique_temp_tag();
    const std::string stage = (parent / name).string();
    if (!platform::make_folder_at(parent_fd.get(), name, 0777, err)) {
        reason = "cannot make the folder " + stage + " beside " + out_dir + ": " + system_words(err);
        return false;
    }
    // Held until the folder is in place or gone: it tells a live export's folder from one
    // a killed export left, and goes with the process however it ends.
    FD stage_fd = folder_at(parent_fd.get(), name, err);
    STATUS made;
    if (!stage_fd.ok() || platform::lock(stage_fd.get(), true, true, err) != platform::LOCKED::TAKEN ||
        !platform::status_of_open(stage_fd.get(), made)) {
        reason = "cannot open the folder " + stage + ": " + system_words(err);
        platform::remove_folder_at(parent_fd.get(), name, err);
        return false;
    }
    // Only this process may look into it while it is written; a new OUT_DIR gets the mode
    // a folder made here would have.
    fresh_mode_ = made.mode;
    std::string why;
    if (!platform::set_mode_of(stage_fd.get(), 0700, err) ||
        !create_file_at(stage_fd.get(), STAGE_MARK, STAGE_MARK_TEXT, 0600, why)) {
        reason = stage + ": cannot be made the export's own: " + (why.empty() ? system_words(err) : why);
        platform::remove_at(stage_fd.get(), STAGE_MARK, err);
        platform::remove_folder_at(parent_fd.get(), name, err);
        return false;
    }
    stage_ = stage;
    stage_fd_ = stage_fd.release();  // with its lock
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

//-----------------------------------------------------------------------------
// EXPORT_FOLDER: put in place, a step at a time
//-----------------------------------------------------------------------------

namespace {

// The refusals of put_in_place, each naming what stopped it.
std::string planted_words(const std::string& stage, const std::string& shown, const std::vector<std::string>& found)
{
    const bool one = found.size() == 1;
    return some_names(stage, found) + (one ? " was" : " were") + " not made by this export (planted in its own folder while it ran?); " +
           (one ? "it was" : "they were") + " not taken into " + shown + ", nothing was swapped";
}

std::string changed_words(const std::string& shown, const std::vector<std::string>& changed)
{
    const bool one = changed.size() == 1;
    return some_names(shown, changed) + (one ? " was" : " were") +
           " changed while the export ran (saved in Tiled?); nothing was swapped: bring " + (one ? "it" : "them") +
           " back with tirna import-tiled " + escaped((fs::path(shown) / TILED_WORLD_FILE).generic_string()) +
           " and export again, or export again with --force to write over " + (one ? "it" : "them");
}

std::string in_the_way_words(const std::string& shown, const std::vector<std::string>& replaced)
{
    const bool one = replaced.size() == 1;
    return some_names(shown, replaced) + (one ? " is not a file" : " are not files") +
           " of the export its manifest lists, and the new export writes there: move " + (one ? "it" : "them") +
           " away, or --force to write over " + (one ? "it" : "them");
}

}  // namespace

// What the steps of one put_in_place share.
struct EXPORT_FOLDER::PUT {
    bool        force = false;
    fs::path    final, stage;
    std::string final_name, stage_name;
    std::set<std::string> files, folders;  // the new export's files and the folders on their way
    std::set<std::string> carried_names;   // the user's entries carried in, each with all it holds
    std::set<std::string> overwritten;     // the user's, written over with `force`
    FD          parent;                    // the folder OUT_DIR stands in
    FD          out;                       // OUT_DIR, when there was one (had_old)
    bool        had_old = false;
    std::map<std::string, FILE_STAT>   own_ids;   // the previous export's own files, as the last look hashed them
    std::map<std::string, std::string> previous;  // their states
    std::vector<std::string>           own;       // what OUT_DIR holds: the old export's and the user's entries
    std::set<std::string>              export_named;  // its entries at an export's names
    std::string old_name;                             // where the old export is once the new one is in place
    // The two folders opened again at their names once the exchange is done: a handle
    // opened before a rename may go on naming its folder by the old path (wine does), so
    // what is done after it goes through these.
    FD placed;     // OUT_DIR, the new export
    FD old_moved;  // the old export at old_name (had_old)

    // Where the new export needs the name: the file itself, a folder it writes into, or
    // a file standing where it has a folder.
    bool in_the_way(const std::string& name) const
    {
        if (files.count(name) || folders.count(name)) return true;
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
            if (files.count(up.generic_string())) return true;
        return false;
    }

    // The folders on the way to each of `names`, as folders the new export stands in.
    void add_folders_of(const std::set<std::string>& names)
    {
        for (const std::string& name : names)
            for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
                folders.insert(up.generic_string());
    }
};

bool EXPORT_FOLDER::planted(const PUT& put, std::string& reason) const
{
    std::vector<std::string> found;
    strangers_in(stage_fd_, "", put.files, put.folders, put.carried_names, found);
    if (found.empty()) return false;
    reason = planted_words(stage_, shown_, found);
    return true;
}

// Every file of the new export goes into the manifest, so the next export knows its own
// from the user's; all of them were written through write() and hashed there. Whatever
// else stands in the stage was planted: refused by name, never carried into OUT_DIR or
// listed as the export's.
bool EXPORT_FOLDER::write_manifest(PUT& put, std::string& reason)
{
    if (!write(TILED_MANIFEST, manifest_text(listed_), reason)) return false;
    for (const auto& [name, hash] : listed_) put.files.insert(name);
    put.add_folders_of(put.files);
    return !planted(put, reason);
}

// OUT_DIR looked at again under its lock: a file of the previous export changed since
// begin stops the export. The previous export's own files are those this look hashed, by
// the identity of the very file it read: one saved over them after it is never taken for
// theirs.
bool EXPORT_FOLDER::look_again(PUT& put, std::string& reason)
{
    int err = 0;
    put.parent = FD(platform::open_folder(put.final.parent_path().string(), err));
    if (!put.parent.ok()) {
        reason = "cannot open the folder " + put.final.parent_path().string() + ": " + system_words(err);
        return false;
    }
    put.out = folder_at(put.parent.get(), put.final_name, err);
    put.had_old = put.out.ok();
    if (!put.had_old && !platform::is_missing(err)) {
        reason = "cannot open " + final_ + ": " + system_words(err);
        return false;
    }
    // From the compare to the swap, no other export puts its folder in OUT_DIR's place.
    if (put.had_old && !lock_folder(put.out.get())) {
        reason = "another export into " + shown_ + " is putting its files in place; try again";
        return false;
    }
    std::map<std::string, std::string> now;
    look_at(final_, &now, &put.own_ids);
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
        reason = changed_words(shown_, changed);
        return false;
    }
    for (const auto& [name, id] : put.own_ids) put.previous[name] = now[name];
    return true;
}

// What OUT_DIR holds now: the old export's and the user's entries. One of the user's that
// goes before it is carried is gone, nothing to keep; one that comes after is taken along
// as the old folder is emptied.
bool EXPORT_FOLDER::list_out_dir(PUT& put, std::string& reason)
{
    if (!put.had_old) return true;
    std::error_code ec;
    for (fs::directory_iterator it(put.final, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == STAGE_MARK) continue;
        const bool named = export_entry(name);
        if (named) put.export_named.insert(name);
        if (named && it->symlink_status(ec).type() == fs::file_type::directory)
            entries_under(put.final, it->path(), put.own, ec);
        else put.own.push_back(name);
        if (ec) break;
    }
    if (ec) {
        reason = "cannot list " + final_ + ": " + ec.message();
        return false;
    }
    return true;
}

// The user's entries of the old OUT_DIR into the new export: carried, not moved, so until
// the swap OUT_DIR keeps all of them, whatever happens to this process. One where the new
// export writes is refused by name, or with `force` written over.
bool EXPORT_FOLDER::carry_users_files(PUT& put, std::string& reason)
{
    if (!put.had_old) return true;
    std::vector<std::string> replaced;
    std::vector<std::string> carried;
    for (const std::string& name : put.own) {
        if (put.previous.count(name) && put.export_named.count(fs::path(name).begin()->string())) continue;  // the old export's
        if (!put.in_the_way(name)) carried.push_back(name);
        else replaced.push_back(name);
    }
    if (!replaced.empty() && !put.force) {
        std::sort(replaced.begin(), replaced.end());
        reason = in_the_way_words(shown_, replaced);
        return false;
    }
    put.overwritten.insert(replaced.begin(), replaced.end());
    put.carried_names.insert(carried.begin(), carried.end());
    for (const std::string& name : carried) {
        const size_t slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
        const std::string base = name.substr(slash == std::string::npos ? 0 : slash + 1);
        std::string why;
        bool gone = false;
        FD from = folder_under(put.out.get(), folder, false, why, gone);
        if (!from.ok() && gone) continue;  // its folder went since it was listed
        FD to = from.ok() ? folder_under(stage_fd_, folder, true, why) : FD();
        if (!to.ok() || !carry(from.get(), to.get(), base, escaped(joined(shown_, name)), why)) {
            reason = why;
            return false;
        }
    }
    return true;
}

// OUT_DIR's own mode, owner and group to the folder that takes its place; then every
// folder of it synced, and the stage looked through once more for what was planted.
bool EXPORT_FOLDER::take_mode_and_sync(PUT& put, std::string& reason)
{
    int err = 0;
    STATUS was;
    if (put.had_old && platform::status_of_open(put.out.get(), was)) {
        if (!platform::set_owner(stage_fd_, was.uid, was.gid, err)) {
            STATUS is;
            if (platform::status_of_open(stage_fd_, is) && (is.uid != was.uid || is.gid != was.gid))
                notes_.push_back(shown_ + " could not keep its owner and group (" + system_words(err) +
                                 "): it is now this user's");
        }
        platform::set_mode_of(stage_fd_, was.mode, err);
        // In a folder with the set-group bit, what is made inside takes its group, and a
        // folder the bit too: the export's own files and folders as if made in OUT_DIR.
        if (was.mode & platform::SET_GROUP_BIT) {
            for (const std::string& name : put.files) platform::set_group_at(stage_fd_, name, was.gid);
            for (const std::string& name : put.folders) {
                std::string why;
                FD folder = folder_under(stage_fd_, name, false, why);
                STATUS st;
                if (!folder.ok() || !platform::set_owner(folder.get(), platform::UNCHANGED, was.gid, err) ||
                    !platform::status_of_open(folder.get(), st))
                    continue;
                platform::set_mode_of(folder.get(), st.mode | platform::SET_GROUP_BIT, err);
            }
        }
    } else {
        platform::set_mode_of(stage_fd_, fresh_mode_, err);
    }
    std::error_code ec;
    for (fs::recursive_directory_iterator it(stage_, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory) platform::sync_folder(it->path().string());
    platform::sync(stage_fd_, err);
    put.add_folders_of(put.carried_names);
    return !planted(put, reason);
}

// The new folder in OUT_DIR's place: one exchange of names where the system has one, two
// renames where it has none (for a moment OUT_DIR is then absent, never a mix of two
// exports; the old folder stays locked under its passing name, as the lock is on `out`).
bool EXPORT_FOLDER::exchange(PUT& put, std::string& reason)
{
    int err = 0;
    const int parent = put.parent.get();
    if (!put.had_old) {
        if (!platform::rename_at(parent, put.stage_name, parent, put.final_name, err)) {
            reason = "cannot rename " + stage_ + " to " + final_ + ": " + system_words(err);
            return false;
        }
    } else if (platform::exchange_at(parent, put.stage_name, put.final_name, err)) {
        put.old_name = put.stage_name;
    } else {
        put.old_name = "." + put.final_name + ".old" + TEMP_MARK + unique_temp_tag();
        if (!platform::rename_at(parent, put.final_name, parent, put.old_name, err)) {
            reason = "cannot rename " + final_ + " out of the way: " + system_words(err);
            return false;
        }
        if (!platform::rename_at(parent, put.stage_name, parent, put.final_name, err)) {
            reason = "cannot rename " + stage_ + " to " + final_ + ": " + system_words(err);
            platform::rename_at(parent, put.old_name, parent, put.final_name, err);
            return false;
        }
    }
    platform::sync(parent, err);
    return true;
}

// The old folder emptied: the previous export's own files and the user's entries the new
// export holds too go; what came into OUT_DIR while the export ran moves into the new one;
// an entry saved over one of the new export's is kept, and said.
void EXPORT_FOLDER::clean_up(PUT& put)
{
    if (!put.had_old) return;
    const auto own = [&](const std::string& path, int dir, const std::string& name) {
        if (put.overwritten.count(path)) return true;
        const auto found = put.own_ids.find(path);
        FILE_STAT id;
        return found != put.own_ids.end() && identity_at(dir, name, id) && id == found->second;
    };
    const auto was_carried = [&](const std::string& path) {
        for (std::string p = path;; p = fs::path(p).parent_path().generic_string()) {
            if (put.carried_names.count(p)) return true;
            if (p.find('/') == std::string::npos) return false;
        }
    };
    const int old = put.old_moved.ok() ? put.old_moved.get() : put.out.get();
    const int placed = put.placed.ok() ? put.placed.get() : stage_fd_;
    EMPTIED done;
    empty_into(old, placed, "", own, was_carried, done);
    if (!done.moved.empty())
        notes_.push_back(some_names(shown_, done.moved) + " came into " + shown_ + " while the export ran and " +
                         (done.moved.size() == 1 ? "is" : "are") + " kept in it");
    int err = 0;
    if (!platform::remove_folder_at(put.parent.get(), put.old_name, err)) {
        left_ = (put.final.parent_path() / put.old_name).string();
        if (!done.kept.empty())
            notes_.push_back(left_ + " is kept: it holds " + kept_copies(old, placed, shown_, done.kept));
    }
}

bool EXPORT_FOLDER::put_in_place(bool force, std::string& reason)
{
    if (stage_.empty() || stage_fd_ < 0) {
        reason = "nothing was written to put in place";
        return false;
    }
    collect_hash();
    PUT put;
    put.force = force;
    put.final = final_;
    put.stage = stage_;
    put.final_name = put.final.filename().string();
    put.stage_name = put.stage.filename().string();

    if (!write_manifest(put, reason)) return false;
    export_step("written");
    if (!look_again(put, reason) || !list_out_dir(put, reason)) return false;
    export_step("checked");
    if (!carry_users_files(put, reason)) return false;
    export_step("carried");
    if (!take_mode_and_sync(put, reason) || !exchange(put, reason)) return false;
    export_step("swapped");
    put.placed = folder_at(put.parent.get(), put.final_name);
    if (put.had_old) put.old_moved = folder_at(put.parent.get(), put.old_name);
    int err = 0;
    platform::remove_at(put.placed.ok() ? put.placed.get() : stage_fd_, STAGE_MARK, err);  // the stage is OUT_DIR now
    stage_.clear();
    clean_up(put);
    export_step("emptied");
    unlock();
    return true;
}

//-----------------------------------------------------------------------------
// EXPORT_FOLDER: discard
//-----------------------------------------------------------------------------

void EXPORT_FOLDER::discard()
{
    collect_hash();
    if (!stage_.empty() && stage_fd_ >= 0) {
        // Nothing in it but what the export made and links to what OUT_DIR holds; gone
        // through its handle, and its name only while it still leads to it.
        remove_all_in(stage_fd_);
        const fs::path stage(stage_);
        int err = 0;
        FD parent(platform::open_folder(stage.parent_path().string(), err));
        const std::string name = stage.filename().string();
        if (parent.ok() && still_at(parent.get(), name, stage_fd_)) platform::remove_folder_at(parent.get(), name, err);
    }
    stage_.clear();
    unlock();
}

void EXPORT_FOLDER::unlock()
{
    if (stage_fd_ < 0) return;
    platform::close(stage_fd_);
    stage_fd_ = -1;
}
