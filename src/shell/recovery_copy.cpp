// recovery_copy — see the header.
//
// Index
//   The copy on disk
//   The offer at start
//   The tick and the ways out
//   After a save or a reload
#include "recovery_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>


#include "editor.h"
#include "tools.h"
#include "level_save.h"
#include "kept_copy.h"
#include "level_watch.h"
#include "memory.h"
#include "outside_changes.h"
#include "prog.h"
#include "restore_merge.h"
#include "restore_over_newer.h"

//-----------------------------------------------------------------------------
// The copy on disk
//-----------------------------------------------------------------------------

namespace {

// The answers of the boxes below.
enum { RESTORE = 1, DISCARD, LATER, BACK, QUIT_ANYWAY };

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

bool copy_on_disk(const MEMORY& mem)
{
    return exists(unsaved_map_file_path(mem.data_dir)) || exists(unsaved_mob_file_path(mem.data_dir));
}

// When the unsaved changes were made: the later modification time of the copy's files,
// in local time.
std::string copy_time(const MEMORY& mem)
{
    std::time_t latest = 0;
    for (const std::string& path : {unsaved_map_file_path(mem.data_dir), unsaved_mob_file_path(mem.data_dir)}) {
        const FILE_STAT st = stat_file(path);
        const std::time_t when = static_cast<std::time_t>(st.mtime_ns / 1000000000);
        if (st.present && when > latest) latest = when;
    }
    const std::tm* local = latest ? std::localtime(&latest) : nullptr;
    char text[64];
    if (!local || std::strftime(text, sizeof text, "%Y-%m-%d at %H:%M", local) == 0) return "an unknown time";
    return text;
}

// The copy is loaded only when both of its files read back whole. The readers are
// tolerant, so "whole" is checked the strict way: what was read, written again in the
// file's own line end, gives back every byte of the file, as a file of the writers' does
// (a copy a build of the other line end wrote too). A copy cut short, changed by hand or
// missing one of its files fails, with the reason.
bool read_copy(const MEMORY& mem, MEMORY& into, LEVELTEXT& text, std::string& reason)
{
    const std::string map_path = unsaved_map_file_path(mem.data_dir);
    const std::string mob_path = unsaved_mob_file_path(mem.data_dir);
    if (!read_level_text(map_path, text.map, reason) || !read_level_text(mob_path, text.mob, reason)) return false;
    std::istringstream maps(text.map), mobs(text.mob);
    into.read_maps(maps);
    into.read_mobs(mobs);
    if (map_text(into, line_end_of(text.map)) != text.map)
        reason = map_path + " does not read back whole: it is cut short or was changed";
    else if (into.mob_file_text(line_end_of(text.mob)) != text.mob)
        reason = mob_path + " does not read back whole: it is cut short or was changed";
    return reason.empty();
}

// What the copy is made over: the level files as this session last read or wrote them,
// and their world.
COPY_BASE base_of(const PROG& p)
{
    COPY_BASE base;
    for (int f = 0; f < 2 && f < static_cast<int>(p.watch.ours.size()); ++f) {
        base.present[f] = p.watch.ours[static_cast<size_t>(f)].stat.present;
        base.hash[f] = p.watch.ours[static_cast<size_t>(f)].hash;
    }
    base.print = p.recovery.saved;
    return base;
}

// On the frame, through the level files' own safe writer: for the ways out, which wait
// for it anyway.
// The base world's files go with it when they are not those of the text saved now.
bool write_copy(PROG& p, std::string& reason)
{
    COPY_WRITER& w = p.recovery.writer;
    const SAVEDTEXT& was = p.data->mem->saved;
    const bool due = w.was_due(was);
    const bool ok = write_copy_with_base(*p.data->mem, base_of(p), reason, due ? &was : nullptr);
    if (due) ok ? w.was_written(was) : w.forget_was();
    return ok;
}

// A write of the background writer has ended.
void took_copy(PROG& p, const COPY_WRITTEN& w)
{
    RECOVERY& r = p.recovery;
    if (w.ok) {
        r.copy = COPY::OURS;
        r.copied = w.print;
        r.copy_known = true;
        r.failing = false;
        return;
    }
    r.copy_known = false;  // what is on disk is not known
    const std::string line = "cannot save the recovery copy: " + w.reason;
    std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
    if (p.debug) p.debug->debug(line);
    if (r.failing) return;  // told once; the next write that works ends the failure
    r.failing = true;
    p.Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                   "The unsaved changes cannot be kept in a recovery copy:\n" + w.reason +
                       ".\n\nThe editor goes on trying while you edit; save with Ctrl+s to keep them.",
                   {}});
}

// Whoever touches the copy waits for a write under way first.
void settle(PROG& p)
{
    COPY_WRITTEN w;
    if (p.recovery.writer.wait(w)) took_copy(p, w);
}

// The copy's two files, its base and the base world's two files: what this run expects
// there (expect_file), so that its writer never writes over, and a drop never removes,
// another editor's copy or base.
std::vector<std::string> copy_files(const MEMORY& mem)
{
    return {unsaved_map_file_path(mem.data_dir), unsaved_mob_file_path(mem.data_dir), copy_base_path(mem.data_dir),
            copy_was_map_path(mem.data_dir), copy_was_mob_path(mem.data_dir)};
}

// Only a copy of this run's, or one the user chose to discard, is removed, with its base;
// one another editor wrote there since is left to it.
void drop_copy(PROG& p)
{
    settle(p);
    const std::vector<std::string> files = copy_files(*p.data->mem);
    bool theirs = false;
    for (const std::string& path : files) theirs = theirs || !is_as_expected(path);
    if (theirs) {
        if (p.debug) p.debug->debug("the recovery copy " + files[0] + " was written by another program: left to it");
    } else {
        for (const std::string& path : files) {
            if (std::remove(path.c_str()) != 0 && errno != ENOENT && p.debug)
                p.debug->debug("cannot remove the recovery copy " + path + ": " + std::strerror(errno));
        }
        for (const std::string& path : files) expect_file(path, FILE_ID{});
    }
    p.recovery.writer.forget_was();
    p.recovery.copy = COPY::NONE;
    p.recovery.copy_known = false;
    p.recovery.looked = false;
}

// A base with no copy beside it (a tick wrote it, then failed to write the copy) tells of
// nothing: it goes at the next good save. Only a base in its own form is one; the base
// world's files beside it go with it, as do those this run wrote before a copy failed.
void drop_orphan_base(PROG& p)
{
    const std::string path = copy_base_path(p.data->mem->data_dir);
    p.recovery.writer.forget_was();
    for (const std::string& was : {copy_was_map_path(p.data->mem->data_dir), copy_was_mob_path(p.data->mem->data_dir)}) {
        FILE_ID wrote;
        // Only what stands as this run last saw it: another editor's, written since, stays.
        if (!expected_file(was, wrote) || !wrote.stat.present || !is_as_expected(was)) continue;
        if (std::remove(was.c_str()) != 0 && errno != ENOENT && p.debug)
            p.debug->debug("cannot remove the recovery copy's base world " + was + ": " + std::strerror(errno));
        expect_file(was, FILE_ID{});
    }
    std::string text, reason;
    COPY_BASE base;
    if (!is_as_expected(path)) return;  // another editor's, written since this run last looked
    if (!read_level_text(path, text, reason, nullptr, COPY_BASE_BOUND) || !parse_copy_base(text, base)) return;
    if (std::remove(path.c_str()) != 0 && p.debug)
        p.debug->debug("cannot remove the recovery copy's base " + path + ": " + std::strerror(errno));
}

// Whether this run may write its copy: never over an earlier run's, neither one that
// could not be read nor one the user put off for later, until it is gone from disk.
bool slot_free(PROG& p, std::string& reason)
{
    if (p.recovery.copy != COPY::DAMAGED && p.recovery.copy != COPY::KEPT) return true;
    if (!copy_on_disk(*p.data->mem)) {
        p.recovery.copy = COPY::NONE;
        return true;
    }
    reason = std::string("a recovery copy of an earlier run, ") +
             (p.recovery.copy == COPY::DAMAGED ? "which cannot be read" : "kept for the next start") +
             ", stands where it would go (" + unsaved_map_file_path(p.data->mem->data_dir) + ")";
    return false;
}

// The world as the copy holds it, or the maps of `plan` from it; the history of edits
// made to the level files' world means nothing over it.
void restore(PROG& p, MEMORY& copy, const RESTORE_PLAN* plan)
{
    MEMORY* mem = p.data->mem;
    if (plan) {
        restore_over_newer(*mem, copy, *plan);  // merged onto the newer save
    } else {
        std::copy(std::begin(copy.map), std::end(copy.map), std::begin(mem->map));
        for (int m = 0; m < MAP_COUNT; ++m) mem->mobs[m].swap(copy.mobs[m]);
    }
    mark_world(*mem);
    mem->actions->reset();
    p.editor->mob = nullptr;
}

// The copy's base, when it has one that reads whole.
bool read_base(const PROG& p, COPY_BASE& base)
{
    std::string text, reason;
    return read_level_text(copy_base_path(p.data->mem->data_dir), text, reason, nullptr, COPY_BASE_BOUND) &&
           parse_copy_base(text, base);
}

// The level files are no longer those the base names: they were saved after the copy was
// made.
bool files_newer(const PROG& p, const COPY_BASE& base)
{
    for (int f = 0; f < 2; ++f) {
        const FILE_ID& now = p.watch.ours[static_cast<size_t>(f)];
        if (now.stat.present != base.present[f] || (now.stat.present && now.hash != base.hash[f])) return true;
    }
    return false;
}

// When the newer of the two level files was written, "HH:MM".
std::string files_time(const PROG& p)
{
    const FILE_STAT* latest = nullptr;
    for (const FILE_ID& id : p.watch.ours)
        if (id.stat.present && (!latest || id.stat.mtime_ns > latest->mtime_ns)) latest = &id.stat;
    return latest ? local_hh_mm(*latest) : local_hh_mm(FILE_STAT{});
}

// The box's account of a restore over a newer save, map by map.
std::string plan_text(const RESTORE_PLAN& plan, bool real_base)
{
    std::string text;
    if (plan.from_copy.empty() && plan.conflicts.empty())
        text += "No map of the copy differs from that save where these changes were made:\n"
                "restoring brings nothing back.\n";
    if (!plan.from_copy.empty()) text += "Taken from the copy: " + map_list(plan.from_copy) + ".\n";
    if (!plan.kept.empty()) text += "Kept from the newer save: " + map_list(plan.kept) + ".\n";
    if (!plan.conflicts.empty())
        text += "Changed in both, differently: " + map_list(plan.conflicts) +
                (real_base ? ".\nRestore merges them against the world the copy was made from: each side's changes are\n"
                             "kept, cell by cell and mob by mob; a cell or mob both changed, differently, is the\n"
                             "copy's, and is named after.\n"
                           : ".\nRestore merges them: each side's changes are kept, cell by cell and mob by mob; a part both\n"
                             "changed past telling apart (a map's tiles, or its mobs) is the copy's, and is named after.\n");
    return text;
}

}  // namespace

//-----------------------------------------------------------------------------
// The offer at start
//-----------------------------------------------------------------------------

void PROG::OfferRecovery()
{
    MEMORY* mem = data->mem;
    // What stands at the copy's names now is what this run's copy may replace.
    for (const std::string& path : copy_files(*mem)) expect_file(path, identify(path));
    if (!copy_on_disk(*mem)) return;
    Show();  // the level files' world behind the box
    const std::string when = copy_time(*mem);
    auto copy = std::make_unique<MEMORY>();
    LEVELTEXT text;
    std::string reason;
    if (!read_copy(*mem, *copy, text, reason)) {
        recovery.copy = COPY::DAMAGED;
        recovery.failing = true;  // this box says so once; leaving with changes asks again
        debug->debug("recovery copy not loaded: " + reason + "; it is left as it is");
        Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                     "A recovery copy of unsaved changes from " + when + " was found, but it cannot be read whole:\n" +
                         reason + ".\n\nIt is not loaded and is left as it is; the editor starts from the level files.\n"
                         "While it is there, changes made now cannot be kept in a recovery copy: move it away to "
                         "have them kept.",
                     {}});
        return;
    }
    const WORLD_PRINT copy_print = print_world(*copy);
    COPY_BASE base;
    const bool based = read_base(*this, base);
    const bool newer = based && files_newer(*this, base);
    const RESTORE_PLAN plan = newer ? plan_restore(base.print, copy_print, recovery.saved) : RESTORE_PLAN{};
    // The world the copy was made from, kept beside it (a copy made before it was kept has
    // only the base's hashes): what the box says a merge of maps both changed can do.
    const bool real_base = newer && !plan.conflicts.empty() &&
                           read_copy_was(mem->data_dir, base.print, *std::make_unique<MEMORY>());
    const std::string intro = "Unsaved changes from " + when + " were kept in a recovery copy (" +
                              unsaved_map_file_path(mem->data_dir) + ", " + unsaved_mob_file_path(mem->data_dir) +
                              ").\n\n";
    const std::string later = "Later: start from the level files and keep the copy for the next start; until then, "
                              "changes made now are not kept in a recovery copy.";
    MESSAGE box;
    box.kind = SDL_MESSAGEBOX_INFORMATION;
    if (!newer) {
        box.text = intro +
                   "Restore: load them into the editor; the level files stay as they are until you save with Ctrl+s.\n"
                   "Discard: delete the copy.\n" + later;
        box.buttons = {{RESTORE, "Restore", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                       {DISCARD, "Discard", 0},
                       {LATER, "Later", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
    } else {
        // Enter must not put an older world back over a save made since.
        box.kind = SDL_MESSAGEBOX_WARNING;
        box.text = intro + "The level files were saved at " + files_time(*this) +
                   " after these changes were made;\nrestoring puts the older world back over that save. Restore "
                   "takes only the maps these changes touched:\n" + plan_text(plan, real_base) +
                   "\nRestore: load those maps into the editor as unsaved changes; the level files stay as they are\n"
                   "until you save with Ctrl+s.\nDiscard: delete the copy.\n" + later;
        box.buttons = {{RESTORE, "Restore", 0},
                       {DISCARD, "Discard", 0},
                       {LATER, "Later", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
    }
    const int answer = Tell(box);
    if (answer == RESTORE) {
        restore(*this, *copy, newer ? &plan : nullptr);
        recovery.copy = COPY::OURS;
        // Over a newer save the world is no longer the copy's, and a copy without a base
        // lacks what the next start needs: the next tick writes it again.
        recovery.copied = copy_print;
        recovery.copy_known = based && !newer;
        recovery.looked = false;
    } else if (answer == DISCARD) {
        drop_copy(*this);
    } else {
        recovery.copy = COPY::KEPT;  // Later, a closed box, or none shown
    }
}

//-----------------------------------------------------------------------------
// The tick and the ways out
//-----------------------------------------------------------------------------

void PROG::KeepRecoveryCopy()
{
    RECOVERY& r = recovery;
    if (r.writer.busy()) return;  // Tick takes in its end
    // Nothing written since the last tick, which left the copy in step: nothing to do, and
    // nothing of the world read to know it. A failing copy is tried again on every tick.
    const Uint64 marks = data->mem->marks.serial;
    if (r.looked && !r.failing && marks == r.ticked_marks) return;
    const WORLD_PRINT now = print_world(*data->mem);
    if (r.looked && !r.failing && now == r.ticked) {  // written back as it was
        r.ticked_marks = marks;
        return;
    }
    r.ticked = now;
    r.ticked_marks = marks;
    r.looked = true;
    if (now == r.saved) {  // nothing unsaved, or undone back to the saved state
        if (r.copy == COPY::OURS) drop_copy(*this);
        r.failing = false;
        r.looked = true;
        return;
    }
    if (r.copy == COPY::OURS && r.copy_known && now == r.copied) return;  // nothing new since the last copy
    std::string reason;
    if (slot_free(*this, reason)) {
        r.writer.start(*data->mem, base_of(*this), now, data->mem->saved);
        return;
    }
    if (r.failing) return;
    r.failing = true;
    Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                 "The unsaved changes cannot be kept in a recovery copy:\n" + reason +
                     ".\n\nThe editor goes on trying while you edit; save with Ctrl+s to keep them.",
                 {}});
}

void PROG::Tick()
{
    COPY_WRITTEN w;
    if (recovery.writer.ended(w)) took_copy(*this, w);
    if (SDL_GetTicks64() < recovery.next_tick) return;
    look_outside(*this);
    KeepRecoveryCopy();
    recovery.next_tick = SDL_GetTicks64() + recovery.tick_ms;
}

void PROG::FinishCopy() { settle(*this); }

bool PROG::Leave()
{
    settle(*this);
    MEMORY* mem = data->mem;
    const WORLD_PRINT now = print_world(*mem);
    if (now == recovery.saved) {
        if (recovery.copy == COPY::OURS) drop_copy(*this);
        return true;
    }
    if (recovery.copy == COPY::OURS && recovery.copy_known && now == recovery.copied) return true;
    std::string reason;
    if (slot_free(*this, reason) && write_copy(*this, reason)) {
        recovery.copy = COPY::OURS;
        recovery.copied = now;
        recovery.copy_known = true;
        return true;
    }
    recovery.copy_known = false;
    if (!quit_asked) {
        // A SIGTERM or SIGINT: whoever sent it (a logout, a service manager) will not
        // answer a box, and one that waited would keep the editor from ending.
        const std::string line = "quitting on a signal; the unsaved changes cannot be kept in a recovery copy: " + reason;
        std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
        if (debug) debug->debug(line);
        return true;
    }
    const int answer = Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                                    "The unsaved changes cannot be kept in a recovery copy:\n" + reason +
                                        ".\n\nGo back to the editor to save them with Ctrl+s, or quit and lose them.",
                                    {{BACK, "Back to the editor",
                                      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT},
                                     {QUIT_ANYWAY, "Quit", 0}}});
    // With no box to ask, quitting stays possible: the reason is on standard error.
    if (answer == QUIT_ANYWAY || answer == BOX_FAILED) return true;
    quit = false;
    quit_asked = false;
    return false;
}

bool PROG::SetAside(std::string& reason)
{
    settle(*this);
    const WORLD_PRINT now = print_world(*data->mem);
    if (now == recovery.saved) return true;  // nothing to keep
    const bool in_step = recovery.copy == COPY::OURS && recovery.copy_known && now == recovery.copied;
    if (!in_step && !(slot_free(*this, reason) && write_copy(*this, reason))) return false;
    // From here on the copy is an earlier state's, as one put off at start: offered at
    // the next start, never written over or removed by this session.
    recovery.copy = COPY::KEPT;
    recovery.copy_known = false;
    recovery.looked = false;
    recovery.failing = false;
    return true;
}

void PROG::ReloadLevel()
{
    settle(*this);
    MEMORY* mem = data->mem;
    const std::vector<FILE_STAT> before_read = stat_files(watch.paths);  // a save made during the read is not ours
    for (int m = 0; m < MAP_COUNT; ++m) {
        mem->map[m] = MAPDATA{};
        mem->mobs[m].clear();
    }
    mark_world(*mem);
    mem->load_maps();
    mem->load_mobs();
    mem->saved = mem->level_text();
    mem->actions->reset();
    editor->mob = nullptr;
    recovery.saved = print_world(*mem);
    recovery.looked = false;
    watch.note_read(before_read);
    if (recovery.copy == COPY::OURS) drop_copy(*this);  // what it kept was over the files as they were
}

//-----------------------------------------------------------------------------
// After a save or a reload
//-----------------------------------------------------------------------------

// A save that worked: the level files hold the world, so a copy of this run's has done
// its work. One that failed leaves the world, the files and the copy as they were.
void after_save(PROG& p, bool saved)
{
    MEMORY* mem = p.data->mem;
    if (saved) {
        settle(p);  // a copy still being written lands first, so that it goes with the rest
        // mem->saved is what the save wrote (MEMORY::save_level): not built again here.
        p.recovery.saved = print_world(*mem);
        p.recovery.looked = false;
        // What the save wrote is what it expects there now: noted without reading it back.
        for (size_t i = 0; i < p.watch.paths.size(); ++i) {
            FILE_ID wrote;
            if (expected_file(p.watch.paths[i], wrote)) p.watch.note_as(static_cast<int>(i), wrote);
            else p.watch.note(static_cast<int>(i));
        }
    }
    // What this save could replace was for it alone (clear_to_save): the next asks afresh.
    for (const std::string& path : p.watch.paths) forget_expected(path);
    if (saved) {
        if (p.recovery.copy == COPY::OURS) drop_copy(p);
        else if (p.recovery.copy == COPY::NONE && !copy_on_disk(*mem)) drop_orphan_base(p);
        p.recovery.failing = false;
        return;
    }
    if (ask_after_stopped_save(p)) return;
    p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                   "The level could not be saved:\n" + mem->save_error + "\n\n" + mem->save_left +
                       "; the changes are still in the editor.",
                   {}});
}

namespace {

enum { REREAD_ANYWAY = 1, REREAD_CANCEL };

// The maps Ctrl+r would drop: those the reread changes (read as it reads, over the maps
// as they are) that were edited here since the last read or save. With none edited there
// is nothing to drop, and the file is not read for it.
std::vector<int> dropped_by_reread(const PROG& p, MEMORY& file)
{
    const MEMORY& mem = *p.data->mem;
    uint64_t now[MAP_COUNT];
    bool edited = false;
    for (int m = 0; m < MAP_COUNT; ++m) {
        now[m] = print_map(mem.map[m]);
        edited = edited || now[m] != p.recovery.saved.maps[m];
    }
    if (!edited) return {};
    std::copy(std::begin(mem.map), std::end(mem.map), std::begin(file.map));
    std::string reason;
    read_level_stream(map_file_path(mem.data_dir), [&file](std::istream& in) { file.read_maps(in); }, reason);
    std::vector<int> out;
    for (int m = 0; m < MAP_COUNT; ++m)
        if (now[m] != p.recovery.saved.maps[m] && print_map(file.map[m]) != now[m]) out.push_back(m);
    return out;
}

// The copy a Ctrl+r of this session kept, with the maps `dropped` of the world now put
// into it. Where it holds other edits of one of them already, the copy's map file as it
// was is kept beside it first (KEPT_DROPPED), so that no version dropped is lost.
bool add_to_reread_copy(PROG& p, const std::vector<int>& dropped, std::string& reason, std::string& aside)
{
    MEMORY* mem = p.data->mem;
    auto copy = std::make_unique<MEMORY>();
    copy->data_dir = mem->data_dir;
    copy->quiet = true;
    LEVELTEXT text;
    if (!read_copy(*mem, *copy, text, reason)) return false;
    bool older = false;
    for (int m : dropped) {
        const uint64_t kept = print_map(copy->map[m]);
        older = older || (kept != p.recovery.saved.maps[m] && kept != print_map(mem->map[m]));
    }
    if (older) {
        KEPT kept;
        if (!keep_copy(unsaved_map_file_path(mem->data_dir), KEPT_DROPPED, kept, reason)) return false;
        aside = kept.name;
    }
    for (int m : dropped) copy->map[m] = mem->map[m];
    for (int m = 0; m < MAP_COUNT; ++m) copy->mobs[m] = mem->mobs[m];  // the mobs as they are: a reread keeps them
    // The copy's base is the world as read now: its base world goes with it.
    const bool ok = write_copy_with_base(*copy, base_of(p), reason, &mem->saved);
    ok ? p.recovery.writer.was_written(mem->saved) : p.recovery.writer.forget_was();
    return ok;
}

}  // namespace

bool keep_before_reread(PROG& p)
{
    p.recovery.reread_told = false;
    settle(p);
    MEMORY* mem = p.data->mem;
    auto file = std::make_unique<MEMORY>();
    file->quiet = true;
    const std::vector<int> dropped = dropped_by_reread(p, *file);
    if (dropped.empty()) return true;
    std::string reason, aside;
    bool kept = false;
    if (p.recovery.copy == COPY::KEPT && p.recovery.reread_kept && copy_on_disk(*mem)) {
        kept = add_to_reread_copy(p, dropped, reason, aside);
        if (!aside.empty() && p.debug)
            p.debug->debug("Ctrl+r: the recovery copy's older edits of the maps dropped again are kept in " + aside);
    } else {
        kept = p.SetAside(reason);
        p.recovery.reread_kept = kept;
    }
    if (kept) {
        p.recovery.reread_told = true;
        return true;
    }
    const int answer =
        p.Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                       "Ctrl+r reads the map file again, and the unsaved tile edits of " + map_list(dropped) +
                           " would go; they cannot be kept in a recovery copy:\n" + reason +
                           ".\n\nRead again: the edits are lost.\nCancel: nothing is read; the edits stay.",
                       {{REREAD_ANYWAY, "Read again", 0},
                        {REREAD_CANCEL, "Cancel",
                         SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}}});
    return answer == REREAD_ANYWAY;
}

// What the map file holds is now the saved state of the maps: the file read on its own
// into an empty world, not the world after the reload. A file cut short leaves the maps
// beyond its end as they were, and edits there stay unsaved. A reload that could not read
// the file says so; what it could not read keeps the edits.
void after_reload(PROG& p, bool read, const FILE_STAT& before_read)
{
    MEMORY* mem = p.data->mem;
    if (!read) p.recovery.reread_told = false;  // nothing was dropped; the copy keeps the edits all the same
    if (!read) {
        // The loader is silent about a missing file, which at start only means no level
        // yet; asked for by Ctrl+r, it is a failure like any other.
        if (!exists(map_file_path(mem->data_dir))) {
            const std::string line = "cannot read " + mem->load_error + "; the world keeps what it held";
            std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
            if (p.debug) p.debug->debug(line);
        }
        p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                       "The map file could not be read again:\n" + mem->load_error +
                           "\n\nWhat could not be read keeps what the editor held, changes since the last save included.",
                       {}});
        return;
    }
    // A file the reload took whole holds maps that are the file's alone: the world's maps
    // are the file read on its own, and it is not read again for them.
    std::unique_ptr<MEMORY> file;
    if (mem->maps_read < MAP_COUNT) {
        file = std::make_unique<MEMORY>();
        std::string reason;
        read_level_stream(map_file_path(mem->data_dir), [&file](std::istream& in) { file->read_maps(in); }, reason);
    }
    const MEMORY& as_read = file ? *file : *mem;
    mem->saved.map = map_text(as_read);
    for (int m = 0; m < MAP_COUNT; ++m) p.recovery.saved.maps[m] = print_map(as_read.map[m]);
    p.recovery.looked = false;
    std::vector<FILE_STAT> before = stat_files(p.watch.paths);
    before[0] = before_read;  // the map file, as it was before the reload read it
    p.watch.note_read(before, 0);
    if (p.recovery.reread_told && p.window && p.tools) {
        // The title, as the tools tell what a key did; the next key press clears it.
        const std::string title = std::string(APP_NAME) + " - the map file read again; the unsaved tile edits are kept in " +
                                  unsaved_map_file_path(mem->data_dir) + ", offered at the next start";
        SDL_SetWindowTitle(p.window, title.c_str());
        p.tools->told = true;
    }
    p.recovery.reread_told = false;
}
