// The tools' keys and buttons through the editor's own dispatch: the palette and the help
// overlays and what closes them (Escape included), fill, rectangles, stamps across maps,
// whole-map duplicates, redo and Ctrl+o's clear, each one step; and what the tools show.
#include <SDL.h>
#include <gtest/gtest.h>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "overlay_palette.h"
#include "prog.h"
#include "support.h"
#include "tools.h"

using namespace testsupport;

namespace {

constexpr int CELL = 40;  // the map area's cell at the start size, 800 × 600

class Tools : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories("data/level");
        prog = new PROG;
        ASSERT_TRUE(prog->Init());
        mem = prog->data->mem;
        gmap = prog->data->gmap;
        editor = prog->editor;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        at_cell(10, 10);
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        prog->Close();
        delete prog;
    }

    void pointer(int x, int y)
    {
        SDL_WarpMouseInWindow(prog->window, x, y);
        SDL_PumpEvents();
    }
    void at_cell(int x, int y) { pointer(x * CELL + CELL / 2, y * CELL + CELL / 2); }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key(sym, mod); }
    // A held key's repeat, as SDL sends it.
    void repeat(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.repeat = 1;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push_event(e);
    }
    void release(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push_event(e);
    }
    // A button event where the pointer is, as SDL reports it.
    void button(Uint8 which, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_GetMouseState(&e.button.x, &e.button.y);
        push_event(e);
    }
    void click(Uint8 which)
    {
        button(which, true);
        button(which, false);
    }
    void frame()
    {
        prog->Input();
        prog->hud->select = editor->select;
        prog->Show();
    }
    int& tile(int m, int x, int y) { return mem->map[m].tile[x][y]; }
    TOOLS& tools() { return *prog->tools; }

    ScratchDir dir;
    PROG* prog = nullptr;
    MEMORY* mem = nullptr;
    GMAP* gmap = nullptr;
    EDITOR* editor = nullptr;
};

}  // namespace

TEST_F(Tools, ThePaletteSelectsByClickAndClosesWithoutAChangeOnItsKeyOrEscape)
{
    key(SDLK_p);
    frame();
    ASSERT_TRUE(tools().palette_open);
    const SDL_Rect c = palette_cell(palette_layout(800, 600), 37);
    pointer(c.x + c.w / 2, c.y + c.h / 2);
    frame();
    EXPECT_EQ(tools_view(*prog).hover, 37);
    click(SDL_BUTTON_LEFT);
    frame();
    frame();
    EXPECT_EQ(editor->select, 37);
    EXPECT_FALSE(tools().palette_open);
    EXPECT_EQ(tile(0, c.x / CELL, c.y / CELL), 0) << "the click that picks paints nothing";

    // Closed by p or by Escape, the selection stays; Escape then does not quit.
    for (SDL_Keycode closer : {SDLK_p, SDLK_ESCAPE}) {
        key(SDLK_p);
        frame();
        ASSERT_TRUE(tools().palette_open);
        pointer(palette_cell(palette_layout(800, 600), 3).x + 5, palette_cell(palette_layout(800, 600), 3).y + 5);
        frame();
        key(closer);
        frame();
        EXPECT_FALSE(tools().palette_open);
        EXPECT_EQ(editor->select, 37);
        EXPECT_FALSE(prog->quit);
    }
    key(SDLK_p, KMOD_LCTRL);  // only the plain key
    frame();
    EXPECT_FALSE(tools().palette_open);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(prog->quit) << "with nothing open Escape quits, as before";
}

TEST_F(Tools, HelpOpensOnF1AndAnyKeyClosesItDoingNothingElse)
{
    key(SDLK_F1);
    frame();
    EXPECT_TRUE(tools_view(*prog).help);
    key(SDLK_k);
    frame();
    EXPECT_FALSE(tools().help_open);
    EXPECT_EQ(editor->select, 1) << "the closing key is not passed on";
    key(SDLK_F1);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(tools().help_open);
    EXPECT_FALSE(prog->quit);
    key(SDLK_F1);
    click(SDL_BUTTON_LEFT);
    frame();
    frame();
    EXPECT_FALSE(tools().help_open);
    EXPECT_EQ(tile(0, 10, 10), 0);
}

TEST_F(Tools, FillRectanglesAndClearAreStepsThatUndoAndRedoWhole)
{
    editor->select = 5;
    tile(0, 0, 0) = 2;
    at_cell(10, 10);
    frame();
    // Held, f shows the region under the pointer; let go, it fills it.
    key(SDLK_f);
    frame();
    EXPECT_TRUE(tools_view(*prog).fill_aim);
    EXPECT_EQ(tile(0, 19, 14), 0);
    at_cell(19, 13);
    prog->Input();
    EXPECT_TRUE(tools_changed(*prog)) << "the region follows the pointer";
    prog->Show();
    release(SDLK_f);
    frame();
    EXPECT_FALSE(tools().fill_aim);
    EXPECT_EQ(tile(0, 19, 14), 5);
    EXPECT_EQ(tile(0, 0, 0), 2);
    // Escape while aiming lets go without a fill, and without quitting.
    key(SDLK_f);
    key(SDLK_ESCAPE);
    release(SDLK_f);
    frame();
    EXPECT_FALSE(prog->quit);
    EXPECT_EQ(mem->actions->count, 1);

    // Middle drag paints, Shift + middle drag erases, the cells between both corners.
    editor->select = 9;
    at_cell(3, 4);
    frame();
    button(SDL_BUTTON_MIDDLE, true);
    frame();
    at_cell(1, 2);
    frame();
    const TOOLVIEW dragging = tools_view(*prog);
    EXPECT_EQ(dragging.drag, DRAG::RECT_PAINT);
    EXPECT_EQ(dragging.rect, cell_rect(1, 2, 3, 4));
    EXPECT_EQ(tile(0, 2, 3), 5) << "nothing changes before the release";
    button(SDL_BUTTON_MIDDLE, false);
    frame();
    EXPECT_EQ(tile(0, 1, 2), 9);
    EXPECT_EQ(tile(0, 3, 4), 9);
    EXPECT_EQ(tile(0, 4, 4), 5);
    key(SDLK_LSHIFT, KMOD_LSHIFT);
    button(SDL_BUTTON_MIDDLE, true);
    frame();
    release(SDLK_LSHIFT);
    at_cell(2, 3);
    button(SDL_BUTTON_MIDDLE, false);
    frame();
    EXPECT_EQ(tile(0, 1, 2), 0);
    EXPECT_EQ(tile(0, 2, 3), 0);
    EXPECT_EQ(tile(0, 3, 4), 9);
    key(SDLK_o, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(0, 19, 14), 0);
    EXPECT_EQ(mem->actions->count, 4);

    key(SDLK_z, KMOD_LCTRL);  // the clear
    frame();
    EXPECT_EQ(tile(0, 19, 14), 5);
    EXPECT_EQ(tile(0, 0, 0), 2);
    key(SDLK_z, KMOD_RCTRL);  // the erased rectangle
    key(SDLK_z, KMOD_LCTRL);  // the painted one
    frame();
    EXPECT_EQ(tile(0, 1, 2), 5);
    EXPECT_EQ(tile(0, 3, 4), 5);
    // Redo, by either key, in order; a modifier more does nothing.
    key(SDLK_y, KMOD_LCTRL | KMOD_LSHIFT);
    key(SDLK_y, KMOD_LALT);
    frame();
    EXPECT_EQ(tile(0, 3, 4), 5);
    key(SDLK_y, KMOD_LCTRL | KMOD_NUM);
    frame();
    EXPECT_EQ(tile(0, 3, 4), 9);
    EXPECT_EQ(tile(0, 2, 3), 9);
    key(SDLK_z, KMOD_RCTRL | KMOD_LSHIFT);
    frame();
    EXPECT_EQ(tile(0, 2, 3), 0);
    EXPECT_EQ(tile(0, 19, 14), 5) << "the clear waits for its own redo";
}

TEST_F(Tools, AStampCopiedOnOneMapIsPastedOnAnotherAndAMapDuplicatedInTwoKeys)
{
    tile(0, 1, 1) = 11;
    tile(0, 2, 1) = 12;
    tile(0, 1, 2) = 13;
    tile(0, 2, 2) = 14;
    mem->map[0].bg = 2;
    mem->mobs[0] = {MOBDATA{4, 100, 50}};

    key(SDLK_g);
    at_cell(2, 2);
    frame();
    button(SDL_BUTTON_LEFT, true);
    frame();
    at_cell(1, 1);
    frame();
    EXPECT_EQ(tools_view(*prog).drag, DRAG::GRAB);
    button(SDL_BUTTON_LEFT, false);
    frame();
    EXPECT_EQ(tile(0, 1, 1), 11) << "the drag that copies paints nothing";
    ASSERT_EQ(tools().stamp.w, 2);
    EXPECT_EQ(mem->actions->count, 0);

    key(SDLK_RIGHT);
    key(SDLK_v);
    at_cell(18, 13);
    frame();
    const TOOLVIEW preview = tools_view(*prog);
    EXPECT_TRUE(preview.pasting);
    EXPECT_TRUE(tools_changed(*prog) == false) << "just drawn";
    at_cell(18, 12);
    prog->Input();
    EXPECT_TRUE(tools_changed(*prog)) << "the preview follows the pointer";
    prog->Show();
    EXPECT_FALSE(tools_changed(*prog));
    at_cell(18, 13);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    const int right = gmap->mapid;
    ASSERT_NE(right, 0);
    EXPECT_EQ(tile(right, 18, 13), 11);
    EXPECT_EQ(tile(right, 19, 14), 14);
    click(SDL_BUTTON_RIGHT);  // ends the pasting; the next left button paints again
    frame();
    EXPECT_FALSE(tools().pasting);
    EXPECT_EQ(mem->actions->count, 1);

    // Shift+g there, Shift+b here: tiles, background and mobs.
    key(SDLK_LEFT);
    key(SDLK_g, KMOD_LSHIFT);
    key(SDLK_RIGHT);
    key(SDLK_RIGHT);
    key(SDLK_b, KMOD_RSHIFT);
    frame();
    const int twice = gmap->mapid;
    EXPECT_EQ(tile(twice, 2, 2), 14);
    EXPECT_EQ(tile(twice, 18, 13), 0);
    EXPECT_EQ(mem->map[twice].bg, 2);
    ASSERT_EQ(mem->mobs[twice].size(), 1u);
    // Shift+v: tiles only.
    key(SDLK_RIGHT);
    key(SDLK_v, KMOD_LSHIFT);
    frame();
    EXPECT_EQ(tile(gmap->mapid, 1, 1), 11);
    EXPECT_EQ(mem->map[gmap->mapid].bg, 0);
    EXPECT_TRUE(mem->mobs[gmap->mapid].empty());

    key(SDLK_z, KMOD_LCTRL);
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(twice, 2, 2), 0);
    EXPECT_EQ(mem->map[twice].bg, 0);
    EXPECT_TRUE(mem->mobs[twice].empty());
    EXPECT_TRUE(mem->unsaved()) << "the stamp on the map to the right is still there";
}

TEST_F(Tools, EscapeEndsACopyOrPasteUnderWayBeforeItQuits)
{
    key(SDLK_g);
    frame();
    EXPECT_TRUE(tools_view(*prog).grab_armed);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(tools().grab_armed);
    EXPECT_FALSE(prog->quit);
    key(SDLK_v);  // no stamp yet: nothing to paste
    frame();
    EXPECT_FALSE(tools().pasting);
    // A copy armed in Map mode does not take Mob mode's next left click.
    key(SDLK_g);
    key(SDLK_m, KMOD_LALT);
    frame();
    EXPECT_FALSE(tools().grab_armed);
    at_cell(4, 4);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    EXPECT_EQ(mem->mobs[0].size(), 1u) << "the left click places a mob";
    key(SDLK_m, KMOD_LALT);
    frame();
    // Ctrl+c stays a pick, whatever the tools do with the letters around it.
    tile(0, 10, 10) = 33;
    at_cell(10, 10);
    frame();
    key(SDLK_c, KMOD_LCTRL);
    frame();
    EXPECT_EQ(editor->select, 33);
}
