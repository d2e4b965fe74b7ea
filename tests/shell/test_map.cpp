// Tests of the map view: the torus of mapid_refresh, its set-up, and what render puts on
// screen, read back from an offscreen software renderer (the layout and its conversions
// are tested in test_map_layout.cpp).
//
// Index
//   Fixture: a world on the heap with a hand-filled bank, a GMAP over it, a screen
//   Moving through the world grid
//   Set-up
//   Background and tiles
//   Mobs
//   Ids that name no picture
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "map.h"
#include "memory.h"
#include "prog.h"
#include "support.h"

using testsupport::describe;
using testsupport::near_color;
using testsupport::same_rect;
using testsupport::Screen;

namespace {

const SDL_Color BLACK  = {0, 0, 0, 255};
const SDL_Color RED    = {255, 0, 0, 255};
const SDL_Color BLUE   = {0, 0, 255, 255};
const SDL_Color KEY    = {125, 25, 125, 255};
const SDL_Color GREEN  = {0, 160, 0, 255};     // backgrounds
const SDL_Color ORANGE = {200, 120, 40, 255};  // tiles
const SDL_Color TEAL   = {40, 200, 220, 255};  // sprites
const SDL_Color YELLOW = {230, 230, 0, 255};   // a second sprite
const SDL_Color POISON = {255, 0, 255, 255};   // a picture that must never appear

// One pixel that a frame must show.
struct Probe {
    int         x, y;
    SDL_Color   want;
    const char* what;
};

//-----------------------------------------------------------------------------
// Fixture: a world on the heap with a hand-filled bank, a GMAP over it, a screen
//-----------------------------------------------------------------------------

class MapView : public ::testing::Test {
protected:
    Screen  screen;
    MEMORY* mem  = new MEMORY;
    GMAP*   gmap = new GMAP;
    std::vector<SDL_Texture*> made;  // every texture made here, destroyed before the screen

    MapView()
    {
        mem->renderer = screen.renderer;
        mem->tex = new TEXBANK;
        for (MAPDATA& m : mem->map) m = MAPDATA{};
        mem->bg_count = 0;
        mem->tileset = 0;
        gmap->init_gmap(screen.renderer, mem, nullptr);
    }
    ~MapView() override
    {
        for (SDL_Texture* t : made) SDL_DestroyTexture(t);
        delete mem->tex;
        mem->tex = nullptr;
        delete gmap;
        delete mem;
    }

    // A w × h surface of one colour, with `key` (when given) painted in the key colour.
    static SDL_Surface* surface(SDL_Color fill, int w, int h, const SDL_Rect* key)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, fill.r, fill.g, fill.b));
        if (key) SDL_FillRect(s, key, SDL_MapRGB(s->format, KEY.r, KEY.g, KEY.b));
        return s;
    }

    SDL_Texture* texture(SDL_Surface* s)
    {
        SDL_Texture* t = SDL_CreateTextureFromSurface(screen.renderer, s);
        EXPECT_NE(t, nullptr) << SDL_GetError();
        made.push_back(t);
        return t;
    }

    SDL_Texture* picture(SDL_Color fill, int w = 8, int h = 8, const SDL_Rect* key = nullptr,
                         bool keyed = false)
    {
        SDL_Surface* s = surface(fill, w, h, key);
        if (keyed) SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, KEY.r, KEY.g, KEY.b));
        SDL_Texture* t = texture(s);
        SDL_FreeSurface(s);
        return t;
    }

    // Both variants of tile `id` from one surface, as the bank is filled.
    void tile_pair(int id, SDL_Color fill, const SDL_Rect* key)
    {
        SDL_Surface* s = surface(fill, 8, 8, key);
        mem->tex->slot[id] = texture(s);
        SDL_SetColorKey(s, SDL_TRUE, SDL_MapRGB(s->format, KEY.r, KEY.g, KEY.b));
        mem->tex->slot[TILE_TYPES + id] = texture(s);
        SDL_FreeSurface(s);
    }

    void set_backgrounds(std::vector<SDL_Texture*> pictures)
    {
        mem->tex->bg = pictures;
        mem->bg_count = static_cast<int>(pictures.size());
    }

    // Most tests set the world by hand between frames: each frame then takes the whole
    // world as changed, as after a read of the files. A test of the writers' marks turns
    // that off and marks what it changes itself.
    bool world_set_by_hand = true;

    void frame(MOBDATA* selected = nullptr)
    {
        if (world_set_by_hand) mark_world(*mem);
        screen.clear(BLACK);
        gmap->render(selected);
    }

    void expect_pixels(const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes) {
            if (p.x < 0 || p.y < 0 || p.x >= 1000 || p.y >= 600) continue;
            EXPECT_TRUE(near_color(screen.pixel(p.x, p.y), p.want))
                << p.what << " at (" << p.x << ", " << p.y << ")";
        }
    }

    // The pixels of a mob box at window (x, y), size w × h, in outline colour `line`,
    // filled with `inside`, over `around`.
    static std::vector<Probe> mob_box(int x, int y, int w, int h, SDL_Color line,
                                      SDL_Color inside, SDL_Color around)
    {
        const int cx = x + w / 2, cy = y + h / 2;
        return {
            {cx, cy, inside, "inside the box"},
            {x, cy, line, "left edge"},
            {x + w - 1, cy, line, "right edge"},
            {cx, y, line, "top edge"},
            {cx, y + h - 1, line, "bottom edge"},
            {x - 1, cy, around, "left of the box"},
            {x + w, cy, around, "right of the box"},
            {cx, y - 1, around, "above the box"},
            {cx, y + h, around, "below the box"},
        };
    }
};

//-----------------------------------------------------------------------------
// Moving through the world grid
//-----------------------------------------------------------------------------

TEST(MapRefresh, WrapsAtEveryEdgeOfTheGrid)
{
    struct Case { int from, code, want; const char* what; };
    const Case cases[] = {
        {0, 1, 15, "row 0 up wraps to row 15 of the column"},
        {0, 2, 240, "column 0 left wraps to column 15"},
        {15, 3, 0, "row 15 down wraps to row 0"},
        {240, 4, 0, "column 15 right wraps to column 0"},
        {255, 3, 240, "bottom-right corner down"},
        {255, 4, 15, "bottom-right corner right"},
        {15, 2, 255, "column 0 row 15 left wraps to column 15 row 15"},
        {17, 1, 16, "inner up"},
        {17, 3, 18, "inner down"},
        {17, 2, 1, "inner left"},
        {17, 4, 33, "inner right"},
        {16, 1, 31, "column 1 row 0 up stays in column 1"},
        {31, 3, 16, "column 1 row 15 down stays in column 1"},
        {0, 0, 0, "code 0 does nothing"},
        {17, 5, 17, "unknown code 5"},
        {17, -1, 17, "unknown code -1"},
    };
    for (const Case& c : cases) {
        GMAP g;
        g.mapid = c.from;
        g.mapid_refresh(c.code);
        EXPECT_EQ(g.mapid, c.want) << c.what << ": mapid " << c.from << ", code " << c.code;
    }
}

//-----------------------------------------------------------------------------
// Set-up
//-----------------------------------------------------------------------------

TEST_F(MapView, InitStartsAtMapZeroWithItsOwnSizes)
{
    DEBUG debug;
    gmap->mapid = 77;
    gmap->update_size(1800, 1080, 360);
    gmap->bg_rect.x = 5;
    gmap->mob_rect = {9, 10, 11, 12};
    gmap->init_gmap(screen.renderer, mem, &debug);
    EXPECT_EQ(gmap->mapid, 0);
    EXPECT_EQ(gmap->renderer, screen.renderer);
    EXPECT_EQ(gmap->mem, mem);
    EXPECT_EQ(gmap->debug, &debug);
    const SDL_Rect bg = {0, 0, 800, 600}, mob = {0, 0, 40, 40}, last = {760, 560, 40, 40};
    EXPECT_TRUE(same_rect(gmap->bg_rect, bg)) << describe(gmap->bg_rect);
    EXPECT_TRUE(same_rect(gmap->mob_rect, mob)) << describe(gmap->mob_rect);
    EXPECT_TRUE(same_rect(gmap->tile_rect[19][14], last)) << describe(gmap->tile_rect[19][14]);
}

//-----------------------------------------------------------------------------
// Background and tiles
//-----------------------------------------------------------------------------

TEST_F(MapView, BackgroundIsStretchedOverExactlyTheMapArea)
{
    // 2 × 2 picture, top-right quarter in a second colour: the quarters must meet near
    // the middle of the 800 × 600 area (the scaler's own rounding decides the seam).
    const SDL_Rect quarter = {1, 0, 1, 1};
    set_backgrounds({picture(POISON), picture(GREEN, 2, 2, &quarter)});
    mem->map[0].bg = 1;
    frame();
    expect_pixels({
        {0, 0, GREEN, "top-left of the map"},
        {396, 296, GREEN, "left of the middle"},
        {404, 0, KEY, "top-right quarter"},
        {799, 296, KEY, "top-right quarter's corner"},
        {404, 304, GREEN, "below the middle"},
        {799, 599, GREEN, "bottom-right of the map"},
        {0, 599, GREEN, "bottom-left of the map"},
        {800, 0, BLACK, "first column of the panel"},
        {800, 599, BLACK, "panel, bottom"},
        {999, 300, BLACK, "panel, right"},
    });
}

TEST_F(MapView, RemainderStripShowsOnlyTheBackground)
{
    tile_pair(1, ORANGE, nullptr);
    set_backgrounds({picture(GREEN)});
    for (auto& column : mem->map[0].tile)
        for (int& id : column) id = 1;

    struct Case { int w, h, panel, tiles_w, tiles_h, area_w, area_h; };
    const Case cases[] = {
        {990, 590, 200, 780, 585, 790, 590},
        {1000, 600, 207, 780, 600, 793, 600},
        {1000, 600, 200, 800, 600, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "update_size(" << c.w << ", " << c.h << ", " << c.panel << ")");
        gmap->update_size(c.w, c.h, c.panel);
        frame();
        std::vector<Probe> probes = {
            {c.tiles_w - 1, 100, ORANGE, "last tile column"},
            {100, c.tiles_h - 1, ORANGE, "last tile row"},
        };
        if (c.tiles_w < c.area_w) {
            probes.push_back({c.tiles_w, 100, GREEN, "right strip, first column"});
            probes.push_back({c.area_w - 1, 100, GREEN, "right strip, last column"});
        }
        if (c.tiles_h < c.area_h) {
            probes.push_back({100, c.tiles_h, GREEN, "bottom strip, first row"});
            probes.push_back({100, c.area_h - 1, GREEN, "bottom strip, last row"});
        }
        probes.push_back({c.area_w, 100, BLACK, "right of the map area"});
        probes.push_back({100, c.area_h, BLACK, "below the map area"});
        expect_pixels(probes);
    }
}

TEST_F(MapView, TileInItsCellKeyShowsTheBackgroundOnlyInTheKeyedSet)
{
    const SDL_Rect corner = {0, 0, 4, 4};  // top-left quarter of the 8 × 8 picture
    tile_pair(7, ORANGE, &corner);
    tile_pair(60, TEAL, nullptr);
    // The empty tile's slots hold nothing in a real bank; poisoned here, they prove
    // that tile 0 is never copied.
    mem->tex->slot[0] = mem->tex->slot[TILE_TYPES] = picture(POISON);
    set_backgrounds({picture(GREEN)});
    mem->map[0].tile[3][2] = 7;    // cell (120, 80) .. (159, 119)
    mem->map[0].tile[19][14] = 60;  // cell (760, 560) .. (799, 599)

    struct Case { int tileset; SDL_Color key_area; };
    const Case cases[] = {{0, KEY}, {1, GREEN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tileset " << c.tileset);
        mem->tileset = c.tileset;
        frame();
        expect_pixels({
            {120, 80, c.key_area, "key quarter, first pixel"},
            {139, 99, c.key_area, "key quarter, last pixel"},
            {140, 80, ORANGE, "tile right of the key quarter"},
            {159, 119, ORANGE, "tile's last pixel"},
            {119, 100, GREEN, "cell left of the tile"},
            {160, 100, GREEN, "cell right of the tile"},
            {140, 79, GREEN, "cell above the tile"},
            {140, 120, GREEN, "cell below the tile"},
            {760, 560, TEAL, "tile 60 in the last cell"},
            {799, 599, TEAL, "tile 60's last pixel"},
            {20, 20, GREEN, "an empty cell"},
        });
    }
}

//-----------------------------------------------------------------------------
// Mobs
//-----------------------------------------------------------------------------

TEST_F(MapView, MobsAtTheMapsOwnScaleTruncatedTowardZeroWithRedOutline)
{
    mem->tex->slot[TEX_MOB_FIRST + 2] = picture(TEAL);
    set_backgrounds({picture(GREEN)});

    struct Case { int w, h, panel; int map_x, map_y; int x, y, side; };
    const Case cases[] = {
        {1000, 600, 200, 100, 60, 125, 75, 40},
        {1000, 600, 200, -3, 5, -3, 6, 40},      // -3.75 and 6.25 truncated toward zero
        {1000, 600, 200, -16, -16, -20, -20, 40},
        // The factor follows the layout with the box: the map area's width over 640, so
        // the mob stays on the tile grid at every window scale.
        {800, 480, 160, 100, 60, 100, 60, 32},
        {1200, 720, 240, 100, 60, 150, 90, 48},
        {1200, 720, 240, -3, 5, -4, 7, 48},      // -4.5 and 7.5 truncated toward zero
        {1800, 1080, 360, 100, 60, 225, 135, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mob at map (" << c.map_x << ", " << c.map_y << "), layout "
                                          << c.w << " x " << c.h << " panel " << c.panel << ", expected at ("
                                          << c.x << ", " << c.y << ") side " << c.side);
        gmap->update_size(c.w, c.h, c.panel);
        mem->mobs[0] = {MOBDATA{2, c.map_x, c.map_y}};
        frame();
        expect_pixels(mob_box(c.x, c.y, c.side, c.side, RED, TEAL, GREEN));
        const SDL_Rect rest = {0, 0, c.side, c.side};
        EXPECT_TRUE(same_rect(gmap->mob_rect, rest)) << "mob_rect after render " << describe(gmap->mob_rect);
    }
}

TEST_F(MapView, LaterMobsCoverEarlierOnesAndTheSelectedOneIsDrawnLastInBlue)
{
    mem->tex->slot[TEX_MOB_FIRST + 0] = picture(TEAL);
    mem->tex->slot[TEX_MOB_FIRST + 10] = picture(YELLOW);
    set_backgrounds({picture(GREEN)});
    // A at window (125, 75), B at (140, 75): they overlap in columns 140..164.
    mem->mobs[0] = {MOBDATA{0, 100, 60}, MOBDATA{10, 112, 60}};

    frame();
    expect_pixels({
        {150, 95, YELLOW, "overlap: the later mob on top"},
        {164, 95, YELLOW, "A's right edge is under B"},
        {125, 95, RED, "A's left edge"},
        {179, 95, RED, "B's right edge"},
    });

    frame(&mem->mobs[0][0]);
    expect_pixels({
        {150, 95, TEAL, "overlap: the selected mob on top"},
        {125, 95, BLUE, "selected A's left edge"},
        {164, 95, BLUE, "selected A's right edge, over B"},
        {179, 95, RED, "B's right edge stays red"},
        {170, 95, YELLOW, "B outside A"},
    });
    EXPECT_EQ(gmap->mob_rect.x, 0);
    EXPECT_EQ(gmap->mob_rect.y, 0);
}

TEST_F(MapView, SelectedMobOfAnotherMapIsStillDrawnAtItsOwnPlace)
{
    mem->tex->slot[TEX_MOB_FIRST + 3] = picture(YELLOW);
    set_backgrounds({picture(GREEN)});
    gmap->mapid = 17;
    mem->map[17].bg = 0;
    mem->mobs[5] = {MOBDATA{3, 400, 200}};  // window (500, 250)

    frame();
    expect_pixels({{520, 270, GREEN, "not selected: a mob of another map is not drawn"}});

    frame(&mem->mobs[5][0]);
    expect_pixels(mob_box(500, 250, 40, 40, BLUE, YELLOW, GREEN));
}

// The outlines are drawn in batches, a batch before any sprite that may cover one of its
// outlines: the pixels are those of drawing each mob's sprite and then its outline, in list
// order, however the boxes overlap or straddle the area's edges.
TEST_F(MapView, BatchedOutlinesGiveThePixelsOfDrawingMobByMob)
{
    const SDL_Rect corner = {0, 0, 3, 3}, stripe = {2, 0, 2, 8};
    mem->tex->slot[TEX_MOB_FIRST + 0] = picture(TEAL);
    mem->tex->slot[TEX_MOB_FIRST + 1] = picture(YELLOW, 8, 8, &corner, true);  // keyed corner
    mem->tex->slot[TEX_MOB_FIRST + 2] = picture(ORANGE, 8, 8, &stripe, true);  // keyed stripe
    set_backgrounds({picture(GREEN)});

    unsigned seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(n));
    };
    std::vector<MOBDATA> scattered;
    for (int i = 0; i < 400; ++i) scattered.push_back(MOBDATA{next(4), next(700) - 40, next(540) - 40});
    std::vector<MOBDATA> chain;
    for (int i = 0; i < 30; ++i) chain.push_back(MOBDATA{i % 3, 20 + i * 28, 100 + (i % 2) * 20});
    std::vector<MOBDATA> edges;
    for (int i = 0; i < 20; ++i) {
        edges.push_back(MOBDATA{i % 4, -31 + i, 5 * i});  // across the left edge
        edges.push_back(MOBDATA{i % 3, 6 * i, -31 + i});  // across the top edge
        edges.push_back(MOBDATA{2, 630 - i, 470 - i});   // into the right and bottom strip
    }

    const struct {
        const char*          what;
        int                  w, h, panel;
        bool                 outlines;
        std::vector<MOBDATA> mobs;
        int                  selected;  // index into mobs, or -1
    } cases[] = {
        {"400 scattered, types 0..3 (3 has no sprite)", 1000, 600, 200, true, scattered, 17},
        {"a chain, each box over the one before", 1000, 600, 200, true, chain, -1},
        {"boxes across every edge of the area", 1000, 600, 200, true, edges, 3},
        {"scattered on a layout with a remainder strip", 990, 590, 200, true, scattered, -1},
        {"scattered without outlines", 1000, 600, 200, false, scattered, 5},
        {"cells of width 0: every box meets every other", 1000, 600, 990, true, chain, -1},
    };
    for (const bool kept : {true, false})
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.what << (kept ? ", picture kept" : ", drawn every frame"));
        gmap->keep_layer = kept;
        gmap->update_size(c.w, c.h, c.panel);
        gmap->outlines = c.outlines;
        mem->mobs[0] = c.mobs;
        MOBDATA* selected = c.selected >= 0 ? &mem->mobs[0][static_cast<size_t>(c.selected)] : nullptr;

        frame(selected);
        std::vector<Uint32> got(1000 * 600), want(1000 * 600);
        ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, got.data(), 4000), 0);

        screen.clear(BLACK);
        SDL_RenderCopy(screen.renderer, mem->tex->bg[0], nullptr, &gmap->bg_rect);
        auto one_by_one = [&](const MOBDATA& mob, SDL_Color line) {
            const SDL_Rect box = {static_cast<int>(mob.x * gmap->scale),
                                  static_cast<int>(mob.y * gmap->scale), gmap->mob_rect.w, gmap->mob_rect.h};
            if (SDL_Texture* s = mem->tex->sprite(mob.id)) SDL_RenderCopy(screen.renderer, s, nullptr, &box);
            SDL_SetRenderDrawColor(screen.renderer, line.r, line.g, line.b, 255);
            if (c.outlines) SDL_RenderDrawRect(screen.renderer, &box);
        };
        for (const MOBDATA& mob : mem->mobs[0]) one_by_one(mob, RED);
        if (selected) one_by_one(*selected, BLUE);
        ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, want.data(), 4000), 0);

        // Beyond the map area a real frame shows the panel, or lies outside the window.
        int differ = 0, first = -1;
        for (int y = 0; y < gmap->bg_rect.h; ++y)
            for (int x = 0; x < gmap->bg_rect.w; ++x) {
                const size_t i = static_cast<size_t>(y * 1000 + x);
                if ((got[i] & 0xffffff) != (want[i] & 0xffffff) && differ++ == 0) first = static_cast<int>(i);
            }
        EXPECT_EQ(differ, 0) << "pixels of the map area unlike the mob-by-mob frame, the first at ("
                             << first % 1000 << ", " << first / 1000 << ")";
    }
}

// The software renderer keeps the map area's picture between frames: after every kind of
// change of what it shows, the frame is the one drawn afresh, and the change shows.
TEST_F(MapView, AKeptPictureFollowsEveryChangeOfWhatItShows)
{
    const SDL_Rect corner = {0, 0, 4, 4};
    tile_pair(1, ORANGE, &corner);
    tile_pair(2, TEAL, nullptr);
    mem->tex->slot[TEX_MOB_FIRST + 0] = picture(YELLOW, 8, 8, &corner, true);
    mem->tex->slot[TEX_MOB_FIRST + 1] = picture(TEAL);
    set_backgrounds({picture(GREEN), picture(BLUE)});
    for (int x = 0; x < MAP_COLS; x += 2) mem->map[0].tile[x][3] = 1 + x % 4 / 2;
    mem->map[1].tile[5][5] = 2;
    mem->mobs[0] = {MOBDATA{0, 100, 60}, MOBDATA{1, 300, 200}};
    ASSERT_TRUE(gmap->keep_layer) << "the software renderer keeps the picture";
    world_set_by_hand = false;  // each change marks what it writes, as its writer does
    mark_world(*mem);

    GMAP fresh;  // the same view, drawn every frame
    fresh.init_gmap(screen.renderer, mem, nullptr);
    fresh.keep_layer = false;
    auto both = [&](auto&& change) {
        change(*gmap);
        change(fresh);
    };
    auto screen_pixels = [&] {
        std::vector<Uint32> p(1000 * 600);
        EXPECT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, p.data(), 4000), 0);
        for (Uint32& v : p) v &= 0xffffff;
        return p;
    };

    SDL_Texture* other_sprite = picture(SDL_Color{90, 40, 200, 255});
    const struct {
        const char*           what;
        std::function<void()> change;
    } changes[] = {
        {"a tile painted", [&] { mem->map[0].tile[7][7] = 2; mark_cell(*mem, 0, 7, 7); }},
        {"a tile erased", [&] { mem->map[0].tile[0][3] = 0; mark_cell(*mem, 0, 0, 3); }},
        {"a tile of another id", [&] { mem->map[0].tile[7][7] = 1; mark_cell(*mem, 0, 7, 7); }},
        {"the next background", [&] { mem->change_bg(false, 0); }},
        {"the keyed tile set", [&] { mem->tileset = 1; }},
        {"a mob placed", [&] { mark_mob(*mem, 0, mem->mobs[0].emplace_back(MOBDATA{1, 400, 300})); }},
        {"a mob moved by one map pixel", [&] {
             mark_mob(*mem, 0, mem->mobs[0][1]);
             mem->mobs[0][1].x += 1;
             mark_mob(*mem, 0, mem->mobs[0][1]);
         }},
        {"a mob of another type", [&] { mem->mobs[0][0].id = 1; mark_mob(*mem, 0, mem->mobs[0][0]); }},
        {"a mob deleted", [&] {
             mark_mob(*mem, 0, mem->mobs[0][0]);
             mem->mobs[0].erase(mem->mobs[0].begin());
         }},
        {"another picture for a sprite", [&] { mem->tex->slot[TEX_MOB_FIRST + 1] = other_sprite; }},
        {"outlines left out", [&] { both([](GMAP& g) { g.outlines = false; }); }},
        {"outlines drawn again", [&] { both([](GMAP& g) { g.outlines = true; }); }},
        {"the same cells over a wider area", [&] { both([](GMAP& g) { g.update_size(1000, 600, 190); }); }},
        {"a larger layout", [&] { both([](GMAP& g) { g.update_size(1000, 600, 100); }); }},
        {"a smaller window area", [&] { both([](GMAP& g) { g.update_size(800, 480, 160); }); }},
        {"a mob across the bottom edge, over the window below the area",
         [&] { mark_mob(*mem, 0, mem->mobs[0].emplace_back(MOBDATA{1, 100, 370})); }},
        {"another map", [&] { both([](GMAP& g) { g.mapid = 1; }); }},
        {"back to the first map", [&] { both([](GMAP& g) { g.mapid = 0; }); }},
    };
    frame();
    std::vector<Uint32> before = screen_pixels();
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        frame();
        const std::vector<Uint32> got = screen_pixels();
        screen.clear(BLACK);
        fresh.render(nullptr);
        const std::vector<Uint32> want = screen_pixels();
        EXPECT_TRUE(got == want) << "the kept picture is not the one drawn afresh";
        EXPECT_FALSE(got == before) << "the change does not show";
        before = got;
    }
}

// Only the topmost MOB_DRAW_CAP of the mobs in view are drawn; mobs out of view do not
// count, and the selected mob is drawn whatever lies over it. The probe is a mob first in
// the list, alone at window (500, 300); all others are stacked at (100, 100) or out of view.
TEST_F(MapView, AtMostTheTopmostCapOfTheMobsInViewAreDrawn)
{
    mem->tex->slot[TEX_MOB_FIRST + 0] = picture(TEAL);
    mem->tex->slot[TEX_MOB_FIRST + 3] = picture(YELLOW);
    set_backgrounds({picture(GREEN)});
    const MOBDATA probe = {3, 400, 240};     // window (500, 300)
    const MOBDATA stacked = {0, 80, 80};     // window (100, 100)
    const MOBDATA left_out = {0, -40, 100};  // window (-50, 125): wholly left of the area
    const MOBDATA under_panel = {0, 660, 100};  // window (825, 125): under the panel

    const struct {
        const char* what;
        int         in_view, out_of_view;  // mobs after the probe
        bool        select_probe;
        SDL_Color   at_probe;
    } cases[] = {
        {"the cap stacked over it", MOB_DRAW_CAP, 0, false, GREEN},
        {"one fewer than the cap", MOB_DRAW_CAP - 1, 0, false, YELLOW},
        {"one fewer, and 100,000 out of view", MOB_DRAW_CAP - 1, 100000, false, YELLOW},
        {"the cap over it, but it is selected", MOB_DRAW_CAP, 0, true, YELLOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MOBDATA>& mobs = mem->mobs[0];
        mobs.assign(1, probe);
        for (int i = 0; i < c.out_of_view; ++i) mobs.push_back(i % 2 ? left_out : under_panel);
        mobs.insert(mobs.end(), static_cast<size_t>(c.in_view), stacked);
        frame(c.select_probe ? &mobs[0] : nullptr);
        expect_pixels({
            {520, 320, c.at_probe, "inside the probe's box"},
            {120, 120, TEAL, "inside the stacked boxes"},
            {100, 120, RED, "the stacked boxes' outline"},
        });
    }
}

//-----------------------------------------------------------------------------
// Ids that name no picture
//-----------------------------------------------------------------------------

// Every slot and background entry holds the poison picture: any read that lands
// inside the bank for an id that names no picture shows up on screen, and any read
// outside it trips AddressSanitizer.
TEST_F(MapView, UnknownIdsDrawNothingButMobsKeepTheirOutline)
{
    SDL_Texture* poison = picture(POISON);
    for (SDL_Texture*& s : mem->tex->slot) s = poison;
    set_backgrounds({poison, poison});

    MAPDATA& m = mem->map[0];
    const int bad_tiles[] = {61, 62, -1, -61, -62, 1000, INT_MIN, INT_MAX};
    for (int i = 0; i < 8; ++i) m.tile[2 * i][1] = bad_tiles[i];  // every other cell of row 1
    mem->mobs[0] = {
        MOBDATA{11, 100, 300},       // window (125, 375)
        MOBDATA{-1, 200, 300},       // (250, 375)
        MOBDATA{-122, 300, 300},     // (375, 375)
        MOBDATA{1000, 400, 300},     // (500, 375)
        MOBDATA{INT_MIN, 500, 300},  // (625, 375)
        // Known type, but so far away that only an overflow could bring it on screen.
        MOBDATA{0, INT_MAX, INT_MIN},
        MOBDATA{0, INT_MIN, INT_MAX},
        MOBDATA{0, -2000000000, 5},
    };
    MOBDATA selected = {-1000, 100, 400};  // window (125, 500)

    struct Case { int tileset, bg; };
    const Case cases[] = {{0, -1}, {1, 2}, {0, 1000}, {1, INT_MIN}, {1, -1}, {0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tileset " << c.tileset << ", bg " << c.bg << " of 2");
        mem->tileset = c.tileset;
        m.bg = c.bg;
        frame(&selected);

        std::vector<Uint32> pixels(1000 * 600);
        ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       1000 * 4), 0) << SDL_GetError();
        int poisoned = 0, first = -1;
        for (int i = 0; i < 1000 * 600; ++i) {
            if ((pixels[static_cast<size_t>(i)] & 0xffffff) == 0xff00ff) {
                if (first < 0) first = i;
                ++poisoned;
            }
        }
        EXPECT_EQ(poisoned, 0) << "pixels of a picture no id names, first at (" << first % 1000 << ", "
                               << first / 1000 << ")";

        std::vector<Probe> probes;
        for (int x : {125, 250, 375, 500, 625}) {
            std::vector<Probe> box = mob_box(x, 375, 40, 40, RED, BLACK, BLACK);
            probes.insert(probes.end(), box.begin(), box.end());
        }
        std::vector<Probe> box = mob_box(125, 500, 40, 40, BLUE, BLACK, BLACK);
        probes.insert(probes.end(), box.begin(), box.end());
        expect_pixels(probes);
        EXPECT_EQ(gmap->mob_rect.x, 0);
        EXPECT_EQ(gmap->mob_rect.y, 0);
    }
}

}  // namespace
