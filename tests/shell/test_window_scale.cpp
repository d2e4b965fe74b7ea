// The window at each of its four scales, stepped by Ctrl+= and Ctrl+- through the window-
// size event: the map view as a fresh drawing draws it, a mob at map pixel (64, 64) on the
// corner of tile (2, 2) and hit there, the overview and the palettes hitting the right map
// and tile; a row larger than the screen skipped, the row kept for the next start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "overlay_help.h"
#include "overlay_palette.h"
#include "overview.h"
#include "prog.h"
#include "shell_fixture.h"
#include "support.h"
#include "thumbnail.h"
#include "tools.h"
#include "user_config.h"

using namespace testsupport;

namespace {

struct ROW {
    int w, h, panel;
};
const ROW ROWS[WIN_SCALE_ROWS] = {{800, 480, 160}, {1000, 600, 200}, {1200, 720, 240}, {1800, 1080, 360}};

// The editor with its settings folder in the scratch folder, never the user's, and pictures
// of known colours.
class WindowScale : public ShellTest {
protected:
    void SetUp() override
    {
        env.set("XDG_CONFIG_HOME", (dir.path() / "config").string().c_str());
        write_bmp(background_path(0, "data"), MAP_PX_W, MAP_PX_H, SDL_Color{30, 90, 200, 255});
        for (int n = 1; n <= 3; ++n)
            write_bmp(tile_path(n, "data"), TILE_PX, TILE_PX, SDL_Color{Uint8(60 * n), 200, 40, 255});
        write_bmp(sprite_path(4, "data"), TILE_PX, TILE_PX, SDL_Color{250, 250, 20, 255});
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(font_path("data")).parent_path(), ec);
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font_path("data"), ec);
        ShellTest::SetUp();
    }
    // Ctrl+= or Ctrl+- until the row is `want`, each with its frame.
    void to_row(int want)
    {
        for (int i = 0; i < WIN_SCALE_ROWS && prog->scale != want; ++i) {
            push_key(SDLK_EQUALS, KMOD_LCTRL);
            frame();
        }
        frame();  // the window-size event's relayout drawn
        ASSERT_EQ(prog->scale, want);
    }
    std::vector<Uint32> area_pixels(int w, int h)
    {
        std::vector<Uint32> px(static_cast<size_t>(w * h));
        const SDL_Rect r{0, 0, w, h};
        SDL_RenderReadPixels(prog->renderer, &r, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
        for (Uint32& v : px) v &= 0xFFFFFF;
        return px;
    }
    void click_at(int x, int y)
    {
        pointer(x, y);
        frame();
        push_button(SDL_BUTTON_LEFT, true);
        push_button(SDL_BUTTON_LEFT, false);
        frame();
    }
    EnvScope env;  // put back as the fixture ends
};

}  // namespace

TEST_F(WindowScale, AtEveryRowTheViewMobsOverviewAndPalettesFollowTheLayout)
{
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) tile(0, x, y) = (x * 7 + y) % 4;
    mem->mobs[0] = {MOBDATA{4, 64, 64}};
    frame();
    for (int row : {2, 3, 0, 1}) {
        SCOPED_TRACE(::testing::Message() << "row " << row);
        to_row(row);
        const ROW& r = ROWS[row];
        ASSERT_EQ(prog->win_w, r.w);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(prog->window, &ww, &wh);
        EXPECT_EQ(ww, r.w);
        EXPECT_EQ(wh, r.h);
        // Centred on its display at every row.
        SDL_Rect screen{};
        ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(prog->window), &screen), 0);
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(prog->window, &wx, &wy);
        EXPECT_EQ(wx, screen.x + (screen.w - r.w) / 2);
        EXPECT_EQ(wy, screen.y + (screen.h - r.h) / 2);
        const int area = r.w - r.panel;
        EXPECT_EQ(gmap->bg_rect.w, area) << "laid out through the window-size event";
        EXPECT_EQ(gmap->scale, area / 640.0);

        // The map view as a fresh one draws it at this layout, pixel for pixel (the pointer
        // over the panel, whose highlight of the hovered cell is no part of the map view).
        pointer(r.w - 10, 10);
        prog->frame.force();
        frame();
        const std::vector<Uint32> shown = area_pixels(area, r.h);
        {
            GMAP fresh;
            fresh.init_gmap(prog->renderer, mem, prog->debug);
            fresh.mapid = gmap->mapid;
            fresh.update_size(r.w, r.h, r.panel);
            SDL_SetRenderDrawColor(prog->renderer, 0, 0, 0, 255);
            SDL_RenderClear(prog->renderer);
            fresh.render(nullptr);
            const std::vector<Uint32> drawn = area_pixels(area, r.h);
            size_t differ = 0;
            for (size_t i = 0; i < drawn.size(); ++i) differ += drawn[i] != shown[i];
            EXPECT_EQ(differ, 0u) << "pixels unlike a fresh drawing";
        }
        prog->frame.force();
        frame();

        // The mob at map pixel (64, 64) stands on the corner of tile (2, 2): its outline there.
        const SDL_Rect corner = gmap->tile_rect[2][2];
        EXPECT_EQ(map_to_window(64, gmap->scale), corner.x);
        EXPECT_EQ(gmap->mob_rect.w, corner.w);
        const std::vector<Uint32> now = area_pixels(area, r.h);
        EXPECT_EQ(now[static_cast<size_t>(corner.y * area + corner.x)], 0xFF0000u) << "the outline's corner";
        EXPECT_EQ(now[static_cast<size_t>((corner.y + corner.h / 2) * area + corner.x + corner.w / 2)], 0xFAFA14u)
            << "the sprite inside the tile's cell";

        // A click on it selects it, in Mob mode's select mode.
        push_key(SDLK_m, KMOD_LALT);
        push_key(SDLK_u);
        frame();
        click_at(corner.x + corner.w / 2, corner.y + corner.h / 2);
        EXPECT_EQ(editor->mob, mem->mobs[0].data()) << "the mob under the click";
        click_at(corner.x - corner.w / 2, corner.y - corner.h / 2);
        EXPECT_EQ(editor->mob, nullptr) << "a click on tile (1, 1) hits nothing";
        push_key(SDLK_u);
        push_key(SDLK_m, KMOD_LALT);
        frame();

        // The help: every line of Map mode's within the map area's height.
        push_key(SDLK_F1);
        frame();
        const TOOLS& t = *prog->tools;
        if (std::filesystem::exists(font_path("data"))) {
            EXPECT_NE(t.font, nullptr);
        }
        if (t.font) {
            ASSERT_NE(t.help.font, nullptr);
            const int lines = static_cast<int>(help_lines(MODE_MAP).size());
            EXPECT_LE(lines * TTF_FontLineSkip(t.help.font) + 2 * HELP_MARGIN, r.h) << "the help's lines fit";
            EXPECT_EQ(t.help.font, row == 0 ? t.small_font : t.font);
        }
        push_key(SDLK_F1);  // any key closes it
        frame();
        ASSERT_FALSE(t.help_open);

        // The palette: tile 3 under the click.
        push_key(SDLK_p);
        frame();
        const SDL_Rect three = palette_cell(palette_layout(area, r.h), 3);
        click_at(three.x + three.w / 2, three.y + three.h / 2);
        EXPECT_EQ(editor->select, 3);
        EXPECT_FALSE(prog->tools->palette_open);
        editor->select = 1;

        // The overview: map 37's thumbnail opens map 37.
        push_key(SDLK_TAB);
        frame();
        ASSERT_TRUE(prog->overview->open);
        const SDL_Rect m37 = thumbnail_cell(37, thumbnail_size(area, r.h));
        pointer(m37.x + m37.w / 2, m37.y + m37.h / 2);
        frame();
        EXPECT_EQ(prog->overview->hovered, 37);
        click_at(m37.x + m37.w / 2, m37.y + m37.h / 2);
        EXPECT_FALSE(prog->overview->open);
        EXPECT_EQ(gmap->mapid, 37);
        push_key(SDLK_UP);  // back to map 36, then 0 by the table of arrows below
        frame();
        gmap->mapid = 0;
        frame();
    }
}

TEST_F(WindowScale, CtrlMinusStepsBackARowTooLargeIsSkippedAndTheRowIsKeptForTheNextStart)
{
    // A screen of 1100 × 700: only the rows of 800 and 1000 fit.
    prog->fits_screen = [](SDL_Window*, int w, int h) { return w <= 1100 && h <= 700; };
    push_key(SDLK_EQUALS, KMOD_LCTRL);
    frame();
    EXPECT_EQ(prog->scale, 0) << "past 1200 and 1800, wrapping to 800";
    push_key(SDLK_MINUS, KMOD_RCTRL);
    frame();
    EXPECT_EQ(prog->scale, 1);
    push_key(SDLK_KP_MINUS, KMOD_LCTRL);
    frame();
    EXPECT_EQ(prog->scale, 0);
    EXPECT_EQ(read_text(user_config_path("window")), "row 0\n");
    push_key(SDLK_MINUS);  // without Ctrl: nothing
    frame();
    EXPECT_EQ(prog->scale, 0);

    restart();
    frame();
    frame();
    EXPECT_EQ(prog->scale, 0) << "the kept row at the next start";
    EXPECT_EQ(prog->win_w, 800);
    EXPECT_EQ(gmap->bg_rect.w, 640);
    // A file that is not a row is left alone, and the start row stays.
    write_text(user_config_path("window"), "row 9\n");
    restart();
    frame();
    frame();
    EXPECT_EQ(prog->scale, 1);
    EXPECT_EQ(read_text(user_config_path("window")), "row 9\n");
}

// The panel font's point size at each row, as Ctrl+= alone from the start steps it: every
// other way to a row, Ctrl+- or a mix or the row kept for the start, ends on the same.
TEST_F(WindowScale, ThePanelFontFollowsTheRowHoweverTheRowWasReached)
{
    const int want_pt[WIN_SCALE_ROWS] = {13, 15, 19, 27};
    struct KEYS {
        const char*              name;
        std::vector<SDL_Keycode> keys;
    };
    const KEYS cases[] = {
        {"Ctrl+- round", {SDLK_MINUS, SDLK_MINUS, SDLK_MINUS, SDLK_MINUS}},
        {"mixed", {SDLK_EQUALS, SDLK_MINUS, SDLK_MINUS, SDLK_EQUALS, SDLK_EQUALS, SDLK_EQUALS, SDLK_MINUS}},
    };
    for (const KEYS& c : cases) {
        for (size_t k = 0; k < c.keys.size(); ++k) {
            push_key(c.keys[k], KMOD_LCTRL);
            frame();
            frame();
            EXPECT_EQ(prog->hud->fnt_open_size, want_pt[prog->scale])
                << c.name << ", key " << k << ": row " << prog->scale;
        }
    }
    for (int row : {0, 2, 3}) {
        write_text(user_config_path("window"), "row " + std::to_string(row) + "\n");
        restart();
        frame();
        frame();
        ASSERT_EQ(prog->scale, row);
        EXPECT_EQ(prog->hud->fnt_open_size, want_pt[row]) << "kept row " << row << " at the start";
    }
}

// The kept row applied at the start: the frames after it show the whole window laid out at
// that row, as a drawing of everything afresh does, with no event after the start.
TEST_F(WindowScale, TheKeptRowAtTheStartIsDrawnWholeWithoutAnotherEvent)
{
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) tile(0, x, y) = (x + y) % 4;
    ASSERT_TRUE(mem->save_level(map_file_path(mem->data_dir), mob_file_path(mem->data_dir)));
    for (int row : {0, 3}) {
        SCOPED_TRACE(::testing::Message() << "row " << row);
        write_text(user_config_path("window"), "row " + std::to_string(row) + "\n");
        restart();
        prog->Show();  // the first frame, before any event: the kept row applied
        frame();       // the window-size event
        const ROW& r = ROWS[row];
        ASSERT_EQ(prog->win_w, r.w);
        const std::vector<Uint32> shown = area_pixels(r.w, r.h);
        prog->frame.force();
        prog->Show();
        const std::vector<Uint32> fresh = area_pixels(r.w, r.h);
        size_t differ = 0;
        for (size_t i = 0; i < fresh.size(); ++i) differ += fresh[i] != shown[i];
        EXPECT_EQ(differ, 0u) << "pixels unlike the whole window drawn afresh";
    }
}
