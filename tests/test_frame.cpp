// The editor's whole frame on its default world (the pictures and demo world of
// tirna-mkdata): the map drawn one picture at a time with batched outlines, whether its
// picture is kept or drawn every frame, and the panel with kept lines give the pixels of
// the plain frame, drawn cell by cell and mob by mob with every line rendered anew; and a
// steady frame allocates nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "prog.h"
#include "support.h"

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
    // every line rendered from the font anew.
    void plain_frame()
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
// Allocations
//-----------------------------------------------------------------------------

// The body of the frame loop but its pause: the editor's whole per-frame path.
void frame(PROG& p)
{
    p.Input();
    p.hud->select = p.editor->select;
    p.Show();
}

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
