// Side panel: the eight lines, the layout, the font steps, the drawing and the cases
// where the pointer, a tile id or the font give the panel nothing to read.
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "hud.h"
#include "map.h"
#include "memory.h"
#include "prog.h"
#include "support.h"

using namespace testsupport;

namespace {

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

const SDL_Color BLACK{0, 0, 0, 255};
const SDL_Color RED{255, 0, 0, 255};
const SDL_Color GREY{80, 80, 80, 255};
const SDL_Color HALF_RED{128, 0, 0, 255};  // 255, 0, 0, 128 blended over black
const SDL_Color GREEN{0, 200, 0, 255};
const SDL_Color BLUE{0, 0, 200, 255};
const SDL_Color CYAN{0, 200, 200, 255};
const SDL_Color YELLOW{200, 200, 0, 255};

std::string rect_text(const SDL_Rect& r)
{
    return "{" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h) + "}";
}

::testing::AssertionResult same_rect(const SDL_Rect& got, const SDL_Rect& want)
{
    if (got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << rect_text(got) << ", expected " << rect_text(want);
}

// A panel over a world of empty maps, a texture bank of one-colour tiles and a map view
// of which only mapid matters. The font is installed only by the tests that want it.
class HudTest : public ::testing::Test {
protected:
    ScratchDir dir;
    Screen     screen;
    PRGDATA    data;
    MEMORY*    mem = new MEMORY;
    GMAP       gmap;
    HUD        hud;
    bool       started = false;
    std::vector<SDL_Texture*> made;

    HudTest()
    {
        mem->tex = new TEXBANK;
        data.renderer = screen.renderer;
        data.mem = mem;
        data.gmap = &gmap;
        // Tile 5 and tile 7 in both sets, in four colours, so a preview shows which set
        // and which id it was drawn from.
        mem->tex->slot[5] = solid(GREEN);
        mem->tex->slot[7] = solid(BLUE);
        mem->tex->slot[TILE_TYPES + 5] = solid(CYAN);
        mem->tex->slot[TILE_TYPES + 7] = solid(YELLOW);
        mem->tex->slot[TEX_MOB_FIRST] = solid(GREEN);
    }
    ~HudTest() override
    {
        if (started) hud.close_hud();
        for (SDL_Texture* t : made) SDL_DestroyTexture(t);
        delete mem->tex;
        mem->tex = nullptr;
        delete mem;
    }

    SDL_Texture* solid(SDL_Color c)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        SDL_Texture* t = SDL_CreateTextureFromSurface(screen.renderer, s);
        SDL_FreeSurface(s);
        made.push_back(t);
        return t;
    }

    static bool install_font()
    {
        std::error_code ec;
        fs::create_directories("data/font", ec);
        return fs::copy_file(DEJAVU, "data/font/0.ttf", fs::copy_options::overwrite_existing, ec) && !ec;
    }

    void start()
    {
        hud.init_hud(&data);
        started = true;
    }

    void point_at(int x, int y)
    {
        SDL_WarpMouseInWindow(screen.window, x, y);
        SDL_PumpEvents();
        int gx = -9, gy = -9;
        SDL_GetMouseState(&gx, &gy);
        EXPECT_TRUE(gx == x && gy == y) << "pointer warped to " << x << "," << y << " reads " << gx << "," << gy;
    }

    void frame(SDL_Color background = BLACK)
    {
        screen.clear(background);
        hud.render();
    }
};

//-----------------------------------------------------------------------------
// The eight lines
//-----------------------------------------------------------------------------

struct LinesCase {
    const char* name;
    int w, h, panel;       // window and panel size
    int mapid, bg;         // current map and its background index
    int px, py;            // pointer in window pixels
    const char* lines[8];  // texts[0..7]
};

// Map 37 and 53 hold tile 9 everywhere, so "ID:" shows whether a tile was read.
const LinesCase LINES[] = {
    {"map 0, first cell", 1000, 600, 200, 0, 3, 0, 0,
     {"BG ID: 3", "Map 0", "ID:0", "X:0", "X:0 Y:0", "Y:0", "Select: 12", "L: 2"}},
    {"map 37, inside", 1000, 600, 200, 37, 0, 123, 87,
     {"BG ID: 0", "Map 37", "ID:9", "X:3", "X:2 Y:5", "Y:2", "Select: 12", "L: 11223"}},
    {"map 53, x 799 still over the map", 1000, 600, 200, 53, 1, 799, 599,
     {"BG ID: 1", "Map 53", "ID:9", "X:19", "X:3 Y:5", "Y:14", "Select: 12", "L: 16307"}},
    {"map 255, last cell", 1000, 600, 200, 255, 2, 799, 599,
     {"BG ID: 2", "Map 255", "ID:0", "X:19", "X:15 Y:15", "Y:14", "Select: 12", "L: 77311"}},
    {"background -1", 1000, 600, 200, 0, -1, 10, 10,
     {"BG ID: -1", "Map 0", "ID:0", "X:0", "X:0 Y:0", "Y:0", "Select: 12", "L: 2"}},
    {"x 800 is over the panel", 1000, 600, 200, 53, 1, 800, 300,
     {"BG ID: 1", "Map 53", "ID:?", "X:?", "X:3 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    {"left of the window", 1000, 600, 200, 53, 1, -1, 300,
     {"BG ID: 1", "Map 53", "ID:?", "X:?", "X:3 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    {"above the window", 1000, 600, 200, 53, 1, 300, -1,
     {"BG ID: 1", "Map 53", "ID:?", "X:?", "X:3 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    {"below the window", 1000, 600, 200, 53, 1, 300, 600,
     {"BG ID: 1", "Map 53", "ID:?", "X:?", "X:3 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    // 810 / 20 = 40: x 800..809 lies over the map area but in no column.
    {"right strip left by 810", 1000, 600, 190, 37, 0, 805, 100,
     {"BG ID: 0", "Map 37", "ID:?", "X:?", "X:2 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    // 610 / 15 = 40: y 600..609 lies in no row.
    {"bottom strip left by 610", 1000, 610, 200, 37, 0, 100, 605,
     {"BG ID: 0", "Map 37", "ID:?", "X:?", "X:2 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    {"map area 10 wide: tile width 0", 1000, 600, 990, 37, 0, 5, 5,
     {"BG ID: 0", "Map 37", "ID:?", "X:?", "X:2 Y:5", "Y:?", "Select: 12", "L: unknown"}},
    {"map area 10 high: tile height 0", 1000, 10, 200, 37, 0, 5, 5,
     {"BG ID: 0", "Map 37", "ID:?", "X:?", "X:2 Y:5", "Y:?", "Select: 12", "L: unknown"}},
};

TEST_F(HudTest, LinesFollowMapPointerAndSelection)
{
    start();
    for (int m : {37, 53})
        for (auto& column : mem->map[m].tile)
            for (int& id : column) id = 9;
    hud.select = 12;

    for (const LinesCase& c : LINES) {
        SCOPED_TRACE(c.name);
        gmap.mapid = c.mapid;
        mem->map[c.mapid].bg = c.bg;
        hud.set_size(c.w, c.h, c.panel);
        hud.locate_pointer(c.px, c.py);
        hud.compose_texts();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(hud.texts[i].str, c.lines[i]) << "texts[" << i << "] for map " << c.mapid << ", pointer "
                                                    << c.px << "," << c.py << ", size " << c.w << "x" << c.h
                                                    << " panel " << c.panel;
    }
}

// The pointer's cell as the real poll sees it, and as the tile pick reads it.
TEST_F(HudTest, RenderPollsThePointerIntoCellAndHighlight)
{
    start();
    const struct {
        int px, py;
        int cx, cy;
        SDL_Rect cursor;
    } cases[] = {
        {123, 87, 3, 2, {120, 80, 40, 40}},
        {799, 599, 19, 14, {760, 560, 40, 40}},
        {0, 0, 0, 0, {0, 0, 40, 40}},
        {800, 300, 20, 7, {800, 280, 40, 40}},
    };
    for (const auto& c : cases) {
        point_at(c.px, c.py);
        frame();
        SCOPED_TRACE("pointer " + std::to_string(c.px) + "," + std::to_string(c.py));
        EXPECT_EQ(hud.mouse_x, c.px);
        EXPECT_EQ(hud.mouse_y, c.py);
        EXPECT_EQ(hud.cur_x, c.cx);
        EXPECT_EQ(hud.cur_y, c.cy);
        EXPECT_TRUE(same_rect(hud.cursor, c.cursor));
    }
}

//-----------------------------------------------------------------------------
// Layout
//-----------------------------------------------------------------------------

TEST_F(HudTest, StartState)
{
    start();
    EXPECT_EQ(hud.renderer, screen.renderer);
    EXPECT_EQ(hud.data, &data);
    EXPECT_EQ(hud.win_w, 1000);
    EXPECT_EQ(hud.win_h, 600);
    EXPECT_EQ(hud.panel_w, 200);
    EXPECT_EQ(hud.fnt_step, 1);
    EXPECT_EQ(hud.fnt_size, 14);
    EXPECT_EQ(hud.fnt_open_size, 14);
    EXPECT_EQ(hud.select, 0);
    EXPECT_TRUE(hud.color.r == 255 && hud.color.g == 255 && hud.color.b == 255 && hud.color.a == 255);
    EXPECT_EQ(hud.cursor.w, 40);
    EXPECT_EQ(hud.cursor.h, 40);
    EXPECT_TRUE(same_rect(hud.border, {800, 0, 200, 600}));
    EXPECT_TRUE(same_rect(hud.inner, {804, 4, 192, 592}));
    EXPECT_TRUE(same_rect(hud.cur_rect, {897, 497, 100, 100}));
    EXPECT_TRUE(same_rect(hud.sel_rect, {897, 200, 100, 100}));
    EXPECT_EQ(hud.texts[1].str, "Map 0");
    EXPECT_EQ(hud.texts[7].str, "L: 2");
}

struct LayoutCase {
    int w, h, panel;
    int tile_w, tile_h;
    SDL_Rect border, inner, cur_rect, sel_rect;
    int x[8], y[8];  // texts[0..7].rect.x / .y
};

const LayoutCase LAYOUTS[] = {
    {1000, 600, 200, 40, 40,
     {800, 0, 200, 600}, {804, 4, 192, 592}, {897, 497, 100, 100}, {897, 200, 100, 100},
     {808, 808, 808, 808, 808, 808, 808, 808}, {44, 8, 540, 560, 26, 580, 180, 474}},
    {1200, 720, 240, 48, 48,
     {960, 0, 240, 720}, {964, 4, 232, 712}, {1077, 597, 120, 120}, {1077, 220, 120, 120},
     {969, 969, 969, 969, 969, 969, 968, 969}, {47, 9, 660, 680, 28, 700, 180, 476}},
    // 16 × 1080 / 1000 = 17 where 16 × (1080 / 1000) would give 16.
    {1080, 600, 200, 44, 40,
     {880, 0, 200, 600}, {884, 4, 192, 592}, {967, 497, 110, 100}, {967, 200, 110, 100},
     {888, 888, 888, 888, 888, 888, 888, 888}, {45, 8, 540, 560, 26, 580, 180, 474}},
    // Tile width 41: preview width 205 / 2 = 102.
    {1020, 600, 200, 41, 40,
     {820, 0, 200, 600}, {824, 4, 192, 592}, {915, 497, 102, 100}, {915, 200, 102, 100},
     {828, 828, 828, 828, 828, 828, 828, 828}, {44, 8, 540, 560, 26, 580, 180, 474}},
};

// Each size is reached by set_size, so the font is reopened at another size each time:
// the lines must not move with it.
TEST_F(HudTest, LayoutFollowsTheWindow)
{
    const bool with_font = install_font();
    start();
    for (const LayoutCase& c : LAYOUTS) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " panel " + std::to_string(c.panel));
        hud.set_size(c.w, c.h, c.panel);
        EXPECT_EQ(hud.cursor.w, c.tile_w);
        EXPECT_EQ(hud.cursor.h, c.tile_h);
        frame();
        EXPECT_TRUE(same_rect(hud.border, c.border)) << "border";
        EXPECT_TRUE(same_rect(hud.inner, c.inner)) << "inner";
        EXPECT_TRUE(same_rect(hud.cur_rect, c.cur_rect)) << "cur_rect";
        EXPECT_TRUE(same_rect(hud.sel_rect, c.sel_rect)) << "sel_rect";
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(hud.texts[i].rect.x, c.x[i]) << "texts[" << i << "].x";
            EXPECT_EQ(hud.texts[i].rect.y, c.y[i]) << "texts[" << i << "].y";
            if (with_font) {
                EXPECT_GT(hud.texts[i].rect.w, 0) << "texts[" << i << "] has no measured size";
            }
        }
    }
}

//-----------------------------------------------------------------------------
// Font steps
//-----------------------------------------------------------------------------

TEST_F(HudTest, EachResizeReopensTheFontAtTheNextStep)
{
    if (!install_font()) GTEST_SKIP() << DEJAVU << " is not installed";
    start();
    const struct {
        int step, size;
    } steps[] = {{2, 19}, {3, 27}, {0, 13}, {1, 15}, {2, 19}};
    for (const auto& s : steps) {
        hud.set_size(1000, 600, 200);
        SCOPED_TRACE("expected step " + std::to_string(s.step) + ", size " + std::to_string(s.size));
        EXPECT_EQ(hud.fnt_step, s.step);
        EXPECT_EQ(hud.fnt_open_size, s.size);
        EXPECT_EQ(hud.fnt_size, 14);
        EXPECT_EQ(hud.cursor.w, 40);
        EXPECT_EQ(hud.cursor.h, 40);
        ASSERT_NE(hud.font, nullptr);
        TTF_Font* reference = TTF_OpenFont(DEJAVU, s.size);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(TTF_FontHeight(hud.font), TTF_FontHeight(reference));
        // The next rendering of the lines uses the new font.
        hud.update_texts();
        int w = 0, h = 0;
        TTF_SizeText(reference, hud.texts[1].str.c_str(), &w, &h);
        EXPECT_EQ(hud.texts[1].rect.w, w);
        EXPECT_EQ(hud.texts[1].rect.h, h);
        TTF_CloseFont(reference);
    }
}

//-----------------------------------------------------------------------------
// Drawing
//-----------------------------------------------------------------------------

TEST_F(HudTest, PanelOverTheMapShowsHighlightAndBothPreviews)
{
    start();
    mem->map[0].tile[3][2] = 5;
    hud.select = 7;
    const struct {
        int tileset;
        SDL_Color hovered, selected;
    } sets[] = {{0, GREEN, BLUE}, {1, CYAN, YELLOW}};
    for (const auto& s : sets) {
        SCOPED_TRACE("tileset " + std::to_string(s.tileset));
        mem->tileset = s.tileset;
        point_at(123, 87);
        frame();
        // The cell (3, 2) is tinted, its neighbours are not.
        EXPECT_TRUE(near_color(screen.pixel(120, 80), HALF_RED));
        EXPECT_TRUE(near_color(screen.pixel(159, 119), HALF_RED));
        EXPECT_TRUE(near_color(screen.pixel(119, 100), BLACK));
        EXPECT_TRUE(near_color(screen.pixel(160, 100), BLACK));
        EXPECT_TRUE(near_color(screen.pixel(140, 79), BLACK));
        EXPECT_TRUE(near_color(screen.pixel(140, 120), BLACK));
        // Red margin, grey inside.
        EXPECT_TRUE(near_color(screen.pixel(800, 300), RED));
        EXPECT_TRUE(near_color(screen.pixel(803, 300), RED));
        EXPECT_TRUE(near_color(screen.pixel(999, 599), RED));
        EXPECT_TRUE(near_color(screen.pixel(900, 1), RED));
        EXPECT_TRUE(near_color(screen.pixel(804, 400), GREY));
        EXPECT_TRUE(near_color(screen.pixel(995, 150), GREY));
        // The previews, each inside its red frame.
        EXPECT_TRUE(near_color(screen.pixel(947, 547), s.hovered));
        EXPECT_TRUE(near_color(screen.pixel(947, 250), s.selected));
        EXPECT_TRUE(near_color(screen.pixel(897, 547), RED));
        EXPECT_TRUE(near_color(screen.pixel(996, 250), RED));
        EXPECT_TRUE(near_color(screen.pixel(896, 547), GREY));
    }
}

// Every pixel of the window, to compare two drawings whole.
std::vector<Uint32> window_pixels(Screen& screen)
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(screen.renderer, &w, &h);
    std::vector<Uint32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4);
    return pixels;
}

// A 32 × 32 picture whose every pixel differs from its neighbours, so that a preview
// scaled from the wrong size or with another rounding shows; with `keyed`, its top-left
// quarter is the transparent colour and keyed out, as in the keyed set.
SDL_Surface* patterned_tile(int seed, bool keyed)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 24, SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const SDL_Rect px{x, y, 1, 1};
            SDL_FillRect(s, &px, SDL_MapRGB(s->format, Uint8(x * 7 + seed), Uint8(y * 5 + seed), Uint8((x ^ y) * 8)));
        }
    if (keyed) {
        const SDL_Rect corner{0, 0, 16, 16};
        SDL_FillRect(s, &corner, SDL_MapRGB(s->format, KEY_R, KEY_G, KEY_B));
        SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, KEY_R, KEY_G, KEY_B));
    }
    return s;
}

// The previews copy their tiles from copies scaled once per layout: the window is, pixel
// for pixel, what scaling the pictures at every draw gives, in both sets (the keyed set's
// see-through corner included), for a tile new to the previews, after a layout whose
// preview size is another and not square, and at the next frame, from the kept copies.
TEST_F(HudTest, PreviewsScaledOnceDrawWhatScalingAtEveryDrawDoes)
{
    for (int set = 0; set < 2; ++set)
        for (int id : {9, 10}) {
            SDL_Surface* s = patterned_tile(id * 20, set == 1);
            SDL_Texture* t = SDL_CreateTextureFromSurface(screen.renderer, s);
            SDL_FreeSurface(s);
            made.push_back(t);
            mem->tex->slot[TEXBANK::tile_slot(set, id)] = t;
        }
    start();
    const struct {
        const char* what;
        int         tileset, hovered, selected;
        int         w, h, panel;
    } cases[] = {
        {"opaque set", 0, 9, 10, 1000, 600, 200},
        {"keyed set", 1, 9, 10, 1000, 600, 200},
        {"tiles new to each preview", 1, 10, 9, 1000, 600, 200},
        {"a smaller layout", 1, 10, 9, 900, 500, 180},
        {"the start layout again", 0, 10, 10, 1000, 600, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hud.set_size(c.w, c.h, c.panel);
        mem->tileset = c.tileset;
        mem->map[0].tile[3][2] = c.hovered;
        hud.select = c.selected;
        point_at(123, 87);
        hud.prescale = false;
        frame(BLACK);
        const std::vector<Uint32> want = window_pixels(screen);
        hud.prescale = true;
        for (const char* which : {"copies made", "copies kept"}) {
            frame(BLACK);
            const std::vector<Uint32> got = window_pixels(screen);
            size_t differ = 0;
            while (differ < got.size() && got[differ] == want[differ]) ++differ;
            EXPECT_EQ(differ, got.size()) << which << ": first differing pixel at x " << differ % 1000 << ", y "
                                          << differ / 1000;
        }
        ASSERT_GT(hud.cur_rect.w, 32) << "the previews must be scaled for this to tell anything";
        for (int id : {c.hovered, c.selected}) {
            const int slot = TEXBANK::tile_slot(c.tileset, id);
            EXPECT_NE(hud.previews.scaled[slot], nullptr) << "no copy of tile " << id;
            EXPECT_NE(hud.previews.scaled[slot], mem->tex->slot[slot]) << "tile " << id << " drawn from itself";
        }
    }
}

// The red margin is filled around the grey, not under it: with no picture and no text, the
// whole window is a red panel with the grey laid over it and the two frames, for the start
// layout, a margin-thin panel, and panels too narrow or too low to have any grey at all.
TEST_F(HudTest, TheMarginIsRedWhereverTheGreyIsNot)
{
    start();
    hud.select = 0;
    const struct {
        int w, h, panel;
    } layouts[] = {{1000, 600, 200}, {1000, 600, 9}, {1000, 600, 8}, {1000, 600, 5}, {1000, 7, 200}, {1000, 8, 200}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(std::to_string(l.w) + " x " + std::to_string(l.h) + ", panel " + std::to_string(l.panel));
        hud.set_size(l.w, l.h, l.panel);
        point_at(990, 2);  // over the panel: no hovered preview
        frame(BLACK);
        const std::vector<Uint32> got = window_pixels(screen);
        screen.clear(BLACK);
        SDL_SetRenderDrawColor(screen.renderer, 255, 0, 0, 255);
        SDL_RenderFillRect(screen.renderer, &hud.border);
        SDL_SetRenderDrawColor(screen.renderer, 80, 80, 80, 255);
        SDL_RenderFillRect(screen.renderer, &hud.inner);
        SDL_SetRenderDrawColor(screen.renderer, 255, 0, 0, 255);
        SDL_RenderDrawRect(screen.renderer, &hud.cur_rect);
        SDL_RenderDrawRect(screen.renderer, &hud.sel_rect);
        const std::vector<Uint32> want = window_pixels(screen);
        size_t differ = 0;
        while (differ < got.size() && got[differ] == want[differ]) ++differ;
        EXPECT_EQ(differ, got.size()) << "first differing pixel at x " << differ % 1000 << ", y " << differ / 1000;
    }
}

TEST_F(HudTest, PointerOffTheGridLeavesNoHighlightAndNoLowerPreview)
{
    mem->map[37].tile[19][7] = 5;  // a read clamped to the last column would show it
    gmap.mapid = 37;
    start();
    hud.select = 7;
    const struct {
        const char* name;
        int panel;  // 190 leaves the strip x 800..809 over the map but in no column
        int px, py;
        SDL_Color at_pointer;
    } cases[] = {
        {"over the panel", 200, 800, 300, RED},
        {"inside the panel", 200, 820, 300, GREY},
        {"right strip", 190, 805, 300, BLACK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hud.set_size(1000, 600, c.panel);
        point_at(c.px, c.py);
        frame();
        EXPECT_TRUE(near_color(screen.pixel(c.px, c.py), c.at_pointer));
        EXPECT_TRUE(near_color(screen.pixel(790, 300), BLACK)) << "the highlight spilled left of the pointer";
        EXPECT_TRUE(near_color(screen.pixel(947, 547), GREY)) << "lower preview should be empty";
        EXPECT_TRUE(near_color(screen.pixel(947, 250), BLUE)) << "upper preview keeps the selection";
        EXPECT_TRUE(near_color(screen.pixel(897, 547), RED)) << "lower frame";
        EXPECT_EQ(hud.texts[2].str, "ID:?");
    }
}

// Ids that name no picture: the empty tile, and values only a hand-edited file holds.
// 66 and 122 would reach the keyed tile 5 and the first mob sprite if the id were
// used as a slot number without its range check.
TEST_F(HudTest, PreviewsOfIdsWithoutPictureAreEmptyFrames)
{
    start();
    const struct {
        int hovered, selected;
    } cases[] = {{0, 0}, {61, -1}, {66, 122}, {-5, 200}, {1000000, 61}};
    for (const auto& c : cases) {
        SCOPED_TRACE("hovered id " + std::to_string(c.hovered) + ", selected id " + std::to_string(c.selected));
        mem->map[0].tile[3][2] = c.hovered;
        hud.select = c.selected;
        point_at(123, 87);
        frame(BLACK);
        EXPECT_TRUE(near_color(screen.pixel(947, 547), GREY));
        EXPECT_TRUE(near_color(screen.pixel(947, 250), GREY));
        for (const SDL_Rect& r : {hud.cur_rect, hud.sel_rect}) {
            SCOPED_TRACE("frame " + rect_text(r));
            const int mx = r.x + r.w / 2, my = r.y + r.h / 2;
            EXPECT_TRUE(near_color(screen.pixel(r.x, my), RED));
            EXPECT_TRUE(near_color(screen.pixel(r.x + r.w - 1, my), RED));
            EXPECT_TRUE(near_color(screen.pixel(mx, r.y), RED));
            EXPECT_TRUE(near_color(screen.pixel(mx, r.y + r.h - 1), RED));
        }
        EXPECT_EQ(hud.texts[2].str, "ID:" + std::to_string(c.hovered));
    }
}

TEST_F(HudTest, TextIsDrawnWhereEachLineStands)
{
    if (!install_font()) GTEST_SKIP() << DEJAVU << " is not installed";
    start();
    point_at(123, 87);
    frame();
    for (int i = 0; i < 8; ++i) {
        const TEXT& t = hud.texts[i];
        SCOPED_TRACE("texts[" + std::to_string(i) + "] \"" + t.str + "\" at " + rect_text(t.rect));
        ASSERT_NE(t.tex, nullptr);
        ASSERT_GT(t.rect.w, 0);
        ASSERT_GT(t.rect.h, 0);
        std::vector<Uint32> pixels(static_cast<size_t>(t.rect.w) * static_cast<size_t>(t.rect.h));
        ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, &t.rect, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       t.rect.w * 4), 0);
        int white = 0;
        for (Uint32 p : pixels)
            if ((p & 0xffffff) == 0xffffff) ++white;
        EXPECT_GT(white, 0) << "no white pixel in the line's rectangle";
        EXPECT_LT(white, t.rect.w * t.rect.h) << "the whole rectangle is white";
    }
}

// A line whose text changed is rendered anew: its old texture must go, or a pointer moved
// about all day loses three textures a frame.
TEST_F(HudTest, ALineRenderedAnewReleasesItsOldTexture)
{
    if (!install_font()) GTEST_SKIP() << DEJAVU << " is not installed";
    start();
    // Each move queues an event, which the editor's frame would take from the queue.
    auto move_and_draw = [&](int x) {
        point_at(x, 87);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        frame();
        SDL_RenderPresent(screen.renderer);
    };
    // Both places once first: the font keeps the glyphs it has drawn.
    move_and_draw(523);
    move_and_draw(123);
    const int allocations = SDL_GetNumAllocations();
    for (int i = 0; i < 50; ++i) move_and_draw(i % 2 ? 123 : 523);  // column, tile and line change
    move_and_draw(123);
    EXPECT_EQ(SDL_GetNumAllocations(), allocations) << "SDL allocations after 50 more frames";
    EXPECT_EQ(hud.texts[3].str, "X:3");
}

//-----------------------------------------------------------------------------
// A missing font and a tile size of zero
//-----------------------------------------------------------------------------

int line_count(const std::string& text)
{
    int n = 0;
    for (char c : text)
        if (c == '\n') ++n;
    return n;
}

TEST_F(HudTest, MissingFontDrawsThePanelWithoutTextAndLogsOnce)
{
    const struct {
        const char* name;
        bool font_at_start;
    } cases[] = {{"missing at start", false}, {"gone before a reopen", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove("debug.txt", ec);
        fs::remove("data/font/0.ttf", ec);
        if (c.font_at_start && !install_font()) continue;
        DEBUG debug;
        data.debug = &debug;
        HUD panel;
        panel.init_hud(&data);
        if (c.font_at_start) {
            fs::remove("data/font/0.ttf", ec);
            panel.render();
        }
        point_at(123, 87);
        for (int i = 0; i < 5; ++i) {
            if (i == 2) panel.set_size(1000, 600, 200);
            screen.clear();
            panel.render();
        }
        EXPECT_EQ(panel.font, nullptr);
        for (const TEXT& t : panel.texts) EXPECT_EQ(t.tex, nullptr) << "\"" << t.str << "\" still has a picture";
        EXPECT_EQ(panel.texts[1].str, "Map 0");
        EXPECT_EQ(panel.texts[3].str, "X:3");
        EXPECT_TRUE(near_color(screen.pixel(800, 300), RED));
        EXPECT_TRUE(near_color(screen.pixel(850, 400), GREY));
        const std::string log = read_text("debug.txt");
        EXPECT_EQ(line_count(log), 1) << log;
        EXPECT_NE(log.find("data/font/0.ttf"), std::string::npos) << log;
        panel.close_hud();
        data.debug = nullptr;
    }
}

TEST_F(HudTest, ZeroTileSizeIsNeverDividedBy)
{
    start();
    mem->map[0].tile[0][0] = 5;
    const struct {
        int w, h, panel;
    } sizes[] = {{1000, 600, 990}, {1000, 14, 200}, {1000, 600, 1000}, {1000, 600, 1100}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " panel " + std::to_string(s.panel));
        hud.set_size(s.w, s.h, s.panel);
        point_at(3, 3);
        frame();
        EXPECT_EQ(hud.texts[2].str, "ID:?");
        EXPECT_EQ(hud.texts[7].str, "L: unknown");
        EXPECT_TRUE(near_color(screen.pixel(3, 3), s.panel >= 1000 ? RED : BLACK));
    }
}

}  // namespace
