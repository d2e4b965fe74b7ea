// The world overview in a real editor (offscreen window, software renderer): its grid is
// the picture `tirna render --world` draws, pixel for pixel; a thumbnail is drawn again
// after an edit of its map and only then; the unsaved marks follow the edits and the
// saves; a frame looks at a bounded share of a big world and still shows every change
// within a few frames; and the keys and the pointer open, move, leave and pick as they
// should, held keys and shortcuts included.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <memory>
#include <system_error>
#include <string>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "overview.h"
#include "tools.h"
#include "prog.h"
#include "support.h"
#include "thumbnail.h"
#include "tirna.h"

using namespace testsupport;

namespace {

constexpr int AREA_W = START_WIN_W - START_PANEL_W, AREA_H = START_WIN_H;
constexpr THUMBSIZE CELL = {AREA_W / GRID_SIDE, AREA_H / GRID_SIDE};  // 50 × 37

SDL_Color bg_colour(int m) { return SDL_Color{Uint8(m), Uint8(255 - m), Uint8(m * 37 % 200 + 50), 255}; }

// Every map its own background; tiles of three pictures with a keyed corner, scattered
// over some maps, and mobs, one of them half out of its map, so that scaled tiles, the
// key colour and the outlines all show in the thumbnails.
void write_world()
{
    for (int m = 0; m < MAP_COUNT; ++m) write_bmp(background_path(m), 16, 12, bg_colour(m));
    const SDL_Rect corner = {0, 0, 4, 4};
    for (int t = 1; t <= 3; ++t)
        write_bmp(tile_path(t), 8, 8, SDL_Color{Uint8(60 * t), 200, Uint8(250 - 60 * t), 255}, &corner);
    for (int k = 0; k < 2; ++k) write_bmp(sprite_path(k), 8, 8, SDL_Color{200, Uint8(100 * k), 0, 255}, &corner);
    auto world = std::make_unique<MEMORY>();
    for (int m = 0; m < MAP_COUNT; ++m) {
        world->map[m].bg = m;
        for (int i = 0; i < m % 7 * 9; ++i) world->map[m].tile[(i * 7 + m) % MAP_COLS][(i * 5) % MAP_ROWS] = 1 + i % 3;
        if (m % 5 == 0) world->mobs[m] = {MOBDATA{m % 2, 300, 200}, MOBDATA{1, 630, 470}, MOBDATA{0, m, 2 * m}};
    }
    fs::create_directories(level_dir_path());
    ASSERT_TRUE(world->save_map(map_file_path()));
    ASSERT_TRUE(world->save_mobs(mob_file_path()));
}

int tirna(const std::vector<std::string>& args, std::string& err)
{
    std::vector<const char*> argv{"tirna"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    const int status = tirna_main(static_cast<int>(argv.size()), argv.data());
    err = testing::internal::GetCapturedStderr();
    return status;
}

// Pixels as 0xAARRGGBB with the alpha dropped, row by row.
using PIXELS = std::vector<Uint32>;

PIXELS read_png(const std::string& path, int& w, int& h)
{
    PIXELS out;
    SDL_Surface* raw = IMG_Load(path.c_str());
    if (!raw) {
        ADD_FAILURE() << "cannot load " << path << ": " << SDL_GetError();
        return out;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    w = s->w;
    h = s->h;
    for (int y = 0; y < h; ++y) {
        const Uint32* row = static_cast<const Uint32*>(s->pixels) + y * (s->pitch / 4);
        for (int x = 0; x < w; ++x) out.push_back(row[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(s);
    return out;
}

PIXELS read_texture(SDL_Renderer* r, SDL_Texture* t, int w, int h)
{
    PIXELS out(static_cast<size_t>(w) * h);
    SDL_Texture* before = SDL_GetRenderTarget(r);
    EXPECT_EQ(SDL_SetRenderTarget(r, t), 0) << SDL_GetError();
    const SDL_Rect all = {0, 0, w, h};
    EXPECT_EQ(SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, out.data(), w * 4), 0) << SDL_GetError();
    SDL_SetRenderTarget(r, before);
    for (Uint32& v : out) v &= 0xFFFFFF;
    return out;
}

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";


// The editor on the fixture world, driven a frame at a time as its loop drives it; with
// the panel's font, so that the hovered map's box is drawn.
class Overview : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_world();
        std::error_code ec;
        fs::create_directories(fs::path(font_path()).parent_path(), ec);
        fs::copy_file(DEJAVU, font_path(), ec);
        prog = new PROG;
        ASSERT_TRUE(prog->Init());
        mem = prog->data->mem;
        gmap = prog->data->gmap;
        ov = prog->overview;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        pointer(10, 10);
    }
    void TearDown() override
    {
        if (prog) prog->Close();
        delete prog;
    }

    void pointer(int x, int y)
    {
        SDL_WarpMouseInWindow(prog->window, x, y);
        SDL_PumpEvents();
    }
    // The middle of map m's place in the overview.
    void point_at(int m)
    {
        const SDL_Rect c = thumbnail_cell(m, CELL);
        pointer(c.x + c.w / 2, c.y + c.h / 2);
    }
    void frame()
    {
        prog->Input();
        prog->hud->select = prog->editor->select;
        prog->Show();
    }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        push_key(sym, mod);
        frame();
    }
    void open_overview()
    {
        key(SDLK_TAB);
        ASSERT_TRUE(ov->open);
    }
    std::vector<int> unsaved_maps() const
    {
        std::vector<int> out;
        for (int m = 0; m < MAP_COUNT; ++m)
            if (ov->unsaved[m]) out.push_back(m);
        return out;
    }

    ScratchDir dir;
    PROG* prog = nullptr;
    MEMORY* mem = nullptr;
    GMAP* gmap = nullptr;
    OVERVIEW* ov = nullptr;
};

}  // namespace

//-----------------------------------------------------------------------------
// The same pixels as tirna render --world
//-----------------------------------------------------------------------------

TEST_F(Overview, GridIsTheWorldPictureOfTirnaRenderPixelForPixel)
{
    // At 0.062 a map of the 800 × 600 area is 50 × 37 pixels, the overview's size.
    for (const int tileset : {TILESET_OPAQUE, TILESET_KEYED}) {
        const std::string name = tileset == TILESET_KEYED ? "keyed" : "opaque";
        std::string err;
        ASSERT_EQ(tirna({"render", "world.png", "--world", "--scale", "0.062", "--tileset", name}, err), 0) << err;
        int w = 0, h = 0;
        const PIXELS want = read_png("world.png", w, h);
        ASSERT_EQ(w, GRID_SIDE * CELL.w);
        ASSERT_EQ(h, GRID_SIDE * CELL.h);

        if (mem->tileset != tileset) key(SDLK_t, KMOD_LCTRL);
        if (!ov->open) open_overview();
        frame();
        ASSERT_TRUE(ov->picture && ov->picture_drawn);
        const PIXELS got = read_texture(prog->renderer, ov->picture, w, h);
        int wrong = 0, first = -1;
        for (size_t i = 0; i < want.size(); ++i)
            if (got[i] != want[i] && wrong++ == 0) first = static_cast<int>(i);
        EXPECT_EQ(wrong, 0) << name << " tiles: first difference at (" << first % w << ", " << first / w << "), map "
                            << ov->map_at(first % w, first / w) << ": 0x" << std::hex << got[first] << " for 0x"
                            << want[first];
    }
}

//-----------------------------------------------------------------------------
// Thumbnails drawn again after an edit of their map, and only then
//-----------------------------------------------------------------------------

TEST_F(Overview, ThumbnailIsDrawnAgainAfterAnEditOfItsMapOnly)
{
    open_overview();
    EXPECT_EQ(ov->redrawn, Uint64{MAP_COUNT}) << "the first opening draws every map";
    key(SDLK_TAB);
    open_overview();
    EXPECT_EQ(ov->redrawn, Uint64{MAP_COUNT}) << "opening again draws nothing";

    const int was = mem->map[136].tile[3][4];
    const struct {
        const char*           what;
        std::function<void()> edit;
        std::vector<int>      stale;  // maps whose thumbnail is drawn again
    } cases[] = {
        {"nothing", [] {}, {}},
        // Each edit marks what it writes, as its writer does.
        {"a tile of map 136", [&] {
             mem->map[136].tile[3][4] = was == 2 ? 3 : 2;
             mark_cell(*mem, 136, 3, 4);
         }, {136}},
        {"the background of map 5", [&] { mem->change_bg(false, 5); }, {5}},
        {"a mob placed on map 7 and one moved on map 10",
         [&] {
             mark_mob(*mem, 7, mem->mobs[7].emplace_back(MOBDATA{1, 40, 40}));
             mark_mob(*mem, 10, mem->mobs[10][0]);
             mem->mobs[10][0].x += 4;
             mark_mob(*mem, 10, mem->mobs[10][0]);
         },
         {7, 10}},
        {"the tile back as it was", [&] {
             mem->map[136].tile[3][4] = was;
             mark_cell(*mem, 136, 3, 4);
         }, {136}},
        {"a pointer move and a frame move", [&] { point_at(200); push_key(SDLK_DOWN); }, {}},
    };
    for (const auto& c : cases) {
        frame();
        ASSERT_FALSE(ov->changed()) << "before " << c.what << ": nothing left to draw";
        const PIXELS before = read_texture(prog->renderer, ov->thumbs[136].tex, CELL.w, CELL.h);
        const Uint64 drawn = ov->redrawn;
        c.edit();
        SDL_PumpEvents();
        const OVERVIEW_SHOWN now = ov->state();
        std::vector<int> stale;
        for (int m = 0; m < MAP_COUNT; ++m)
            if (now.stale[m]) stale.push_back(m);
        EXPECT_EQ(stale, c.stale) << c.what;
        frame();
        EXPECT_EQ(ov->redrawn - drawn, c.stale.size()) << c.what;
        const bool changed_136 = read_texture(prog->renderer, ov->thumbs[136].tex, CELL.w, CELL.h) != before;
        EXPECT_EQ(changed_136, c.stale == std::vector<int>{136}) << c.what << ": map 136's thumbnail";
    }

    // Whatever every thumbnail shares: the tile set (Ctrl+t, which the overview passes on).
    const Uint64 drawn = ov->redrawn;
    key(SDLK_t, KMOD_LCTRL);
    EXPECT_EQ(ov->redrawn - drawn, Uint64{MAP_COUNT});
    // Ctrl+z too: the undone tile redraws its map.
    mem->actions->stackup(ACTION{2, 2, 99, mem->map[99].tile[2][2]});
    mem->map[99].tile[2][2] = 3 - mem->map[99].tile[2][2] % 3;
    mark_cell(*mem, 99, 2, 2);
    frame();
    const Uint64 before_undo = ov->redrawn;
    key(SDLK_z, KMOD_LCTRL);
    EXPECT_EQ(ov->redrawn - before_undo, 1u);
}

TEST_F(Overview, AnIdleFrameLooksAtNoMobOfABigWorldAndEveryChangeShowsInTheNextFrame)
{
    constexpr int PER_MAP = 2000;  // 512,000 mobs: many times what one frame draws
    for (int m = 0; m < MAP_COUNT; ++m) {
        for (int i = 0; i < PER_MAP; ++i) mem->mobs[m].push_back(MOBDATA{i % 2, (i * 37) % 608, (i * 53) % 448});
        mark_map(*mem, m);
    }
    gmap->mapid = 0;
    pointer(10, 10);  // over map 0, the current and framed one
    open_overview();
    // The opening draws in parts: the maps in sight at once, the others a share a frame.
    EXPECT_TRUE(ov->busy());
    EXPECT_TRUE(ov->thumbs[0].drawn);
    const size_t opening_frames = MAP_COUNT * PER_MAP / THUMB_MOB_BUDGET + 2;
    for (size_t i = 0; i < opening_frames && ov->busy(); ++i) frame();
    EXPECT_FALSE(ov->busy()) << "every thumbnail within " << opening_frames << " frames";
    frame();
    ASSERT_FALSE(ov->changed());
    ov->state();
    EXPECT_EQ(ov->examined, 0u) << "an idle frame fingerprints no mob list";

    // Each edit is made as its writer makes it, mark and all.
    const struct {
        const char* what;
        int         map;
    } cases[] = {
        {"a mob moved on the current map", 0},
        {"a mob moved on a map out of sight", 200},
        {"the last mob retyped on a map out of sight", 77},
    };
    for (const auto& c : cases) {
        frame();
        ASSERT_FALSE(ov->changed()) << c.what;
        const Uint64 drawn = ov->redrawn;
        MOBDATA& mob = c.map == 77 ? mem->mobs[c.map].back() : mem->mobs[c.map][PER_MAP / 2];
        mark_mob(*mem, c.map, mob);
        if (c.map == 77) mob.id = 1 - mob.id;
        else mob.x += 3;
        mark_mob(*mem, c.map, mob);
        frame();
        EXPECT_EQ(ov->redrawn - drawn, 1u) << c.what << ": its thumbnail alone, in the next frame";
        EXPECT_EQ(ov->examined, mem->mobs[c.map].size()) << c.what << ": the changed map's mobs alone";
        EXPECT_TRUE(ov->unsaved[c.map]) << c.what;
        EXPECT_FALSE(ov->changed()) << c.what << ", once drawn";
    }

    // A save of it is read back beside the frames; the marks go once it is read.
    key(SDLK_s, KMOD_LCTRL);
    ASSERT_FALSE(mem->unsaved()) << mem->save_error;
    EXPECT_TRUE(ov->reading.valid()) << "a text this long is read beside the frames";
    EXPECT_TRUE(ov->busy()) << "the frames go on while it is read, so that its marks come in";
    const Uint32 deadline = SDL_GetTicks() + 20000;
    while (!unsaved_maps().empty() && SDL_GetTicks() < deadline) frame();
    EXPECT_EQ(unsaved_maps(), std::vector<int>{});
    EXPECT_FALSE(ov->reading.valid());
    EXPECT_FALSE(ov->busy()) << "read and drawn: the overview sleeps between events";
}

TEST_F(Overview, StateChangesWithWhatTheFrameShows)
{
    open_overview();
    frame();
    ASSERT_FALSE(ov->changed());
    const OVERVIEW_SHOWN drawn = ov->shown;
    const struct {
        const char*           what;
        std::function<void()> act;
    } cases[] = {
        {"the pointer on another map", [&] { point_at(77); }},
        {"the frame moved", [&] { push_key(SDLK_RIGHT); }},
        {"a tile painted", [&] {
             mem->map[3].tile[0][0] = 1 + mem->map[3].tile[0][0] % 3;
             mark_cell(*mem, 3, 0, 0);
         }},
        {"the level saved", [&] { mem->saved = LEVELTEXT{}; }},
    };
    for (const auto& c : cases) {
        c.act();
        prog->Input();  // the events taken, nothing drawn yet
        EXPECT_TRUE(ov->changed()) << c.what;
        frame();
        EXPECT_FALSE(ov->changed()) << c.what << ", once drawn";
        EXPECT_NE(ov->shown, drawn) << c.what;
    }
    key(SDLK_TAB);
    EXPECT_FALSE(ov->changed()) << "closed, it draws nothing";
}

//-----------------------------------------------------------------------------
// Unsaved marks
//-----------------------------------------------------------------------------

TEST_F(Overview, MapsWithUnsavedChangesAreMarkedUntilSavedOrUndone)
{
    open_overview();
    EXPECT_EQ(unsaved_maps(), std::vector<int>{});
    const int was = mem->map[136].tile[0][0];
    mem->map[136].tile[0][0] = was == 1 ? 2 : 1;
    mark_cell(*mem, 136, 0, 0);
    mark_mob(*mem, 40, mem->mobs[40].emplace_back(MOBDATA{0, 1, 1}));
    frame();
    EXPECT_EQ(unsaved_maps(), (std::vector<int>{40, 136}));
    // The mark is drawn in the map's corner, and only there.
    const PIXELS grid = read_texture(prog->renderer, ov->picture, GRID_SIDE * CELL.w, GRID_SIDE * CELL.h);
    auto at = [&](int x, int y) { return grid[static_cast<size_t>(y) * GRID_SIDE * CELL.w + x]; };
    const SDL_Rect c136 = thumbnail_cell(136, CELL), c135 = thumbnail_cell(135, CELL);
    EXPECT_EQ(at(c136.x + c136.w - 4, c136.y + 4), 0xFF7800u);
    EXPECT_NE(at(c135.x + c135.w - 4, c135.y + 4), 0xFF7800u);
    // Outlined in black on every side, so that it shows on an orange map too.
    for (const SDL_Point rim : {SDL_Point{c136.w - 8, 4}, SDL_Point{c136.w - 2, 4}, SDL_Point{c136.w - 5, 1},
                                SDL_Point{c136.w - 5, 7}})
        EXPECT_EQ(at(c136.x + rim.x, c136.y + rim.y), 0x000000u) << rim.x << "," << rim.y;

    mem->map[136].tile[0][0] = was;  // back as saved: no longer a change
    mark_cell(*mem, 136, 0, 0);
    frame();
    EXPECT_EQ(unsaved_maps(), std::vector<int>{40});
    key(SDLK_s, KMOD_LCTRL);  // the shortcut keeps its effect in the overview
    EXPECT_EQ(unsaved_maps(), std::vector<int>{});
    mem->mobs[40].clear();  // what the save wrote is what counts now
    mark_map(*mem, 40);
    frame();
    EXPECT_EQ(unsaved_maps(), std::vector<int>{40});
}

TEST_F(Overview, HoveredMapsBoxCountsInTheSingularForOne)
{
    const struct {
        int         map;
        int         tiles;
        int         mobs;
        const char* says;
    } cases[] = {
        {200, 1, 1, "1 tile, 1 mob"},
        {201, 0, 2, "0 tiles, 2 mobs"},
        {202, 2, 0, "2 tiles, 0 mobs"},
    };
    for (const auto& c : cases) {
        mem->map[c.map] = MAPDATA{};
        for (int i = 0; i < c.tiles; ++i) mem->map[c.map].tile[i][0] = 1;
        mem->mobs[c.map].assign(static_cast<size_t>(c.mobs), MOBDATA{0, 10, 10});
    }
    open_overview();
    ASSERT_TRUE(prog->hud->font) << "the panel's font is needed for the box";
    for (const auto& c : cases) {
        point_at(c.map);
        frame();
        EXPECT_NE(ov->info_text.find(std::string("\n") + c.says), std::string::npos) << ov->info_text;
    }
}

//-----------------------------------------------------------------------------
// Keys and pointer
//-----------------------------------------------------------------------------

TEST_F(Overview, HeldTabOrEscapeActsOnceUntilLetGo)
{
    // Tab held: open once, the repeats (an odd number: a toggle each would leave it shut)
    // change nothing; let go, the next Tab closes.
    push_key_event(SDL_KEYDOWN, SDLK_TAB);
    frame();
    for (int i = 0; i < 5; ++i) {
        push_key_event(SDL_KEYDOWN, SDLK_TAB, KMOD_NONE, 1);
        frame();
        EXPECT_TRUE(ov->open) << "repeat " << i;
    }
    push_key_event(SDL_KEYUP, SDLK_TAB);
    frame();
    key(SDLK_TAB);
    EXPECT_FALSE(ov->open) << "a fresh press after the release";

    // Escape held in the overview: it closes, and the repeats reach no map view to quit.
    open_overview();
    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(ov->open);
    for (int i = 0; i < 3; ++i) push_key_event(SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 1);
    frame();
    EXPECT_FALSE(prog->quit);
    EXPECT_FALSE(prog->quit_asked);
    // Repeats of another key are not swallowed for it, nor is Escape once let go.
    push_key_event(SDL_KEYDOWN, SDLK_TAB, KMOD_NONE, 1);
    frame();
    EXPECT_FALSE(ov->open) << "a repeat of Tab opens nothing";
    push_key_event(SDL_KEYUP, SDLK_ESCAPE);
    push_key_event(SDL_KEYDOWN, SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(prog->quit_asked) << "Escape pressed anew in the map view";
}

TEST_F(Overview, ShortcutsWithCtrlOrAltPassToTheShellOthersAreTaken)
{
    open_overview();
    const struct {
        SDL_Keycode sym;
        Uint16      mod;
        bool        taken;
    } cases[] = {
        {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, false},  // redo
        {SDLK_y, KMOD_RCTRL, false},
        {SDLK_s, KMOD_LCTRL, false},
        {SDLK_t, KMOD_LCTRL | KMOD_LALT, false},
        {SDLK_m, KMOD_RALT, false},
        {SDLK_x, KMOD_LALT | KMOD_LSHIFT, true},  // no shortcut: nothing to pass on
        {SDLK_i, KMOD_LCTRL, true},               // would step the hidden map's background
        {SDLK_j, KMOD_LCTRL, true},
        {SDLK_i, KMOD_NONE, true},
        {SDLK_u, KMOD_LSHIFT, true},
        {SDLK_c, KMOD_CAPS, true},
    };
    for (const auto& c : cases) {
        prog->event = SDL_Event{};
        prog->event.type = SDL_KEYDOWN;
        prog->event.key.keysym.sym = c.sym;
        prog->event.key.keysym.mod = c.mod;
        EXPECT_EQ(ov->dispatch(*prog), c.taken) << SDL_GetKeyName(c.sym) << " with 0x" << std::hex << c.mod;
        EXPECT_TRUE(ov->open);
    }
}

// A tool gesture under way when Tab is pressed ends there: its release comes while the map
// is out of sight, and the next click back in the map view must start afresh, not finish it.
TEST_F(Overview, ToolGesturesEndWhenItOpensAndRedoActsInIt)
{
    const struct {
        const char*           what;
        std::function<void()> start;
        std::function<void()> release;
    } cases[] = {
        {"a rectangle dragged with the middle button", [] { push_button(SDL_BUTTON_MIDDLE, true); },
         [] { push_button(SDL_BUTTON_MIDDLE, false); }},
        {"a fill aimed with f held", [] { push_key(SDLK_f); }, [] { push_key_event(SDL_KEYUP, SDLK_f); }},
        {"a copy armed with g", [] { push_key(SDLK_g); }, [] {}},
        {"the palette open", [] { push_key(SDLK_p); }, [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pointer(100, 100);
        frame();
        const std::string before = mem->level_text().map;
        c.start();
        frame();
        key(SDLK_TAB);
        ASSERT_TRUE(ov->open);
        c.release();
        frame();
        key(SDLK_TAB);
        ASSERT_FALSE(ov->open);
        const TOOLVIEW v = tools_view(*prog);
        EXPECT_FALSE(v.palette || v.fill_aim || v.grab_armed || v.pasting || v.drag != DRAG::NONE);
        pointer(300, 200);
        push_button(SDL_BUTTON_MIDDLE, true);
        push_button(SDL_BUTTON_MIDDLE, false);
        frame();
        // One middle click paints the one cell under it, and nothing else changed.
        MEMORY expect;
        std::istringstream in(before);
        expect.read_maps(in);
        const CELLSIZE cell = tile_cell(START_WIN_W - START_PANEL_W, START_WIN_H);
        expect.map[gmap->mapid].tile[300 / cell.w][200 / cell.h] = prog->editor->select;
        EXPECT_TRUE(mem->level_text().map == expect.level_text().map);
        key(SDLK_z, KMOD_LCTRL);
    }

    // Redo in the overview: Ctrl+y and Ctrl+Shift+z reach the tools' history.
    pointer(100, 100);
    push_button(SDL_BUTTON_MIDDLE, true);
    push_button(SDL_BUTTON_MIDDLE, false);
    frame();
    const std::string painted = mem->level_text().map;
    for (const Uint16 mod : {Uint16(KMOD_LCTRL), Uint16(KMOD_LCTRL | KMOD_LSHIFT)}) {
        key(SDLK_z, KMOD_LCTRL);
        EXPECT_FALSE(mem->level_text().map == painted);
        open_overview();
        key(mod & KMOD_LSHIFT ? SDLK_z : SDLK_y, mod);
        EXPECT_TRUE(mem->level_text().map == painted) << "redo with mod 0x" << std::hex << mod;
        key(SDLK_TAB);
    }
}

TEST_F(Overview, KeysMoveTheFrameAndOpenOrLeave)
{
    gmap->mapid = 17;
    key(SDLK_TAB, KMOD_LCTRL);
    EXPECT_FALSE(ov->open) << "Ctrl+Tab is no Tab";
    open_overview();
    EXPECT_EQ(ov->framed, 17) << "the frame starts on the current map";

    // As the map view's arrows: up and down wrap in the column, left and right across the grid.
    gmap->mapid = 0;
    key(SDLK_TAB);
    open_overview();
    const struct {
        SDL_Keycode sym;
        int         framed;
    } steps[] = {{SDLK_UP, 15}, {SDLK_LEFT, 255}, {SDLK_DOWN, 240}, {SDLK_RIGHT, 0}, {SDLK_RIGHT, 16}, {SDLK_DOWN, 17}};
    for (const auto& s : steps) {
        key(s.sym);
        EXPECT_EQ(ov->framed, s.framed) << SDL_GetKeyName(s.sym);
        EXPECT_EQ(gmap->mapid, 0) << "the frame moves, not the map view";
    }
    key(SDLK_RETURN);
    EXPECT_FALSE(ov->open);
    EXPECT_EQ(gmap->mapid, 17) << "Enter opens the framed map";

    // Escape and Tab leave without a change; Escape does not quit.
    for (const SDL_Keycode leave : {SDLK_ESCAPE, SDLK_TAB}) {
        open_overview();
        key(SDLK_RIGHT);
        key(leave);
        EXPECT_FALSE(ov->open) << SDL_GetKeyName(leave);
        EXPECT_EQ(gmap->mapid, 17) << SDL_GetKeyName(leave);
        EXPECT_FALSE(prog->quit) << SDL_GetKeyName(leave);
        EXPECT_FALSE(prog->quit_asked) << SDL_GetKeyName(leave);
    }

    // Plain keys that act on the map in view do nothing; the shortcuts keep their effect.
    open_overview();
    const int bg = mem->map[17].bg;
    key(SDLK_i);
    key(SDLK_u);
    key(SDLK_u);
    EXPECT_EQ(mem->map[17].bg, bg);
    const int tileset = mem->tileset;
    key(SDLK_t, KMOD_RCTRL);
    EXPECT_NE(mem->tileset, tileset);
    EXPECT_TRUE(ov->open);
}

TEST_F(Overview, ClickOpensTheMapUnderThePointerWithoutPainting)
{
    const std::string saved = mem->level_text().map;
    open_overview();
    point_at(136);
    frame();
    EXPECT_EQ(ov->hovered, 136);
    push_button(SDL_BUTTON_LEFT, true);
    frame();
    EXPECT_FALSE(ov->open);
    EXPECT_EQ(gmap->mapid, 136);
    frame();  // the button still held over the map view
    push_button(SDL_BUTTON_LEFT, false);
    frame();
    // (Compared as a truth: a failure would print the two texts' difference, of 77,000 lines.)
    EXPECT_TRUE(mem->level_text().map == saved) << "the click that opened the map painted nothing";

    // Below the grid (the strip the 16 rows leave) there is no map: the overview stays.
    open_overview();
    pointer(10, GRID_SIDE * CELL.h + 2);
    frame();
    EXPECT_EQ(ov->hovered, -1);
    push_button(SDL_BUTTON_LEFT, true);
    push_button(SDL_BUTTON_LEFT, false);
    frame();
    EXPECT_TRUE(ov->open);
    EXPECT_EQ(gmap->mapid, 136);

    // A stroke held when the overview opens stops: nothing is painted out of sight.
    key(SDLK_TAB);
    pointer(100, 100);
    push_button(SDL_BUTTON_LEFT, true);
    frame();
    frame();
    const std::string painted = mem->level_text().map;
    key(SDLK_TAB);
    pointer(300, 300);
    frame();
    frame();
    EXPECT_TRUE(mem->level_text().map == painted) << "the stroke went on in the overview";
}

TEST_F(Overview, TheFramedMapIsNamedWhereverThePointerIsAndF1ListsTheOverviewsKeys)
{
    point_at(200);
    open_overview();
    key(SDLK_RIGHT);  // from map 0 to map 16: X 1, Y 0
    key(SDLK_DOWN);   // map 17
    EXPECT_EQ(ov->framed, 17);
    EXPECT_EQ(ov->frame_label_text, "Map 17  X 1  Y 1") << "named though the pointer is on map 200";
    EXPECT_EQ(ov->hovered, 200);

    // F1: the overview's own keys over it; the next key closes it and does nothing else.
    key(SDLK_F1);
    EXPECT_TRUE(ov->help_open);
    EXPECT_EQ(ov->help.mode, HELP_OVERVIEW);
    bool lists_enter = false;
    for (const HELPLINE& l : help_lines(HELP_OVERVIEW)) lists_enter = lists_enter || std::string(l.input) == "Enter";
    EXPECT_TRUE(lists_enter);
    key(SDLK_RIGHT);
    EXPECT_FALSE(ov->help_open);
    EXPECT_EQ(ov->framed, 17) << "the closing key moved nothing";
    key(SDLK_F1);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(ov->help_open);
    EXPECT_TRUE(ov->open) << "the Escape that closed the help leaves the overview open";
    EXPECT_FALSE(prog->quit);
}
