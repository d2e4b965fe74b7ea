// test_editor — the tile tools: selection stepping, the cursor cell under the mouse, the
// brush and the eraser with their undo records, and the button flags.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "editor_fixture.h"
#include "map.h"
#include "memory.h"
#include "prog.h"

namespace {

//-----------------------------------------------------------------------------
// Fixture: a world with a history and a map view, no window
//-----------------------------------------------------------------------------

struct Record {
    int x, y, mapid, tile;
    bool operator==(const Record& o) const
    {
        return x == o.x && y == o.y && mapid == o.mapid && tile == o.tile;
    }
};

void PrintTo(const Record& r, std::ostream* os)
{
    *os << "(" << r.x << "," << r.y << " map " << r.mapid << " was " << r.tile << ")";
}

std::string describe(const std::vector<Record>& records)
{
    std::ostringstream s;
    s << "[";
    for (const Record& r : records) {
        s << " ";
        PrintTo(r, &s);
    }
    s << " ]";
    return s.str();
}

// The shared world in Map mode, read back as records.
struct World : testsupport::EditorWorld {
    // The history, oldest first.
    std::vector<Record> history() const
    {
        std::vector<Record> out;
        for (const ACTIONNODE* n = mem->actions->bottom; n; n = n->next) out.push_back({n->x, n->y, n->mapid, n->tile});
        return out;
    }

    // Cells of map `m` that differ from zero, as (x, y, 0, value) records.
    std::vector<Record> nonzero_cells(int m) const
    {
        std::vector<Record> out;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (mem->map[m].tile[x][y] != 0) out.push_back({x, y, m, mem->map[m].tile[x][y]});
        return out;
    }

    // One frame's sample with the mouse in the middle of cell (x, y) of the 800 × 600 area.
    void frame_at_cell(int x, int y) { ed.update_curpos(x * 40 + 20, y * 40 + 20, 800, 600); }
};

//-----------------------------------------------------------------------------
// init_editor
//-----------------------------------------------------------------------------

TEST(EditorInit, ResetsEveryToolAndFollowsTheMapShown)
{
    World w;
    w.ed.select = 42;
    w.ed.cur_x = w.ed.cur_y = 9;
    w.ed.mob_id = 7;
    w.ed.paint = w.ed.erase = w.ed.mob_edit = true;
    MOBDATA stray{1, 2, 3};
    w.ed.mob = &stray;
    w.ed.init_editor(&w.data);

    EXPECT_EQ(w.ed.data, &w.data);
    EXPECT_EQ(w.ed.select, 1);
    EXPECT_EQ(w.ed.mapid, &w.gmap.mapid);
    EXPECT_EQ(w.ed.cur_x, 0);
    EXPECT_EQ(w.ed.cur_y, 0);
    EXPECT_EQ(w.ed.mob, nullptr);
    EXPECT_EQ(w.ed.mob_id, 0);
    EXPECT_FALSE(w.ed.paint);
    EXPECT_FALSE(w.ed.erase);
    EXPECT_FALSE(w.ed.mob_edit);
}

//-----------------------------------------------------------------------------
// change_select
//-----------------------------------------------------------------------------

TEST(EditorSelect, StepsAndWrapsWithinTheTileIds)
{
    struct Case { int from; bool down; int want; };
    const Case cases[] = {
        {60, false, 0},  {0, true, 60},   {5, false, 6},  {5, true, 4},
        {59, false, 60}, {1, true, 0},
        // An id picked from a damaged map file lies outside 0..60: a step that leaves the
        // range on the far side wraps, one toward it moves by one, neither overflows.
        {99, false, 0},  {99, true, 98},  {-3, false, -2}, {-3, true, 60},
        {2147483647, false, 0}, {-2147483647 - 1, true, 60},
    };
    for (const Case& c : cases) {
        World w;
        w.ed.select = c.from;
        w.ed.change_select(c.down);
        EXPECT_EQ(w.ed.select, c.want) << "select " << c.from << (c.down ? " down" : " up");
    }
}

//-----------------------------------------------------------------------------
// update_curpos: the cell under the mouse
//-----------------------------------------------------------------------------

TEST(EditorCursor, CellUnderTheMouseAndWhetherItIsPainted)
{
    struct Case {
        int mouse_x, mouse_y, view_w, view_h;
        int want_x, want_y;
        bool painted;  // the brush changes exactly cell (want_x, want_y)
    };
    const Case cases[] = {
        {0, 0, 800, 600, 0, 0, true},
        {799, 599, 800, 600, 19, 14, true},
        {800, 300, 800, 600, 20, 7, false},     // over the panel
        {39, 40, 800, 600, 0, 1, true},
        {399, 299, 400, 300, 19, 14, true},     // a smaller layout, 20 × 20 cells
        {420, 10, 400, 300, 21, 0, false},
        {100, 600, 800, 600, 2, 15, false},     // below the bottom row
        {100, 9000, 800, 600, 2, 225, false},
        // Left of or above the map: truncation gives column/row 0 or below, never a paint.
        {-1, 100, 800, 600, 0, 2, false},
        {-39, 100, 800, 600, 0, 2, false},
        {-41, 100, 800, 600, -1, 2, false},
        {100, -1, 800, 600, 2, 0, false},
        {100, -600, 800, 600, 2, -15, false},
        {-1, -1, 800, 600, 0, 0, false},
        // No cell of at least 1 × 1 pixel: no cells, no division.
        {5, 5, 19, 600, -1, -1, false},
        {5, 5, 800, 14, -1, -1, false},
        {0, 0, 0, 0, -1, -1, false},
        {5, 5, -800, 600, -1, -1, false},
        {5, 5, 20, 15, 5, 5, true},             // the smallest area that has cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mouse (" << c.mouse_x << ", " << c.mouse_y << ") in "
                                          << c.view_w << " x " << c.view_h);
        World w;
        w.ed.select = 7;

        // Brush off: the cell is still followed, nothing is written.
        w.ed.cur_x = w.ed.cur_y = 123;
        w.ed.update_curpos(c.mouse_x, c.mouse_y, c.view_w, c.view_h);
        EXPECT_EQ(w.ed.cur_x, c.want_x);
        EXPECT_EQ(w.ed.cur_y, c.want_y);
        EXPECT_TRUE(w.nonzero_cells(0).empty());

        // Brush on.
        w.ed.mouseclick(false, true);
        w.ed.update_curpos(c.mouse_x, c.mouse_y, c.view_w, c.view_h);
        EXPECT_EQ(w.ed.cur_x, c.want_x);
        EXPECT_EQ(w.ed.cur_y, c.want_y);
        std::vector<Record> want_cells, want_history;
        if (c.painted) {
            want_cells.push_back({c.want_x, c.want_y, 0, 7});
            want_history.push_back({c.want_x, c.want_y, 0, 0});
        }
        EXPECT_EQ(w.nonzero_cells(0), want_cells) << "cells " << describe(w.nonzero_cells(0));
        EXPECT_EQ(w.history(), want_history) << "history " << describe(w.history());
    }
}

//-----------------------------------------------------------------------------
// Brush and eraser strokes along row 3 of map 37
//-----------------------------------------------------------------------------

TEST(EditorStroke, OneRecordPerChangedCellHoldingTheOldValue)
{
    struct Case {
        const char*         name;
        bool                right;    // eraser instead of brush
        int                 select;
        std::vector<int>    row;      // cells 0..4 of row 3 before the stroke
        std::vector<int>    visits;   // column under the mouse at each frame
        std::vector<int>    want_row;
        std::vector<Record> want_history;  // oldest first
    };
    const Case cases[] = {
        {"paint over mixed cells", false, 7, {5, 7, 0, 9, 0}, {0, 0, 1, 2, 2, 3},
         {7, 7, 7, 7, 0}, {{0, 3, 37, 5}, {2, 3, 37, 0}, {3, 3, 37, 9}}},
        {"paint onto the selected tile", false, 7, {7, 7, 7, 7, 7}, {0, 1, 2, 3, 4},
         {7, 7, 7, 7, 7}, {}},
        {"fast stroke skips cells", false, 4, {1, 1, 1, 1, 1}, {0, 4},
         {4, 1, 1, 1, 4}, {{0, 3, 37, 1}, {4, 3, 37, 1}}},
        {"select 0 clears", false, 0, {9, 0, 3, 0, 0}, {0, 1, 2},
         {0, 0, 0, 0, 0}, {{0, 3, 37, 9}, {2, 3, 37, 3}}},
        {"erase", true, 7, {5, 0, 60, 0, 0}, {0, 1, 1, 2},
         {0, 0, 0, 0, 0}, {{0, 3, 37, 5}, {2, 3, 37, 60}}},
        {"erase empty cells", true, 7, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4},
         {0, 0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.gmap.mapid = 37;  // the tools act on whatever map the view shows
        w.ed.select = c.select;
        for (int x = 0; x < 5; ++x) w.mem->map[37].tile[x][3] = c.row[x];
        w.ed.mouseclick(c.right, true);
        for (int x : c.visits) w.frame_at_cell(x, 3);

        std::vector<int> got_row;
        for (int x = 0; x < 5; ++x) got_row.push_back(w.mem->map[37].tile[x][3]);
        EXPECT_EQ(got_row, c.want_row);
        EXPECT_EQ(w.history(), c.want_history) << "got " << describe(w.history()) << ", expected "
                                               << describe(c.want_history);
        EXPECT_EQ(w.mem->actions->count, static_cast<int>(c.want_history.size()));
        EXPECT_TRUE(w.nonzero_cells(0).empty()) << "map 0 was touched";
    }
}

//-----------------------------------------------------------------------------
// mouseclick: the button pressed last wins, a release clears only its own flag
//-----------------------------------------------------------------------------

TEST(EditorButtons, PressedLastWinsReleaseClearsOwnFlag)
{
    struct Click { bool right, pressed; };
    struct Case {
        const char*        name;
        std::vector<Click> clicks;
        bool               paint, erase;
    };
    const Click LD{false, true}, LU{false, false}, RD{true, true}, RU{true, false};
    const Case cases[] = {
        {"left down", {LD}, true, false},
        {"left down, up", {LD, LU}, false, false},
        {"left, then right", {LD, RD}, false, true},
        {"right, then left", {RD, LD}, true, false},
        {"left, right, right up", {LD, RD, RU}, false, false},
        {"right down, left up", {RD, LU}, false, true},
        {"left down, right up", {LD, RU}, true, false},
        {"left, right, left up", {LD, RD, LU}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        for (const Click& k : c.clicks) w.ed.mouseclick(k.right, k.pressed);
        EXPECT_EQ(w.ed.paint, c.paint);
        EXPECT_EQ(w.ed.erase, c.erase);

        // What the next frame does to a cell holding 5 with tile 9 selected.
        w.ed.select = 9;
        w.mem->map[0].tile[2][2] = 5;
        w.frame_at_cell(2, 2);
        const int want = c.paint ? 9 : c.erase ? 0 : 5;
        EXPECT_EQ(w.mem->map[0].tile[2][2], want);
        EXPECT_EQ(w.mem->actions->count, want == 5 ? 0 : 1);
    }
}

TEST(EditorButtons, BrushLeftOnKeepsPaintingInMobMode)
{
    World w;
    w.ed.select = 3;
    w.ed.mouseclick(false, true);  // pressed in Map mode
    w.data.mode = MODE_MOB;        // Alt+m; the release in Mob mode never arrives
    w.frame_at_cell(4, 4);
    w.frame_at_cell(5, 4);
    EXPECT_EQ(w.mem->map[0].tile[4][4], 3);
    EXPECT_EQ(w.mem->map[0].tile[5][4], 3);
    EXPECT_EQ(w.history(), (std::vector<Record>{{4, 4, 0, 0}, {5, 4, 0, 0}})) << describe(w.history());
}

}  // namespace
