/*
 * Asks at start whether to go on with level files that were not read whole, and words the
 * question. The entries in mem->short_reads drive it: note_conflict_markers may add one for the
 * mob file, so it has to run before offer_partial_read, which turns each entry into a paragraph
 * and asks about them together. The details come from reading each file a second time, into a
 * scratch world with a report, so the editor's own world is not changed by it. No level file is
 * written here; the answer leaves only as the return value.
 */
#include "partial_read_box.h"

#include <memory>
#include <sstream>

#include "level_read.h"
#include "prog.h"
#include "world_merge.h"

namespace {

// The ids start at 1, clear of BOX_OK (0), BOX_CLOSED (-1) and BOX_FAILED (-2), so an answer from
// Tell cannot be mistaken for one of those.
enum { OPEN_ANYWAY = 1, QUIT_NOW };

constexpr size_t MARKERS_NAMED = 5;  // marker lines a box names; the rest are counted

// How a file a merge left with markers is merged again, or one side kept.
std::string redo_merge(const std::string& path)
{
    return "(merge it again cell by cell: tirna git-setup once in the repository, then\ngit checkout -m " + path +
           "; or keep one side: git checkout --ours or --theirs " + path + ").";
}

std::string marker_lines(const std::vector<CONFLICT_MARKER>& markers)
{
    std::string out = markers.size() == 1 ? "line " : "lines ";
    for (size_t i = 0; i < markers.size() && i < MARKERS_NAMED; ++i)
        out += (i ? ", " : "") + std::to_string(markers[i].line);
    if (markers.size() > MARKERS_NAMED) out += " and " + std::to_string(markers.size() - MARKERS_NAMED) + " more";
    return out;
}

}  // namespace

std::string partial_read_text(const MEMORY::SHORT_READ& read, bool map_file, const std::string& text)
{
    // This world is thrown away: only the report filled while reading into it is wanted, for what
    // SHORT_READ does not carry, such as the text at the stop and the counts of what was left
    // unread.
    auto world = std::make_unique<MEMORY>();
    LEVEL_READ_REPORT r;
    r.stop_only = true;
    std::istringstream in(text);
    if (map_file) world->read_maps(in, &r);
    else world->read_mobs(in, &r);
    const std::vector<CONFLICT_MARKER> markers = find_conflict_markers(text);
    // Only the first marker is compared. When reading stopped on some other line, the marker is
    // not named as the cause; the text then shows what stood at the stop, and the markers get a
    // sentence of their own.
    const bool on_marker = !markers.empty() && markers.front().line == read.line;

    // A mob file read to its end, but for the marker lines between its records: both
    // sides' records are in the editor.
    if (!map_file && r.stop_line == 0 && !markers.empty())
        return read.path + " holds conflict markers (" + marker_lines(markers) +
               "): a git merge left it unresolved,\nwith both sides' versions in it. Its records were all read, "
               "those of both sides:\nwhat the two sides changed differently is in the editor twice.\n\n"
               "The first Ctrl+s over it keeps the file as it is now beside it (as " +
               kept_copy_path(read.path, 1) + ",\nunless a copy already holds it), then writes the mobs as the "
               "editor holds them, without the markers.\n\nOpen anyway: edit both sides' mobs.\n"
               "Quit: leave the file as it is, to mend it first\n" + redo_merge(read.path);

    std::string out = read.path + " was read only in part: reading stopped at line " + std::to_string(read.line);
    if (on_marker)
        out += ", at the conflict marker " + quoted(markers.front().text) + ".\n";
    else if (!r.stop_text.empty())
        out += ", at " + quoted(r.stop_text) + (map_file ? ", where a number belongs.\n" : ", inside a mob record.\n");
    else
        out += read.cut ? ", where the file ends inside a mob record.\n" : ", where the file ends.\n";
    if (!markers.empty())
        out += "The file holds conflict markers (" + marker_lines(markers) +
               "): a git merge left it unresolved,\nwith both sides' versions in it.\n";
    out += "\nNot read: ";
    if (map_file) {
        // The maps read whole number 0 to m - 1, so m is the first one missing: 3 gives "maps
        // 3..255". The 255 in the words is MAP_COUNT - 1 written out, and has to change with it.
        const int m = r.maps;
        out += m >= MAP_COUNT - 1 ? "map 255" : "maps " + std::to_string(m) + "..255";
        const int v = r.map_values;  // values of map m read: its background, then its tiles
        // The background is the first value, so v - 1 tiles were read and v - 1 is also the index
        // of the first unread one. Tiles come column by column: v = 1 gives tile (0, 0), and v =
        // MAP_ROWS + 3 gives (1, 2). One value more than MAP_COLS * MAP_ROWS means every tile is
        // there and only the separator is missing; with v = 0 nothing of the map was read and
        // nothing is added.
        if (v > 0 && v <= MAP_COLS * MAP_ROWS)
            out += " (map " + std::to_string(m) + " from its tile (" + std::to_string((v - 1) / MAP_ROWS) + ", " +
                   std::to_string((v - 1) % MAP_ROWS) + ") on)";
        else if (v > MAP_COLS * MAP_ROWS)
            out += " (map " + std::to_string(m) + " but its separator)";
        out += ", which start empty";
    } else {
        out += "the mob record at line " + std::to_string(read.line) + " and " +
               counted(r.unread_records, "record") + " after it";
    }
    out += " (" + counted(r.lines_after_stop, "line") + " after line " + std::to_string(read.line) + ").\n\n";
    out += "The first Ctrl+s over it keeps the file as it is now beside it (as " + kept_copy_path(read.path, 1) +
           ",\nunless a copy already holds it), then writes the " + (map_file ? "maps" : "mobs") +
           " as the editor holds them:\nwhat was not read is not in them" +
           (map_file ? "; those maps are as you leave them.\n" : ".\n");
    out += "\nOpen anyway: edit what was read.\nQuit: leave the file as it is, to mend it first";
    out += markers.empty() ? " (tirna check tells what stands there)." : "\n" + redo_merge(read.path);
    return out;
}

std::string unreadable_text(const std::string& path, bool map_file, const std::string& reason)
{
    // The reader's reason names the file already.
    return "Cannot read " + reason + ".\n\nNot read: all of " + path + "; the " +
           (map_file ? "maps start empty" : "maps start with no mobs") +
           ".\n\nThe first Ctrl+s over it keeps the file as it is now beside it first, and writes nothing\n"
           "while it cannot be kept.\n\nOpen anyway: edit the world without it.\nQuit: leave the file as it is.";
}

void note_conflict_markers(MEMORY& mem)
{
    const std::string path = mob_file_path(mem.data_dir);
    // One entry for each file is enough: a second for the same path would put the file into the
    // box twice.
    for (const MEMORY::SHORT_READ& read : mem.short_reads)
        if (read.path == path) return;  // told already, from where reading stopped
    std::string text, reason;
    if (!read_level_text(path, text, reason)) return;
    const std::vector<CONFLICT_MARKER> markers = find_conflict_markers(text);
    // The line is the first marker's although reading did not stop there; partial_read_text reads
    // the file again and tells a mob file read to its end by its stop_line of 0.
    if (!markers.empty()) mem.short_reads.push_back(MEMORY::SHORT_READ{path, markers.front().line, false});
}

bool offer_partial_read(PROG& p)
{
    MEMORY* mem = p.data->mem;
    if (mem->short_reads.empty()) return true;
    std::string text;
    for (const MEMORY::SHORT_READ& read : mem->short_reads) {
        std::string bytes, reason;
        // The kind is told by the path alone, so an entry must spell it just as map_file_path
        // does; any other path is treated as the mob file.
        const bool map_file = read.path == map_file_path(mem->data_dir);
        if (!text.empty()) text += "\n\n";
        // Read again: only a short file is, only at start. One that cannot be read at all (a
        // file too large for a level, a read error) is named with its reason.
        if (read_level_text(read.path, bytes, reason))
            text += partial_read_text(read, map_file, bytes);
        else
            text += unreadable_text(read.path, map_file, reason);
    }
    // Quit answers both Enter and Escape, so going on with a world that lacks part of a file takes
    // a deliberate press of the other button.
    const int answer = p.Tell(MESSAGE{SDL_MESSAGEBOX_WARNING, text,
                                      {{OPEN_ANYWAY, "Open anyway", 0},
                                       {QUIT_NOW, "Quit",
                                        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                                            SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}}});
    // Any answer not named here goes on, BOX_FAILED included; a button added above would open the
    // editor too unless it is tested here.
    if (answer == QUIT_NOW || answer == BOX_CLOSED) {
        if (p.debug) p.debug->debug("quit at start: a level file was read only in part");
        return false;
    }
    return true;
}
