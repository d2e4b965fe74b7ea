// The tools' keys and buttons through the editor's own dispatch: the palette and the help
// overlays and what closes them (Escape included), fill, rectangles, stamps across maps,
// whole-map duplicates, redo and Ctrl+o's clear, each one step; and what the tools show.
// Then the held keys (repeats, Escape held after closing a tool), Shift read in queue
// order, the area stamp and the copied map kept apart, and the keys under the palette.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "overlay_palette.h"
#include "prog.h"
#include "shell_fixture.h"
#include "support.h"
#include "tools.h"

using namespace testsupport;

namespace {

constexpr int CELL = 40;  // the map area's cell at the start size, 800 × 600

class Tools : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        at_cell(10, 10);
    }

    void at_cell(int x, int y) { pointer(x * CELL + CELL / 2, y * CELL + CELL / 2); }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key(sym, mod); }
    // A held key's repeat, as SDL sends it.
    void repeat(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key_event(SDL_KEYDOWN, sym, mod, 1); }
    void release(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key_event(SDL_KEYUP, sym, mod); }
    void button(Uint8 which, bool down) { push_button(which, down); }
    void click(Uint8 which)
    {
        button(which, true);
        button(which, false);
    }
    TOOLS& tools() { return *prog->tools; }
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
    // The stamp hangs from the cell where the drag began: its bottom-right one here.
    at_cell(19, 14);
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

//-----------------------------------------------------------------------------
// Held keys, modifiers in queue order, the two copy slots, the palette's keys
//-----------------------------------------------------------------------------

namespace {

// The tools' state a key could change, and the world's.
struct SEEN {
    bool palette, help, grab, pasting, fill;
    DRAG drag;
    int  mapid, select, copied_map_tile, stamp_w, steps;
    std::string tiles0;
    size_t mobs0;
    bool quit;

    bool operator==(const SEEN& o) const
    {
        return palette == o.palette && help == o.help && grab == o.grab && pasting == o.pasting && fill == o.fill &&
               drag == o.drag && mapid == o.mapid && select == o.select && copied_map_tile == o.copied_map_tile &&
               stamp_w == o.stamp_w && steps == o.steps && tiles0 == o.tiles0 && mobs0 == o.mobs0 && quit == o.quit;
    }
};

std::ostream& operator<<(std::ostream& out, const SEEN& s)
{
    return out << "palette " << s.palette << " help " << s.help << " grab " << s.grab << " pasting " << s.pasting
               << " fill " << s.fill << " drag " << static_cast<int>(s.drag) << " map " << s.mapid << " select "
               << s.select << " copied map's tile " << s.copied_map_tile << " stamp " << s.stamp_w << " steps "
               << s.steps << " mobs " << s.mobs0 << " quit " << s.quit;
}

enum class STATE { NONE, PALETTE, HELP, GRAB, PASTING, FILL_AIM, RECT_DRAG };

const char* name(STATE s)
{
    switch (s) {
    case STATE::NONE: return "no tool";
    case STATE::PALETTE: return "palette";
    case STATE::HELP: return "help";
    case STATE::GRAB: return "copy armed";
    case STATE::PASTING: return "pasting";
    case STATE::FILL_AIM: return "fill aimed";
    case STATE::RECT_DRAG: return "rectangle drag";
    }
    return "?";
}

}  // namespace

class ToolKeys : public Tools {
protected:
    SEEN seen()
    {
        std::string t0;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) t0 += static_cast<char>('0' + tile(0, x, y));
        const TOOLS& t = tools();
        return SEEN{t.palette_open, t.help_open, t.grab_armed, t.pasting, t.fill_aim, t.drag, gmap->mapid,
                    editor->select, t.map_copy.empty() ? -1 : t.map_copy.at(0, 0), t.stamp.w,
                    mem->actions->count, t0, mem->mobs[0].size(), prog->quit};
    }
    // Both slots hold something, unlike what map 0 would give them.
    void copies()
    {
        tile(5, 0, 0) = 7;
        mem->mobs[5] = {MOBDATA{2, 10, 10}};
        tools().map_copy = copy_map(*mem, 5);
        tools().stamp = copy_stamp(*mem, 5, cell_rect(0, 0, 2, 2));
        tile(0, 3, 3) = 4;
    }
    void enter(STATE s)
    {
        at_cell(6, 6);
        frame();
        switch (s) {
        case STATE::NONE: break;
        case STATE::PALETTE: key(SDLK_p); break;
        case STATE::HELP: key(SDLK_F1); break;
        case STATE::GRAB: key(SDLK_g); break;
        case STATE::PASTING: key(SDLK_v); break;
        case STATE::FILL_AIM: key(SDLK_f); break;
        case STATE::RECT_DRAG: button(SDL_BUTTON_MIDDLE, true); break;
        }
        frame();
    }
};

TEST_F(ToolKeys, ARepeatOfAToolsKeyChangesNothingInAnyToolState)
{
    struct KEY {
        SDL_Keycode sym;
        Uint16      mod;
    };
    const KEY keys[] = {{SDLK_p, KMOD_NONE},   {SDLK_g, KMOD_NONE},   {SDLK_v, KMOD_NONE},
                        {SDLK_F1, KMOD_NONE},  {SDLK_f, KMOD_NONE},   {SDLK_g, KMOD_LSHIFT},
                        {SDLK_v, KMOD_LSHIFT}, {SDLK_b, KMOD_RSHIFT}};
    copies();
    for (STATE s : {STATE::NONE, STATE::PALETTE, STATE::HELP, STATE::GRAB, STATE::PASTING, STATE::FILL_AIM,
                    STATE::RECT_DRAG}) {
        for (const KEY& k : keys) {
            enter(s);
            const SEEN before = seen();
            repeat(k.sym, k.mod);
            repeat(k.sym, k.mod);
            frame();
            EXPECT_EQ(seen(), before) << name(s) << ", repeat of " << SDL_GetKeyName(k.sym) << " mod " << k.mod;
            // Back to no tool, as Escape does (the press, then its let go).
            key(SDLK_ESCAPE);
            release(SDLK_ESCAPE);
            if (s == STATE::RECT_DRAG) button(SDL_BUTTON_MIDDLE, false);
            if (s == STATE::FILL_AIM) release(SDLK_f);
            frame();
            prog->quit = prog->quit_asked = false;  // with no tool open the Escape quits
        }
    }
}

TEST_F(ToolKeys, EscapeHeldAfterClosingAToolNeverQuitsUntilLetGo)
{
    copies();
    for (STATE s : {STATE::PALETTE, STATE::HELP, STATE::GRAB, STATE::PASTING, STATE::FILL_AIM, STATE::RECT_DRAG}) {
        enter(s);
        key(SDLK_ESCAPE);
        for (int i = 0; i < 3; ++i) repeat(SDLK_ESCAPE);
        frame();
        const SEEN closed = seen();
        EXPECT_FALSE(closed.quit) << name(s);
        EXPECT_TRUE(!closed.palette && !closed.help && !closed.grab && !closed.pasting && !closed.fill &&
                    closed.drag == DRAG::NONE)
            << name(s) << ": " << closed;
        if (s == STATE::RECT_DRAG) {
            at_cell(8, 8);
            button(SDL_BUTTON_MIDDLE, false);
            frame();
            EXPECT_EQ(tile(0, 7, 7), 0) << "the cancelled rectangle is not put down at its release";
        }
        release(SDLK_ESCAPE);
        repeat(SDLK_ESCAPE);  // a repeat never closes or ends a tool on its own: now it is the shell's
        frame();
        EXPECT_TRUE(prog->quit) << name(s);
        prog->quit = prog->quit_asked = false;
    }
    // A fresh press after a repeat-swallowing close is a quit even without a let go seen.
    enter(STATE::PALETTE);
    key(SDLK_ESCAPE);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(prog->quit);
}

// SDL's modifier state already holds the Shift events later in the same queue; SDL sets
// it here as a real pump would.
TEST_F(ToolKeys, ShiftAtTheMiddlePressIsTakenFromTheKeyEventsBeforeIt)
{
    struct CASE {
        const char* what;
        bool        shift_first;  // Shift down, middle down, Shift up; else middle, Shift down, up
        int         want;
    };
    const CASE cases[] = {{"Shift held at the press", true, 0}, {"Shift pressed after it", false, 9}};
    for (const CASE& c : cases) {
        for (int x = 2; x <= 4; ++x)
            for (int y = 2; y <= 3; ++y) tile(0, x, y) = 7;
        editor->select = 9;
        at_cell(2, 2);
        frame();
        if (c.shift_first) key(SDLK_LSHIFT, KMOD_LSHIFT);
        button(SDL_BUTTON_MIDDLE, true);
        if (!c.shift_first) key(SDLK_RSHIFT, KMOD_RSHIFT);
        release(c.shift_first ? SDLK_LSHIFT : SDLK_RSHIFT);
        SDL_SetModState(c.shift_first ? KMOD_NONE : KMOD_RSHIFT);
        frame();
        SDL_SetModState(KMOD_NONE);
        at_cell(4, 3);
        button(SDL_BUTTON_MIDDLE, false);
        frame();
        EXPECT_EQ(tile(0, 2, 2), c.want) << c.what;
        EXPECT_EQ(tile(0, 4, 3), c.want) << c.what;
    }
}

TEST_F(ToolKeys, AnAreaCopyKeepsTheCopiedMapAndAMissingCopyIsToldInTheNoteLine)
{
    // Each key with nothing to paste says so in the note line, leaves the map and the
    // window's title as they are, and the next press takes the note away.
    struct CASE {
        SDL_Keycode sym;
        Uint16      mod;
        const char* told;
    };
    const CASE cases[] = {{SDLK_v, KMOD_LSHIFT, "no map copied"},
                          {SDLK_b, KMOD_RSHIFT, "no map copied"},
                          {SDLK_v, KMOD_NONE, "no stamp"}};
    tile(0, 1, 1) = 6;
    for (const CASE& c : cases) {
        key(c.sym, c.mod);
        frame();
        EXPECT_NE(tools_note_text(*prog).find(c.told), std::string::npos)
            << SDL_GetKeyName(c.sym) << ": " << tools_note_text(*prog);
        EXPECT_STREQ(SDL_GetWindowTitle(prog->window), APP_NAME);
        EXPECT_NE(tools_view(*prog).note, 0);
        EXPECT_EQ(mem->actions->count, 0);
        EXPECT_FALSE(tools().pasting);
        key(SDLK_k);
        frame();
        EXPECT_EQ(tools_note_text(*prog), "");
        EXPECT_EQ(tools_view(*prog).note, 0);
    }

    // Shift+g, then an area copy: both stay, each for its own keys.
    mem->mobs[0] = {MOBDATA{3, 40, 40}};
    key(SDLK_g, KMOD_LSHIFT);
    key(SDLK_g);
    at_cell(1, 1);
    frame();
    button(SDL_BUTTON_LEFT, true);
    frame();
    button(SDL_BUTTON_LEFT, false);
    frame();
    ASSERT_EQ(tools().stamp.w, 1);
    key(SDLK_RIGHT);
    key(SDLK_b, KMOD_LSHIFT);
    frame();
    const int right = gmap->mapid;
    EXPECT_EQ(tile(right, 1, 1), 6);
    EXPECT_EQ(mem->mobs[right].size(), 1u) << "the whole map, mobs and all";
    key(SDLK_v);
    at_cell(5, 5);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    EXPECT_EQ(tile(right, 5, 5), 6) << "the one-cell stamp";
    EXPECT_EQ(tile(right, 6, 5), 0);
}

TEST_F(ToolKeys, UnderThePaletteOnlyItsKeysAndTheCtrlOrAltShortcutsAct)
{
    copies();
    tile(0, 6, 6) = 12;
    // Keys that act on the map, the selection or the tools when nothing covers the map.
    const SDL_Keycode plain[] = {SDLK_RIGHT, SDLK_UP, SDLK_c, SDLK_j, SDLK_k, SDLK_i, SDLK_u, SDLK_f, SDLK_g, SDLK_v};
    enter(STATE::PALETTE);
    for (SDL_Keycode k : plain) {
        const SEEN before = seen();
        const int bg = mem->map[0].bg;
        key(k);
        release(k);
        frame();
        EXPECT_EQ(seen(), before) << SDL_GetKeyName(k);
        EXPECT_EQ(mem->map[0].bg, bg) << SDL_GetKeyName(k);
    }
    for (SDL_Keycode k : {SDLK_g, SDLK_v, SDLK_b}) {
        const SEEN before = seen();
        key(k, KMOD_LSHIFT);
        frame();
        EXPECT_EQ(seen(), before) << "Shift+" << SDL_GetKeyName(k);
    }
    // Ctrl+o and Ctrl+z still reach the shell; the palette stays open.
    key(SDLK_o, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(0, 6, 6), 0);
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(0, 6, 6), 12);
    EXPECT_TRUE(tools().palette_open);
    EXPECT_TRUE(tools_cover_map(*prog));
    key(SDLK_p);
    frame();
    EXPECT_FALSE(tools_cover_map(*prog));
}

TEST_F(ToolKeys, AWheelTurnOverTheHelpClosesItAndStepsNothing)
{
    enter(STATE::HELP);
    const int select = editor->select;
    EXPECT_TRUE(tools_cover_map(*prog));
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    push_event(e);
    frame();
    EXPECT_FALSE(tools().help_open);
    EXPECT_FALSE(tools_cover_map(*prog));
    EXPECT_EQ(editor->select, select);
    push_event(e);  // with the help closed, the wheel steps the tile again
    frame();
    EXPECT_NE(editor->select, select);
}

// Reads one window pixel of the frame last presented (the software renderer keeps it).
static SDL_Color window_pixel(PROG& p, int x, int y)
{
    Uint32 value = 0;
    const SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(p.renderer, &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
    return SDL_Color{static_cast<Uint8>(value >> 16), static_cast<Uint8>(value >> 8), static_cast<Uint8>(value), 255};
}

TEST_F(ToolKeys, AnUndoOrRedoOutOfSightNamesItsMapAndCellInTheNoteLine)
{
    // A fill on map 0, then the map to the right (map 16, X 1 Y 0) is shown.
    editor->select = 4;
    at_cell(3, 2);
    frame();
    key(SDLK_f);
    frame();
    release(SDLK_f);
    frame();
    ASSERT_EQ(tile(0, 3, 2), 4);
    key(SDLK_RIGHT);
    frame();
    ASSERT_EQ(gmap->mapid, 16);
    const SDL_Color before = window_pixel(*prog, 2, 598);

    struct CASE {
        SDL_Keycode sym;
        Uint16      mod;
        const char* told;
        int         tile;  // map 0's cell (3, 2) after the key
    };
    const CASE cases[] = {{SDLK_z, KMOD_LCTRL, "undone on map 0 (X 0, Y 0): 300 cells from 0, 0", 0},
                          {SDLK_y, KMOD_RCTRL, "redone on map 0 (X 0, Y 0): 300 cells from 0, 0", 4},
                          {SDLK_z, KMOD_LCTRL, "undone on map 0", 0},
                          {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "redone on map 0", 4}};
    for (const CASE& c : cases) {
        key(c.sym, c.mod);
        frame();
        EXPECT_NE(tools_note_text(*prog).find(c.told), std::string::npos)
            << SDL_GetKeyName(c.sym) << " " << c.mod << ": got \"" << tools_note_text(*prog) << "\", wanted \"" << c.told
            << "\"";
        EXPECT_EQ(tile(0, 3, 2), c.tile);
        EXPECT_STREQ(SDL_GetWindowTitle(prog->window), APP_NAME);
    }
    // The note stands at the map area's foot, in its dark strip, and goes with the next press.
    const SDL_Color strip = window_pixel(*prog, 2, 598);
    EXPECT_EQ(strip.r, 20);
    EXPECT_EQ(strip.g, 20);
    EXPECT_EQ(strip.b, 30);
    key(SDLK_k);
    frame();
    EXPECT_EQ(tools_note_text(*prog), "");
    const SDL_Color after = window_pixel(*prog, 2, 598);
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(after.g, before.g);
    EXPECT_EQ(after.b, before.b);

    // On the map shown an undo speaks for itself: no note.
    key(SDLK_LEFT);
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(0, 3, 2), 0);
    EXPECT_EQ(tools_note_text(*prog), "");
}

TEST_F(ToolKeys, RThenALeftDragPaintsOrErasesARectangleAndEscapeCancelsIt)
{
    struct CASE {
        const char* what;
        Uint16      key_mod;    // held with r
        bool        shift_down; // Shift held at the left press
        bool        escape;     // Escape before the release
        int         wanted;     // what (2..4, 3..5) holds after the release
    };
    const CASE cases[] = {{"r, drag", KMOD_NONE, false, false, 9},
                          {"Shift+r, drag", KMOD_LSHIFT, false, false, 0},
                          {"r, Shift + drag", KMOD_NONE, true, false, 0},
                          {"r, drag, Escape", KMOD_NONE, false, true, 5}};
    for (const CASE& c : cases) {
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) tile(0, x, y) = 5;
        editor->select = 9;
        at_cell(2, 3);
        frame();
        key(SDLK_r, c.key_mod);
        frame();
        EXPECT_TRUE(tools_view(*prog).rect_armed) << c.what;
        if (c.shift_down) key(SDLK_LSHIFT, KMOD_LSHIFT);
        button(SDL_BUTTON_LEFT, true);
        frame();
        if (c.shift_down) release(SDLK_LSHIFT);
        at_cell(4, 5);
        frame();
        const TOOLVIEW v = tools_view(*prog);
        EXPECT_EQ(v.drag, c.wanted == 9 || c.escape ? DRAG::RECT_PAINT : DRAG::RECT_ERASE) << c.what;
        EXPECT_EQ(v.rect, cell_rect(2, 3, 4, 5)) << c.what;
        EXPECT_EQ(tile(0, 3, 4), 5) << c.what << ": nothing changes before the release";
        if (c.escape) key(SDLK_ESCAPE);
        button(SDL_BUTTON_LEFT, false);
        frame();
        frame();
        for (int x = 1; x <= 5; ++x)
            for (int y = 2; y <= 6; ++y) {
                const bool inside = x >= 2 && x <= 4 && y >= 3 && y <= 5;
                EXPECT_EQ(tile(0, x, y), inside ? c.wanted : 5) << c.what << " at " << x << "," << y;
            }
        EXPECT_FALSE(prog->quit) << c.what;
        EXPECT_FALSE(tools().rect_armed) << c.what << ": one drag per r";
        EXPECT_EQ(tools().drag, DRAG::NONE) << c.what;
    }
    EXPECT_EQ(mem->actions->count, 3) << "each rectangle one step; the cancelled one none";
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(0, 3, 4), 5) << "the whole rectangle comes back at once";

    // r again gives up; Ctrl+r stays the reread, and r does nothing in Mob mode.
    key(SDLK_r);
    key(SDLK_r);
    frame();
    EXPECT_FALSE(tools().rect_armed);
    key(SDLK_m, KMOD_LALT);
    key(SDLK_r);
    frame();
    EXPECT_FALSE(tools().rect_armed);
}

namespace {

// The tools over known pictures: a pale background, where a white wash would vanish, and
// tile 1 a strong red.
class ToolPictures : public Tools {
protected:
    void SetUp() override
    {
        write_bmp(background_path(0, "data"), MAP_PX_W, MAP_PX_H, PALE);
        write_bmp(tile_path(1, "data"), TILE_PX, TILE_PX, RED);
        Tools::SetUp();
    }
    static constexpr SDL_Color PALE{240, 240, 230, 255};
    static constexpr SDL_Color RED{220, 20, 20, 255};
};

int sum(SDL_Color c) { return c.r + c.g + c.b; }

}  // namespace

TEST_F(ToolPictures, TheRectanglePreviewShowsTheSelectedTileTranslucentAndOutlined)
{
    editor->select = 1;
    at_cell(2, 3);
    frame();
    key(SDLK_r);
    button(SDL_BUTTON_LEFT, true);
    frame();
    at_cell(4, 4);
    frame();
    // Inside: red over the pale background, neither of them alone.
    const SDL_Color inside = window_pixel(*prog, 3 * CELL + 20, 3 * CELL + 20);
    EXPECT_GT(inside.r, inside.g + 60);
    EXPECT_GT(inside.g, RED.g + 20) << "translucent: the background shows through";
    // The edge white between black lines, outside and inside it.
    const SDL_Color edge = window_pixel(*prog, 2 * CELL, 3 * CELL + 20);
    EXPECT_EQ(sum(edge), 3 * 255);
    EXPECT_EQ(sum(window_pixel(*prog, 2 * CELL - 1, 3 * CELL + 20)), 0);
    EXPECT_EQ(sum(window_pixel(*prog, 2 * CELL + 1, 3 * CELL + 20)), 0);
    const SDL_Color away = window_pixel(*prog, 12 * CELL + 20, 12 * CELL + 20);
    EXPECT_EQ(away.r, PALE.r);
    button(SDL_BUTTON_LEFT, false);
    frame();
    frame();
    EXPECT_EQ(tile(0, 3, 3), 1);
    EXPECT_EQ(window_pixel(*prog, 3 * CELL + 20, 3 * CELL + 20).g, RED.g) << "painted: the tile itself";
}

TEST_F(ToolPictures, TheFillHighlightIsOutlinedOnAPaleBackground)
{
    // Column 5 holds tile 1: the region of empty cells left of it is lit and outlined.
    for (int y = 0; y < MAP_ROWS; ++y) tile(0, 5, y) = 1;
    at_cell(2, 2);
    frame();
    key(SDLK_f);
    frame();
    // The region's right edge (column 4's right side) white, with black inside it.
    EXPECT_EQ(sum(window_pixel(*prog, 5 * CELL - 1, 7 * CELL + 20)), 3 * 255);
    EXPECT_EQ(sum(window_pixel(*prog, 5 * CELL - 2, 7 * CELL + 20)), 0);
    // Between two lit cells no line.
    EXPECT_GT(sum(window_pixel(*prog, 3 * CELL, 7 * CELL + 20)), 3 * 200);
    release(SDLK_f);
    frame();
}

TEST_F(ToolKeys, EReplacesTheTileUnderThePointerOnThisMapAndShiftEInTheWorld)
{
    tile(0, 1, 1) = 3;
    tile(0, 7, 7) = 3;
    tile(16, 2, 2) = 3;
    editor->select = 8;
    at_cell(1, 1);
    frame();
    key(SDLK_e);
    frame();
    EXPECT_EQ(tile(0, 7, 7), 8);
    EXPECT_EQ(tile(16, 2, 2), 3) << "only this map";
    EXPECT_EQ(tools_note_text(*prog), "replaced 2 cells of tile 3 with tile 8 on this map");
    key(SDLK_z, KMOD_LCTRL);
    key(SDLK_e, KMOD_RSHIFT);
    frame();
    EXPECT_EQ(tile(0, 1, 1), 8);
    EXPECT_EQ(tile(16, 2, 2), 8);
    EXPECT_EQ(tools_note_text(*prog), "replaced 3 cells of tile 3 with tile 8 in the whole world");
    EXPECT_EQ(mem->actions->count, 1) << "one step";
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_EQ(tile(16, 2, 2), 3);
    EXPECT_NE(tools_note_text(*prog).find("and on other maps"), std::string::npos) << tools_note_text(*prog);
    // Over the panel nothing is replaced; the note says why.
    pointer(900, 100);
    key(SDLK_e);
    frame();
    EXPECT_EQ(tile(0, 1, 1), 3);
    EXPECT_NE(tools_note_text(*prog).find("point at a cell"), std::string::npos);
}

TEST_F(ToolKeys, WhilePastingXYAndTTurnTheStampOverAndHAndNSayHowItGoesDown)
{
    // 1 2 / 0 3 copied from (1, 1) by a drag begun on its top-left; a mob on the "3".
    tile(0, 1, 1) = 1;
    tile(0, 2, 1) = 2;
    tile(0, 2, 2) = 3;
    mem->mobs[0] = {MOBDATA{5, 2 * 32, 2 * 32}};
    key(SDLK_g);
    at_cell(1, 1);
    frame();
    button(SDL_BUTTON_LEFT, true);
    frame();
    at_cell(2, 2);
    frame();
    button(SDL_BUTTON_LEFT, false);
    frame();
    ASSERT_EQ(tools().stamp.w, 2);
    key(SDLK_RIGHT);
    frame();
    const int m = gmap->mapid;
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) tile(m, x, y) = 9;

    key(SDLK_v);
    key(SDLK_x);  // 2 1 / 3 0, hanging from its top-right cell now
    frame();
    const int serial = tools_view(*prog).stamp_serial;
    key(SDLK_h);  // the empty cell leaves the 9 under it
    frame();
    EXPECT_NE(tools_note_text(*prog).find("leave what is there"), std::string::npos) << tools_note_text(*prog);
    EXPECT_FALSE(tools_view(*prog).empty_erases);
    // Hanging from its top-right cell on the map's column 0: the left column falls off.
    at_cell(0, 5);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    EXPECT_EQ(tile(m, 0, 5), 1);
    EXPECT_EQ(tile(m, 0, 6), 9) << "the empty cell left what was there";
    EXPECT_EQ(tile(m, 1, 5), 9);
    EXPECT_TRUE(mem->mobs[m].empty()) << "the mob's cell fell off the map, and the mob with it";
    // y flips it up-down, t turns it: a repeat does nothing.
    key(SDLK_y);
    repeat(SDLK_y);
    frame();
    EXPECT_EQ(tools_view(*prog).stamp_serial, serial + 1);
    key(SDLK_h);
    at_cell(10, 10);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    // 3 0 / 2 1 hanging from its bottom-right cell at (10, 10).
    EXPECT_EQ(tile(m, 9, 9), 3);
    EXPECT_EQ(tile(m, 10, 9), 0) << "empty cells erase again";
    EXPECT_EQ(tile(m, 9, 10), 2);
    EXPECT_EQ(tile(m, 10, 10), 1);
    ASSERT_EQ(mem->mobs[m].size(), 1u) << "the mob went down with its cell";
    EXPECT_EQ(mem->mobs[m][0].x, 9 * 32);
    EXPECT_EQ(mem->mobs[m][0].y, 9 * 32);
    // Alt+z does not see the stamp's mobs; Ctrl+z takes them away with the whole paste.
    key(SDLK_z, KMOD_LALT);
    frame();
    EXPECT_EQ(mem->mobs[m].size(), 1u);
    EXPECT_EQ(tile(m, 9, 9), 3);
    key(SDLK_z, KMOD_LCTRL);
    frame();
    EXPECT_TRUE(mem->mobs[m].empty()) << "undone with the paste";
    EXPECT_EQ(tile(m, 9, 9), 9);
    // n: tiles only.
    key(SDLK_n);
    key(SDLK_t);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    EXPECT_TRUE(mem->mobs[m].empty());
    EXPECT_EQ(tools().stamp.w, 2);
    // Not pasting, x, t and y do nothing; Ctrl+t is still the tile set, Ctrl+y the redo.
    key(SDLK_v);
    key(SDLK_x);
    key(SDLK_t, KMOD_LCTRL);
    frame();
    EXPECT_EQ(mem->tileset, 1);
    EXPECT_EQ(tools_view(*prog).stamp_serial, serial + 2);
}

TEST_F(ToolKeys, InMobModeThePaletteHoldsTheMobTypesAndAClickPicksOrRetypes)
{
    key(SDLK_m, KMOD_LALT);
    key(SDLK_p);
    frame();
    const PALETTELAYOUT mobs = palette_layout(800, 600, PALETTEKIND::MOBS);
    ASSERT_EQ(mobs.count, MOB_TYPES);
    EXPECT_EQ(palette_id_at(mobs, palette_cell(mobs, 10).x + 2, palette_cell(mobs, 10).y + 2), 10);
    EXPECT_EQ(palette_id_at(mobs, palette_cell(mobs, 10).x + 2, palette_cell(mobs, 10).y + mobs.cell + 2), -1)
        << "one row: below it no type";
    const SDL_Rect seven = palette_cell(mobs, 7);
    pointer(seven.x + seven.w / 2, seven.y + seven.h / 2);
    frame();
    EXPECT_EQ(tools_view(*prog).hover, 7);
    click(SDL_BUTTON_LEFT);
    frame();
    EXPECT_FALSE(tools().palette_open);
    EXPECT_EQ(editor->mob_id, 7);
    EXPECT_EQ(editor->select, 1) << "the tile stays";
    EXPECT_TRUE(mem->mobs[0].empty()) << "the picking click places nothing";

    // Select mode, a mob selected: the pick retypes it, a mob edit that Alt+z undoes.
    mem->mobs[0] = {MOBDATA{2, 100, 100}};
    key(SDLK_u);
    pointer(map_to_window(110), map_to_window(110));
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    ASSERT_NE(editor->mob, nullptr);
    key(SDLK_p);
    frame();
    EXPECT_EQ(tools_view(*prog).mob_type, 2);
    const SDL_Rect four = palette_cell(mobs, 4);
    pointer(four.x + 3, four.y + 3);
    frame();
    click(SDL_BUTTON_LEFT);
    frame();
    EXPECT_EQ(mem->mobs[0][0].id, 4);
    key(SDLK_z, KMOD_LALT);
    frame();
    EXPECT_EQ(mem->mobs[0][0].id, 2);
}

TEST_F(ToolPictures, TheTilePalettesEmptyTileIsCrossedAsTheEraser)
{
    key(SDLK_p);
    frame();
    const PALETTELAYOUT l = palette_layout(800, 600);
    const SDL_Rect zero = palette_cell(l, 0);
    const int margin = std::max(1, l.cell / 12);
    const int side = zero.w - 2 * margin;  // no font here: no label strip
    const int x = zero.x + (zero.w - side) / 2 + 10, y = zero.y + margin + 10;
    const SDL_Color c = window_pixel(*prog, x, y);
    EXPECT_EQ(c.r, 230);
    EXPECT_EQ(c.g, 90);
    const SDL_Color one = window_pixel(*prog, palette_cell(l, 1).x + l.cell / 2, palette_cell(l, 1).y + l.cell / 2);
    EXPECT_EQ(one.r, RED.r) << "tile 1 uncrossed";
}

// A stamp's mobs are the paste's alone: Ctrl+z takes them away with its cells, Alt+z and
// Alt+y never see them, so no order of the two histories takes a mob the paste did not
// add. The stamp goes down where it was copied from, its mobs equal to those it copied,
// between a mob placed before (b) and one after (a), beside one that stood there (o).
TEST_F(ToolKeys, AStampsMobsBelongToThePasteAloneInEitherOrderOfTheTwoUndos)
{
    enum MOB { O, B, A, PO, PB };  // PO, PB: the stamp's copies of o and b
    struct STEP {
        SDL_Keycode      sym;
        Uint16           mod;
        std::vector<MOB> want;
    };
    struct CASE {
        const char*       name;
        std::vector<STEP> steps;
    };
    const CASE cases[] = {
        {"Ctrl+z first",
         {{SDLK_z, KMOD_LCTRL, {O, B, A}},
          {SDLK_z, KMOD_LALT, {O, B}},
          {SDLK_z, KMOD_LALT, {O}},
          {SDLK_z, KMOD_LALT, {O}},  // nothing left to undo: o was never a mob edit
          {SDLK_y, KMOD_LALT, {O, B}},
          {SDLK_y, KMOD_LCTRL, {O, B, PO, PB}},
          {SDLK_y, KMOD_LALT, {O, B, PO, PB, A}}}},
        {"Alt+z first",
         {{SDLK_z, KMOD_LALT, {O, B, PO, PB}},
          {SDLK_z, KMOD_LALT, {O, PO, PB}},
          {SDLK_z, KMOD_LCTRL, {O}},
          {SDLK_y, KMOD_LCTRL, {O, PO, PB}},
          {SDLK_y, KMOD_LALT, {O, B, PO, PB}},
          {SDLK_z, KMOD_LCTRL, {O, B}},
          {SDLK_y, KMOD_LALT, {O, B, A}}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        mem->actions->reset();
        editor->mob_history.clear();
        editor->mob = nullptr;
        const MOBDATA o{1, 40, 40};
        mem->mobs[0] = {o};
        key(SDLK_m, KMOD_LALT);
        at_cell(2, 2);
        frame();
        click(SDL_BUTTON_LEFT);
        frame();
        ASSERT_EQ(mem->mobs[0].size(), 2u);
        const MOBDATA b = mem->mobs[0][1];
        key(SDLK_m, KMOD_LALT);
        key(SDLK_g);
        at_cell(1, 1);
        frame();
        button(SDL_BUTTON_LEFT, true);
        frame();
        at_cell(3, 3);
        frame();
        button(SDL_BUTTON_LEFT, false);
        frame();
        key(SDLK_v);
        at_cell(1, 1);
        frame();
        click(SDL_BUTTON_LEFT);
        frame();
        key(SDLK_ESCAPE);
        release(SDLK_ESCAPE);
        ASSERT_EQ(mem->mobs[0].size(), 4u) << "o and b copied onto themselves";
        key(SDLK_m, KMOD_LALT);
        at_cell(10, 10);
        frame();
        click(SDL_BUTTON_LEFT);
        frame();
        ASSERT_EQ(mem->mobs[0].size(), 5u);
        const MOBDATA a = mem->mobs[0][4];
        key(SDLK_m, KMOD_LALT);
        frame();
        const MOBDATA named[] = {o, b, a, o, b};
        const auto key_of = [](const MOBDATA& m) { return std::make_tuple(m.id, m.x, m.y); };
        for (size_t k = 0; k < c.steps.size(); ++k) {
            const STEP& s = c.steps[k];
            key(s.sym, s.mod);
            frame();
            std::vector<std::tuple<int, int, int>> got, want;
            for (const MOBDATA& m : mem->mobs[0]) got.push_back(key_of(m));
            for (MOB m : s.want) want.push_back(key_of(named[m]));
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want) << "after step " << k;
        }
    }
}
