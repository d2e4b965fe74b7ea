// Tests of the map area's layout and its conversions: the integer cells of update_size,
// the mob positions in view, the cell under a pointer as the brush, the panel and the view
// find it, and window and map pixels both ways.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "support.h"

using testsupport::describe;
using testsupport::same_rect;

TEST(MapLayout, IntegerCellsAndTheWholeAreaForTheBackground)
{
    struct Case { int w, h, panel, tw, th; SDL_Rect bg, last; };
    const Case cases[] = {
        {1000, 600, 200, 40, 40, {0, 0, 800, 600}, {760, 560, 40, 40}},
        {1001, 610, 200, 40, 40, {0, 0, 801, 610}, {760, 560, 40, 40}},
        {1200, 720, 240, 48, 48, {0, 0, 960, 720}, {912, 672, 48, 48}},
        {990, 590, 200, 39, 39, {0, 0, 790, 590}, {741, 546, 39, 39}},
        {1000, 479, 200, 40, 31, {0, 0, 800, 479}, {760, 434, 40, 31}},
        {800, 480, 160, 32, 32, {0, 0, 640, 480}, {608, 448, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "update_size(" << c.w << ", " << c.h << ", " << c.panel << ")");
        GMAP g;
        g.mob_rect = {0, 0, 1, 1};
        g.update_size(c.w, c.h, c.panel);
        EXPECT_TRUE(same_rect(g.bg_rect, c.bg)) << "bg_rect " << describe(g.bg_rect) << ", expected " << describe(c.bg);
        EXPECT_TRUE(same_rect(g.tile_rect[19][14], c.last))
            << "tile_rect[19][14] " << describe(g.tile_rect[19][14]) << ", expected " << describe(c.last);
        const SDL_Rect first = {0, 0, c.tw, c.th}, right = {c.tw, 0, c.tw, c.th}, down = {0, c.th, c.tw, c.th};
        EXPECT_TRUE(same_rect(g.tile_rect[0][0], first)) << "[0][0] " << describe(g.tile_rect[0][0]) << ", expected " << describe(first);
        EXPECT_TRUE(same_rect(g.tile_rect[1][0], right)) << "[1][0] " << describe(g.tile_rect[1][0]) << ", expected " << describe(right);
        EXPECT_TRUE(same_rect(g.tile_rect[0][1], down)) << "[0][1] " << describe(g.tile_rect[0][1]) << ", expected " << describe(down);
        const SDL_Rect mob = {0, 0, c.tw, c.th};
        EXPECT_TRUE(same_rect(g.mob_rect, mob)) << "mob_rect " << describe(g.mob_rect) << ", expected " << describe(mob);
    }
}

// A mob is drawn when its box meets the map area; the view keeps that test as a range of
// map pixels, which must hold exactly the positions whose box (x × 1.25 truncated toward
// zero, one cell wide) reaches into 0 .. area - 1, whatever the layout and the value.
TEST(MapLayout, MobPositionsInViewAreThoseWhoseBoxMeetsTheMapArea)
{
    struct Case { int w, h, panel; };
    const Case cases[] = {
        {1000, 600, 200}, {990, 590, 200}, {1200, 720, 240}, {823, 517, 160},
        {1000, 600, 990},   // cells 0 wide: only a box's left edge inside the area counts
        {1000, 14, 200},    // cells 0 high
        {1000, 600, 1100},  // no map area at all
    };
    std::vector<int> values;
    for (int v = -120; v <= 1000; ++v) values.push_back(v);
    for (int v : {INT_MIN, INT_MIN + 1, -2000000000, -13421773, 13421772, 2000000000, INT_MAX - 1, INT_MAX})
        values.push_back(v);
    for (const Case& c : cases) {
        GMAP g;
        g.update_size(c.w, c.h, c.panel);
        const struct { int side, extent, lo, hi; const char* axis; } axes[] = {
            {g.mob_rect.w, g.bg_rect.w, g.view.x_lo, g.view.x_hi, "x"},
            {g.mob_rect.h, g.bg_rect.h, g.view.y_lo, g.view.y_hi, "y"},
        };
        for (const auto& a : axes) {
            int wrong = 0;
            for (int v : values) {
                const double px = std::max(-16777216.0, std::min(16777216.0, v * g.scale));
                const int at = static_cast<int>(px);
                const bool want = at + a.side > 0 && at < a.extent;
                const bool got = v >= a.lo && v <= a.hi;
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << "layout " << c.w << " x " << c.h << " panel " << c.panel << ", " << a.axis
                                  << " = " << v << " (window " << at << "): in view " << got << ", expected " << want
                                  << "; range " << a.lo << " .. " << a.hi;
            }
        }
    }
}

// The brush, the panel's highlight and the map view each find the cell under a pointer:
// they must agree for every window size, including sizes that leave a remainder strip
// and points on cell corners, or the highlight marks one cell and the brush paints another.
// Off the map they round apart, each as it always has: the panel floors (a pointer one
// pixel left of the window is in column -1), the brush truncates (column 0) and paints
// nothing there; the tools' "over the map" holds wherever a cell is on the map.
TEST(MapLayout, BrushPanelAndViewFindTheSameCell)
{
    struct Case { int w, h, panel, x, y; };
    const Case cases[] = {
        {1000, 600, 200, 0, 0},     {1000, 600, 200, 39, 39},   {1000, 600, 200, 40, 40},
        {1000, 600, 200, 799, 599}, {1001, 610, 200, 760, 560}, {1001, 610, 200, 800, 609},
        {990, 590, 200, 38, 39},    {990, 590, 200, 741, 546},  {1000, 479, 200, 400, 31},
        {1000, 479, 200, 799, 465}, {823, 517, 160, 33, 34},    {823, 517, 160, 662, 516},
        // Left of and above the map, around the corners of the cells there.
        {1000, 600, 200, -1, -1},   {1000, 600, 200, -39, 0},   {1000, 600, 200, -40, -40},
        {1000, 600, 200, -41, 5},   {1000, 600, 200, 5, -81},   {823, 517, 160, -1, 516},
        {990, 590, 200, -2000000000, -2000000000},
        // Past the map's edges: the panel, the remainder strips, far outside the window.
        {1000, 600, 200, 800, 0},   {1000, 600, 200, 0, 600},   {1000, 600, 200, 999, 599},
        {990, 590, 200, 780, 584},  {990, 590, 200, 779, 585},  {1000, 600, 200, INT_MAX, INT_MAX},
        // Cells under a pixel wide or high: no cell anywhere.
        {1000, 600, 990, 5, 5},     {1000, 14, 200, 5, 5},      {1000, 600, 1100, -5, 5},
    };
    for (const Case& c : cases) {
        GMAP view;
        view.update_size(c.w, c.h, c.panel);
        EDITOR brush;
        brush.init_editor(nullptr);
        brush.update_curpos(c.x, c.y, c.w - c.panel, c.h);
        HUD panel;
        panel.win_w = c.w;
        panel.win_h = c.h;
        panel.panel_w = c.panel;
        panel.set_cursor_size();
        panel.locate_pointer(c.x, c.y);

        int view_x = -1, view_y = -1;  // the cell rectangle holding the point, if any
        const SDL_Point point{c.x, c.y};
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (SDL_PointInRect(&point, &view.tile_rect[x][y])) view_x = x, view_y = y;
        const SDL_Rect highlight = panel.cursor;

        SCOPED_TRACE(::testing::Message() << "window " << c.w << " x " << c.h << ", panel " << c.panel
                                          << ", pointer (" << c.x << ", " << c.y << ")");
        const bool on_grid = view_x >= 0;
        const GRIDCELL under = tile_under(c.x, c.y, tile_cell(c.w - c.panel, c.h));
        EXPECT_EQ(under.on, on_grid) << "cell (" << under.x << ", " << under.y << ") on the map";
        if (on_grid) {
            EXPECT_TRUE(pointer_over_map(c.x, c.w, c.panel));
            EXPECT_EQ(brush.cur_x, view_x) << "brush column";
            EXPECT_EQ(brush.cur_y, view_y) << "brush row";
            EXPECT_TRUE(same_rect(highlight, view.tile_rect[view_x][view_y]))
                << "highlight " << describe(highlight) << ", view cell " << describe(view.tile_rect[view_x][view_y]);
        }
        const int cw = view.mob_rect.w, ch = view.mob_rect.h;  // the view's cell
        if (cw < 1 || ch < 1) {
            EXPECT_EQ(brush.cur_x, -1);
            EXPECT_EQ(brush.cur_y, -1);
            EXPECT_EQ(panel.cur_x, -1);
            EXPECT_EQ(panel.cur_y, -1);
            EXPECT_EQ(highlight.x, 0);
            EXPECT_EQ(highlight.y, 0);
            continue;
        }
        const double qx = static_cast<double>(c.x) / cw, qy = static_cast<double>(c.y) / ch;
        EXPECT_EQ(panel.cur_x, static_cast<int>(std::floor(qx))) << "panel column";
        EXPECT_EQ(panel.cur_y, static_cast<int>(std::floor(qy))) << "panel row";
        EXPECT_EQ(brush.cur_x, static_cast<int>(std::trunc(qx))) << "brush column";
        EXPECT_EQ(brush.cur_y, static_cast<int>(std::trunc(qy))) << "brush row";
        EXPECT_EQ(highlight.x, panel.cur_x * cw);
        EXPECT_EQ(highlight.y, panel.cur_y * ch);
    }
}

// Window and map pixels: both ways truncated toward zero, at 1.25 window pixels per map
// pixel; placing takes half a mob box off before truncating; a map coordinate whose
// window one would not fit an int is pinned at 2^24.
TEST(MapLayout, WindowAndMapPixelsConvertTruncatingTowardZero)
{
    struct ToWindow { int map, window; };
    const ToWindow to_window[] = {
        {0, 0},         {100, 125},     {60, 75},      {-16, -20},  {-3, -3},           {5, 6},
        {-1, -1},       {1, 1},         {13421772, 16777215},       {13421773, 16777216},
        {-13421773, -16777216},         {INT_MAX, 16777216},        {INT_MIN, -16777216},
    };
    for (const ToWindow& t : to_window) EXPECT_EQ(map_to_window(t.map), t.window) << "map " << t.map;

    struct ToMap { int window, hit, place; };  // place: the corner of a box centred there
    const ToMap to_map[] = {
        {0, 0, -16},        {1, 0, -15},        {-1, 0, -16},       {4, 3, -12},
        {-4, -3, -19},      {5, 4, -12},        {-5, -4, -20},      {19, 15, 0},
        {20, 16, 0},        {21, 16, 0},        {400, 320, 304},    {300, 240, 224},
        {INT_MAX, 1717986917, 1717986901},      {INT_MIN, -1717986918, -1717986934},
    };
    for (const ToMap& t : to_map) {
        EXPECT_EQ(window_to_map(t.window), t.hit) << "window " << t.window;
        EXPECT_EQ(window_to_map(t.window, -MOB_BOX / 2), t.place) << "window " << t.window << ", centred";
    }
}
