// Input dispatch: one mouse sample per frame, the brush before any event, then every
// queued event in order, each where the pointer was when it came (a press paints at once) — the key table in both modes, the exact modifier tests with
// lock states ignored, the mouse buttons and the wheel, undo, reload and window size.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "data_paths.h"
#include "editor.h"
#include "hud.h"
#include "level_records.h"
#include "map.h"
#include "memory.h"
#include "prog.h"
#include "shell_fixture.h"
#include "support.h"

using namespace testsupport;

namespace {

class Dispatch : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        pointer(100, 100);
    }

    void push(SDL_Event e) { push_event(e); }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key(sym, mod); }
    void button(Uint8 which, bool down) { push_button(which, down); }
    void wheel(int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        push(e);
    }
};

}  // namespace

//-----------------------------------------------------------------------------
// The pointer sample
//-----------------------------------------------------------------------------

TEST_F(Dispatch, OneSamplePerFrameServesTheBrush)
{
    pointer(123, 87);
    frame();
    EXPECT_EQ(prog->mouse_x, 123);
    EXPECT_EQ(prog->mouse_y, 87);
    EXPECT_EQ(editor->cur_x, 3);
    EXPECT_EQ(editor->cur_y, 2);
    EXPECT_EQ(prog->hud->cur_x, 3) << "the panel polls the same pointer when it draws";
}

//-----------------------------------------------------------------------------
// Modifier tests of the shortcuts
//-----------------------------------------------------------------------------

TEST_F(Dispatch, SaveNeedsExactlyOneCtrlWhateverTheLockStates)
{
    const struct { Uint16 mod; bool saves; } cases[] = {
        {KMOD_LCTRL, true},
        {KMOD_RCTRL, true},
        {KMOD_LCTRL | KMOD_NUM, true},
        {KMOD_RCTRL | KMOD_CAPS, true},
        {KMOD_LCTRL | KMOD_NUM | KMOD_CAPS, true},
        {KMOD_NONE, false},
        {KMOD_LCTRL | KMOD_LSHIFT, false},
        {KMOD_LCTRL | KMOD_RCTRL, false},
        {KMOD_LCTRL | KMOD_LALT, false},
        {KMOD_NUM, false},
    };
    for (const auto& c : cases) {
        fs::remove("data/level/0");
        fs::remove("data/level/0M");
        key(SDLK_s, c.mod);
        frame();
        EXPECT_EQ(fs::exists("data/level/0"), c.saves) << "Ctrl+s with mod 0x" << std::hex << c.mod;
        EXPECT_EQ(fs::exists("data/level/0M"), c.saves) << "Ctrl+s with mod 0x" << std::hex << c.mod;
    }
}

TEST_F(Dispatch, EveryModifiedShortcutActsOnlyWithItsModifier)
{
    struct Case {
        const char* name;
        SDL_Keycode sym;
        std::function<int()> probe;  // a value the shortcut changes
    };
    const Case cases[] = {
        {"Ctrl+o clears", SDLK_o, [&] { return tile(0, 2, 2); }},
        {"Ctrl+t switches the tile set", SDLK_t, [&] { return mem->tileset; }},
        {"Ctrl+l grabs the mouse", SDLK_l, [&] { return prog->grab * 2 + (SDL_GetWindowGrab(prog->window) ? 1 : 0); }},
        {"Ctrl+r rereads the maps", SDLK_r, [&] { return mem->map[7].bg; }},
        {"Ctrl+z undoes", SDLK_z, [&] { return tile(0, 5, 5); }},
        {"Alt+m changes the mode", SDLK_m, [&] { return prog->data->mode; }},
    };
    ASSERT_TRUE(mem->save_map("data/level/0"));  // an empty world for Ctrl+r to reread
    for (const Case& c : cases) {
        const bool alt = c.sym == SDLK_m;
        const Uint16 right_mod = alt ? KMOD_LALT : KMOD_LCTRL;
        for (Uint16 mod : {Uint16(KMOD_NONE), Uint16(right_mod | KMOD_LSHIFT), Uint16(alt ? KMOD_LCTRL : KMOD_LALT),
                           Uint16(right_mod | (alt ? KMOD_RALT : KMOD_RCTRL)), right_mod,
                           Uint16(right_mod | KMOD_CAPS | KMOD_NUM)}) {
            // A fresh state for each try: a tile to clear, a change to undo, a background
            // the map file does not hold.
            tile(0, 2, 2) = 9;
            mem->map[7].bg = 3;
            mem->actions->reset();
            ACTION a;
            a.set(5, 5, 0, 4);
            mem->actions->stackup(a);
            tile(0, 5, 5) = 8;
            const int before = c.probe();
            key(c.sym, mod);
            frame();
            const bool should_act = (mod & ~(KMOD_CAPS | KMOD_NUM)) == right_mod;
            EXPECT_EQ(c.probe() != before, should_act) << c.name << ", mod 0x" << std::hex << mod;
            if (c.sym == SDLK_m && prog->data->mode != 0) {  // Alt+m again: back to Map mode
                key(SDLK_m, KMOD_LALT);
                frame();
                EXPECT_EQ(prog->data->mode, 0) << "Alt+m twice returns to Map mode";
            }
            if (c.sym == SDLK_l && prog->grab) {
                key(SDLK_l, KMOD_LCTRL);
                frame();
            }
        }
    }
}

//-----------------------------------------------------------------------------
// The key table
//-----------------------------------------------------------------------------

TEST_F(Dispatch, ModeKeysActOnTilesInMapModeAndOnMobsInMobMode)
{
    mem->bg_count = 3;
    mem->map[0].bg = 1;
    editor->select = 0;
    const struct { SDL_Keycode sym; int bg, select; } map_mode[] = {
        {SDLK_i, 2, 0}, {SDLK_i, 0, 0}, {SDLK_u, 2, 0}, {SDLK_j, 2, 60}, {SDLK_k, 2, 0}, {SDLK_k, 2, 1},
    };
    for (const auto& c : map_mode) {
        key(c.sym, KMOD_LSHIFT);  // keys without a modifier test take any state
        frame();
        EXPECT_EQ(mem->map[0].bg, c.bg) << "Map mode key " << SDL_GetKeyName(c.sym);
        EXPECT_EQ(editor->select, c.select) << "Map mode key " << SDL_GetKeyName(c.sym);
    }

    key(SDLK_m, KMOD_RALT);
    frame();
    ASSERT_EQ(prog->data->mode, 1);
    const struct { SDL_Keycode sym; bool mob_edit; int mob_id; } mob_mode[] = {
        {SDLK_j, false, 10}, {SDLK_k, false, 0}, {SDLK_k, false, 1}, {SDLK_i, true, 1}, {SDLK_u, false, 1},
    };
    for (const auto& c : mob_mode) {
        key(c.sym);
        frame();
        EXPECT_EQ(editor->mob_edit, c.mob_edit) << "Mob mode key " << SDL_GetKeyName(c.sym);
        EXPECT_EQ(editor->mob_id, c.mob_id) << "Mob mode key " << SDL_GetKeyName(c.sym);
        EXPECT_EQ(mem->map[0].bg, 2) << "Mob mode key " << SDL_GetKeyName(c.sym);
        EXPECT_EQ(editor->select, 1) << "Mob mode key " << SDL_GetKeyName(c.sym);
    }
}

TEST_F(Dispatch, ISwitchingToPlaceModeDropsTheSelectionAndUKeepsIt)
{
    mem->mobs[0].push_back({2, 100, 100});
    key(SDLK_m, KMOD_LALT);
    key(SDLK_i);  // select mode
    frame();
    pointer(140, 140);  // map pixel 112: inside the mob's box
    frame();
    button(SDL_BUTTON_LEFT, true);
    frame();
    ASSERT_EQ(editor->mob, &mem->mobs[0][0]);

    key(SDLK_u);
    frame();
    EXPECT_FALSE(editor->mob_edit);
    EXPECT_EQ(editor->mob, &mem->mobs[0][0]) << "u keeps the selection";
    key(SDLK_u);
    key(SDLK_i);
    frame();
    EXPECT_FALSE(editor->mob_edit);
    EXPECT_EQ(editor->mob, nullptr) << "i into place mode drops it";
}

TEST_F(Dispatch, ArrowsMoveThroughTheWrappingWorld)
{
    const struct { SDL_Keycode sym; int mapid; } steps[] = {
        {SDLK_UP, 15}, {SDLK_DOWN, 0}, {SDLK_LEFT, 240}, {SDLK_RIGHT, 0}, {SDLK_RIGHT, 16}, {SDLK_DOWN, 17},
    };
    for (const auto& s : steps) {
        key(s.sym, KMOD_LCTRL | KMOD_LSHIFT);  // arrows take any modifier state
        frame();
        EXPECT_EQ(gmap->mapid, s.mapid) << SDL_GetKeyName(s.sym);
    }
}

TEST_F(Dispatch, TheLoopShowsTheFramesSelectionAndEndsAfterTheFrameOfTheQuit)
{
    key(SDLK_k);
    key(SDLK_k);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    prog->Main();  // one frame: the quit is seen in its input
    EXPECT_EQ(editor->select, 3);
    EXPECT_EQ(prog->hud->select, 3) << "the panel shows the selection of the very frame";
    EXPECT_EQ(prog->hud->texts[6].str, "Select: 3") << "and the frame was drawn";
}

TEST_F(Dispatch, EscapeAndQuitEndTheLoopButTheBatchIsStillDispatched)
{
    key(SDLK_k);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    key(SDLK_k);
    frame();
    EXPECT_TRUE(prog->quit);
    EXPECT_EQ(editor->select, 3) << "the events after the quit are handled too";

    prog->quit = false;
    key(SDLK_ESCAPE, KMOD_LSHIFT | KMOD_NUM);
    frame();
    EXPECT_TRUE(prog->quit);
}

//-----------------------------------------------------------------------------
// Pick
//-----------------------------------------------------------------------------

TEST_F(Dispatch, PickReadsTheCellUnderThePointerWhenTheKeyCameOnlyInsideTheMap)
{
    tile(0, 3, 2) = 42;
    tile(0, 19, 14) = 17;
    tile(0, 10, 10) = 9;
    const struct { int x, y; bool mob_mode; int select; } cases[] = {
        {123, 87, false, 42},
        {799, 599, false, 17},
        {123, 87, true, 42},  // the pick works in Mob mode as well
        {850, 87, false, 1},  // over the panel
    };
    for (const auto& c : cases) {
        editor->select = 1;
        prog->data->mode = c.mob_mode ? 1 : 0;
        pointer(410, 410);
        frame();  // the panel shows cell (10, 10)
        pointer(c.x, c.y);  // a move and the key in one batch: the pick is where the pointer went
        key(SDLK_c);
        frame();
        EXPECT_EQ(editor->select, c.select) << "pick at (" << c.x << ", " << c.y << ")";
    }

    // The key, then a move in the same batch: the pick is where the key came.
    editor->select = 1;
    prog->data->mode = 0;
    pointer(123, 87);
    frame();
    key(SDLK_c);
    pointer(410, 410);
    frame();
    EXPECT_EQ(editor->select, 42);
    EXPECT_EQ(prog->mouse_x, 410) << "and the move after it is taken";
}

TEST_F(Dispatch, PickNeedsThisFramesPointerOverTheMap)
{
    tile(0, 3, 2) = 42;
    pointer(123, 87);
    frame();  // the panel saw cell (3, 2)
    pointer(850, 87);  // this frame's sample is over the panel
    key(SDLK_c);
    prog->Input();
    EXPECT_EQ(prog->hud->cur_x, 3);
    EXPECT_EQ(editor->select, 1) << "the pick uses this frame's sample for the over-the-map test";
}

//-----------------------------------------------------------------------------
// Mouse buttons and wheel
//-----------------------------------------------------------------------------

TEST_F(Dispatch, BrushPaintsAtThePressAndUndoRestoresItsOwnMap)
{
    gmap->mapid = 3;
    editor->select = 7;
    pointer(45, 45);  // cell (1, 1)
    button(SDL_BUTTON_LEFT, true);
    prog->Input();
    EXPECT_EQ(tile(3, 1, 1), 7) << "the press paints in its own frame";
    frame();
    EXPECT_EQ(mem->actions->count, 1);
    button(SDL_BUTTON_LEFT, false);
    frame();

    key(SDLK_RIGHT);
    key(SDLK_z, KMOD_RCTRL);
    frame();
    EXPECT_EQ(gmap->mapid, 19) << "undo does not move the view";
    EXPECT_EQ(tile(3, 1, 1), 0) << "undo writes the record's own map";
    EXPECT_EQ(mem->actions->count, 0);
    key(SDLK_z, KMOD_LCTRL);  // an empty history: nothing
    frame();
    EXPECT_EQ(tile(3, 1, 1), 0);
}

// However quickly a click comes, and whatever moves come with it in one batch, the brush
// paints where the button went down and every cell the pointer crossed while it was held.
TEST_F(Dispatch, AClickInOneBatchPaintsWherePressedAndWhereverItWasHeld)
{
    const struct {
        const char* what;
        std::vector<SDL_Point> before, held;  // pointer moves before the press, while held
        std::vector<SDL_Point> painted;       // cells painted, in order
    } cases[] = {
        {"press and release", {}, {}, {{1, 1}}},
        {"a move, press and release", {{130, 90}}, {}, {{3, 2}}},
        {"two moves, press and release", {{250, 90}, {130, 210}}, {}, {{3, 5}}},
        {"press, a move, release", {}, {{85, 45}}, {{1, 1}, {2, 1}}},
        {"press, moves across three cells, release", {}, {{85, 45}, {125, 45}, {165, 45}},
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pointer(45, 45);
        frame();
        editor->select = 7;
        for (const SDL_Point& p : c.before) pointer(p.x, p.y);
        button(SDL_BUTTON_LEFT, true);
        for (const SDL_Point& p : c.held) pointer(p.x, p.y);
        button(SDL_BUTTON_LEFT, false);
        frame();
        EXPECT_FALSE(editor->paint);
        ASSERT_EQ(mem->actions->count, static_cast<int>(c.painted.size()));
        for (size_t i = 0; i < c.painted.size(); ++i) {
            const SDL_Point cell = c.painted[c.painted.size() - 1 - i];  // the newest first
            EXPECT_EQ(tile(0, cell.x, cell.y), 7) << "cell (" << cell.x << ", " << cell.y << ")";
            key(SDLK_z, KMOD_LCTRL);
            frame();
            EXPECT_EQ(tile(0, cell.x, cell.y), 0) << "undo of cell (" << cell.x << ", " << cell.y << ")";
        }
    }
}

// Held, the brush paints every cell the pointer crosses, however many of its motions one
// frame takes in; let go, it paints no more.
TEST_F(Dispatch, AHeldButtonPaintsEveryCellThePointerCrosses)
{
    pointer(5, 45);
    frame();
    button(SDL_BUTTON_LEFT, true);
    for (int x = 45; x < 800; x += 40) pointer(x, 45);  // one cell a motion, all in one batch
    frame();
    for (int x = 790; x > 0; x -= 40) {  // and back, one cell a frame
        pointer(x, 85);
        frame();
    }
    button(SDL_BUTTON_LEFT, false);
    pointer(45, 125);
    frame();
    for (int x = 0; x < MAP_COLS; ++x) {
        EXPECT_EQ(tile(0, x, 1), 1) << "row 1, column " << x;
        EXPECT_EQ(tile(0, x, 2), 1) << "row 2, column " << x;
    }
    EXPECT_EQ(tile(0, 1, 3), 0) << "painted after the release";
    EXPECT_EQ(mem->actions->count, 2 * MAP_COLS);
}

// The loop's tick comes when it is due: its look at the level files tells of one written
// outside.
TEST_F(Dispatch, TheTickAndItsLookComeWhenDue)
{
    bool told = false;
    prog->show_box = [&](SDL_Window*, const MESSAGE&) {
        told = true;
        prog->quit = true;
        return BOX_CLOSED;
    };
    std::ofstream(map_file_path(mem->data_dir)) << "written outside\n";
    prog->recovery.tick_ms = 20;
    prog->recovery.next_tick = SDL_GetTicks64() + 20;
    // A guard, not a timing: were the tick never to come, the loop ends here unheard.
    const SDL_TimerID guard = SDL_AddTimer(20000, [](Uint32, void*) -> Uint32 {
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
        return 0;
    }, nullptr);
    prog->Main();
    SDL_RemoveTimer(guard);
    EXPECT_TRUE(told) << "the loop ended without the tick's look";
}

TEST_F(Dispatch, InMapModeAPressOverThePanelArmsTheBrush)
{
    editor->select = 9;
    pointer(900, 300);
    button(SDL_BUTTON_RIGHT, true);
    button(SDL_BUTTON_LEFT, true);
    frame();
    EXPECT_TRUE(editor->paint);
    EXPECT_FALSE(editor->erase) << "the button pressed last wins";
    pointer(45, 45);
    frame();
    EXPECT_EQ(tile(0, 1, 1), 9) << "it paints as soon as the pointer reaches the map";
}

TEST_F(Dispatch, AReleaseInMobModeStillStopsTheBrush)
{
    editor->select = 6;
    pointer(45, 45);
    button(SDL_BUTTON_LEFT, true);
    frame();
    key(SDLK_m, KMOD_LALT);
    frame();
    ASSERT_EQ(prog->data->mode, 1);
    ASSERT_EQ(tile(0, 1, 1), 6) << "a brush held across the switch keeps painting";
    button(SDL_BUTTON_LEFT, false);
    frame();
    EXPECT_FALSE(editor->paint);
    pointer(85, 45);  // cell (2, 1)
    frame();
    frame();
    EXPECT_EQ(tile(0, 2, 1), 0) << "no button held: nothing is painted";
    EXPECT_TRUE(mem->mobs[0].empty()) << "a release places nothing";

    button(SDL_BUTTON_RIGHT, true);  // a press in Mob mode arms no eraser
    frame();
    frame();
    EXPECT_FALSE(editor->erase);
}

TEST_F(Dispatch, MobModeButtonsActOnlyOverTheMap)
{
    key(SDLK_m, KMOD_LALT);
    frame();
    const struct { int x, y; bool select_mode; Uint8 button; size_t mobs_after; } steps[] = {
        {400, 300, false, SDL_BUTTON_LEFT, 1},   // place at (304, 224)
        {900, 300, false, SDL_BUTTON_LEFT, 1},   // over the panel: nothing
        {400, 300, false, SDL_BUTTON_MIDDLE, 1}, // other buttons: nothing
        {100, 100, false, SDL_BUTTON_LEFT, 2},   // place at (64, 64)
        {400, 300, false, SDL_BUTTON_RIGHT, 1},  // delete the first hit
    };
    for (const auto& s : steps) {
        pointer(s.x, s.y);
        frame();
        button(s.button, true);
        frame();
        EXPECT_EQ(mem->mobs[0].size(), s.mobs_after) << "button " << int(s.button) << " at (" << s.x << ", " << s.y << ")";
    }
    ASSERT_EQ(mem->mobs[0].size(), 1u);
    EXPECT_EQ(mem->mobs[0][0].x, 64);

    key(SDLK_i);  // select mode: left selects, right moves
    pointer(100, 100);
    frame();
    button(SDL_BUTTON_LEFT, true);
    frame();
    ASSERT_EQ(editor->mob, &mem->mobs[0][0]);
    pointer(500, 250);
    frame();
    button(SDL_BUTTON_RIGHT, true);
    frame();
    EXPECT_EQ(mem->mobs[0][0].x, 384);
    EXPECT_EQ(mem->mobs[0][0].y, 184);
}

// A move and a click in one batch, as a quick hand or a pen gives them: each click acts
// where the pointer went, not where the last frame saw it.
TEST_F(Dispatch, MobClicksActWhereThePointerWentInTheSameBatch)
{
    key(SDLK_m, KMOD_LALT);
    pointer(700, 500);
    frame();
    pointer(100, 100);
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
    pointer(400, 300);
    button(SDL_BUTTON_LEFT, true);
    button(SDL_BUTTON_LEFT, false);
    pointer(700, 500);
    frame();
    ASSERT_EQ(mem->mobs[0].size(), 2u);
    EXPECT_EQ(mem->mobs[0][0].x, 64);
    EXPECT_EQ(mem->mobs[0][0].y, 64);
    EXPECT_EQ(mem->mobs[0][1].x, 304);
    EXPECT_EQ(mem->mobs[0][1].y, 224);
}

TEST_F(Dispatch, AModeChangeActsOnTheEventsAfterItInTheSameFrame)
{
    pointer(400, 300);
    frame();
    key(SDLK_m, KMOD_LALT);
    button(SDL_BUTTON_LEFT, true);
    frame();
    EXPECT_EQ(mem->mobs[0].size(), 1u);
    EXPECT_FALSE(editor->paint);
}

TEST_F(Dispatch, WheelStepsByItsSignOnly)
{
    SDL_Event sideways{};
    sideways.type = SDL_MOUSEWHEEL;
    sideways.wheel.x = 3;  // a tilt of the wheel is not a step
    push(sideways);
    frame();
    EXPECT_EQ(editor->select, 1);
    const struct { int y; int select; } map_mode[] = {{1, 2}, {5, 3}, {0, 3}, {-3, 2}, {-1, 1}, {-1, 0}, {-1, 60}};
    for (const auto& c : map_mode) {
        wheel(c.y);
        frame();
        EXPECT_EQ(editor->select, c.select) << "wheel y " << c.y;
    }
    key(SDLK_m, KMOD_LALT);
    wheel(-2);
    frame();
    EXPECT_EQ(editor->mob_id, 10);
    EXPECT_EQ(editor->select, 60);
}

//-----------------------------------------------------------------------------
// Reload, clear and window size
//-----------------------------------------------------------------------------

TEST_F(Dispatch, ReloadRereadsTheMapsKeepsTheMobsAndEmptiesTheHistory)
{
    key(SDLK_s, KMOD_LCTRL);  // the file holds an empty world
    frame();
    ASSERT_TRUE(fs::exists("data/level/0"));
    editor->select = 4;
    pointer(45, 45);
    button(SDL_BUTTON_LEFT, true);
    frame();
    frame();
    button(SDL_BUTTON_LEFT, false);
    frame();
    ASSERT_EQ(mem->actions->count, 1);
    mem->mobs[5].push_back({1, 10, 10});
    mem->map[9].bg = 2;

    key(SDLK_r, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(0, 1, 1), 0);
    EXPECT_EQ(mem->map[9].bg, 0);
    EXPECT_EQ(mem->actions->count, 0);
    EXPECT_EQ(mem->mobs[5].size(), 1u);
}

// A level path that cannot be read is told, and the session goes on with its edits.
TEST_F(Dispatch, ReloadOfAFolderOrAFifoKeepsTheEditsAndSaysWhy)
{
    const struct { const char* name; std::function<bool()> make; const char* says; } cases[] = {
        {"a folder", [] { return fs::create_directories("data/level/0"); }, "it is a folder, not a file"},
        {"a fifo", [] { return make_fifo("data/level/0"); }, "it is a fifo, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data/level/0");
        if (!c.make()) continue;  // a system without fifos
        tile(0, 1, 1) = 7;
        key(SDLK_r, KMOD_LCTRL);
        testing::internal::CaptureStderr();
        frame();  // a fifo that blocked the open would hold it here until the test's time ran out
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(tile(0, 1, 1), 7) << "the edit is kept";
        EXPECT_NE(err.find("cannot read data/level/0: " + std::string(c.says)), std::string::npos) << err;
        EXPECT_FALSE(prog->quit);
    }
}

TEST_F(Dispatch, SaveMakesTheLevelFolderWhenItIsMissing)
{
    fs::remove_all("data/level");
    mem->map[3].bg = 2;
    key(SDLK_s, KMOD_LCTRL);
    frame();
    EXPECT_TRUE(fs::is_regular_file("data/level/0"));
    EXPECT_TRUE(fs::is_regular_file("data/level/0M"));
    auto back = std::make_unique<MEMORY>();
    back->load_maps();
    EXPECT_EQ(back->map[3].bg, 2);
}

// Ctrl+s writes both level files in the platform's own line end (CR LF in the Windows
// build), every line, and they read back to the world the editor holds.
TEST_F(Dispatch, SaveEndsEveryLineInThePlatformsLineEndAndReadsBackToTheSameWorld)
{
    mem->map[3].bg = 2;
    tile(3, 4, 5) = 9;
    mem->mobs[3].push_back({1, 64, 32});
    key(SDLK_s, KMOD_LCTRL);
    frame();
    for (const char* path : {"data/level/0", "data/level/0M"}) {
        SCOPED_TRACE(path);
        const std::string text = read_text(path);
        ASSERT_FALSE(text.empty());
        const size_t lines = std::count(text.begin(), text.end(), '\n');
        size_t ended = 0;
        for (size_t at = 0, end; (end = text.find(LEVEL_LINE_END, at)) != std::string::npos; at = end + LEVEL_LINE_END.size())
            ++ended;
        EXPECT_EQ(ended, lines) << "lines that end otherwise";
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\r')), LEVEL_LINE_END == LINE_END_CRLF ? lines : 0);
        EXPECT_EQ(text.back(), '\n');
    }
    auto back = std::make_unique<MEMORY>();
    ASSERT_TRUE(back->load_maps());
    ASSERT_TRUE(back->load_mobs());
    EXPECT_TRUE(back->level_text() == mem->level_text()) << "the saved files read back to another world";
    EXPECT_EQ(back->map[3].tile[4][5], 9);
}

TEST_F(Dispatch, ClearEmptiesTheMapShownInEitherMode)
{
    for (int mode : {0, 1}) {
        prog->data->mode = mode;
        tile(0, 0, 0) = 3;
        tile(0, 19, 14) = 4;
        tile(1, 0, 0) = 5;
        key(SDLK_o, KMOD_RCTRL);
        frame();
        EXPECT_EQ(tile(0, 0, 0), 0) << "mode " << mode;
        EXPECT_EQ(tile(0, 19, 14), 0) << "mode " << mode;
        EXPECT_EQ(tile(1, 0, 0), 5) << "mode " << mode;
    }
}

TEST_F(Dispatch, WindowSizeEventsLayOutForTheShellsOwnSizes)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 640;
    e.window.data2 = 480;
    push(e);
    frame();
    EXPECT_EQ(gmap->bg_rect.w, 800) << "the size the event carries is not used";
    EXPECT_EQ(gmap->bg_rect.h, 600);
    EXPECT_EQ(prog->hud->fnt_step, 2) << "the panel's font steps on every size event";

    prog->ModifyWinScale();  // SDL reports the new size with an event of its own
    frame();
    EXPECT_EQ(gmap->bg_rect.w, 960);
    EXPECT_EQ(gmap->bg_rect.h, 720);
    EXPECT_EQ(gmap->tile_rect[1][1].x, 48);
    EXPECT_EQ(prog->hud->cursor.w, 48);
    EXPECT_EQ(prog->hud->win_w, 1200);

    const int step = prog->hud->fnt_step;
    e.window.event = SDL_WINDOWEVENT_MOVED;  // other window events are ignored
    push(e);
    frame();
    EXPECT_EQ(prog->hud->fnt_step, step);
}
