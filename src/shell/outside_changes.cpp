#include "outside_changes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "copy_base.h"
#include "kept_copy.h"
#include "level_lock.h"
#include "level_save.h"
#include "memory.h"
#include "outside_merge.h"
#include "prog.h"
#include "recovery_copy.h"

namespace {

// The answers of the boxes below, in one place: an answer added here (and as a button of
// the Ctrl+s box in ask_over_changes) is all a new choice takes.
enum { OPEN_ANYWAY = 1, QUIT_NOW, RELOAD, KEEP, SAVE_OVER, CANCEL, MERGE };

// One line to the debug log and stderr.
void log_line(PROG& p, const std::string& line)
{
    std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
    if (p.debug) p.debug->debug(line);
}

// "data/level/0 was changed by another program", one line per file.
std::string what_changed(const PROG& p, const std::vector<int>& files)
{
    std::string text;
    for (int i : files) {
        // Each index is a position in `watch.paths`. Every line ends in a newline, so the "\n"
        // with which the boxes go on leaves a blank line after the list.
        text += p.watch.paths[static_cast<size_t>(i)] +
                " was changed by another program since the editor last read or saved it.\n";
    }
    return text;
}

// `recovery.saved` is the print taken at the last save or reload, so edits undone back to that
// state count as nothing unsaved.
bool unsaved_here(const PROG& p) { return print_world(*p.data->mem) != p.recovery.saved; }

// Reload over unsaved changes: they go into the recovery copy first.
void reload_keeping_changes(PROG& p)
{
    std::string reason;
    // `SetAside` must come before `ReloadLevel`: it marks the copy `COPY::KEPT`, and `ReloadLevel`
    // drops only a copy marked `COPY::OURS`. Without that mark the reload would delete the changes
    // just put aside.
    if (!p.SetAside(reason)) {
        p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                       "The unsaved changes could not be kept in a recovery copy:\n" + reason +
                           ".\n\nNothing was read again; the changes are still in the editor.",
                       {}});
        return;
    }
    log_line(p, "the unsaved changes are kept in the recovery copy " + unsaved_map_file_path(p.data->mem->data_dir) +
                    ", offered at the next start; the level files are read again");
    p.ReloadLevel();
}

const char RELOAD_WORDS[] = "Reload: read both level files again, as at start; the undo history is emptied.\n";

// Nothing unsaved here: read the files again, or keep the editor's world.
void offer_reload(PROG& p, const std::string& what, const std::string& keep)
{
    const int answer = p.Tell(MESSAGE{SDL_MESSAGEBOX_INFORMATION,
                                      what + "\nNothing is unsaved in the editor.\n\n" + RELOAD_WORDS + keep,
                                      {{RELOAD, "Reload", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                                       {KEEP, "Keep", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}}});
    // Only a pressed Reload replaces the world; `BOX_CLOSED` and `BOX_FAILED` leave it alone, just
    // as Keep does.
    if (answer == RELOAD) p.ReloadLevel();
}

}  // namespace

bool take_level_lock(PROG& p)
{
    LOCK_HOLDER other;
    std::string reason;
    if (p.lock.acquire(DATA_DIR, EDITOR_LOCK_NAME, other, reason)) return true;
    // A refusal with a reason means no lock could be had, and one without a reason means another
    // editor holds it; only then is `other` described.
    if (!reason.empty()) {
        if (p.debug) p.debug->debug("working without the data folder's lock: " + reason);
        return true;
    }
    const int answer = p.Tell(MESSAGE{
        SDL_MESSAGEBOX_WARNING,
        "The level files in " + level_dir_path() + " are open in another editor: " + describe(other) +
            ".\n\nTwo editors saving the same files write over each other's work.\n"
            "Open anyway: edit them here all the same; this editor tells you when the files change under it\n"
            "and asks before it saves over another's changes.\nQuit: leave them to the other editor.",
        {{OPEN_ANYWAY, "Open anyway", 0},
         {QUIT_NOW, "Quit", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}}});
    // Closing the box counts as Quit, but `BOX_FAILED` does not: where no box can be shown, the
    // editor goes on without the lock.
    if (answer == QUIT_NOW || answer == BOX_CLOSED) {
        p.declined = true;
        return false;
    }
    if (p.debug) p.debug->debug("opened the level files although " + describe(other) + " holds them");
    return true;
}

// An editor that opened without the lock (another held it, or none could be had) takes
// it once it is free, so that an import asks before it writes under this editor. Quietly:
// nothing changed for the user, only the debug log says so.
void retake_lock(PROG& p)
{
    if (p.lock.held()) return;
    LOCK_HOLDER other;
    std::string reason;
    if (p.lock.acquire(DATA_DIR, EDITOR_LOCK_NAME, other, reason) && p.debug)
        p.debug->debug("took the data folder's lock, free now");
}

void look_outside(PROG& p)
{
    // Comes before the early returns below, so the lock is retried even when no world is loaded or
    // no files are watched.
    retake_lock(p);
    if (!p.data || !p.data->mem || p.watch.paths.empty()) return;
    const std::vector<int> fresh = p.watch.untold(p.watch.changed());
    if (fresh.empty()) return;
    const std::string what = what_changed(p, fresh);
    if (!unsaved_here(p)) {
        offer_reload(p, what,
                     "Keep: go on with the world as the editor has it; nothing is written, and Ctrl+s asks\n"
                     "before it writes over the other version.");
        return;
    }
    const int answer = p.Tell(MESSAGE{
        SDL_MESSAGEBOX_WARNING,
        what + "\nThe editor has unsaved changes. They stay, and Ctrl+s asks before it writes over the other\n"
               "version; this is not told again until the files change once more.\n\n"
               "Keep editing: go on as you are.\n"
               "Reload: this session's changes go to the recovery copy first (the next start offers them),\n"
               "then both level files are read again.",
        {{KEEP, "Keep editing", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT},
         {RELOAD, "Reload", 0}}});
    if (answer == RELOAD) reload_keeping_changes(p);
}

namespace {

// What the next save may replace: each level file as the editor last read or wrote it,
// or, for those in `theirs`, the other version the user chose to save over. The save looks
// again under its lock and stops when another is there by then.
void expect_for_save(PROG& p, const std::vector<int>& theirs)
{
    for (size_t i = 0; i < p.watch.paths.size(); ++i) {
        bool over = false;
        for (int t : theirs) over = over || static_cast<size_t>(t) == i;
        expect_file(p.watch.paths[i], over ? p.watch.seen[i] : p.watch.ours[i]);
    }
}

// The versions a look found, to tell whether a box's files changed while it was open.
std::vector<FILE_ID> versions(const PROG& p, const std::vector<int>& files)
{
    std::vector<FILE_ID> out;
    for (int i : files) out.push_back(p.watch.seen[static_cast<size_t>(i)]);
    return out;
}

bool same_versions(const std::vector<FILE_ID>& a, const std::vector<FILE_ID>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].same_bytes(b[i])) return false;
    return true;
}

// The Ctrl+s box over files changed outside, `intro` first. Asked again, with what changed
// since, when the files are not the ones it named by the time it is answered.
bool ask_over_changes(PROG& p, std::string intro)
{
    std::vector<int> changed = p.watch.changed();
    if (changed.empty()) {
        expect_for_save(p, {});
        return true;
    }
    int chosen = CANCEL;
    for (;;) {
        p.watch.untold(changed);  // this box tells of them
        const std::vector<FILE_ID> named = versions(p, changed);
        const std::string what = intro + what_changed(p, changed);
        if (!unsaved_here(p)) {
            offer_reload(p, what, "Keep: go on with the world as the editor has it; nothing is written.");
            return false;
        }
        const int answer = p.Tell(MESSAGE{
            SDL_MESSAGEBOX_WARNING,
            what + "\nThe editor has unsaved changes.\n\n"
                   "Save over it: the other version is kept beside the file first (as ." + KEPT_THEIRS +
                   "), then the editor's world is saved.\n"
                   "Reload: this session's changes go to the recovery copy first (the next start offers them),\n"
                   "then both level files are read again.\n"
                   "Merge: this session's changes go onto the other version, cell by cell and mob by mob (where both\n"
                   "changed the same, the editor's is kept and listed); the other version is kept beside the file\n"
                   "first, then the merge is saved.\nCancel: nothing is written.",
            {{SAVE_OVER, "Save over it", 0},
             {RELOAD, "Reload", 0},
             {MERGE, "Merge", 0},
             {CANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}}});
        if (answer == RELOAD) reload_keeping_changes(p);
        if (answer != SAVE_OVER && answer != MERGE) return false;
        chosen = answer;
        // The files the box named, looked at again: one changed while it was open (or another
        // one changed since) is asked about anew, so that every version kept is one the user saw.
        const std::vector<int> now = p.watch.changed();
        if (now != changed || !same_versions(versions(p, now), named)) {
            log_line(p, "the level files changed again while the box about them was open: asked again");
            changed = now;
            if (changed.empty()) break;
            intro = "While that box was open, the files changed again.\n";
            continue;
        }
        break;
    }
    // The other version the merge goes onto is read after the last look, so it is the one
    // the user was asked about (or a newer one, which the save's own last look then stops).
    OUTSIDE_MERGE merge;
    if (chosen == MERGE && !prepare_outside_merge(p, merge)) return false;
    std::string kept_text;
    for (int i : changed) {
        const std::string& path = p.watch.paths[static_cast<size_t>(i)];
        KEPT kept;
        std::string reason;
        if (!keep_copy(path, KEPT_THEIRS, kept, reason)) {
            log_line(p, "not saved: the other version of " + path + " cannot be kept: " + reason);
            p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                           "The other version of " + path + " cannot be kept beside it:\n" + reason +
                               "\n\nNothing was saved; the changes are still in the editor.",
                           {}});
            return false;
        }
        if (kept.name.empty()) continue;  // removed since: nothing of theirs to keep
        const std::string line = "the other version of " + path + " is kept in " + kept.name;
        log_line(p, line + " before the save over it");
        kept_text += "The other version of " + path + " is kept, untouched, in " + kept.name + ".\n";
    }
    if (!kept_text.empty()) p.data->mem->notices.push_back(kept_text.substr(0, kept_text.size() - 1));
    if (chosen == MERGE) take_outside_merge(p, merge);
    expect_for_save(p, changed);
    return true;
}

}  // namespace

bool clear_to_save(PROG& p)
{
    if (p.watch.paths.empty()) return true;
    return ask_over_changes(p, "");
}

bool ask_after_stopped_save(PROG& p)
{
    MEMORY* mem = p.data->mem;
    if (p.watch.paths.empty() || mem->save_error.find(CHANGED_WHILE_SAVING) == std::string::npos) return false;
    log_line(p, "not saved: " + mem->save_error + "; " + mem->save_left);
    if (p.watch.changed().empty()) {
        // Changed and put back before this look: nothing of theirs stands in the way now.
        expect_for_save(p, {});
    } else if (!ask_over_changes(p, "While the editor was saving, another program replaced the level files; this "
                                    "save replaced nothing.\n")) {
        return true;
    }
    after_save(p, mem->save_level(map_file_path(mem->data_dir), mob_file_path(mem->data_dir)));
    return true;
}
