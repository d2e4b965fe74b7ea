// level_save — see the header.
//
// Index
//   What a failed save left
//   The save lock
//   What a save may replace
//   Journal
//   Stale temporaries
//   Saving: save_file, save_pair
//   The next start: finish_killed_saves, settle_stopped_saves
#include "level_save.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <new>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#include "atomic_file.h"
#include "copy_base.h"
#include "kept_copy.h"
#include "level_lock.h"
#include "level_read.h"
#include "level_watch.h"
#include "data_paths.h"
#include "memory.h"
#include "platform.h"

namespace fs = std::filesystem;

std::function<void()> between_renames;
std::function<void()> before_last_look;

std::string journal_path(const std::string& map_path, const std::string& tag) { return map_path + PAIR_MARK + tag; }

namespace {

std::string folder_of(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

bool is_plain_file(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

//-----------------------------------------------------------------------------
// What a failed save left
//-----------------------------------------------------------------------------

// What one file is now, after a save that failed, read back rather than assumed.
enum class NOW { OURS, AS_IT_WAS, CHANGED, UNREADABLE };

// A file holds this save only when this save put it there: the same bytes in a file it
// never replaced are the file as it was (or another's, when it changed).
NOW now_is(const std::string& path, const FILE_STAT& before, const std::string& ours, bool renamed)
{
    std::string text, reason;
    bool missing = false;
    const FILE_STAT id = stat_file(path);
    if (!read_level_text(path, text, reason, &missing) && !missing)
        return id == before ? NOW::AS_IT_WAS : NOW::UNREADABLE;  // a folder there before and after, say
    if (!missing && renamed && text == ours) return NOW::OURS;
    return id == before || (missing && !before.present) ? NOW::AS_IT_WAS : NOW::CHANGED;
}

const char* said(NOW n, bool both)
{
    switch (n) {
    case NOW::OURS: return both ? "hold this save" : "holds this save";
    case NOW::AS_IT_WAS: return both ? "are as they were" : "is as it was";
    case NOW::CHANGED:
        return both ? "were changed meanwhile by another program" : "was changed meanwhile by another program";
    case NOW::UNREADABLE: break;
    }
    return "cannot be read back";
}

struct WATCHED {
    std::string path;    // as the caller named it
    FILE_STAT   before;  // before the save began
    const std::string& text;  // what the save writes (the caller's, not a copy)
    bool        renamed = false;  // this save put its file in place
};

std::string left_of(const WATCHED* files, size_t n)
{
    const NOW first = now_is(files[0].path, files[0].before, files[0].text, files[0].renamed);
    if (n == 1) return files[0].path + " " + said(first, false);
    const NOW second = now_is(files[1].path, files[1].before, files[1].text, files[1].renamed);
    if (first == second) return files[0].path + " and " + files[1].path + " " + said(first, true);
    return files[0].path + " " + said(first, false) + ", " + files[1].path + " " + said(second, false);
}

// What the files are now is looked at under the save lock (taken here when the save does
// not hold it), so that no other save's rename falls between two looks.
bool fail(SAVE_FAILURE& failed, const std::string& error, const WATCHED* files, size_t n, SAVE_LOCK& lock)
{
    std::string reason;
    if (!lock.held() && !lock.timed_out()) lock.take(folder_of(files[0].path), reason);
    failed.error = error;
    failed.left = left_of(files, n);
    return false;
}

void sync_folder(const std::string& folder) { platform::sync_folder(folder); }

}  // namespace

//-----------------------------------------------------------------------------
// The save lock
//-----------------------------------------------------------------------------

bool SAVE_LOCK::take(const std::string& folder, std::string& reason)
{
    release();
    timed_out_ = false;
    int err = 0;
    fd_ = platform::open_folder(folder, err);
    if (fd_ == platform::NO_FILE) {
        reason = "cannot open the folder " + folder + " to lock it";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SAVE_LOCK_WAIT_MS);
    for (;;) {
        const platform::LOCKED got = platform::lock(fd_, true, false, err);
        if (got == platform::LOCKED::TAKEN) break;
        if (got == platform::LOCKED::FAILED) {
            // A folder whose system keeps no locks: nothing would keep another save out.
            reason = "cannot lock the folder " + folder + ": " + platform::system_words(err);
            release();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            release();
            timed_out_ = true;
            reason = "another save in " + folder + " did not finish within " +
                     std::to_string(SAVE_LOCK_WAIT_MS / 1000) + " s";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SAVE_LOCK::release()
{
    if (fd_ != platform::NO_FILE) platform::close(fd_);  // drops the lock
    fd_ = platform::NO_FILE;
}

//-----------------------------------------------------------------------------
// What a save may replace
//-----------------------------------------------------------------------------

namespace {

// The files this process expects, by the path its saves are given; the frame and the
// recovery copy's writer save from two threads.
struct EXPECTED {
    std::mutex                     mutex;
    std::map<std::string, FILE_ID> files;
};

EXPECTED& expected()
{
    static EXPECTED e;
    return e;
}

// After `path` was replaced by `bytes` through the temporary file whose stat, before its
// rename, was `temp`: what was written is expected from here on. A file another program
// renamed in at once has another inode, and the stat of ours then matches nothing there.
// `hash`, when given, is hash_as_file(bytes), taken already.
void wrote(const std::string& path, const FILE_STAT& temp, const std::string& bytes, const uint64_t* hash = nullptr)
{
    FILE_ID had;
    if (!expected_file(path, had)) return;
    FILE_ID id;
    id.stat = stat_file(path);
    if (id.stat.ino != temp.ino || id.stat.dev != temp.dev) id.stat = temp;
    id.hash = hash ? *hash : hash_as_file(bytes);
    expect_file(path, id);
}

}  // namespace

bool is_as_expected(const std::string& path)
{
    FILE_ID want;
    if (!expected_file(path, want)) return true;
    const FILE_STAT now = stat_file(path);
    if (!now.present || now == want.stat) return true;
    return want.stat.present && hash_file(path) == want.hash;
}

void expect_file(const std::string& path, const FILE_ID& id)
{
    std::lock_guard<std::mutex> hold(expected().mutex);
    expected().files[path] = id;
}

void forget_expected(const std::string& path)
{
    std::lock_guard<std::mutex> hold(expected().mutex);
    expected().files.erase(path);
}

bool expected_file(const std::string& path, FILE_ID& id)
{
    std::lock_guard<std::mutex> hold(expected().mutex);
    const auto it = expected().files.find(path);
    if (it == expected().files.end()) return false;
    id = it->second;
    return true;
}

EXPECT_AS_NOW::EXPECT_AS_NOW(const std::vector<std::string>& paths) : paths_(paths)
{
    for (const std::string& p : paths_) expect_file(p, identify(p));
}

EXPECT_AS_NOW::~EXPECT_AS_NOW()
{
    for (const std::string& p : paths_) forget_expected(p);
}

//-----------------------------------------------------------------------------
// Journal
//-----------------------------------------------------------------------------

namespace {

constexpr char JOURNAL_HEAD[] = "tirna level save";
// A journal holds a few numbers and two paths: a larger file at such a name is none.
constexpr uint64_t JOURNAL_BOUND = 16 << 10;

struct JOURNAL {
    struct ONE {
        unsigned long long size = 0;
        uint64_t           hash = 0;
        std::string        target;  // the file replaced, links followed
    };
    std::string tag;
    ONE         map, mob;
    ONE         mob_before;  // the mob file the save replaces, JOURNAL_REPLACED_HASH (hash_file; no target); size 0 and hash 0: none there
};

std::string journal_text(const JOURNAL& j)
{
    std::ostringstream out;
    out << JOURNAL_HEAD << "\ntag " << j.tag << "\n";
    for (const JOURNAL::ONE* one : {&j.map, &j.mob})
        out << one->size << " " << std::hex << one->hash << std::dec << " " << one->target << "\n";
    out << "was " << j.mob_before.size << " " << std::hex << j.mob_before.hash << std::dec << "\n";
    return out.str();
}

bool parse_journal(const std::string& text, JOURNAL& j)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != JOURNAL_HEAD) return false;
    if (!std::getline(in, line) || line.compare(0, 4, "tag ") != 0) return false;
    j.tag = line.substr(4);
    for (JOURNAL::ONE* one : {&j.map, &j.mob}) {
        if (!std::getline(in, line)) return false;
        std::istringstream fields(line);
        if (!(fields >> one->size >> std::hex >> one->hash >> std::dec)) return false;
        fields.get();  // the blank before the name
        std::getline(fields, one->target);
        if (one->target.empty()) return false;
    }
    if (!std::getline(in, line)) return false;
    std::istringstream was(line);
    std::string word;
    if (!(was >> word >> j.mob_before.size >> std::hex >> j.mob_before.hash) || word != "was") return false;
    return !j.tag.empty();
}

JOURNAL::ONE one_of(const std::string& text, uint64_t hash, const std::string& target)
{
    return {text.size(), hash, target};
}

// The size and hash_file of what stands at `path` now, for mob_before; size 0 and hash 0
// when nothing is there. An expected file whose stat has not moved is not read again.
JOURNAL::ONE as_file_now(const std::string& path)
{
    const FILE_STAT now = stat_file(path);
    if (!now.present) return {};
    FILE_ID want;
    const uint64_t hash = expected_file(path, want) && want.stat == now ? want.hash : hash_file(path);
    return {static_cast<unsigned long long>(now.size), hash, ""};
}

// The journal's own form of a file's hash (JOURNAL_HASH of its bytes), for its records of
// what a save wrote; 0 when the file cannot be read.
uint64_t journal_hash(const std::string& path)
{
    std::string text, reason;
    return read_level_text(path, text, reason) ? hash_in(JOURNAL_HASH, text) : 0;
}

// True when the file is what the record says, its hash taken as the record's was (what a
// save wrote: journal_hash; what it found, mob_before: hash_file). A file not there holds
// the "none" of mob_before.
bool holds(const std::string& path, const JOURNAL::ONE& one,
           const std::function<uint64_t(const std::string&)>& hash = journal_hash)
{
    if (!stat_file(path).present) return one.size == 0 && one.hash == 0;
    return file_holds(path, one.size, one.hash, hash);
}

// True when both files are there and hold the same bytes: a copy of one beside the other
// would keep nothing.
bool same_bytes_as(const std::string& a, const std::string& b)
{
    const FILE_STAT sb = stat_file(b);
    return sb.present && file_holds(a, static_cast<uint64_t>(sb.size), hash_file(b));
}

// The pairs a level folder's saves write: the level files, and the recovery copy's.
struct PAIR_FILES {
    std::string map, mob;
};
std::vector<PAIR_FILES> pairs_of(const std::string& data_dir)
{
    return {{map_file_path(data_dir), mob_file_path(data_dir)},
            {unsaved_map_file_path(data_dir), unsaved_mob_file_path(data_dir)}};
}

// The pair whose journal `name` would be, or null: "<map file>.pair-<tag>" with a tag of
// unique_temp_tag's form are the only names a save gives its journal. A journal's own
// temporary file, which a kill left before it was ever renamed in place, is none; nor is
// "notes.pair-old", the user's.
const PAIR_FILES* pair_of_journal(const std::vector<PAIR_FILES>& pairs, const std::string& name)
{
    if (name.find(TEMP_MARK) != std::string::npos) return nullptr;
    for (const PAIR_FILES& p : pairs) {
        const std::string head = fs::path(p.map).filename().string() + PAIR_MARK;
        if (name.compare(0, head.size(), head) == 0 && has_temp_tag(std::string(TEMP_MARK) + name.substr(head.size())))
            return &p;
    }
    return nullptr;
}

bool is_journal_name(const std::string& name) { return pair_of_journal(pairs_of(DATA_DIR), name) != nullptr; }

// True when `name`, in the level folder of `data_dir`, is a file this program writes
// there through a temporary: the level files, the recovery copy, its base and base world, the copy
// kept of a corrupt map, the lock's line, the copies kept beside the files of each pair,
// and a journal. Only their temporaries are its own to remove at the start.
bool writes_through_temp(const std::string& data_dir, const std::string& name)
{
    if (is_journal_name(name)) return true;
    const auto named = [&](const std::string& path) { return fs::path(path).filename().string() == name; };
    for (const std::string& p : {copy_base_path(data_dir), copy_was_map_path(data_dir), copy_was_mob_path(data_dir),
                                 corrupt_file_path(data_dir), lock_file_path(data_dir)})
        if (named(p)) return true;
    for (const PAIR_FILES& pair : pairs_of(data_dir))
        for (const std::string* file : {&pair.map, &pair.mob}) {
            if (named(*file)) return true;
            for (const char* mark : KEPT_MARKS)
                if (named(kept_copy_temp_target(*file, mark))) return true;
        }
    return false;
}
std::string journal_tag(const std::string& name) { return name.substr(name.rfind(PAIR_MARK) + sizeof PAIR_MARK - 1); }

// The tags of the journals in `folder`.
std::vector<std::string> journal_tags(const std::string& folder)
{
    std::vector<std::string> tags;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (is_journal_name(name)) tags.push_back(journal_tag(name));
    }
    return tags;
}

}  // namespace

//-----------------------------------------------------------------------------
// Stale temporaries
//-----------------------------------------------------------------------------

void remove_stale_temps(const std::string& target, const std::string& journal_dir)
{
    const std::string folder = folder_of(target);
    const std::string base = fs::path(target).filename().string();
    const std::string ours = base + TEMP_MARK;
    // The older writers' fixed name was only ever the level files'.
    const bool level_file = base == fs::path(map_file_path()).filename().string() ||
                            base == fs::path(mob_file_path()).filename().string();
    const std::vector<std::string> pending = journal_tags(journal_dir);
    std::vector<std::string> stale;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        const bool old = level_file && name == base + OLD_TEMP_MARK;
        if (!old && (name.compare(0, ours.size(), ours) != 0 || !has_temp_tag(name))) continue;
        const std::string tag = old ? "" : name.substr(ours.size());
        bool journaled = false;
        for (const std::string& t : pending) journaled = journaled || (!tag.empty() && t == tag);
        if (!journaled && is_stale_temp(e.path().string())) stale.push_back(e.path().string());
    }
    for (const std::string& path : stale) fs::remove(path, ec);
}

//-----------------------------------------------------------------------------
// Saving
//-----------------------------------------------------------------------------

namespace {

// What a save that ran out of memory says: the files looked at again when that is still
// possible.
bool out_of_memory(SAVE_FAILURE& failed, const WATCHED* files, size_t n)
{
    failed.error = files[0].path + ": not enough memory for the save";
    try {
        failed.left = left_of(files, n);
    } catch (const std::bad_alloc&) {
        failed.left = "what the files hold now could not be looked at (not enough memory)";
    }
    return false;
}

bool save_file_as_told(const std::string& path, const std::string& text, const BEFORE_WRITING& before,
                       SAVE_FAILURE& failed);
bool save_pair_as_told(const std::string& map_path, const std::string& map_text, const std::string& mob_path,
                       const std::string& mob_text, const BEFORE_WRITING& before, SAVE_FAILURE& failed,
                       const SIDE_FILE* first);

}  // namespace

// A save never ends the program: memory that runs out part-way is a failed save like
// any other, with what the files are now.
bool save_file(const std::string& path, const std::string& text, const BEFORE_WRITING& before, SAVE_FAILURE& failed)
{
    const FILE_STAT was = stat_file(path);
    try {
        return save_file_as_told(path, text, before, failed);
    } catch (const std::bad_alloc&) {
        const WATCHED watched[1] = {{path, was, text}};
        return out_of_memory(failed, watched, 1);
    }
}

bool save_pair(const std::string& map_path, const std::string& map_text, const std::string& mob_path,
               const std::string& mob_text, const BEFORE_WRITING& before, SAVE_FAILURE& failed,
               const SIDE_FILE* first)
{
    const FILE_STAT map_was = stat_file(map_path), mob_was = stat_file(mob_path);
    try {
        return save_pair_as_told(map_path, map_text, mob_path, mob_text, before, failed, first);
    } catch (const std::bad_alloc&) {
        const WATCHED watched[2] = {{map_path, map_was, map_text}, {mob_path, mob_was, mob_text}};
        return out_of_memory(failed, watched, 2);
    }
}

std::function<void()> after_building_texts;

bool save_pair_built(const std::string& map_path, const std::string& mob_path, const BUILD_TEXTS& build,
                     const BEFORE_WRITING& before, SAVE_FAILURE& failed, const SIDE_FILE* first, LEVELTEXT* wrote)
{
    std::string map_text, mob_text;
    try {
        build(map_text, mob_text);
        if (after_building_texts) after_building_texts();
    } catch (const std::bad_alloc&) {
        std::string().swap(map_text);  // what was built goes, so that the look has room
        std::string().swap(mob_text);
        failed = SAVE_FAILURE{};
        const WATCHED watched[2] = {{map_path, stat_file(map_path), map_text}, {mob_path, stat_file(mob_path), mob_text}};
        return out_of_memory(failed, watched, 2);
    }
    if (!save_pair(map_path, map_text, mob_path, mob_text, before, failed, first)) return false;
    if (wrote) {
        wrote->map.swap(map_text);
        wrote->mob.swap(mob_text);
    }
    return true;
}

namespace {

// What a pair save records of the two texts it writes: their hashes in the journal's form,
// and, for a file whose writer expects it (expect_file), the hash it holds once replaced.
// Each is a pass over every byte, with millions of mobs as long as the writes themselves:
// they are taken on a thread of their own while the bytes go to disk.
struct TEXT_HASHES {
    uint64_t journal[2] = {};
    uint64_t as_file[2] = {};
    bool     as_file_taken[2] = {};
};

TEXT_HASHES hashes_of(const std::string* const texts[2], const bool expected[2])
{
    TEXT_HASHES h;
    for (int i = 0; i < 2; ++i) {
        h.journal[i] = hash_in(JOURNAL_HASH, *texts[i]);
        if (!expected[i]) continue;
        h.as_file[i] = hash_as_file(*texts[i]);
        h.as_file_taken[i] = true;
    }
    return h;
}

// The hashes, begun on their own thread when one can be had, here and now otherwise.
std::future<TEXT_HASHES> hash_meanwhile(const std::string& map_text, const std::string& map_path,
                                        const std::string& mob_text, const std::string& mob_path)
{
    FILE_ID had;
    const std::string* texts[2] = {&map_text, &mob_text};
    const bool expected[2] = {expected_file(map_path, had), expected_file(mob_path, had)};
    try {
        return std::async(std::launch::async, [texts, expected] { return hashes_of(texts, expected); });
    } catch (const std::system_error&) {
        std::promise<TEXT_HASHES> now;
        now.set_value(hashes_of(texts, expected));
        return now.get_future();
    }
}

bool save_file_as_told(const std::string& path, const std::string& text, const BEFORE_WRITING& before,
                       SAVE_FAILURE& failed)
{
    failed = SAVE_FAILURE{};
    WATCHED watched[1] = {{path, stat_file(path), text}};
    std::string reason;
    SAVE_LOCK lock;
    if (before && !before(path, reason)) return fail(failed, path + ": " + reason, watched, 1, lock);
    // As in a pair save: the temporary file is made, and what killed saves left removed,
    // under the save lock; a folder that cannot be locked (missing, unreadable, another
    // save holding on) stops the save before anything is written.
    const std::string folder = folder_of(path);
    if (!lock.take(folder, reason)) return fail(failed, path + ": " + reason, watched, 1, lock);
    ATOMIC_FILE file;
    if (!file.open(path, LINKS::FOLLOW, reason)) return fail(failed, reason, watched, 1, lock);
    remove_stale_temps(file.target(), folder);
    lock.release();
    file.write(text);
    if (!file.finish(reason)) return fail(failed, reason, watched, 1, lock);
    // The last look and the rename under the lock, as in a pair save.
    if (!lock.take(folder, reason)) return fail(failed, path + ": " + reason, watched, 1, lock);
    if (!is_as_expected(path)) {
        failed.changed = true;
        return fail(failed, path + ": " + CHANGED_WHILE_SAVING, watched, 1, lock);
    }
    const FILE_STAT temp = stat_file(file.temp());
    if (!file.commit(reason)) return fail(failed, reason, watched, 1, lock);
    wrote(path, temp, text);
    return true;
}

bool save_pair_as_told(const std::string& map_path, const std::string& map_text, const std::string& mob_path,
                       const std::string& mob_text, const BEFORE_WRITING& before, SAVE_FAILURE& failed,
                       const SIDE_FILE* first)
{
    failed = SAVE_FAILURE{};
    SAVE_LOCK lock;
    const std::string* paths[2] = {&map_path, &mob_path};
    for (const std::string* p : paths) {
        const fs::path folder = fs::path(*p).parent_path();
        std::error_code ec;
        if (!folder.empty()) fs::create_directories(folder, ec);
        if (ec) {
            const WATCHED none[2] = {{map_path, {}, map_text}, {mob_path, {}, mob_text}};
            const std::string why = "cannot make the folder " + folder.string() + ": " + ec.message();
            return fail(failed, *p + ": " + why, none, 2, lock);
        }
    }
    WATCHED watched[2] = {{map_path, stat_file(map_path), map_text}, {mob_path, stat_file(mob_path), mob_text}};
    const std::string folder = folder_of(map_path);
    const std::string tag = unique_temp_tag();
    std::string reason;
    ATOMIC_FILE files[2];
    ATOMIC_FILE side;  // `first`'s

    for (const std::string* p : paths)
        if (before && !before(*p, reason)) return fail(failed, *p + ": " + reason, watched, 2, lock);
    std::future<TEXT_HASHES> hashing = hash_meanwhile(map_text, map_path, mob_text, mob_path);
    // The temporary files are made under the lock, so that a cleaner never meets one in
    // the moment between its creation and its own lock.
    if (!lock.take(folder, reason)) return fail(failed, map_path + ": " + reason, watched, 2, lock);
    for (int i = 0; i < 2; ++i)
        if (!files[i].open(*paths[i], LINKS::FOLLOW, reason, tag)) return fail(failed, reason, watched, 2, lock);
    if (first && !side.open(first->path, LINKS::REPLACE, reason, tag)) return fail(failed, reason, watched, 2, lock);
    lock.release();
    files[0].write(map_text);
    files[1].write(mob_text);
    for (ATOMIC_FILE& f : files)
        if (!f.finish(reason)) return fail(failed, reason, watched, 2, lock);
    if (first) {
        side.write(first->text);
        if (!side.finish(reason)) return fail(failed, reason, watched, 2, lock);
    }

    // The hashes are done by now as a rule (they ran beside the writes and syncs); waited
    // for here, so that no thread of this save is running past this point, where a test
    // seam may fork another editor.
    hashing.wait();
    if (before_last_look) before_last_look();
    if (!lock.take(folder, reason)) return fail(failed, map_path + ": " + reason, watched, 2, lock);
    // The last look: what another save renamed in since this one began is not replaced.
    const std::string* looked[3] = {&map_path, &mob_path, first ? &first->path : nullptr};
    for (const std::string* p : looked) {
        if (!p || is_as_expected(*p)) continue;
        failed.changed = true;
        return fail(failed, *p + ": " + CHANGED_WHILE_SAVING, watched, 2, lock);
    }
    const FILE_STAT temps[2] = {stat_file(files[0].temp()), stat_file(files[1].temp())};
    for (ATOMIC_FILE& f : files) remove_stale_temps(f.target(), folder);
    if (first) {
        const FILE_STAT side_temp = stat_file(side.temp());
        if (!side.commit(reason)) return fail(failed, reason, watched, 2, lock);
        wrote(first->path, side_temp, first->text);
    }
    const TEXT_HASHES hashed = hashing.get();
    JOURNAL j;
    j.tag = tag;
    j.map = one_of(map_text, hashed.journal[0], files[0].target());
    j.mob = one_of(mob_text, hashed.journal[1], files[1].target());
    // The mob file as the second rename will find it: a start that finds another there
    // must not rename over it. Its hash is the one its reader took when it is still that
    // file; otherwise it is hashed a block at a time, never held whole.
    j.mob_before = as_file_now(mob_path);
    const std::string journal = journal_path(map_path, tag);
    if (!write_file_atomic(journal, journal_text(j), LINKS::REPLACE, reason))
        return fail(failed, reason, watched, 2, lock);
    std::error_code ec;
    watched[0].renamed = files[0].commit(reason);
    if (!watched[0].renamed) {
        fs::remove(journal, ec);
        return fail(failed, reason, watched, 2, lock);
    }
    if (std::getenv(STOP_BETWEEN_RENAMES_ENV)) std::_Exit(KILLED_BETWEEN_RENAMES);
    if (between_renames) between_renames();
    const bool mob_saved = watched[1].renamed = files[1].commit(reason);
    // Each commit synced its folder; a journal whose removal a power cut undid names a
    // save with nothing left to finish, which the next start just removes.
    fs::remove(journal, ec);
    wrote(map_path, temps[0], map_text, hashed.as_file_taken[0] ? &hashed.as_file[0] : nullptr);
    if (!mob_saved) return fail(failed, reason, watched, 2, lock);
    wrote(mob_path, temps[1], mob_text, hashed.as_file_taken[1] ? &hashed.as_file[1] : nullptr);
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// The next start
//-----------------------------------------------------------------------------

namespace {

struct START {
    MEMORY&     mem;
    std::string folder;  // the level folder
};

void notice(START& s, const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    tell(s.mem, line);
    s.mem.notices.push_back(text);
}

// A journal that cannot be read names its tag all the same: the temporary files of that
// tag in the level folder are kept beside the files they were for. Only those, a killed
// save's by their tag, show the journal for this program's: then it goes once they are
// kept. With none it is not known for one, and stays where it is.
void keep_by_tag(START& s, const std::string& journal, const std::string& tag, const std::string& why)
{
    std::vector<std::string> temps;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(s.folder, ec)) {
        const std::string name = e.path().filename().string();
        const std::string end = TEMP_MARK + tag;
        if (name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0)
            temps.push_back(e.path().string());
    }
    if (temps.empty()) {
        tell(s.mem, "not a journal of a save: " + why + "; it is left as it is");
        return;
    }
    std::string kept_list, reason;
    bool all_kept = true;
    for (const std::string& t : temps) {
        if (!is_unlocked_temp(t)) return;  // a live writer holds it
        KEPT kept;
        const std::string target = t.substr(0, t.size() - (sizeof TEMP_MARK - 1) - tag.size());
        if (same_bytes_as(t, target)) {
            fs::remove(t, ec);  // what it wrote is the file as it stands: nothing to keep
        } else if (keep_copy_of(t, target, KEPT_UNFINISHED, kept, reason)) {
            fs::remove(t, ec);
            kept_list += (kept_list.empty() ? "" : ", ") + kept.name;
        } else {
            all_kept = false;
        }
    }
    if (all_kept) fs::remove(journal, ec);
    std::string what;
    if (!kept_list.empty()) what = "What it wrote was kept, untouched, in " + kept_list + ".";
    if (!all_kept) what += (what.empty() ? "" : " ") + std::string("Some of it could not be kept (") + reason +
                           ") and stays where it is.";
    tell(s.mem, "the journal " + journal + " cannot be read: " + why);
    what += (what.empty() ? "" : " ") + std::string("The files it was writing are left as they are.");
    notice(s, "A save was stopped before it was through, and its journal " + journal + " cannot be read.\n" + what);
}

void finish_one(START& s, const std::string& journal, const std::string& tag)
{
    std::string text, reason;
    JOURNAL j;
    if (!read_level_text(journal, text, reason, nullptr, JOURNAL_BOUND))
        return keep_by_tag(s, journal, tag, reason);
    if (!parse_journal(text, j) || j.tag != tag)
        return keep_by_tag(s, journal, tag, journal + ": not in the form a save writes");
    // A journal names the two level files of its folder (where their links lead) and
    // nothing else: one that names any other file is not a save's, and nothing it names
    // is touched.
    std::error_code same;
    const auto resolved = [&same](const std::string& p) { return fs::weakly_canonical(p, same); };
    const std::vector<PAIR_FILES> pairs = pairs_of(s.mem.data_dir);
    const PAIR_FILES* pair = pair_of_journal(pairs, fs::path(journal).filename().string());
    if (!pair || resolved(j.map.target) != resolved(pair->map) || resolved(j.mob.target) != resolved(pair->mob)) {
        notice(s, journal + " names files that are not the level files of " + s.folder + " (" + j.map.target +
                      ", " + j.mob.target + "): it is no journal of a save here, and is left as it is; nothing it "
                      "names was touched.\nMove it out of " + s.folder + " to keep it: while it stays there, every start "
                      "tells of it again.");
        return;
    }
    const std::string map_temp = temp_path(j.map.target, tag), mob_temp = temp_path(j.mob.target, tag);
    const bool mob_left = is_plain_file(mob_temp), map_left = is_plain_file(map_temp);
    // Under the save lock a journal is always a stopped save's: a live one writes, uses and
    // removes its journal holding that lock. Whatever process the tag names now (after a
    // reboot, another), only a lock on its temporary file would say a writer holds it.
    if ((mob_left && !is_unlocked_temp(mob_temp)) || (map_left && !is_unlocked_temp(map_temp))) return;
    std::error_code ec;
    const bool map_ours = holds(j.map.target, j.map);
    bool done = true;
    const bool mob_unchanged = holds(j.mob.target, j.mob_before, hash_file);
    const bool mob_whole = mob_left && holds(mob_temp, j.mob);
    std::string not_renamed;  // why a whole mob temporary file could not be put in place
    if (mob_left && map_ours && mob_unchanged && mob_whole) {
        // The map file is this save's, the mob temporary file whole: the second rename is
        // all that was missing.
        int err = 0;
        if (platform::replace(mob_temp, j.mob.target, err)) {
            sync_folder(folder_of(j.mob.target));
            notice(s, "The last save was stopped between its two files: " + j.map.target + " was saved, " +
                          j.mob.target + " was not.\nThe save has been finished now: " + j.mob.target +
                          " holds that save's mobs.");
            fs::remove(map_temp, ec);
            fs::remove(journal, ec);
            sync_folder(s.folder);
            return;
        }
        not_renamed = platform::system_words(err);
    }
    if (mob_left) {
        // What the save wrote cannot be shown to belong with the files as they are now
        // (the map file is another, the temporary file not whole): it is kept, not used,
        // and each file is told: replaced by that save or not, and where its bytes went.
        const bool before_first = map_left && !map_ours;  // neither file was replaced
        std::string lines;
        for (const auto& [temp, target, left, is_map] : {std::tuple{map_temp, j.map.target, map_left, true},
                                                         std::tuple{mob_temp, j.mob.target, true, false}}) {
            std::string line = target + ": ";
            if (is_map && !map_left) line += map_ours ? "replaced by that save" : "saved again since, not by that save";
            else if (!is_map && !mob_unchanged) line += "not replaced, and changed since by another save or program";
            else line += "not replaced";
            if (left) {
                const bool whole = is_map ? holds(temp, j.map) : mob_whole;
                const std::string what = whole ? "what the save wrote for it" : "what is left of what the save wrote for it";
                KEPT kept;
                std::string why;
                if (same_bytes_as(temp, target)) {
                    fs::remove(temp, ec);
                    line += "; " + what + " is the same as the file, so nothing was kept";
                } else if (keep_copy_of(temp, target, KEPT_UNFINISHED, kept, why)) {
                    fs::remove(temp, ec);
                    line += "; " + what + " is kept, untouched, " + (kept.again ? "already " : "") + "in " + kept.name;
                } else {
                    done = false;
                    reason = why;
                    line += "; " + what + " could not be kept (" + why + ") and stays as " + temp;
                }
            }
            lines += "\n" + line + ".";
        }
        const std::string why = before_first     ? " before it replaced either file"
                                : !map_ours      ? ", and " + j.map.target + " was saved again since"
                                : !mob_unchanged ? " between its two files, and " + j.mob.target + " was changed since"
                                : mob_whole      ? " between its two files, and its mob file " + mob_temp +
                                                  " could not be put in place (" + not_renamed + ")"
                                                 : " between its two files, and the mob file it was writing, " +
                                                  mob_temp + ", is not what it wrote (cut or changed since)";
        notice(s, "A save of " + j.map.target + " and " + j.mob.target + " was stopped" + why + "." + lines);
    } else if (map_left) {
        // Stopped before its first rename with the mob file already moved: cannot be.
        // Left before it: the files on disk are the last whole pair; the map temporary
        // file is the half of a save that never took effect.
        fs::remove(map_temp, ec);
    }
    if (done) {
        fs::remove(journal, ec);
        sync_folder(s.folder);
    }
}

// The writers before temporary names were unique left "0.tmp" and "0M.tmp": a mob file's
// temporary file alone is the second half of a pair whose map file was renamed, but
// nothing says it belongs with the map file as it is now, so it is kept, not used.
// True when it could not be kept and must stay where it is.
bool old_temps(START& s)
{
    const std::string mob = mob_file_path(s.mem.data_dir);
    const std::string map_temp = map_file_path(s.mem.data_dir) + OLD_TEMP_MARK, mob_temp = mob + OLD_TEMP_MARK;
    std::error_code ec;
    if (!is_stale_temp(mob_temp) || is_plain_file(map_temp) || fs::file_size(mob_temp, ec) == 0 || ec) return false;
    KEPT kept;
    std::string reason;
    if (!keep_copy_of(mob_temp, mob, KEPT_UNFINISHED, kept, reason)) {
        notice(s, mob_temp + " is what a save stopped between its two files had written for " + mob +
                      ".\nIt could not be kept (" + reason + ") and stays where it is.");
        return true;
    }
    fs::remove(mob_temp, ec);
    notice(s, mob_temp + " is what a save stopped between its two files had written for " + mob +
                  ".\nIt was kept, untouched, in " + kept.name + "; " + mob + " is left as it is.");
    return false;
}

}  // namespace

void finish_killed_saves(MEMORY& mem, DEBUG* debug)
{
    if (!mem.debug) mem.debug = debug;
    START s{mem, level_dir_path(mem.data_dir)};
    std::error_code ec;
    if (!fs::is_directory(s.folder, ec)) return;
    SAVE_LOCK lock;
    std::string reason;
    if (!lock.take(s.folder, reason)) {
        tell(mem, "what a stopped save left is not looked at: " + reason);
        return;
    }
    std::vector<std::string> journals;  // looked at once the listing is over, as they change the folder
    for (const auto& e : fs::directory_iterator(s.folder, ec))
        if (is_journal_name(e.path().filename().string()) && is_plain_file(e.path().string()))
            journals.push_back(e.path().string());
    for (const std::string& j : journals) finish_one(s, j, journal_tag(fs::path(j).filename().string()));
    const bool old_mob_stays = old_temps(s);
    std::vector<std::string> targets;
    for (const auto& e : fs::directory_iterator(s.folder, ec)) {
        const std::string name = e.path().filename().string();
        const size_t at = name.rfind(TEMP_MARK);
        if (at != std::string::npos && at > 0 && has_temp_tag(name) &&
            writes_through_temp(mem.data_dir, name.substr(0, at)))
            targets.push_back((fs::path(s.folder) / name.substr(0, at)).string());
    }
    for (const std::string& level : {map_file_path(mem.data_dir), mob_file_path(mem.data_dir)})
        if (is_plain_file(level + OLD_TEMP_MARK)) targets.push_back(level);
    for (const std::string& t : targets)
        if (!(old_mob_stays && t == mob_file_path(mem.data_dir))) remove_stale_temps(t, s.folder);
}

std::vector<std::string> settle_stopped_saves(const std::string& data_dir)
{
    // A world record is large for a thread's stack (a Windows thread has 1 MB): on the heap.
    auto mem = std::make_unique<MEMORY>();
    mem->quiet = true;  // told by the command, through what comes back
    mem->data_dir = data_dir;
    finish_killed_saves(*mem, nullptr);
    return mem->notices;
}
