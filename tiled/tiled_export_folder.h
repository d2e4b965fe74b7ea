// tiled_export_folder — the folder an export goes into, whole or not at all.
//
// An export is written into a fresh folder beside OUT_DIR (the stage: mode 0700, every
// file and folder in it made new, exclusively, through the stage's own handle, never
// through a link) and put in OUT_DIR's place by one exchange of names only once every
// file in it is on disk; until then the previous export stays as it was, and a failure
// leaves OUT_DIR exactly as it was. What the user keeps in OUT_DIR besides an export (a
// Tiled project, notes, their own files inside the picture folders) is carried into the
// new export by hard link (a copy where the file system links none), never moved: the
// user's entries stay in OUT_DIR until the new export, holding them too, takes its place.
// Right before the exchange, under a lock on OUT_DIR, the files of the previous export
// are compared again with what the export saw at its start; one changed meanwhile stops
// it. After the exchange, the old folder is emptied: the previous export's own files and
// the user's entries the new export holds too go, anything else moves into the new export
// or stays, told.
//
// A killed export leaves a stage (marked as one) or, killed after the exchange, the old
// folder beside OUT_DIR; the next export removes the stage, which holds nothing but what
// it made, and empties the old folder as above.
//
// The export leaves a manifest of every file it wrote, with their hashes. A later export
// compares OUT_DIR with it, so that maps edited in Tiled since are not written over
// unseen, and tells by it which files are the previous export's and which the user's.
//
// Index
//   Hashes and the manifest
//   What changed since the last export
//   Steps, for tests
//   EXPORT_FOLDER: begin, write, put in place
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

// A folder as the system finds it: links followed as far as the path exists, so two
// spellings of one folder, or a link to it, compare equal even before it is made.
std::filesystem::path resolved_folder(const std::filesystem::path& folder);

// Up to five names of `folder` for a message, escaped, the rest counted: "out/a.tmx,
// out/b.tmx and 3 more".
std::string some_names(const std::string& folder, const std::vector<std::string>& names);

//-----------------------------------------------------------------------------
// Hashes and the manifest
//-----------------------------------------------------------------------------

// MANIFEST_HASH (FNV-1a, 64 bits; file_identity.h) as 16 hex digits: enough to tell a file
// Tiled saved from the one the export wrote; not meant to stand against anyone forging one.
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

// OUT_DIR compared with its manifest: every file it lists, maps, tilesets, world and the
// picture copies alike. A file the manifest lists that is gone counts as unchanged
// (nothing of it is lost); one that is now a link or a folder as changed.
EXPORT_CHANGES changes_since_export(const std::string& out_dir);

// Whether a name of the manifest is one of the export's picture copies (not a Tiled file).
bool picture_copy_name(const std::string& name);

// After an import from an export folder: each file its manifest lists that the import
// read is listed with the hash of the bytes the import read (`read`: path as opened,
// normalised → content_hash), so the next export into the folder takes them for its own
// instead of edits not yet brought back. A file changed since it was read keeps looking
// changed. `updated` counts the names whose hash changed; false with `reason` when the
// manifest could not be written (a folder without one is left alone, true).
bool note_imported(const std::filesystem::path& folder, const std::map<std::string, std::string>& read, int& updated,
                   std::string& reason);

//-----------------------------------------------------------------------------
// Steps, for tests
//-----------------------------------------------------------------------------

// The points of an export at which a test stops or kills it, in order: the stage made
// ("begun"), every file and the manifest written ("written"), OUT_DIR looked at again
// ("looked") and compared with what begin saw ("checked"), the user's entries carried
// ("carried"), the exchange made ("swapped"),
// the old folder emptied ("emptied").
extern const char* const EXPORT_STEPS[7];
// A test seam: when this variable names a step, the export kills its own process there
// (SIGKILL), as a kill or a crash at that point would.
constexpr char EXPORT_STOP_AT_ENV[] = "TIRNA_EXPORT_STOP_AT";
// The same seam for tests in one process: called at every step when set.
extern std::function<void(const std::string& step)> export_step_hook;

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
    // then what a killed export left beside it put right, and the fresh folder made beside
    // it. Its parent folders are made if missing. What OUT_DIR's manifest lists is looked
    // at now, to be compared again before the exchange.
    bool begin(const std::string& out_dir, std::string& reason);

    // Where the new files go, and the folder they will be found in once in place.
    const std::string& stage() const { return stage_; }
    const std::string& final_dir() const { return final_; }

    // `bytes` as stage()/name ("map/3/0.png": its folders are made), created new through
    // the stage's handle, never through a link; hashed for the manifest as they go. A
    // name taken already, or a link on the way, is refused.
    bool write(const std::string& name, const std::string& bytes, std::string& reason);

    // The manifest; under a lock on OUT_DIR, OUT_DIR compared again with what begin saw
    // (a file changed meanwhile is refused by name, nothing is swapped); the user's own
    // entries of the old OUT_DIR carried in; the new folder given OUT_DIR's mode, owner
    // and group and synced; then put in OUT_DIR's place (one exchange where the system
    // has it) and the old folder emptied. The user's are all the old OUT_DIR holds but
    // the files its manifest lists: an entry of theirs where the new export writes a
    // file is refused by name, or with `force` replaced; every other goes along. On
    // failure OUT_DIR is as it was and `reason` says what failed.
    bool put_in_place(bool force, std::string& reason);

    // Removes the fresh folder unless it was put in place. Safe at any time: the stage
    // holds nothing but what the export made.
    void discard();

    // After put_in_place: the old folder could not be emptied whole (it holds what the
    // new export could not take); its name, or empty.
    const std::string& left_behind() const { return left_; }
    // OUT_DIR against its manifest, as begin found it.
    EXPORT_CHANGES changes() const;
    // What begin and put_in_place put right or left, one line each, for the user.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    std::string                        final_;  // OUT_DIR, links resolved
    std::string                        shown_;  // OUT_DIR as the user named it, for messages
    std::string                        stage_;  // the fresh folder beside it; empty when none
    int                                stage_fd_ = -1;  // stage_, opened and locked; every write goes through it
    std::map<std::string, std::string> listed_;  // manifest: name → hash
    std::map<std::string, std::string> seen_;    // OUT_DIR's manifest and what it lists, at begin: name → state
    std::vector<std::string>           notes_;
    EXPORT_CHANGES                     changes_;
    unsigned                           fresh_mode_ = 0755;  // a folder's mode as made here (the umask's)
    std::thread                        hasher_;         // the last big file's hash, while the next is made
    std::string                        hashed_name_;    // that file's name
    std::string                        hashed_bytes_;   // its bytes
    std::string                        hash_;           // its hash, once hasher_ is joined
    std::string                        left_;

    void unlock();
    void hash_aside(const std::string& name, const std::string& bytes);
    void collect_hash();  // joins hasher_ and lists its file

    // The steps of put_in_place, in order, over what they share; each false with `reason`
    // when the export stops there, OUT_DIR as it was.
    struct PUT;
    bool planted(const PUT& put, std::string& reason) const;  // the refusal of what the export did not make
    bool write_manifest(PUT& put, std::string& reason);
    bool look_again(PUT& put, std::string& reason);         // OUT_DIR compared with what begin saw
    bool list_out_dir(PUT& put, std::string& reason);       // its entries: the old export's and the user's
    bool carry_users_files(PUT& put, std::string& reason);
    bool take_mode_and_sync(PUT& put, std::string& reason);
    bool exchange(PUT& put, std::string& reason);
    void clean_up(PUT& put);                                // the old folder emptied
};
