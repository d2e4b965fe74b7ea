// tiled_export_folder — see the header.
//
// Sections:
//   Hashes and the manifest
//   What changed since the last export
//   EXPORT_FOLDER
#include "tiled_export_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "atomic_file.h"
#include "tiled_file.h"
#include "tiled_layout.h"

namespace fs = std::filesystem;

namespace {

constexpr char MANIFEST_HEADER[] = "# tirna export-tiled: the files of this export and their FNV-1a hashes";

// The files a later export compares: what Tiled edits and saves.
bool listed_kind(const std::string& name)
{
    const std::string ext = fs::path(name).extension().string();
    return ext == ".tmx" || ext == ".tsx" || ext == ".world";
}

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

std::string system_words(int err) { return std::strerror(err); }

// One rename that swaps two folders; false with errno when the system has none.
bool exchange(const std::string& a, const std::string& b)
{
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
#else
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

// A folder of ours that a killed export left: no live export holds its lock, and the
// process its name tells of is gone (a live one may not have locked it yet). Only such a
// one is removed; a live export's, or a link of the name, is left alone.
void remove_if_stale(const fs::path& folder)
{
    if (made_by_live_process(folder.string())) return;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    ::close(fd);
}

}  // namespace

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

std::string content_hash(const std::string& bytes)
{
    unsigned long long h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", h);
    return hex;
}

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

EXPORT_CHANGES changes_since_export(const std::string& out_dir)
{
    EXPORT_CHANGES changes;
    std::error_code ec;
    if (!fs::is_directory(out_dir, ec)) return changes;
    for (fs::directory_iterator it(out_dir, ec), end; !ec && it != end; it.increment(ec))
        if (export_entry(it->path().filename().string())) changes.export_named.push_back(it->path().filename().string());
    std::sort(changes.export_named.begin(), changes.export_named.end());

    std::string reason;
    std::map<std::string, std::string> hashes;
    const fs::path out(out_dir);
    if (!read_manifest(out, hashes)) return changes;
    changes.manifest = true;
    for (const auto& [name, hash] : hashes) {
        if (!listed_kind(name)) continue;
        const fs::path path = out / name;
        if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) continue;
        std::string bytes;
        if (!read_named_file(path.string(), NAMED_LINK::REFUSE, bytes, reason) || content_hash(bytes) != hash)
            changes.changed.push_back(name);
    }
    return changes;
}

//-----------------------------------------------------------------------------
// EXPORT_FOLDER
//-----------------------------------------------------------------------------

bool EXPORT_FOLDER::begin(const std::string& out_dir, std::string& reason)
{
    discard();
    listed_.clear();
    left_.clear();
    std::error_code ec;
    if (fs::is_symlink(out_dir, ec) && !fs::exists(out_dir, ec)) {
        reason = out_dir + " is a link to nothing; name a folder, or remove the link";
        return false;
    }
    const fs::path final = resolved_folder(out_dir);
    final_ = final.string();
    // The swap replaces the folder itself: the working folder would be left standing in
    // the removed old export, and the root has no folder beside it.
    if (!final.has_parent_path() || final == final.root_path() || final == resolved_folder(".")) {
        reason = out_dir + " is " + (final == resolved_folder(".") ? "the working folder" : "the root") +
                 "; an export replaces its folder whole: name it from the folder above";
        return false;
    }
    const fs::file_status st = fs::status(final, ec);
    if (fs::exists(st) && !fs::is_directory(st)) {
        reason = out_dir + " is not a folder";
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
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (own_sibling(final, it->path().filename().string())) remove_if_stale(it->path());
    const std::string stage = (parent / ("." + final.filename().string() + TEMP_MARK + unique_temp_tag())).string();
    if (::mkdir(stage.c_str(), 0777) != 0) {
        reason = "cannot make the folder " + stage + " beside " + out_dir + ": " + system_words(errno);
        return false;
    }
    // Held until the folder is in place or gone: it tells a live export's folder from
    // one a killed export left, and goes with the process however it ends.
    lock_fd_ = ::open(stage.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock_fd_ >= 0) flock(lock_fd_, LOCK_EX);
    stage_ = stage;
    return true;
}

bool EXPORT_FOLDER::write(const std::string& name, const std::string& bytes, std::string& reason)
{
    collect_hash();
    if (!write_file_atomic((fs::path(stage_) / name).string(), bytes, LINKS::REPLACE, reason)) return false;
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
    if (stage_.empty()) {
        reason = "nothing was written to put in place";
        return false;
    }
    collect_hash();
    const fs::path final(final_), stage(stage_);
    std::error_code ec;
    // Every file of the new export goes into the manifest, so the next export knows its
    // own from the user's; those written through write() were hashed as they went out.
    std::vector<std::string> written;
    entries_under(stage, stage, written, ec);
    if (ec) {
        reason = "cannot list " + stage_ + ": " + ec.message();
        return false;
    }
    for (const std::string& name : written) {
        if (listed_.count(name)) continue;
        std::ifstream in(stage / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            reason = "cannot read back " + (stage / name).string();
            return false;
        }
        listed_[name] = content_hash(bytes);
    }
    if (!write(TILED_MANIFEST, manifest_text(listed_), reason)) return false;
    std::set<std::string> files(written.begin(), written.end()), folders;
    files.insert(TILED_MANIFEST);
    for (const std::string& name : files)
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
            folders.insert(up.generic_string());
    // Where the new export needs the name: the file itself, a folder it writes into, or
    // a file standing where it has a folder.
    const auto in_the_way = [&](const std::string& name) {
        if (files.count(name) || folders.count(name)) return true;
        for (fs::path up = fs::path(name).parent_path(); !up.empty(); up = up.parent_path())
            if (files.count(up.generic_string())) return true;
        return false;
    };

    const bool had_old = fs::exists(fs::symlink_status(final, ec));
    // The user's own entries go along with the new export, and back if it cannot go in.
    std::vector<std::string> moved;
    const auto move_back = [&] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            if (::rename((stage / *it).c_str(), (final / *it).c_str()) != 0) holds_user_ = true;
        if (holds_user_) reason += "; what could not be moved back is kept in " + stage_;
    };
    if (had_old) {
        std::map<std::string, std::string> previous;  // the old export's own files
        if (read_manifest(final, previous)) previous[TILED_MANIFEST] = "";
        std::vector<std::string> own, replaced;
        std::set<std::string> export_named;
        for (fs::directory_iterator it(final, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            const bool named = export_entry(name);
            if (named) export_named.insert(name);
            if (named && it->symlink_status(ec).type() == fs::file_type::directory) entries_under(final, it->path(), own, ec);
            else own.push_back(name);
            if (ec) break;
        }
        if (ec) {
            reason = "cannot list " + final_ + ": " + ec.message();
            return false;
        }
        std::vector<std::string> carried;
        for (const std::string& name : own) {
            if (previous.count(name) && export_named.count(fs::path(name).begin()->string())) continue;  // the old export's
            if (!in_the_way(name)) carried.push_back(name);
            else replaced.push_back(name);
        }
        if (!replaced.empty() && !force) {
            std::sort(replaced.begin(), replaced.end());
            constexpr size_t NAMED = 5;  // the rest are counted
            std::string names;
            for (size_t i = 0; i < replaced.size() && i < NAMED; ++i)
                names += (i ? ", " : "") + (final / replaced[i]).string();
            if (replaced.size() > NAMED) names += " and " + std::to_string(replaced.size() - NAMED) + " more";
            reason = names + (replaced.size() == 1 ? " is not a file" : " are not files") +
                     " of the export its manifest lists, and the new export writes there: move " +
                     (replaced.size() == 1 ? "it" : "them") + " away, or --force to write over " +
                     (replaced.size() == 1 ? "it" : "them");
            return false;
        }
        for (const std::string& name : carried) {
            fs::create_directories((stage / name).parent_path(), ec);
            if (ec || ::rename((final / name).c_str(), (stage / name).c_str()) != 0) {
                reason = "cannot move " + (final / name).string() + " into the new export: " +
                         (ec ? ec.message() : system_words(errno));
                move_back();
                return false;
            }
            moved.push_back(name);
        }
    }
    for (fs::recursive_directory_iterator it(stage_, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory) sync_folder(it->path().string());
    sync_folder(stage_);

    std::string old;  // where the old export is once the new one is in place
    if (!had_old) {
        if (::rename(stage_.c_str(), final_.c_str()) != 0) {
            reason = "cannot rename " + stage_ + " to " + final_ + ": " + system_words(errno);
            return false;
        }
    } else if (exchange(stage_, final_)) {
        old = stage_;
    } else {
        // Two renames: for a moment OUT_DIR is absent, never a mix of two exports.
        old = (final.parent_path() / ("." + final.filename().string() + ".old" + TEMP_MARK + unique_temp_tag())).string();
        // Locked under its passing name too, so no other export takes it for a leftover.
        const int old_fd = ::open(final_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (old_fd >= 0) flock(old_fd, LOCK_EX);
        struct CLOSE {
            int fd;
            ~CLOSE() { if (fd >= 0) ::close(fd); }
        } closer{old_fd};
        if (::rename(final_.c_str(), old.c_str()) != 0) {
            reason = "cannot rename " + final_ + " out of the way: " + system_words(errno);
            move_back();
            return false;
        }
        if (::rename(stage_.c_str(), final_.c_str()) != 0) {
            reason = "cannot rename " + stage_ + " to " + final_ + ": " + system_words(errno);
            ::rename(old.c_str(), final_.c_str());
            move_back();
            return false;
        }
    }
    sync_folder(final.parent_path().string());
    stage_.clear();
    unlock();  // the folder locked is OUT_DIR now
    if (!old.empty()) {
        fs::remove_all(old, ec);  // a link in it goes, never what it points to
        if (ec) left_ = old;
    }
    return true;
}

void EXPORT_FOLDER::discard()
{
    collect_hash();
    if (holds_user_) stage_.clear();  // the user's files in it are not ours to remove
    holds_user_ = false;
    if (!stage_.empty()) {
        std::error_code ec;
        fs::remove_all(stage_, ec);
        stage_.clear();
    }
    unlock();
}

void EXPORT_FOLDER::unlock()
{
    if (lock_fd_ < 0) return;
    ::close(lock_fd_);
    lock_fd_ = -1;
}
