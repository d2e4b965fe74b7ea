// The tools that change many cells: the bucket fill on a table of small maps, rectangles,
// stamps clipped at the map's edge, whole-map copies with and without their background
// and mobs; each one step of the history, and no step when nothing changes; and every
// writer of the world marking what it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "edit_tools.h"
#include "editor_fixture.h"
#include "history.h"

namespace {

// A map drawn as rows of digits from its top-left cell; every cell not drawn holds `rest`.
void draw(MAPDATA& map, const std::vector<std::string>& rows, int rest)
{
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) map.tile[x][y] = rest;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) map.tile[x][y] = rows[y][x] - '0';
}

// The map's rows as digits, `w` cells wide and `h` high from the top-left.
std::vector<std::string> rows_of(const MAPDATA& map, int w, int h)
{
    std::vector<std::string> out;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += static_cast<char>('0' + map.tile[x][y]);
        out.push_back(row);
    }
    return out;
}

struct FILLCASE {
    const char*              name;
    std::vector<std::string> map;    // top-left of the map; the rest holds `rest`
    int                      rest;
    int                      x, y;   // where the fill starts
    int                      tile;   // what it fills with
    std::vector<std::string> want;   // the same top-left after the fill
    int                      cells;  // cells changed
    int                      far;    // what the far corner (19, 14) holds after
};

}  // namespace

TEST(FloodFill, FillsTheEdgeConnectedRegionOnThisMapOnly)
{
    const FILLCASE cases[] = {
        {"diagonals are not joined", {"100", "010", "001"}, 0, 0, 0, 5, {"500", "010", "001"}, 1, 0},
        {"a region touching every edge fills to the far corner", {"100", "010", "001"}, 0, 1, 0, 5,
         {"155", "515", "551"}, MAP_COLS * MAP_ROWS - 3, 5},
        // The world wraps for the arrow keys, never for a fill: the cell left of the top-left
        // corner and the one above it are on other maps' far edges.
        {"an enclosed corner stays in its corner", {"01", "11"}, 0, 0, 0, 3, {"31", "11"}, 1, 0},
        {"a fill with 0 erases", {"220", "202", "022"}, 4, 0, 0, 0, {"000", "002", "022"}, 3, 4},
        {"a region that winds around", {"1110", "0010", "1110", "1000"}, 0, 0, 0, 6,
         {"6660", "0060", "6660", "6000"}, 8, 0},
        {"filling with the same id is no step", {"11", "11"}, 2, 1, 1, 1, {"11", "11"}, 0, 2},
        {"a start off the map does nothing", {"11"}, 2, MAP_COLS, 0, 7, {"11"}, 0, 2},
        {"a start above the map does nothing", {"11"}, 2, 0, -1, 7, {"11"}, 0, 2},
    };
    for (const FILLCASE& c : cases) {
        testsupport::EditorWorld w;
        MEMORY& mem = *w.mem;
        draw(mem.map[9], c.map, c.rest);
        const MAPDATA before = mem.map[9];
        const int w_cells = static_cast<int>(c.want[0].size()), h_cells = static_cast<int>(c.want.size());
        EXPECT_EQ(fill_at(mem, 9, c.x, c.y, c.tile), c.cells) << c.name;
        EXPECT_EQ(rows_of(mem.map[9], w_cells, h_cells), c.want) << c.name;
        EXPECT_EQ(mem.map[9].tile[MAP_COLS - 1][MAP_ROWS - 1], c.far) << c.name;
        EXPECT_EQ(mem.actions->count, c.cells > 0 ? 1 : 0) << c.name;
        // The neighbours across the edges are untouched maps.
        EXPECT_EQ(mem.map[8].tile[0][MAP_ROWS - 1], 0) << c.name;
        EXPECT_EQ(mem.map[9 - 16 + 256].tile[MAP_COLS - 1][0], 0) << c.name;
        if (c.cells > 0) {
            history_undo(mem);
            EXPECT_EQ(rows_of(mem.map[9], MAP_COLS, MAP_ROWS), rows_of(before, MAP_COLS, MAP_ROWS)) << c.name;
        }
    }
}

TEST(Rectangles, AnyTwoCornersPaintTheCellsBetweenAsOneStep)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    draw(mem.map[0], {"1111", "1111", "1111"}, 0);
    // Corners in any order, and past the edges, give the same cells.
    EXPECT_EQ(cell_rect(3, 2, 1, 0), cell_rect(1, 0, 3, 2));
    EXPECT_EQ(cell_rect(-4, -1, 25, 99), cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1));
    EXPECT_EQ(fill_rect(mem, 0, cell_rect(2, 1, 4, 3), 0), 4);  // of its 9 cells, 5 held 0 already
    EXPECT_EQ(rows_of(mem.map[0], 6, 5), (std::vector<std::string>{"111100", "110000", "110000", "000000", "000000"}));
    EXPECT_EQ(fill_rect(mem, 0, cell_rect(2, 1, 4, 3), 0), 0);  // nothing left to change: no step
    EXPECT_EQ(mem.actions->count, 1);
    EXPECT_EQ(clear_map(mem, 0), 8);
    EXPECT_EQ(clear_map(mem, 0), 0);
    EXPECT_EQ(mem.actions->count, 2);
    history_undo(mem);
    history_undo(mem);
    EXPECT_EQ(rows_of(mem.map[0], 6, 5), (std::vector<std::string>{"111100", "111100", "111100", "000000", "000000"}));
    EXPECT_EQ(fill_rect(mem, MAP_COUNT, cell_rect(0, 0, 1, 1), 3), 0);
}

TEST(Stamps, APasteOnAnotherMapIsClippedAtItsEdgeAndNeverWraps)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    draw(mem.map[3], {"0000", "0123", "0456"}, 0);
    const STAMP s = copy_stamp(mem, 3, cell_rect(3, 2, 1, 1));
    ASSERT_EQ(s.w, 3);
    ASSERT_EQ(s.h, 2);
    EXPECT_FALSE(s.whole_map);

    EXPECT_EQ(paste_stamp(mem, 200, 4, 5, s), 6);
    EXPECT_EQ(mem.map[200].tile[4][5], 1);
    EXPECT_EQ(mem.map[200].tile[6][6], 6);
    // Top-left at the bottom-right cell: one cell lands, the rest is off the map.
    EXPECT_EQ(paste_stamp(mem, 201, MAP_COLS - 1, MAP_ROWS - 1, s), 1);
    EXPECT_EQ(mem.map[201].tile[MAP_COLS - 1][MAP_ROWS - 1], 1);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(mem.map[201].tile[x][y], 0) << x << "," << y;
    // Left of and above the map: the stamp's bottom-right cell lands on (0, 0).
    EXPECT_EQ(paste_stamp(mem, 202, -2, -1, s), 1);
    EXPECT_EQ(mem.map[202].tile[0][0], 6);
    EXPECT_EQ(mem.actions->count, 3);
    EXPECT_EQ(paste_stamp(mem, 202, -2, -1, s), 0);
    EXPECT_EQ(paste_stamp(mem, 0, 0, 0, STAMP{}), 0);
    EXPECT_EQ(mem.actions->count, 3);
}

TEST(Stamps, AWholeMapDuplicatesWithItsBackgroundAndMobsOnRequest)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    draw(mem.map[17], {"123", "456"}, 9);
    mem.map[17].bg = 3;
    mem.mobs[17] = {MOBDATA{2, 10, 20}, MOBDATA{5, 300, 100}};
    mem.map[40].bg = 1;
    mem.mobs[40] = {MOBDATA{7, 1, 1}};
    const STAMP whole = copy_map(mem, 17);
    ASSERT_TRUE(whole.whole_map);

    // Tiles only: the target keeps its background and mobs.
    ASSERT_TRUE(paste_map(mem, 40, whole, false));
    EXPECT_EQ(rows_of(mem.map[40], MAP_COLS, MAP_ROWS), rows_of(mem.map[17], MAP_COLS, MAP_ROWS));
    EXPECT_EQ(mem.map[40].bg, 1);
    ASSERT_EQ(mem.mobs[40].size(), 1u);
    // The same again with its extras: only the background and mobs change, still a step.
    ASSERT_TRUE(paste_map(mem, 40, whole, true));
    EXPECT_EQ(mem.map[40].bg, 3);
    ASSERT_EQ(mem.mobs[40].size(), 2u);
    EXPECT_EQ(mem.mobs[40][1].x, 300);
    EXPECT_FALSE(paste_map(mem, 40, whole, true));  // a duplicate already
    EXPECT_EQ(mem.actions->count, 2);

    bool mobs_changed = false;
    ASSERT_TRUE(history_undo(mem, &mobs_changed));
    EXPECT_TRUE(mobs_changed);
    EXPECT_EQ(mem.map[40].bg, 1);
    ASSERT_EQ(mem.mobs[40].size(), 1u);
    EXPECT_EQ(mem.mobs[40][0].id, 7);
    EXPECT_EQ(mem.map[40].tile[0][0], 1);  // the tiles of the first paste stay
    ASSERT_TRUE(history_undo(mem, &mobs_changed));
    EXPECT_FALSE(mobs_changed);
    EXPECT_EQ(mem.map[40].tile[0][0], 0);
    ASSERT_TRUE(history_redo(mem));
    ASSERT_TRUE(history_redo(mem, &mobs_changed));
    EXPECT_TRUE(mobs_changed);
    EXPECT_EQ(mem.map[40].bg, 3);
    EXPECT_EQ(mem.mobs[40].size(), 2u);

    // A rectangle stamp is no whole map.
    EXPECT_FALSE(paste_map(mem, 41, copy_stamp(mem, 17, cell_rect(0, 0, 2, 2)), true));
}

TEST(Replace, EveryCellOfTheTileOnOneMapOrTheWorldAsOneStep)
{
    struct CASE {
        int mapid;     // replace_tile's map, or ALL_MAPS
        int from, to;
        int cells;     // wanted count
        int on_map_9;  // map 9's (0, 0) after
    };
    const CASE cases[] = {{3, 2, 7, 3, 2}, {ALL_MAPS, 2, 7, 4, 7}, {3, 5, 7, 0, 2}, {MAP_COUNT, 2, 7, 0, 2}};
    for (const CASE& c : cases) {
        testsupport::EditorWorld w;
        MEMORY& mem = *w.mem;
        draw(mem.map[3], {"202", "020"}, 0);
        mem.map[9].tile[0][0] = 2;
        EXPECT_EQ(replace_tile(mem, c.mapid, c.from, c.to), c.cells) << "map " << c.mapid << " from " << c.from;
        EXPECT_EQ(mem.map[9].tile[0][0], c.on_map_9) << "map " << c.mapid;
        EXPECT_EQ(mem.actions->count, c.cells ? 1 : 0) << "map " << c.mapid;
        if (!c.cells) continue;
        EXPECT_EQ(rows_of(mem.map[3], 3, 2), (std::vector<std::string>{"707", "070"}));
        history_undo(mem);
        EXPECT_EQ(rows_of(mem.map[3], 3, 2), (std::vector<std::string>{"202", "020"})) << "undone whole";
        EXPECT_EQ(mem.map[9].tile[0][0], 2);
    }
}

namespace {

// A stamp's cells as rows of digits, and the cell it hangs from as "x,y".
std::vector<std::string> rows_of(const STAMP& s)
{
    std::vector<std::string> out;
    for (int y = 0; y < s.h; ++y) {
        std::string row;
        for (int x = 0; x < s.w; ++x) row += static_cast<char>('0' + s.at(x, y));
        out.push_back(row);
    }
    out.push_back(std::to_string(s.hang_x) + "," + std::to_string(s.hang_y));
    return out;
}

}  // namespace

TEST(Stamps, FlipsAndTurnsMoveTheCellsTheHangingCellAndTheMobsTogether)
{
    // The pattern 123/456 copied from map 0's (2..4, 3..4), hanging from cell (4, 3): the
    // top-right "3"; one mob on the "4", 8 pixels into its cell.
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    draw(mem.map[0], {"", "", "", "00123", "00456"}, 0);
    mem.mobs[0] = {MOBDATA{6, 2 * TILE_PX + 8, 4 * TILE_PX}, MOBDATA{1, 0, 0}};
    const STAMP taken = copy_stamp(mem, 0, cell_rect(4, 3, 2, 4), 4, 3);
    ASSERT_EQ(rows_of(taken), (std::vector<std::string>{"123", "456", "2,0"}));
    ASSERT_EQ(taken.mobs.size(), 1u) << "only the mob standing inside";

    struct CASE {
        const char*              what;
        std::vector<void (*)(STAMP&)> steps;
        std::vector<std::string> wanted;  // rows, then the hanging cell
        int                      mob_x, mob_y;  // the mob's place on the stamp, map pixels
    };
    const CASE cases[] = {
        {"as taken", {}, {"123", "456", "2,0"}, 8, 32},
        {"left-right", {stamp_flip_x}, {"321", "654", "0,0"}, 64 - 8, 32},
        {"up-down", {stamp_flip_y}, {"456", "123", "2,1"}, 8, 0},
        {"a quarter", {stamp_turn}, {"41", "52", "63", "1,2"}, 0, 8},
        {"two quarters", {stamp_turn, stamp_turn}, {"654", "321", "0,1"}, 64 - 8, 0},
        {"three quarters", {stamp_turn, stamp_turn, stamp_turn}, {"36", "25", "14", "0,0"}, 32, 64 - 8},
        {"four quarters", {stamp_turn, stamp_turn, stamp_turn, stamp_turn}, {"123", "456", "2,0"}, 8, 32},
        {"both flips", {stamp_flip_x, stamp_flip_y}, {"654", "321", "0,1"}, 64 - 8, 0},
        {"left-right twice", {stamp_flip_x, stamp_flip_x}, {"123", "456", "2,0"}, 8, 32},
        {"a quarter, then left-right", {stamp_turn, stamp_flip_x}, {"14", "25", "36", "0,2"}, 32, 8},
    };
    for (const CASE& c : cases) {
        STAMP s = taken;
        for (auto step : c.steps) step(s);
        EXPECT_EQ(rows_of(s), c.wanted) << c.what;
        ASSERT_EQ(s.mobs.size(), 1u) << c.what;
        EXPECT_EQ(s.mobs[0].x, c.mob_x) << c.what;
        EXPECT_EQ(s.mobs[0].y, c.mob_y) << c.what;
        EXPECT_EQ(s.mobs[0].id, 6) << c.what;
    }
}

TEST(Stamps, APasteHangsOverAnyEdgeLeavesEmptyCellsOnRequestAndCarriesItsMobsInOneStep)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    draw(mem.map[0], {"102", "034"}, 0);
    mem.mobs[0] = {MOBDATA{3, 40, 36}};  // inside the "3"'s cell... (1, 1)
    const STAMP s = copy_stamp(mem, 0, cell_rect(0, 0, 2, 1));
    ASSERT_EQ(s.mobs.size(), 1u);

    // Over each edge: the top-left cell's place, and the cells that land.
    struct EDGE {
        const char* what;
        int         x, y;     // top-left of the stamp
        int         cells;    // cells changed (the map is empty)
        int         mobs;     // mobs placed
    };
    const EDGE edges[] = {{"left", -1, 5, 3, 1}, {"top", 5, -1, 2, 1}, {"right", MAP_COLS - 2, 5, 2, 1},
                          {"bottom", 5, MAP_ROWS - 1, 2, 0}, {"top-left corner", -2, -1, 1, 0}};
    for (const EDGE& e : edges) {
        testsupport::EditorWorld fresh;
        MEMORY& m = *fresh.mem;
        EXPECT_EQ(paste_stamp(m, 7, e.x, e.y, s), e.cells + e.mobs) << e.what;
        int tiles = 0;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) tiles += m.map[7].tile[x][y] != 0;
        EXPECT_EQ(tiles, e.cells) << e.what << ": the empty cell erases an empty cell";
        EXPECT_EQ(static_cast<int>(m.mobs[7].size()), e.mobs) << e.what;
        if (e.mobs) {
            EXPECT_EQ(m.mobs[7][0].x, e.x * TILE_PX + 40) << e.what;
            EXPECT_EQ(m.mobs[7][0].y, e.y * TILE_PX + 36) << e.what;
        }
    }

    // On a full map: empty cells erase, or leave what is there; without mobs on request.
    draw(mem.map[9], {"999", "999"}, 9);
    EXPECT_EQ(paste_stamp(mem, 9, 0, 0, s, PASTEOPTIONS{false, false}), 4);
    EXPECT_EQ(rows_of(mem.map[9], 3, 2), (std::vector<std::string>{"192", "934"}));
    EXPECT_TRUE(mem.mobs[9].empty());
    EXPECT_EQ(paste_stamp(mem, 9, 0, 0, s), 2 + 1);
    EXPECT_EQ(rows_of(mem.map[9], 3, 2), (std::vector<std::string>{"102", "034"}));
    ASSERT_EQ(mem.mobs[9].size(), 1u);
    // The mobs come and go with the step.
    const int steps = mem.actions->count;
    history_undo(mem);
    EXPECT_TRUE(mem.mobs[9].empty());
    EXPECT_EQ(rows_of(mem.map[9], 3, 2), (std::vector<std::string>{"192", "934"}));
    history_redo(mem);
    EXPECT_EQ(mem.mobs[9].size(), 1u);
    EXPECT_EQ(mem.actions->count, steps);
}

//-----------------------------------------------------------------------------
// Every writer marks what it changed
//-----------------------------------------------------------------------------

namespace {

// The world's tiles, backgrounds and mobs, kept to compare with what a writer left.
struct WORLDCOPY {
    std::vector<MAPDATA>              maps;
    std::vector<std::vector<MOBDATA>> mobs;
    std::vector<Uint64>               mob_serials;
};

WORLDCOPY copy_of(const MEMORY& mem)
{
    WORLDCOPY c;
    c.maps.assign(mem.map, mem.map + MAP_COUNT);
    c.mobs.assign(mem.mobs, mem.mobs + MAP_COUNT);
    for (const MAPMARK& m : mem.marks.map) c.mob_serials.push_back(m.mob_serial);
    return c;
}

bool same(const MOBDATA& a, const MOBDATA& b) { return a.id == b.id && a.x == b.x && a.y == b.y; }

// The mobs of `a` that `b` lacks, as multisets.
std::vector<MOBDATA> lacking(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    std::vector<bool> used(b.size(), false);
    std::vector<MOBDATA> out;
    for (const MOBDATA& m : a) {
        bool found = false;
        for (size_t i = 0; i < b.size() && !found; ++i)
            if (!used[i] && same(m, b[i])) used[i] = found = true;
        if (!found) out.push_back(m);
    }
    return out;
}

// What changed from `was` to the world now that its marks since `was` do not name; empty
// when they name it all. A view drawing only what the marks name shows every change then.
std::string unmarked(const WORLDCOPY& was, const MEMORY& mem)
{
    std::string out;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const MAPMARK& mark = mem.marks.map[m];
        const std::string at = "map " + std::to_string(m);
        if (was.maps[m].bg != mem.map[m].bg && !mark.whole) out += at + ": background; ";
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (was.maps[m].tile[x][y] != mem.map[m].tile[x][y] && !mark.whole && !mark.cell[x][y])
                    out += at + ": cell " + std::to_string(x) + ", " + std::to_string(y) + "; ";
        const std::vector<MOBDATA>& now = mem.mobs[m];
        const bool list_same = was.mobs[m].size() == now.size() &&
                               std::equal(now.begin(), now.end(), was.mobs[m].begin(), same);
        if (list_same) continue;
        if (mark.mob_serial == was.mob_serials[m]) out += at + ": mob list, uncounted; ";
        if (mark.whole) continue;
        for (const auto& side : {lacking(was.mobs[m], now), lacking(now, was.mobs[m])})
            for (const MOBDATA& mob : side) {
                bool spotted = false;
                for (int i = 0; i < mark.spots && !spotted; ++i) spotted = mark.spot[i].x == mob.x && mark.spot[i].y == mob.y;
                if (!spotted) out += at + ": mob at " + std::to_string(mob.x) + ", " + std::to_string(mob.y) + "; ";
            }
    }
    return out;
}

}  // namespace

TEST(WorldMarks, EveryWriterMarksWhatItChanged)
{
    testsupport::EditorWorld w(MODE_MOB);
    MEMORY& mem = *w.mem;
    mem.bg_count = 4;
    draw(mem.map[17], {"123", "456", "111"}, 9);
    mem.mobs[17] = {MOBDATA{2, 10, 20}, MOBDATA{5, 300, 100}};
    mem.mobs[40] = {MOBDATA{7, 1, 1}};
    const STAMP whole = copy_map(mem, 17);
    const STAMP stamp = copy_stamp(mem, 17, cell_rect(0, 0, 2, 2));
    PASTEOPTIONS with_mobs;
    with_mobs.mobs = true;
    const int mid = 200;  // window pixels: map pixel 160 at the start layout
    w.gmap.mapid = 17;

    // Each row is one writer of the world, as the editor calls it, in order.
    const struct {
        const char* what;
        void (*write)(testsupport::EditorWorld&, const STAMP&, const STAMP&, const PASTEOPTIONS&);
    } writers[] = {
        {"fill", [](auto& w, auto&, auto&, auto&) { fill_at(*w.mem, 17, 0, 2, 4); }},
        {"rectangle", [](auto& w, auto&, auto&, auto&) { fill_rect(*w.mem, 17, cell_rect(5, 5, 8, 6), 2); }},
        {"replace on a map", [](auto& w, auto&, auto&, auto&) { replace_tile(*w.mem, 17, 9, 3); }},
        {"replace in the world", [](auto& w, auto&, auto&, auto&) { replace_tile(*w.mem, ALL_MAPS, 0, 7); }},
        {"stamp with its mobs", [](auto& w, auto&, const STAMP& s, const PASTEOPTIONS& o) {
             paste_stamp(*w.mem, 40, 3, 3, s, o);
         }},
        {"whole map with its background and mobs", [](auto& w, const STAMP& m, auto&, auto&) {
             paste_map(*w.mem, 40, m, true);
         }},
        {"clear", [](auto& w, auto&, auto&, auto&) { clear_map(*w.mem, 40); }},
        {"undo", [](auto& w, auto&, auto&, auto&) { history_undo(*w.mem); }},
        {"undo of the whole map", [](auto& w, auto&, auto&, auto&) { history_undo(*w.mem); }},
        {"redo", [](auto& w, auto&, auto&, auto&) { history_redo(*w.mem); }},
        {"background step", [](auto& w, auto&, auto&, auto&) { w.mem->change_bg(false, 17); }},
        {"brush", [](auto& w, auto&, auto&, auto&) {
             w.ed.select = 5;
             w.ed.mouseclick(false, true);
             w.ed.update_curpos(mid, mid, 800, 600);
             w.ed.mouseclick(false, false);
         }},
        {"mob placed", [](auto& w, auto&, auto&, auto&) { w.ed.mob_place(mid, mid); }},
        {"mob selected and moved", [](auto& w, auto&, auto&, auto&) {
             w.ed.mob_select(20, 30);
             w.ed.mob_move(400, 300);
         }},
        {"mob retyped", [](auto& w, auto&, auto&, auto&) {
             w.ed.mob_edit = true;
             w.ed.mob_change(true);
         }},
        {"mob deleted", [](auto& w, auto&, auto&, auto&) { w.ed.mob_delete(mid, mid); }},
        {"mob edit undone", [](auto& w, auto&, auto&, auto&) { w.ed.mob_history.undo(*w.mem); }},
        {"mob edits undone", [](auto& w, auto&, auto&, auto&) {
             w.ed.mob_history.undo(*w.mem);
             w.ed.mob_history.undo(*w.mem);
         }},
        {"mob edits redone", [](auto& w, auto&, auto&, auto&) {
             w.ed.mob_history.redo(*w.mem);
             w.ed.mob_history.redo(*w.mem);
         }},
        {"the map file read", [](auto& w, auto&, auto&, auto&) {
             auto other = std::make_unique<MEMORY>();
             other->map[3].tile[1][1] = 6;
             std::stringstream maps;
             other->write_maps(maps);
             w.mem->read_maps(maps);
         }},
        {"the mob file read", [](auto& w, auto&, auto&, auto&) {
             auto other = std::make_unique<MEMORY>();
             other->mobs[4] = {MOBDATA{1, 2, 3}};
             std::stringstream mobs;
             other->write_mobs(mobs);
             w.mem->read_mobs(mobs);
         }},
    };
    for (const auto& c : writers) {
        for (MAPMARK& m : mem.marks.map) forget_marked(m);
        const WORLDCOPY was = copy_of(mem);
        const Uint64 serial = mem.marks.serial;
        c.write(w, whole, stamp, with_mobs);
        const WORLDCOPY now = copy_of(mem);
        bool changed = std::memcmp(now.maps.data(), was.maps.data(), sizeof(MAPDATA) * MAP_COUNT) != 0;
        for (int m = 0; m < MAP_COUNT && !changed; ++m)
            changed = now.mobs[m].size() != was.mobs[m].size() ||
                      !std::equal(now.mobs[m].begin(), now.mobs[m].end(), was.mobs[m].begin(), same);
        EXPECT_TRUE(changed) << c.what << ": the row changes nothing, and so shows nothing";
        EXPECT_GT(mem.marks.serial, serial) << c.what << ": the world's count did not move";
        EXPECT_EQ(unmarked(was, mem), "") << c.what;
    }
}
