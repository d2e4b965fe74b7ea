// tiled_export_folder — the folder an export goes into, whole or not at all.
//
// An export is written into a fresh folder beside OUT_DIR and put in OUT_DIR's place by
// renames only once every file in it is on disk; until then the previous export stays as
// it was, and a failure leaves OUT_DIR exactly as it was. What the user keeps in OUT_DIR
// besides an export (a Tiled project, notes, their own files inside the picture folders)
// moves into the new export before the swap; only the previous export's own files go.
//
// The export leaves a manifest of every file it wrote, with their hashes. A later export
// compares OUT_DIR with it, so that maps edited in Tiled since are not written over
// unseen, and tells by it which files are the previous export's and which the user's.
//
// Index
//   Hashes and the manifest
//   What changed since the last export
//   EXPORT_FOLDER: begin, write, put in place
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A folder as the system finds it: links followed as far as the path exists, so two
// spellings of one folder, or a link to it, compare equal even before it is made.
std::filesystem::path resolved_folder(const std::filesystem::path& folder);

//-----------------------------------------------------------------------------
// Hashes and the manifest
//-----------------------------------------------------------------------------

// FNV-1a, 64 bits, as 16 hex digits: enough to tell a file Tiled saved from the one the
// export wrote; not meant to stand against anyone forging one.
std::string content_hash(const std::string& bytes);

// The manifest's text: a comment line, then "<hash>  <name>" per file, by name; a name
// is a path relative to the export folder, with forward slashes.
std::string manifest_text(const std::map<std::string, std::string>& hashes);  // name → hash
// Name → hash; false when the text is not a manifest. A name that is absolute or steps
// out of the folder ("..") makes it none.
bool parse_manifest(const std::string& text, std::map<std::string, std::string>& hashes);

//-----------------------------------------------------------------------------
// What changed since the last export
//-----------------------------------------------------------------------------

struct EXPORT_CHANGES {
    bool                     manifest = false;  // OUT_DIR holds a manifest that reads
    std::vector<std::string> changed;           // maps, tilesets, world it lists that differ now, by name
    std::vector<std::string> export_named;      // entries of OUT_DIR at an export's names, by name
};

// OUT_DIR compared with its manifest. A file the manifest lists that is gone counts as
// unchanged (nothing of it is lost); one that is now a link or a folder as changed. The
// pictures it lists are the export's own copies of the data folder's and are not compared.
EXPORT_CHANGES changes_since_export(const std::string& out_dir);

//-----------------------------------------------------------------------------
// EXPORT_FOLDER
//-----------------------------------------------------------------------------

class EXPORT_FOLDER {
public:
    EXPORT_FOLDER() = default;
    EXPORT_FOLDER(const EXPORT_FOLDER&) = delete;
    EXPORT_FOLDER& operator=(const EXPORT_FOLDER&) = delete;
    ~EXPORT_FOLDER() { discard(); }

    // OUT_DIR as the system finds it (a link to a folder is followed: the export goes where
    // it leads), refused when it is not a folder or one of its picture folders is a link;
    // then the fresh folder beside it. Its parent folders are made if missing.
    bool begin(const std::string& out_dir, std::string& reason);

    // Where the new files go, and the folder they will be found in once in place.
    const std::string& stage() const { return stage_; }
    const std::string& final_dir() const { return final_; }

    // `bytes` as stage()/name through the checked writer, hashed for the manifest as they
    // go (its folder must exist).
    bool write(const std::string& name, const std::string& bytes, std::string& reason);

    // The manifest, the user's own entries of the old OUT_DIR moved in, every folder
    // synced, then the new folder renamed into OUT_DIR's place (one exchange where the
    // system has it) and the old export removed. The user's are all the old OUT_DIR holds
    // but the files its manifest lists: an entry of theirs where the new export writes a
    // file is refused by name, or with `force` replaced; every other goes along. On
    // failure OUT_DIR is as it was and `reason` says what failed.
    bool put_in_place(bool force, std::string& reason);

    // Removes the fresh folder unless it was put in place. Safe at any time.
    void discard();
    // A fresh folder that a killed export left beside OUT_DIR (no live export holds its
    // lock) is removed by the next begin.

    // After put_in_place: the old export could not be removed whole; its name, or empty.
    const std::string& left_behind() const { return left_; }

private:
    std::string                        final_;  // OUT_DIR, links resolved
    std::string                        stage_;  // the fresh folder beside it; empty when none
    std::map<std::string, std::string> listed_;  // manifest: name → hash
    std::thread                        hasher_;         // the last big file's hash, while the next is made
    std::string                        hashed_name_;    // that file's name
    std::string                        hashed_bytes_;   // its bytes
    std::string                        hash_;           // its hash, once hasher_ is joined
    std::string                        left_;
    int                                lock_fd_ = -1;      // the fresh folder, locked while it is written
    bool                               holds_user_ = false;  // a move back failed: the fresh folder keeps theirs

    void unlock();
    void hash_aside(const std::string& name, const std::string& bytes);
    void collect_hash();  // joins hasher_ and lists its file
};
