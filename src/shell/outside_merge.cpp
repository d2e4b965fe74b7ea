/*
 * Merges this session's edits with level files another program rewrote, in two steps.
 * prepare_outside_merge rebuilds the base world from mem->saved, reads the files on disk as the
 * other side and merges the three into a world held in OUTSIDE_MERGE. take_outside_merge then
 * moves that result into the editor; it must follow a prepare that returned true, since it uses
 * merge.world unchecked.
 */
#include "outside_merge.h"

#include <cstdio>
#include <string>

#include "editor.h"
#include "history.h"
#include "prog.h"

namespace {

constexpr size_t CONFLICTS_SHOWN = 12;  // conflicts a notice names; all go to the debug log

// This session's world is ours, the files as the other program left them theirs.
constexpr MERGE_SIDES SESSION_SIDES{"ours (this session)", "theirs (the other version)", "ours kept"};

}  // namespace

bool prepare_outside_merge(PROG& p, OUTSIDE_MERGE& merge)
{
    MEMORY* mem = p.data->mem;
    auto base = std::make_unique<MEMORY>(), theirs = std::make_unique<MEMORY>();
    std::string reason;
    // The base is the writers' text of what was last read or saved, whole by its making.
    read_level_whole_text(LEVEL_FILE::MAP, "", mem->saved.map, *base, reason);
    read_level_whole_text(LEVEL_FILE::MOB, "", mem->saved.mob, *base, reason);
    for (const LEVEL_FILE kind : {LEVEL_FILE::MAP, LEVEL_FILE::MOB}) {
        const std::string path = kind == LEVEL_FILE::MAP ? map_file_path(mem->data_dir) : mob_file_path(mem->data_dir);
        std::string text;
        bool missing = false;
        // Only the first call can set missing, so a file that is there but does not read whole is
        // refused, while a removed one leaves its half of theirs as it was made.
        if (read_level_text(path, text, reason, &missing) && read_level_whole_text(kind, path, text, *theirs, reason))
            continue;
        if (missing) continue;  // removed outside: nothing of theirs in it
        std::fprintf(stderr, "tirna-tools: not merged: %s\n", reason.c_str());
        if (p.debug) p.debug->debug("not merged: " + reason);
        p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                       "The other version cannot be merged: it cannot be read whole:\n" + reason +
                           "\n\nNothing was saved; the changes are still in the editor.",
                       {}});
        return false;
    }
    // The result gets a world of its own, so that the caller can still give up, as it does when a
    // copy cannot be kept, before the editor's world is replaced.
    merge.world = std::make_unique<MEMORY>();
    merge.conflicts = merge_worlds(*base, *mem, *theirs, *merge.world);
    return true;
}

void take_outside_merge(PROG& p, OUTSIDE_MERGE& merge)
{
    MEMORY* mem = p.data->mem;
    for (int m = 0; m < MAP_COUNT; ++m) {
        mem->map[m] = merge.world->map[m];
        mem->mobs[m].swap(merge.world->mobs[m]);
    }
    mark_world(*mem);
    mem->actions->reset();
    // The swap left the old mobs in merge.world; a selection still pointing at one would dangle
    // once that is freed.
    p.editor->mob = nullptr;

    std::string text = "This session's changes were merged onto the other version";
    if (merge.conflicts.empty()) {
        text += ", cell by cell and mob by mob: no conflict.";
    } else {
        text += "; " + counted(static_cast<long long>(merge.conflicts.size()), "conflict") +
                ", changed differently on both sides, for which the editor's version (ours) is kept:";
        // All conflicts are walked for the log, but the notice stops growing at CONFLICTS_SHOWN:
        // of 15 it names 12 and ends with "and 3 more".
        for (size_t i = 0; i < merge.conflicts.size(); ++i) {
            const std::string line = conflict_line(merge.conflicts[i], SESSION_SIDES);
            if (p.debug) p.debug->debug("merge conflict: " + line);
            if (i < CONFLICTS_SHOWN) text += "\n" + line;
        }
        if (merge.conflicts.size() > CONFLICTS_SHOWN)
            text += "\nand " + std::to_string(merge.conflicts.size() - CONFLICTS_SHOWN) + " more (all in debug.txt).";
    }
    mem->notices.push_back(text);
}
