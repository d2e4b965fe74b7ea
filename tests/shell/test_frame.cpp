// The editor's whole frame on its default world (the pictures and demo world of
// tirna-mkdata): the map drawn one picture at a time with batched outlines, whether its
// picture is kept or drawn every frame, and the panel with kept lines give the pixels of
// the plain frame, drawn cell by cell and mob by mob with every line rendered anew; so do
// the frames after each kind of edit, which bring the kept picture up to date cell by
// cell or whole, and those of every tool's edit, preview and overlay and of the world
// overview; a frame with nothing new presents nothing, with an open palette, help or
// overview too; and a steady frame allocates nothing.
//
// Index
//   Allocation counting: SDL's allocator (SDL_ttf's too) and operator new of this binary
//   Fixture: the editor started on the default world
//   Pixels
//   Edits: the kept picture brought up to date
//   Allocations
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "prog.h"
#include "support.h"
#include "frame_state.h"
#include "outside_merge.h"
#include "overview.h"
#include "tools.h"

using namespace testsupport;

//-----------------------------------------------------------------------------
// Allocation counting: SDL's allocator (SDL_ttf's too) and operator new of this binary
//-----------------------------------------------------------------------------

namespace {

long allocations = 0;  // calls of malloc, calloc, realloc through SDL and of operator new

SDL_malloc_func  real_malloc  = nullptr;
SDL_calloc_func  real_calloc  = nullptr;
SDL_realloc_func real_realloc = nullptr;
SDL_free_func    real_free    = nullptr;

void* SDLCALL counting_malloc(size_t n)
{
    ++allocations;
    return real_malloc(n);
}
void* SDLCALL counting_calloc(size_t k, size_t n)
{
    ++allocations;
    return real_calloc(k, n);
}
void* SDLCALL counting_realloc(void* p, size_t n)
{
    ++allocations;
    return real_realloc(p, n);
}
void SDLCALL passing_free(void* p) { real_free(p); }

// SDL's own functions stay underneath, so blocks made before the switch are freed alike.
void count_sdl_allocations()
{
    if (real_malloc) return;
    SDL_GetMemoryFunctions(&real_malloc, &real_calloc, &real_realloc, &real_free);
    SDL_SetMemoryFunctions(counting_malloc, counting_calloc, counting_realloc, passing_free);
}

}  // namespace

void* operator new(size_t n)
{
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

//-----------------------------------------------------------------------------
// Fixture: the editor started on the default world
//-----------------------------------------------------------------------------

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class DefaultWorld : public ::testing::Test {
protected:
    ScratchDir dir;
    PROG*      prog = nullptr;

    void SetUp() override
    {
        for (const char* step : {"pictures", "demo-world"}) {
            const std::string command = std::string("\"") + TIRNA_MKDATA + "\" " + step + " data > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::error_code ec;
        fs::create_directories("data/font", ec);
        fs::copy_file(DEJAVU, "data/font/0.ttf", ec);
        prog = new PROG;
        ASSERT_TRUE(prog->Init());
        ASSERT_GT(prog->data->mem->bg_count, 0) << "no default pictures";
    }
    void TearDown() override
    {
        if (prog) prog->Close();
        delete prog;
    }

    void point_at(int x, int y)
    {
        SDL_WarpMouseInWindow(prog->window, x, y);
        SDL_PumpEvents();
    }

    // What the renderer holds now, as 0xAARRGGBB.
    std::vector<Uint32> pixels()
    {
        std::vector<Uint32> out(static_cast<size_t>(prog->win_w) * static_cast<size_t>(prog->win_h));
        EXPECT_EQ(SDL_RenderReadPixels(prog->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(),
                                       prog->win_w * 4), 0) << SDL_GetError();
        return out;
    }

    // The frame drawn the plain way: background, every tile in grid order, each mob's
    // sprite and outline in list order, the selected mob last in blue, and the panel with
    // every line rendered from the font anew; then what the tools show, their palette and
    // help painted straight into the window rather than kept. An open overview is one made
    // afresh, every thumbnail drawn anew, over a cleared window.
    void plain_frame()
    {
        if (prog->overview && prog->overview->open) {
            fresh_overview();
            return;
        }
        plain_map_and_panel();
        KEPTPICTURE straight;
        straight.keep = false;
        std::swap(straight, prog->tools->overlay);
        tools_render(*prog);
        std::swap(straight, prog->tools->overlay);
    }
    void fresh_overview()
    {
        SDL_SetRenderDrawColor(prog->renderer, 0, 0, 0, 255);
        SDL_RenderClear(prog->renderer);
        prog->hud->delete_texts();
        prog->hud->render();
        const OVERVIEW& kept = *prog->overview;
        auto fresh = std::make_unique<OVERVIEW>();
        fresh->init_overview(prog->renderer, prog->data->mem, prog->data->gmap);
        fresh->open = true;
        fresh->framed = kept.framed;
        fresh->hovered = kept.hovered;
        fresh->render(*prog);
        fresh->close_overview();
    }
    void plain_map_and_panel()
    {
        SDL_Renderer* r = prog->renderer;
        const GMAP& g = *prog->data->gmap;
        const MEMORY& mem = *prog->data->mem;
        const MAPDATA& m = mem.map[g.mapid];
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (SDL_Texture* bg = mem.tex->background(m.bg)) SDL_RenderCopy(r, bg, nullptr, &g.bg_rect);
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (SDL_Texture* t = mem.tex->tile(mem.tileset, m.tile[x][y]))
                    SDL_RenderCopy(r, t, nullptr, &g.tile_rect[x][y]);
        auto mob = [&](const MOBDATA& b, Uint8 red, Uint8 blue) {
            const SDL_Rect box = {static_cast<int>(b.x * WINDOW_PER_MAP_PX), static_cast<int>(b.y * WINDOW_PER_MAP_PX),
                                  g.mob_rect.w, g.mob_rect.h};
            if (SDL_Texture* s = mem.tex->sprite(b.id)) SDL_RenderCopy(r, s, nullptr, &box);
            SDL_SetRenderDrawColor(r, red, 0, blue, 255);
            SDL_RenderDrawRect(r, &box);
        };
        for (const MOBDATA& b : mem.mobs[g.mapid]) mob(b, 255, 0);
        if (prog->editor->mob) mob(*prog->editor->mob, 0, 255);
        prog->hud->delete_texts();
        prog->hud->render();
    }

    // The maps that hold a tile or a mob, and one that holds neither.
    std::vector<int> maps_to_draw()
    {
        std::vector<int> maps;
        int empty = -1;
        const MEMORY& mem = *prog->data->mem;
        for (int id = 0; id < MAP_COUNT; ++id) {
            bool any = !mem.mobs[id].empty();
            for (const auto& column : mem.map[id].tile)
                for (int t : column) any = any || t != 0;
            if (any) maps.push_back(id);
            else if (empty < 0) empty = id;
        }
        if (empty >= 0) maps.push_back(empty);
        return maps;
    }
};

std::string colour(Uint32 p)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", p & 0xffffff);
    return text;
}

// Empty when both frames are equal, else where and how they first differ.
std::string first_difference(const std::vector<Uint32>& got, const std::vector<Uint32>& want, int w)
{
    int differ = 0;
    size_t first = 0;
    for (size_t p = 0; p < got.size(); ++p)
        if ((got[p] & 0xffffff) != (want[p] & 0xffffff) && differ++ == 0) first = p;
    if (differ == 0) return "";
    return std::to_string(differ) + " pixels differ, first at (" + std::to_string(first % w) + ", " +
           std::to_string(first / w) + "): got " + colour(got[first]) + ", expected " + colour(want[first]);
}

//-----------------------------------------------------------------------------
// Pixels
//-----------------------------------------------------------------------------

TEST_F(DefaultWorld, GroupedTilesBatchedOutlinesAndKeptLinesDrawThePlainFrame)
{
    const std::vector<int> maps = maps_to_draw();
    ASSERT_GT(maps.size(), 2u) << "the demo world holds tiles and mobs";
    const int w = prog->win_w;
    ASSERT_TRUE(prog->data->gmap->keep_layer) << "the software renderer keeps the map's picture";
    for (const bool kept : {true, false})
    for (int tileset : {0, 1}) {
        prog->data->gmap->keep_layer = kept;
        prog->data->mem->tileset = tileset;
        for (size_t i = 0; i < maps.size(); ++i) {
            const int id = maps[i];
            prog->data->gmap->mapid = id;
            std::vector<MOBDATA>& mobs = prog->data->mem->mobs[id];
            // Every other map with its first mob selected, drawn again in blue.
            prog->editor->mob = i % 2 == 0 && !mobs.empty() ? &mobs[0] : nullptr;
            prog->hud->select = 1 + static_cast<int>(i) % 60;
            // The lines change and change back: some are rendered again, others kept.
            point_at(123, 87);
            prog->Show();
            point_at(700, 500);
            prog->Show();
            point_at(123, 87);
            prog->Show();
            const std::vector<Uint32> got = pixels();
            plain_frame();
            const std::vector<Uint32> want = pixels();

            int differ = 0, first = -1;
            for (size_t p = 0; p < got.size(); ++p)
                if ((got[p] & 0xffffff) != (want[p] & 0xffffff) && differ++ == 0) first = static_cast<int>(p);
            EXPECT_EQ(differ, 0) << (kept ? "picture kept, " : "drawn every frame, ") << "map " << id
                                 << ", tile set " << tileset << ", " << mobs.size() << " mobs"
                                 << (prog->editor->mob ? ", one selected" : "") << ": first at (" << first % w
                                 << ", " << first / w << "), got " << colour(got[static_cast<size_t>(first)])
                                 << ", expected " << colour(want[static_cast<size_t>(first)]);
        }
    }
}

//-----------------------------------------------------------------------------
// Edits: the kept picture brought up to date
//-----------------------------------------------------------------------------

// The window's pixels, as the renderer holds them.
std::vector<Uint32> window_pixels(PROG& p)
{
    std::vector<Uint32> out(static_cast<size_t>(p.win_w) * static_cast<size_t>(p.win_h));
    EXPECT_EQ(SDL_RenderReadPixels(p.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), p.win_w * 4), 0)
        << SDL_GetError();
    return out;
}

// When set, what the window system shows: each present writes into it only the
// rectangles it sent (FRAMEGATE::sent), or the whole window.
std::vector<Uint32>* screen = nullptr;

void take_what_was_sent(PROG& p, std::vector<Uint32>& shown)
{
    const std::vector<Uint32> drawn = window_pixels(p);
    if (p.frame.sent_count == 0) {
        shown = drawn;
        return;
    }
    const SDL_Rect window{0, 0, p.win_w, p.win_h};
    for (int i = 0; i < p.frame.sent_count; ++i) {
        SDL_Rect r{};
        if (!SDL_IntersectRect(&p.frame.sent[i], &window, &r)) continue;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(p.win_w) + static_cast<size_t>(x);
                shown[at] = drawn[at];
            }
    }
}

// The body of the frame loop but its tick and pause: the editor's whole per-frame path.
void frame(PROG& p)
{
    const unsigned presents = p.frame.presents;
    p.Frame();
    if (screen && p.frame.presents != presents) take_what_was_sent(p, *screen);
}

void point_at_(PROG& p, int x, int y)
{
    SDL_WarpMouseInWindow(p.window, x, y);
    SDL_PumpEvents();
}

// Window pixels of the middle of cell (x, y) at the start layout: 40 × 40 cells.
constexpr int CELL_PX = 40;
int mid(int cell) { return cell * CELL_PX + CELL_PX / 2; }

void click(PROG& p, int x, int y, Uint8 button)
{
    SDL_WarpMouseInWindow(p.window, x, y);
    SDL_PumpEvents();
    push_button(button, true);
    frame(p);
    push_button(button, false);
    frame(p);
}

void key(PROG& p, SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    push_key(sym, mod);
    frame(p);
}

void key_up(PROG& p, SDL_Keycode sym)
{
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = sym;
    push_event(e);
    frame(p);
}

void point(PROG& p, int x, int y)
{
    SDL_WarpMouseInWindow(p.window, x, y);
    SDL_PumpEvents();
    frame(p);
}

// A button held from cell (x0, y0) to cell (x1, y1); the frames in between show the drag.
void drag(PROG& p, int x0, int y0, int x1, int y1, Uint8 button)
{
    point(p, mid(x0), mid(y0));
    push_button(button, true);
    frame(p);
    point(p, mid(x1), mid(y1));
    push_button(button, false);
    frame(p);
}

TEST_F(DefaultWorld, EveryKindOfEditShowsTheFrameDrawnAfresh)
{
    ASSERT_TRUE(prog->data->gmap->keep_layer);
    // Mobs over the cells the edits touch: two overlapping across four cells, one across
    // the panel's edge and the window's bottom, one cut by the window's left edge.
    std::vector<MOBDATA>& mobs = prog->data->mem->mobs[0];
    for (const MOBDATA& m : {MOBDATA{1, 80, 112}, MOBDATA{0, 90, 120}, MOBDATA{2, 620, 450}, MOBDATA{3, -10, 300}})
        mobs.push_back(m);
    prog->data->mem->map[0].tile[19][14] = 5;
    prog->editor->select = 7;

    // A row is an edit made through the editor's input, as a user makes it. `cells`: an
    // edit of tiles or of a few mobs inside the map area, which redraws that many cells
    // of the kept picture and nothing else (a mob is placed centred on the pointer: at
    // (300, 220) its box is cell (7, 5) exactly); 0 where the edit may redraw the whole
    // picture.
    const struct {
        const char* what;
        void (*edit)(PROG&);
        unsigned cells;
    } edits[] = {
        {"brush on a cell under two mobs", [](PROG& p) { click(p, mid(3), mid(4), SDL_BUTTON_LEFT); }, 1},
        {"eraser on the last cell, under a mob over the panel",
         [](PROG& p) { click(p, mid(19), mid(14), SDL_BUTTON_RIGHT); }, 1},
        {"undo of the erase", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 1},
        {"brush on a cell under a mob cut by the window's edge",
         [](PROG& p) { click(p, mid(0), mid(9), SDL_BUTTON_LEFT); }, 1},
        {"mob placed", [](PROG& p) { key(p, SDLK_m, KMOD_LALT); click(p, 300, 220, SDL_BUTTON_LEFT); }, 1},
        {"mob selected and moved", [](PROG& p) {
             key(p, SDLK_i);
             click(p, 105, 145, SDL_BUTTON_LEFT);
             click(p, 500, 330, SDL_BUTTON_RIGHT);
         }, 4 + 2},  // from the four cells of the first mob to two of column 12
        {"mob retyped", [](PROG& p) { key(p, SDLK_k); }, 2},
        {"mob deleted", [](PROG& p) { key(p, SDLK_i); click(p, 305, 225, SDL_BUTTON_RIGHT); }, 1},
        {"mob placed across the panel's edge", [](PROG& p) { click(p, 785, 300, SDL_BUTTON_LEFT); }, 0},
        {"background step", [](PROG& p) { key(p, SDLK_m, KMOD_LALT); key(p, SDLK_u); }, 0},
        {"tile set", [](PROG& p) { key(p, SDLK_t, KMOD_LCTRL); }, 0},
        {"brush in the keyed tile set", [](PROG& p) { click(p, mid(2), mid(3), SDL_BUTTON_LEFT); }, 1},
        {"a move and a quick click in one frame", [](PROG& p) {
             SDL_WarpMouseInWindow(p.window, mid(6), mid(11));
             push_button(SDL_BUTTON_LEFT, true);
             push_button(SDL_BUTTON_LEFT, false);
             frame(p);
         }, 1},
        {"map change and back", [](PROG& p) { key(p, SDLK_RIGHT); key(p, SDLK_LEFT); }, 0},
        // The tools' edits, their undo and redo, and what they show while they are made.
        {"fill aimed: its region lit", [](PROG& p) { point(p, mid(15), mid(2)); key(p, SDLK_f); }, 0},
        {"fill let go", [](PROG& p) { key_up(p, SDLK_f); }, 0},
        {"undo of the fill", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 0},
        {"redo of the fill", [](PROG& p) { key(p, SDLK_y, KMOD_LCTRL); }, 0},
        {"rectangle being dragged", [](PROG& p) {
             point(p, mid(5), mid(8));
             push_button(SDL_BUTTON_MIDDLE, true);
             frame(p);
             point(p, mid(7), mid(9));
         }, 0},
        // 3 × 2 cells, none of them holding the selected tile before.
        {"rectangle let go", [](PROG& p) {
             push_button(SDL_BUTTON_MIDDLE, false);
             frame(p);
         }, 6},
        {"undo of the rectangle", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 6},
        {"redo of the rectangle", [](PROG& p) { key(p, SDLK_y, KMOD_LCTRL); }, 6},
        {"copy armed", [](PROG& p) { key(p, SDLK_g); }, 0},
        {"copy dragged", [](PROG& p) { drag(p, 4, 7, 8, 10, SDL_BUTTON_LEFT); }, 0},
        {"stamp preview", [](PROG& p) { key(p, SDLK_v); point(p, mid(11), mid(3)); }, 0},
        {"stamp preview moved over the map's edge", [](PROG& p) { point(p, mid(17), mid(13)); }, 0},
        {"stamp put down", [](PROG& p) { click(p, mid(12), mid(2), SDL_BUTTON_LEFT); }, 0},
        {"undo of the stamp", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 0},
        {"redo of the stamp", [](PROG& p) { key(p, SDLK_y, KMOD_LCTRL); }, 0},
        {"stamp put away", [](PROG& p) { key(p, SDLK_v); }, 0},
        {"whole map pasted onto the next", [](PROG& p) {
             key(p, SDLK_g, KMOD_LSHIFT);
             key(p, SDLK_RIGHT);
             key(p, SDLK_b, KMOD_LSHIFT);
         }, 0},
        {"undo of the whole-map paste", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 0},
        {"redo of the whole-map paste", [](PROG& p) { key(p, SDLK_y, KMOD_LCTRL); }, 0},
        {"map cleared", [](PROG& p) { key(p, SDLK_o, KMOD_LCTRL); }, 0},
        {"undo of the clear", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 0},
        {"the tile under the pointer replaced on the map", [](PROG& p) { point(p, mid(3), mid(4)); key(p, SDLK_e); }, 0},
        {"undo of the replace", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 0},
        {"the tile under the pointer replaced in the world", [](PROG& p) { key(p, SDLK_e, KMOD_LSHIFT); }, 0},
        {"undo of the world's replace", [](PROG& p) { key(p, SDLK_z, KMOD_LCTRL); }, 0},
        {"a mob placed and its place undone", [](PROG& p) {
             key(p, SDLK_m, KMOD_LALT);
             click(p, 300, 220, SDL_BUTTON_LEFT);
             key(p, SDLK_z, KMOD_LALT);
         }, 0},
        {"the mob's place redone", [](PROG& p) { key(p, SDLK_y, KMOD_LALT); }, 1},
        {"the mob's place undone again", [](PROG& p) { key(p, SDLK_z, KMOD_LALT); }, 1},
        {"the map file read again", [](PROG& p) {
             key(p, SDLK_m, KMOD_LALT);
             click(p, mid(1), mid(1), SDL_BUTTON_LEFT);  // an unsaved tile edit the reread drops
             p.show_box = [](SDL_Window*, const MESSAGE&) { return BOX_OK; };
             key(p, SDLK_r, KMOD_LCTRL);
         }, 0},
        {"palette opened", [](PROG& p) { key(p, SDLK_p); }, 0},
        {"palette hovered", [](PROG& p) { point(p, 200, 150); }, 0},
        {"palette hovered elsewhere", [](PROG& p) { point(p, 420, 330); }, 0},
        {"palette closed", [](PROG& p) { key(p, SDLK_p); }, 0},
        {"help opened", [](PROG& p) { key(p, SDLK_F1); }, 0},
        {"help closed", [](PROG& p) { key(p, SDLK_F1); }, 0},
        {"overview opened", [](PROG& p) { key(p, SDLK_TAB); }, 0},
        {"overview hovered", [](PROG& p) { point(p, 130, 95); }, 0},
        {"overview's frame moved", [](PROG& p) { key(p, SDLK_DOWN); }, 0},
        {"overview closed", [](PROG& p) { key(p, SDLK_TAB); key(p, SDLK_LEFT); }, 0},
        // The shell's own writers of the whole world.
        {"a merge with the files another program changed, taken in", [](PROG& p) {
             OUTSIDE_MERGE merge;
             merge.world = std::make_unique<MEMORY>();
             for (int m = 0; m < MAP_COUNT; ++m) {
                 merge.world->map[m] = p.data->mem->map[m];
                 merge.world->mobs[m] = p.data->mem->mobs[m];
             }
             const int shown = p.data->gmap->mapid;
             merge.world->map[shown].tile[9][9] = 4;
             merge.world->mobs[shown].push_back(MOBDATA{5, 200, 200});
             take_outside_merge(p, merge);
             p.show_box = [](SDL_Window*, const MESSAGE&) { return BOX_OK; };
             frame(p);
         }, 0},
        {"the level files read again after another program removed them", [](PROG& p) {
             std::error_code ec;
             fs::remove(map_file_path("data"), ec);
             fs::remove(mob_file_path("data"), ec);
             p.ReloadLevel();
             frame(p);
         }, 0},
    };
    point_at(mid(10), mid(10));
    for (int i = 0; i < 2; ++i) frame(*prog);
    // What the window system was sent, present by present: the parts drawn over the last
    // frame must also show the frame drawn afresh.
    std::vector<Uint32> shown = pixels();
    screen = &shown;
    for (const auto& e : edits) {
        const GMAP& g = *prog->data->gmap;
        const unsigned full_before = g.full_draws, cells_before = g.cell_draws;
        e.edit(*prog);
        const std::vector<Uint32> got = pixels();
        if (e.cells > 0) {
            EXPECT_EQ(g.full_draws, full_before) << e.what << ": the kept picture was drawn whole";
            EXPECT_EQ(g.cell_draws - cells_before, e.cells) << e.what << ": cells drawn again";
        }
        plain_frame();
        const std::vector<Uint32> fresh = pixels();
        EXPECT_EQ(first_difference(got, fresh, prog->win_w), "") << e.what;
        EXPECT_EQ(first_difference(shown, fresh, prog->win_w), "") << e.what << ": what the window system was sent";
    }
    screen = nullptr;
}

// On the software renderer, whose window keeps the last frame, a change of the map, of
// the panel or of the pointer's highlight alone draws only the part that changed over
// what is on screen. Each row must be drawn that way, show the frame drawn afresh, and
// leave every pixel outside the part it names as it was (`part`: 'm' the map area, 'p'
// the panel, 0 either); the rectangles it sends to the window system, laid over what the
// window showed, must show the frame drawn afresh too, and cover no more than `sent_max`
// pixels where it is given: a cell is 40 × 40, a preview 100 × 100, the panel 200 × 600,
// so a panel sent whole fails every bound.
TEST_F(DefaultWorld, FramesDrawnOverTheLastShowTheFrameDrawnAfresh)
{
    ASSERT_TRUE(prog->data->gmap->keep_layer) << "not the software renderer";
    std::vector<MOBDATA>& mobs = prog->data->mem->mobs[0];
    for (const MOBDATA& m : {MOBDATA{1, 80, 112}, MOBDATA{0, 90, 120}, MOBDATA{3, -10, 300}}) mobs.push_back(m);

    const struct {
        const char* what;
        void (*change)(PROG&);
        char part;
        long sent_max;  // pixels; 0: not bounded here
    } changes[] = {
        // Two cells, and the lines naming the cell.
        {"highlight moved to the next cell", [](PROG& p) { point(p, mid(11), mid(10)); }, 0, 2 * 1600 + 4000},
        // The selected tile's line and preview.
        {"selected tile stepped: the panel alone", [](PROG& p) { key(p, SDLK_k); }, 'p', 10000 + 4000},
        // The cell, the line of its tile and the preview of the tile under the pointer.
        {"tile painted under the pointer", [](PROG& p) { click(p, mid(11), mid(10), SDL_BUTTON_LEFT); }, 0,
         1600 + 10000 + 2000},
        {"a cell away from the pointer undone: the map alone", [](PROG& p) {
             point(p, mid(2), mid(2));
             key(p, SDLK_z, KMOD_LCTRL);
         }, 0, 0},
        // The far cell and the highlight's two cells, each on its own, and the lines naming the cell.
        {"a cell far from the pointer changed as the highlight moves", [](PROG& p) {
             p.data->mem->map[0].tile[19][14] ^= 1;
             mark_cell(*p.data->mem, 0, 19, 14);
             point(p, mid(3), mid(2));
         }, 0, 1600 + 2 * 1600 + 4000},
        {"a mob selected: its highlight appears", [](PROG& p) {
             key(p, SDLK_m, KMOD_LALT);
             key(p, SDLK_i);
             click(p, 105, 145, SDL_BUTTON_LEFT);
         }, 0, 0},
        {"another mob selected: the mob highlight moves", [](PROG& p) { click(p, 10, 390, SDL_BUTTON_LEFT); }, 0, 0},
        {"the selected mob retyped: the map alone", [](PROG& p) { key(p, SDLK_k); }, 'm', 2 * 1600},
        {"the selected mob moved under two others", [](PROG& p) { click(p, 110, 150, SDL_BUTTON_RIGHT); }, 0, 0},
        {"a tile painted under the pointer in the map alone", [](PROG& p) {
             p.data->mem->map[0].tile[0][0] ^= 1;
             mark_cell(*p.data->mem, 0, 0, 0);
             frame(p);
         }, 'm', 1600},
    };
    point_at(mid(10), mid(10));
    for (int i = 0; i < 2; ++i) frame(*prog);
    std::vector<Uint32> shown = pixels();
    screen = &shown;
    const int map_w = prog->win_w - prog->panel_w;
    for (const auto& c : changes) {
        const std::vector<Uint32> before = pixels();
        const unsigned partial = prog->frame.partial, presents = prog->frame.presents;
        c.change(*prog);
        EXPECT_GT(prog->frame.partial, partial) << c.what << ": no frame drew only what changed";
        EXPECT_EQ(prog->frame.presents - presents, prog->frame.partial - partial) << c.what << ": a frame drawn whole";
        const std::vector<Uint32> got = pixels();
        if (c.part) {
            int outside = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                const bool in_map = static_cast<int>(i % static_cast<size_t>(prog->win_w)) < map_w;
                if (in_map != (c.part == 'm') && got[i] != before[i]) ++outside;
            }
            EXPECT_EQ(outside, 0) << c.what << ": pixels changed outside the part";
        }
        EXPECT_GT(prog->frame.sent_count, 0) << c.what << ": the whole window sent";
        long sent_px = 0;
        for (int i = 0; i < prog->frame.sent_count; ++i) sent_px += long{prog->frame.sent[i].w} * prog->frame.sent[i].h;
        if (c.sent_max > 0) {
            EXPECT_LE(sent_px, c.sent_max) << c.what << ": pixels sent";
        }
        plain_frame();
        const std::vector<Uint32> fresh = pixels();
        EXPECT_EQ(first_difference(got, fresh, prog->win_w), "") << c.what;
        EXPECT_EQ(first_difference(shown, fresh, prog->win_w), "") << c.what << ": what the window system was sent";
    }
    screen = nullptr;
}

TEST_F(DefaultWorld, AFrameWithNothingNewPresentsNothing)
{
    point_at(mid(4), mid(4));
    frame(*prog);
    const unsigned& presents = prog->frame.presents;
    const unsigned start = presents;
    for (int i = 0; i < 5; ++i) frame(*prog);
    EXPECT_EQ(presents, start) << "idle frames";

    // Each row changes what the window shows, or asks for its pixels again: one present.
    const struct {
        const char* what;
        void (*change)(PROG&);
    } changes[] = {
        {"the pointer over another cell", [](PROG&) {}},
        {"a tile painted", [](PROG& p) {
             p.data->mem->map[p.data->gmap->mapid].tile[0][0] ^= 1;
             mark_cell(*p.data->mem, p.data->gmap->mapid, 0, 0);
         }},
        {"a mob placed", [](PROG& p) {
             p.data->mem->mobs[p.data->gmap->mapid].push_back(MOBDATA{1, 10, 10});
             mark_mob(*p.data->mem, p.data->gmap->mapid, MOBDATA{1, 10, 10});
         }},
        {"the window exposed", [](PROG& p) {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_EXPOSED;
             e.window.windowID = SDL_GetWindowID(p.window);
             push_event(e);
         }},
        {"a message box closed", [](PROG& p) {
             p.show_box = [](SDL_Window*, const MESSAGE&) { return BOX_OK; };
             p.Tell(MESSAGE{SDL_MESSAGEBOX_INFORMATION, "saved", {}});
         }},
    };
    int x = 4;
    for (const auto& c : changes) {
        if (c.change == changes[0].change) point_at(mid(++x), mid(4));
        const unsigned before = presents;
        c.change(*prog);
        frame(*prog);
        frame(*prog);
        EXPECT_EQ(presents - before, 1u) << c.what;
    }
}

// An open palette, help or overview keeps its picture: idle frames present nothing, and
// each change of what it shows presents once.
TEST_F(DefaultWorld, OverlaysPresentOnlyWhatChanged)
{
    point_at(mid(4), mid(4));
    frame(*prog);
    const unsigned& presents = prog->frame.presents;
    const struct {
        const char* what;
        void (*change)(PROG&);
    } steps[] = {
        {"palette opened", [](PROG&) { push_key(SDLK_p); }},
        {"palette hovered", [](PROG& p) { point_at_(p, 200, 150); }},
        {"palette hovered elsewhere", [](PROG& p) { point_at_(p, 420, 330); }},
        {"palette closed", [](PROG&) { push_key(SDLK_p); }},
        {"help opened", [](PROG&) { push_key(SDLK_F1); }},
        {"help closed", [](PROG&) { push_key(SDLK_F1); }},
        {"overview opened", [](PROG&) { push_key(SDLK_TAB); }},
        {"overview hovered", [](PROG& p) { point_at_(p, 130, 95); }},
        {"overview's frame moved", [](PROG&) { push_key(SDLK_DOWN); }},
        {"a tile painted under the overview", [](PROG& p) {
             p.data->mem->map[0].tile[3][3] ^= 1;
             mark_cell(*p.data->mem, 0, 3, 3);
         }},
        {"overview closed", [](PROG&) { push_key(SDLK_TAB); }},
        {"copy armed", [](PROG&) { push_key(SDLK_g); }},
        {"copy begun", [](PROG& p) {
             point_at_(p, mid(1), mid(1));
             push_button(SDL_BUTTON_LEFT, true);
         }},
        {"copy stretched", [](PROG& p) { point_at_(p, mid(3), mid(2)); }},
        {"copy taken", [](PROG&) { push_button(SDL_BUTTON_LEFT, false); }},
        {"stamp preview shown", [](PROG&) { push_key(SDLK_v); }},
        {"stamp preview moved", [](PROG& p) { point_at_(p, mid(2), mid(1)); }},
        {"stamp put away", [](PROG&) { push_key(SDLK_v); }},
    };
    for (const auto& s : steps) {
        unsigned before = presents;
        s.change(*prog);
        frame(*prog);
        frame(*prog);
        EXPECT_EQ(presents - before, 1u) << s.what;
        before = presents;
        for (int i = 0; i < 5; ++i) frame(*prog);
        EXPECT_EQ(presents, before) << "idle frames after: " << s.what;
    }
}

//-----------------------------------------------------------------------------
// Allocations
//-----------------------------------------------------------------------------

TEST_F(DefaultWorld, SteadyFramesAllocateNothing)
{
    count_sdl_allocations();
    const struct {
        const char* what;
        int mapid, tileset;
        bool selected, kept;
    } cases[] = {
        {"map 0, opaque set", 0, 0, false, true},
        {"map 0, keyed set, a mob selected", 0, 1, true, true},
        {"map 17, keyed set, drawn every frame", 17, 1, false, false},
        {"map 0, a mob selected, drawn every frame", 0, 0, true, false},
    };
    for (const auto& c : cases) {
        prog->data->gmap->keep_layer = c.kept;
        prog->data->gmap->mapid = c.mapid;
        prog->data->mem->tileset = c.tileset;
        std::vector<MOBDATA>& mobs = prog->data->mem->mobs[c.mapid];
        prog->editor->mob = c.selected && !mobs.empty() ? &mobs.back() : nullptr;
        point_at(123, 87);
        for (int i = 0; i < 3; ++i) frame(*prog);  // the lines of the new map are rendered
        const long before = allocations;
        for (int i = 0; i < 30; ++i) frame(*prog);
        EXPECT_EQ(allocations - before, 0) << c.what << ": allocations in 30 frames";
    }
}

}  // namespace
