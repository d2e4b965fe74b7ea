// diff_command — tirna diff.
//
// Index
//   Reading a side
//   The written forms
//   The picture
//   The command
#include "diff_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "command.h"
#include "git_commands.h"
#include "level_read.h"
#include "memory.h"
#include "render.h"
#include "thumbnail.h"
#include "world_merge.h"

//-----------------------------------------------------------------------------
// Reading a side
//-----------------------------------------------------------------------------

namespace {

// One side: a data folder, or the data folder at a git revision. A level file that is not
// there is an empty world's part, as the editor starts with one; one read in part is refused,
// since its changes could not be told.
// A map file that ends before its 256 maps is read as the editor shows it, the rest empty;
// the note says so. Empty when it holds them all (or stops elsewhere: refused below).
std::string ends_early(const std::string& name, const std::string& text)
{
    // A quick look first: 256 separators ("-" before no digit, as a negative number has)
    // and the file holds all its maps, or reading stopped at a value, which is told apart.
    int separators = 0;
    // A minus sign counts as a separator when no digit follows it, or when it is the last byte: in
    // "5 -3 -" only the second one counts. The cast keeps a byte above 127 from reaching isdigit
    // as a negative number, which is undefined behaviour.
    for (size_t at = text.find('-'); at != std::string::npos && separators < MAP_COUNT; at = text.find('-', at + 1))
        if (at + 1 == text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 1]))) ++separators;
    // With 256 separators found the text need not be parsed here, so a whole file costs one scan.
    if (separators == MAP_COUNT) return "";
    // This world is scratch: it takes the values of the parse and is dropped, and just the
    // report's map count and stop text are used.
    auto world = std::make_unique<MEMORY>();
    std::istringstream in(text);
    LEVEL_READ_REPORT r;
    r.stop_only = true;
    // A stop text means that reading halted at something in the file rather than at its end. That
    // gives no note here, because read_side refuses such a file itself.
    if (world->read_maps(in, &r) || !r.stop_text.empty()) return "";
    return name + " ends after " + std::to_string(r.maps) + " of 256 maps: read as the editor shows it, maps " +
           std::to_string(r.maps) + "..255 empty";
}

// `notes` gets what was read otherwise than whole, yet read (a map file that ends early).
bool read_side(const std::string& data_dir, const std::string& rev, MEMORY& world, std::string& reason,
               std::vector<std::string>& notes)
{
    // An empty revision stands for the folder as it is on disk. This branch returns on each of its
    // paths, so what follows the block is the git side alone.
    if (rev.empty()) {
        // With an error code the test does not throw: a folder that cannot be queried gives false
        // and is reported like one that is not there.
        std::error_code ec;
        if (!std::filesystem::is_directory(data_dir, ec)) {
            reason = data_dir + ": no such data folder";
            return false;
        }
        // A folder is read as the editor reads it, by its own loaders.
        world.data_dir = data_dir;
        world.quiet = true;
        // Maps and mobs go through the same steps. The error is cleared before each load, so that
        // the message below belongs to the file that has just failed.
        for (const bool maps : {true, false}) {
            world.load_error.clear();
            if (maps ? world.load_maps() : world.load_mobs()) continue;
            // The loader's failure does not tell a missing file from an unreadable one, so the
            // file is opened again with a reader that does nothing, just to set `missing`. A
            // missing file is accepted and the loop goes on; another failure ends the read.
            bool missing = false;
            std::string why;
            read_level_stream(maps ? map_file_path(data_dir) : mob_file_path(data_dir), [](std::istream&) {}, why,
                              &missing);
            if (missing) continue;
            reason = "cannot read " + world.load_error;
            return false;
        }
        if (world.short_reads.empty()) {
            // The map text is read again for ends_early. A failure goes to `ignored` and not to
            // `reason`, because run_diff passes the same string on to draw_diff_picture, which
            // writes no picture when it is not empty.
            std::string text, ignored;
            if (read_level_text(map_file_path(data_dir), text, ignored)) {
                const std::string note = ends_early(map_file_path(data_dir), text);
                if (!note.empty()) notes.push_back(note);
            }
            return true;
        }
        // One short read is enough to refuse the side, so the first is named even when both files
        // have one.
        const MEMORY::SHORT_READ& r = world.short_reads.front();
        std::string text;
        // The text is wanted just to look for conflict markers; what this call leaves in `reason`
        // is replaced by the next statement.
        read_level_text(r.path, text, reason);
        reason = r.path + ":" + std::to_string(r.line) + ": reading stops here" +
                 (find_conflict_markers(text).empty() ? "" : ", in a file with conflict markers a merge left") +
                 ", so what changed after that line cannot be told";
        return false;
    }
    for (const LEVEL_FILE kind : {LEVEL_FILE::MAP, LEVEL_FILE::MOB}) {
        const std::string path = kind == LEVEL_FILE::MAP ? map_file_path(data_dir) : mob_file_path(data_dir);
        std::string text, name = path;
        {
            // Git resolves a path that starts with ./ after "REV:" against the directory it runs
            // in and not the top of the repository, so the data folder may lie deeper in the tree.
            const std::string in_repo = kind == LEVEL_FILE::MAP ? "./level/0" : "./level/0M";
            name = rev + ":" + path;
            std::string ignored;
            // The suffix ^{commit} follows a tag to its commit and fails for a name that is no
            // commit. This has to come before the existence test below: there a mistyped revision
            // would look like a missing file, and the side would pass as an empty world.
            if (!run_git(data_dir, {"rev-parse", "--verify", "--quiet", rev + "^{commit}"}, ignored)) {
                reason = rev + " is not a revision of the git repository of " + data_dir;
                return false;
            }
            // cat-file -e prints no content and just tells by its status whether the object
            // exists. As the revision is known to be good by now, a failure is taken as the file
            // being absent from it.
            if (!run_git(data_dir, {"cat-file", "-e", rev + ":" + in_repo}, ignored)) continue;  // not there then
            // Asking for a blob gives the bytes as they were committed and fails if the path names
            // a folder.
            if (!run_git(data_dir, {"cat-file", "blob", rev + ":" + in_repo}, text)) {
                reason = name + ": git cannot read it";
                return false;
            }
        }
        // Read as the editor's loaders read a file: what they skip (stray text, text
        // after the last map) is no change; a stop before the end is refused.
        std::istringstream in(text);
        LEVEL_READ_REPORT r;
        r.stop_only = true;
        if (kind == LEVEL_FILE::MAP) world.read_maps(in, &r);
        else world.read_mobs(in, &r);
        // The two files are tested differently. A map file that merely ends early leaves the stop
        // text empty, as ends_early relies on, and is accepted with a note below; for mobs a stop
        // line above zero is enough to refuse the file.
        const bool stopped = kind == LEVEL_FILE::MAP ? !r.stop_text.empty() : r.stop_line > 0;
        if (stopped) {
            reason = name + ":" + std::to_string(r.stop_line) + ": reading stops here" +
                     (find_conflict_markers(text).empty() ? "" : ", in a file with conflict markers a merge left") +
                     ", so what changed after that line cannot be told";
            return false;
        }
        if (kind == LEVEL_FILE::MAP) {
            const std::string note = ends_early(name, text);
            if (!note.empty()) notes.push_back(note);
        }
    }
    return true;
}

}  // namespace

// Compares two folders on disk without printing. `out` is set only when both sides were read;
// otherwise `reason` says why, and the second side is not tried once the first has failed. The
// status is EXIT_FINDINGS when there are changes, as in run_diff.
int diff_data_folders(const std::string& old_dir, const std::string& new_dir, std::string& out, std::string& reason)
{
    auto a = std::make_unique<MEMORY>(), b = std::make_unique<MEMORY>();
    std::vector<std::string> notes;
    if (!read_side(old_dir, "", *a, reason, notes) || !read_side(new_dir, "", *b, reason, notes)) return EXIT_USAGE;
    const std::vector<MAP_DIFF> changes = diff_worlds(*a, *b);
    out = diff_text(changes);
    return changes.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}

namespace {

//-----------------------------------------------------------------------------
// The written forms
//-----------------------------------------------------------------------------

std::string at(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

std::string mob_words(const MOBDATA& m) { return "type " + std::to_string(m.id) + " at " + at(m.x, m.y); }

// Sums over the whole change list, shared by the closing lines of the text and Markdown forms so
// that the two agree.
struct TOTALS {
    size_t maps = 0, cells = 0, backgrounds = 0, added = 0, removed = 0, moved = 0, retyped = 0;
};
TOTALS totals(const std::vector<MAP_DIFF>& changes)
{
    TOTALS t;
    t.maps = changes.size();
    for (const MAP_DIFF& c : changes) {
        t.cells += c.cells.size();
        t.backgrounds += c.bg_changed ? 1 : 0;
        t.added += c.added.size(), t.removed += c.removed.size();
        t.moved += c.moved.size(), t.retyped += c.retyped.size();
    }
    return t;
}

// The noun goes with the first count alone; the other three are bare numbers. Zeros are written
// too, so the line has the same four parts each time.
std::string mob_counts(size_t added, size_t removed, size_t moved, size_t retyped)
{
    return counted(static_cast<long long>(added), "mob") + " added, " + std::to_string(removed) + " removed, " +
           std::to_string(moved) + " moved, " + std::to_string(retyped) + " retyped";
}

}  // namespace

// Writes a block for each entry of the list, in the list's order, then a line of totals.
std::string diff_text(const std::vector<MAP_DIFF>& changes)
{
    std::string out;
    for (const MAP_DIFF& c : changes) {
        out += readable_map_name(c.map) + ":\n";
        for (const CELL_CHANGE& cell : c.cells)
            out += "  cell column " + std::to_string(cell.column) + ", row " + std::to_string(cell.row) + ": " +
                   std::to_string(cell.old_id) + " -> " + std::to_string(cell.new_id) + "\n";
        if (c.bg_changed) out += "  background: " + std::to_string(c.old_bg) + " -> " + std::to_string(c.new_bg) + "\n";
        for (const MOBDATA& m : c.added) out += "  mob added: " + mob_words(m) + "\n";
        for (const MOBDATA& m : c.removed) out += "  mob removed: " + mob_words(m) + "\n";
        // The type comes from the old record alone, so a pair in `moved` is taken to have the same
        // type on both sides. In the same way the position in `retyped` below is the old record's.
        for (const MOB_MOVE& m : c.moved)
            out += "  mob moved: type " + std::to_string(m.from.id) + " from " + at(m.from.x, m.from.y) + " to " +
                   at(m.to.x, m.to.y) + "\n";
        for (const MOB_MOVE& m : c.retyped)
            out += "  mob retyped: at " + at(m.from.x, m.from.y) + ", type " + std::to_string(m.from.id) + " -> " +
                   std::to_string(m.to.id) + "\n";
    }
    const TOTALS t = totals(changes);
    // An empty list has written nothing to `out` yet, so the sentence stands in for the totals.
    if (t.maps == 0) return "no change\n";
    return out + counted(static_cast<long long>(t.maps), "map") + " changed: " +
           counted(static_cast<long long>(t.cells), "cell") + ", " +
           counted(static_cast<long long>(t.backgrounds), "background") + ", " +
           mob_counts(t.added, t.removed, t.moved, t.retyped) + "\n";
}

// Uses ordered_json, which keeps keys in the order they are inserted where the plain json type
// sorts them; reordering the fields below therefore changes the output.
std::string diff_json(const std::vector<MAP_DIFF>& changes)
{
    using JSON = nlohmann::ordered_json;
    // The library turns a braced list of pairs that each start with a string into an object, so
    // this gives {"type": .., "x": .., "y": ..}.
    auto mob = [](const MOBDATA& m) { return JSON{{"type", m.id}, {"x", m.x}, {"y", m.y}}; };
    JSON maps = JSON::array();
    for (const MAP_DIFF& c : changes) {
        // Each is made an array outright: a default JSON value would print as null when a map has
        // no change of that kind.
        JSON cells = JSON::array(), added = JSON::array(), removed = JSON::array(), moved = JSON::array(),
             retyped = JSON::array();
        for (const CELL_CHANGE& cell : c.cells)
            cells.push_back({{"column", cell.column}, {"row", cell.row}, {"old", cell.old_id}, {"new", cell.new_id}});
        for (const MOBDATA& m : c.added) added.push_back(mob(m));
        for (const MOBDATA& m : c.removed) removed.push_back(mob(m));
        for (const MOB_MOVE& m : c.moved)
            moved.push_back({{"type", m.from.id}, {"from", {{"x", m.from.x}, {"y", m.from.y}}},
                             {"to", {{"x", m.to.x}, {"y", m.to.y}}}});
        for (const MOB_MOVE& m : c.retyped)
            retyped.push_back({{"x", m.from.x}, {"y", m.from.y}, {"old", m.from.id}, {"new", m.to.id}});
        // All the keys are present for each map. An unchanged background is null, which a reader
        // can tell from a change to or from 0.
        maps.push_back({{"map", c.map},
                        {"x", grid_column(c.map)},
                        {"y", grid_row(c.map)},
                        {"cells", cells},
                        {"background", c.bg_changed ? JSON{{"old", c.old_bg}, {"new", c.new_bg}} : JSON()},
                        {"mobs", {{"added", added}, {"removed", removed}, {"moved", moved}, {"retyped", retyped}}}});
    }
    // With no changes this is still valid JSON, an object whose "maps" is an empty array.
    return JSON{{"maps", maps}}.dump(2) + "\n";
}

std::string diff_markdown(const std::vector<MAP_DIFF>& changes)
{
    if (changes.empty()) return "No change to the world.\n";
    constexpr size_t CELLS_SHOWN = 8;  // cells named in a row; the rest counted
    std::string out = "| map | X, Y | cells | background | mobs |\n|---:|:---:|---|---|---|\n";
    for (const MAP_DIFF& c : changes) {
        std::string cells;
        // Keeps a table row readable when much of a map was redrawn: of 11 changed cells 8 are
        // named, followed by "and 3 more". With exactly 8 there is no such tail.
        for (size_t i = 0; i < std::min(c.cells.size(), CELLS_SHOWN); ++i) {
            const CELL_CHANGE& cell = c.cells[i];
            cells += (i ? ", " : "") + at(cell.column, cell.row) + " " + std::to_string(cell.old_id) + " → " +
                     std::to_string(cell.new_id);
        }
        if (c.cells.size() > CELLS_SHOWN) cells += " and " + std::to_string(c.cells.size() - CELLS_SHOWN) + " more";
        std::string mobs;
        // Puts the separator before each piece but the first, so the order of the loops below is
        // the order in the cell and no stray "; " is left at either end.
        auto add = [&mobs](const std::string& piece) { mobs += (mobs.empty() ? "" : "; ") + piece; };
        for (const MOBDATA& m : c.added) add("added " + mob_words(m));
        for (const MOBDATA& m : c.removed) add("removed " + mob_words(m));
        for (const MOB_MOVE& m : c.moved)
            add("moved type " + std::to_string(m.from.id) + " " + at(m.from.x, m.from.y) + " → " + at(m.to.x, m.to.y));
        for (const MOB_MOVE& m : c.retyped)
            add("retyped at " + at(m.from.x, m.from.y) + " " + std::to_string(m.from.id) + " → " + std::to_string(m.to.id));
        // A Markdown table row has to stay on one line, so the pieces are joined without line
        // breaks. An unchanged background leaves its column blank.
        out += "| " + std::to_string(c.map) + " | " + std::to_string(grid_column(c.map)) + ", " +
               std::to_string(grid_row(c.map)) + " | " + cells + " | " +
               (c.bg_changed ? std::to_string(c.old_bg) + " → " + std::to_string(c.new_bg) : "") + " | " + mobs +
               " |\n";
    }
    const TOTALS t = totals(changes);
    // The rows already end with a newline; the extra one makes a blank line, which closes the
    // table so that the totals become a paragraph of their own.
    return out + "\n" + counted(static_cast<long long>(t.maps), "map") + " changed: " +
           counted(static_cast<long long>(t.cells), "cell") + ", " +
           counted(static_cast<long long>(t.backgrounds), "background") + ", " +
           mob_counts(t.added, t.removed, t.moved, t.retyped) + ".\n";
}

//-----------------------------------------------------------------------------
// The picture
//-----------------------------------------------------------------------------

namespace {

// The overview, then each changed map before and after, two pairs a row, the changed
// cells, mobs and background outlined. Two pairs and their gaps are as wide as the overview.
constexpr int OVERVIEW_MAP_W = 100, OVERVIEW_MAP_H = 75;  // one map of the overview
constexpr int GAP = 8;                                    // between before and after, and the rows, pixels
constexpr int PAIR_GAP = 64;                              // between two pairs of a row, pixels
// Part of the height of each row; draw_diff_picture starts the words LABEL_H - 1 pixels above the
// map's corner.
constexpr int LABEL_H = 18;                               // the line above a map that names it, pixels
constexpr int PAIRS_A_ROW = 2;
// Being a multiple of PAIRS_A_ROW, the limit fills its last row: 96 pairs make 48 rows.
constexpr int PAIRS_SHOWN = 96;                           // the picture stays within 16,384 pixels
constexpr int MARK = 2;                                   // the width of a frame or an outline
// With the values above this asks for 4 × DIFF_PAIR_MAP_W + 16 + 64 = 100 × GRID_SIDE. A change to
// a gap, a map width or the pairs in a row must keep the two sides equal, or the build stops here.
static_assert(2 * PAIRS_A_ROW * DIFF_PAIR_MAP_W + PAIRS_A_ROW * GAP + (PAIRS_A_ROW - 1) * PAIR_GAP ==
                  OVERVIEW_MAP_W * GRID_SIDE,
              "a row of pairs is as wide as the overview");

// Draws four bars that lie inside `r`, so neighbouring frames do not spill into each other. For a
// box of 100 × 75 at (0, 0) the bottom bar starts at y = 73 and the right one at x = 98. The bars
// overlap at the corners, and SDL cuts them to the picture's clip rectangle.
void frame(SDL_Surface* picture, SDL_Rect r, Uint32 colour)
{
    const SDL_Rect sides[4] = {{r.x, r.y, r.w, MARK},
                               {r.x, r.y + r.h - MARK, r.w, MARK},
                               {r.x, r.y, MARK, r.h},
                               {r.x + r.w - MARK, r.y, MARK, r.h}};
    SDL_FillRects(picture, sides, 4, colour);
}

}  // namespace

// Gives the top left corner of the map itself, with its label above it. For index 3, after: row 1
// and column 1, so x = 3 × DIFF_PAIR_MAP_W + 80 and y = 75 × GRID_SIDE + DIFF_PAIR_MAP_H + 52.
SDL_Point diff_pair_corner(int index, bool after)
{
    const int row = index / PAIRS_A_ROW, col = index % PAIRS_A_ROW;
    return SDL_Point{col * (2 * DIFF_PAIR_MAP_W + GAP + PAIR_GAP) + (after ? DIFF_PAIR_MAP_W + GAP : 0),
                     OVERVIEW_MAP_H * GRID_SIDE + GAP + row * (LABEL_H + DIFF_PAIR_MAP_H + GAP) + LABEL_H};
}

namespace {

// `reason` must be empty on entry: it doubles as the failure flag, and a text left in it would
// keep the picture from being written.
bool draw_diff_picture(const MEMORY& old_world, const MEMORY& new_world, const std::vector<MAP_DIFF>& changes,
                       const std::string& data_dir, const std::string& out_path, std::string& reason)
{
    const int shown = std::min(static_cast<int>(changes.size()), PAIRS_SHOWN);
    // Rounds up, so 5 pairs take 3 rows, and no changes take none and leave the overview alone.
    const int rows = (shown + PAIRS_A_ROW - 1) / PAIRS_A_ROW;
    const int w = OVERVIEW_MAP_W * GRID_SIDE;
    // The gap counted with each row is the one above it, as diff_pair_corner places it, so the
    // last row ends exactly at the bottom edge.
    const int h = OVERVIEW_MAP_H * GRID_SIDE + rows * (LABEL_H + DIFF_PAIR_MAP_H + GAP);
    // The surface is owned here and freed near the end. The steps between do not return early, so
    // a new early return would have to free it too.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, MAP_PICTURE_FORMAT);
    if (!picture) {
        reason = std::string("no room for the picture: ") + SDL_GetError();
        return false;
    }
    const Uint32 mark = SDL_MapRGB(picture->format, DIFF_MARK.r, DIFF_MARK.g, DIFF_MARK.b);
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 0, 0, 0));
    {
        // The overview shows the new world, with a frame for each changed map, also those beyond
        // PAIRS_SHOWN. A drawing that is not ready records its reason and the code runs on to the
        // common exit, where the reason stops the write.
        WORLD_DRAWING overview(new_world, data_dir, OVERVIEW_MAP_W, OVERVIEW_MAP_H);
        if (!overview.ready()) reason = overview.reason();
        overview.draw_world(picture, SDL_Point{0, 0});
        for (const MAP_DIFF& c : changes)
            frame(picture, thumbnail_cell(c.map, THUMBSIZE{OVERVIEW_MAP_W, OVERVIEW_MAP_H}), mark);
    }
    const int cell_w = DIFF_PAIR_MAP_W / MAP_COLS, cell_h = DIFF_PAIR_MAP_H / MAP_ROWS;
    PICTURE_WORDS words(data_dir);
    // Missing labels are a warning on stderr and leave `reason` alone, so the picture is still
    // written. Without pairs there is nothing to label and no warning.
    if (!words.ready() && shown > 0)
        std::cerr << "tirna diff: the maps before and after are not named in the picture: " << words.reason() << "\n";
    // The sides are the outer loop so that one WORLD_DRAWING serves all the maps of its world.
    for (const bool after : {false, true}) {
        WORLD_DRAWING side(after ? new_world : old_world, data_dir, DIFF_PAIR_MAP_W, DIFF_PAIR_MAP_H);
        if (!side.ready()) reason = side.reason();
        for (int i = 0; i < shown; ++i) {
            const MAP_DIFF& c = changes[static_cast<size_t>(i)];
            const SDL_Point at = diff_pair_corner(i, after);
            side.draw_map(c.map, picture, at);
            // Written before the clip is set: the label lies above the map's area and would be cut
            // away.
            words.write(picture, SDL_Point{at.x, at.y - LABEL_H + 1},
                        readable_map_name(c.map) + (after ? " after" : " before"));
            const SDL_Rect area = {at.x, at.y, DIFF_PAIR_MAP_W, DIFF_PAIR_MAP_H};
            SDL_SetClipRect(picture, &area);  // a mob off its map marks nothing beside it
            for (const CELL_CHANGE& cell : c.cells)
                frame(picture, SDL_Rect{at.x + cell.column * cell_w, at.y + cell.row * cell_h, cell_w, cell_h}, mark);
            // The mobs that changed: on the before side as they were, on the after side as they are.
            auto mob_box = [&](const MOBDATA& m) {
                // Scales from map pixels to picture pixels: x = MAP_PX_W gives DIFF_PAIR_MAP_W.
                // The value is widened before it is multiplied, so a far-off position does not
                // overflow an int.
                const long long x = static_cast<long long>(m.x) * DIFF_PAIR_MAP_W / MAP_PX_W,
                                y = static_cast<long long>(m.y) * DIFF_PAIR_MAP_H / MAP_PX_H;
                // Drops boxes well outside the map, which also bounds x and y so that the casts to
                // int below lose nothing. The test is coarse; the clip rectangle trims what sticks
                // out.
                if (x < -MOB_BOX || y < -MOB_BOX || x > DIFF_PAIR_MAP_W || y > DIFF_PAIR_MAP_H) return;
                frame(picture,
                      SDL_Rect{at.x + static_cast<int>(x), at.y + static_cast<int>(y), MOB_BOX * DIFF_PAIR_MAP_W / MAP_PX_W,
                               MOB_BOX * DIFF_PAIR_MAP_H / MAP_PX_H},
                      mark);
            };
            // An added mob has no place on the before side and a removed one none on the after
            // side, so each is framed once, while the pairs below are framed on both sides.
            for (const MOBDATA& m : after ? c.added : c.removed) mob_box(m);
            for (const std::vector<MOB_MOVE>* pairs : {&c.moved, &c.retyped})
                for (const MOB_MOVE& m : *pairs) mob_box(after ? m.to : m.from);
            // The clip has to be lifted before the next turn, whose map and label lie outside this
            // area.
            SDL_SetClipRect(picture, nullptr);
            if (c.bg_changed) frame(picture, area, mark);  // the whole map: its background
        }
    }
    // write_png runs only if no drawing has failed, and it can fill `reason` itself.
    const bool written = reason.empty() && write_png(out_path, picture, reason);
    SDL_FreeSurface(picture);
    // Said only once the picture exists: with 120 changed maps it tells that 96 are shown as
    // pairs.
    if (written && static_cast<int>(changes.size()) > shown)
        std::cerr << "tirna diff: " << out_path << " shows the first " << shown << " changed maps before and after; "
                  << "all " << changes.size() << " are framed in its overview\n";
    return written;
}

//-----------------------------------------------------------------------------
// The command
//-----------------------------------------------------------------------------

struct DIFF_ARGS {
    // Used with --rev only; two folders given by name replace it.
    std::string              data_dir = DATA_DIR;
    std::vector<std::string> folders;  // OLD NEW
    std::vector<std::string> revs;     // one: its data folder against the folder now; two: old, new
    bool                     json = false, markdown = false;
    std::string              png;
};

int run_diff(const DIFF_ARGS& a)
{
    const std::string me = "tirna diff: ";
    // Two forms pass: exactly two folders and no revision, or one or two revisions and no folder.
    // The parser accepts more than that, so the indexing below relies on this test.
    if (a.revs.size() > 2 || (a.revs.empty() && a.folders.size() != 2) || (!a.revs.empty() && !a.folders.empty())) {
        std::cerr << me << "give two data folders, OLD NEW, or --rev REV (and a second --rev for the new side) "
                  << "(tirna diff --help lists its options)\n";
        return EXIT_USAGE;
    }
    auto old_world = std::make_unique<MEMORY>(), new_world = std::make_unique<MEMORY>();
    std::string reason;
    std::vector<std::string> notes;
    // The old side is read first, and the new one only if that worked. With a single --rev the new
    // side gets an empty revision, which makes read_side take the folder on disk.
    const bool read = a.revs.empty()
                          ? read_side(a.folders[0], "", *old_world, reason, notes) &&
                                read_side(a.folders[1], "", *new_world, reason, notes)
                          : read_side(a.data_dir, a.revs[0], *old_world, reason, notes) &&
                                read_side(a.data_dir, a.revs.size() > 1 ? a.revs[1] : "", *new_world, reason, notes);
    // Notes are printed even when the read failed, since one side may have given a note before the
    // other was refused.
    for (const std::string& note : notes) std::cerr << me << note << "\n";
    if (!read) {
        std::cerr << me << reason << "\n";
        return EXIT_USAGE;
    }
    const std::vector<MAP_DIFF> changes = diff_worlds(*old_world, *new_world);
    // Only the changes go to stdout; notes and errors go to stderr, so the JSON can be piped to
    // another program.
    std::cout << (a.json ? diff_json(changes) : a.markdown ? diff_markdown(changes) : diff_text(changes));
    if (!a.png.empty()) {
        // The pictures come from the new folder, or from the data folder on disk when revisions
        // are compared, as read_side takes just the two level files from git.
        const std::string pictures = a.revs.empty() ? a.folders[1] : a.data_dir;
        // The changes have been printed by now, so a failed picture shows in the message and the
        // exit status alone.
        if (!draw_diff_picture(*old_world, *new_world, changes, pictures, a.png, reason)) {
            std::cerr << me << reason << "\n";
            return EXIT_USAGE;
        }
    }
    return changes.empty() ? EXIT_CLEAN : EXIT_FINDINGS;
}

}  // namespace

COMMAND add_diff(CLI::App& parent)
{
    // CLI11 stores references to these fields and fills them while parsing, after this function
    // has returned. The returned lambda holds a share of the struct, so the COMMAND must be kept
    // until the command line is parsed and run.
    auto a = std::make_shared<DIFF_ARGS>();
    CLI::App* cmd = parent.add_subcommand("diff", "What changed between two worlds, map by map, for a review");
    add_data_option(cmd, a->data_dir);
    // None is allowed because --rev needs no folders. A single folder gets through the parser and
    // is refused by run_diff.
    cmd->add_option("OLD NEW", a->folders, "two data folders, the old and the new")->expected(0, 2);
    cmd->add_option("--rev", a->revs, "a git revision: DIR as it was then, against DIR now (twice: old, new)")
        ->type_name("REV");
    CLI::Option* json = cmd->add_flag("--json", a->json, "the changes as JSON");
    // The parser refuses --markdown together with --json, so the order in which run_diff tests
    // them does not matter.
    cmd->add_flag("--markdown", a->markdown, "the changes as a Markdown table, fit for a pull request")->excludes(json);
    cmd->add_option("--png", a->png, "also a picture: the overview with the changed maps framed, and each changed "
                                     "map before and after with its changed cells outlined")
        ->type_name("OUT.png");
    cmd->footer("Exit status: 0 no change, 1 changes, 2 a side read only in part or not at all (or a bad command line).");
    return COMMAND{cmd, [a]() { return run_diff(*a); }};
}
