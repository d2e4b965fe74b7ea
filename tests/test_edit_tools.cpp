// The tools that change many cells: the bucket fill on a table of small maps, rectangles,
// stamps clipped at the map's edge, whole-map copies with and without their background
// and mobs; each one step of the history, and no step when nothing changes.
#include <gtest/gtest.h>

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
