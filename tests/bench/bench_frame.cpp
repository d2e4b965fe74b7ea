// bench_frame — the whole frame as the editor's shell draws it (PROG::Show: the map view,
// the side panel with its two previews and eight lines, present) after painting one tile,
// on the default pictures and font, with the software renderer at the start size, whose
// window keeps the last frame: the shell draws the painted cell's region, and the panel
// when the painted cell is the one under the pointer. Read it against
// BM_FrameClearPresentOnly of the same run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "bench_rig.h"
#include "map.h"
#include "memory.h"
#include "prog.h"

namespace {

namespace fs = std::filesystem;

const char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A scratch folder with the default pictures, the demo world and the font, current for as
// long as the session lives: the editor reads data/ and writes its log and lock there.
struct Session {
    fs::path old;
    fs::path root;
    PROG*    prog = nullptr;

    bool start(benchmark::State& state)
    {
        std::string folder, failed;
        if (!benchrig::draw_default_data(folder, failed)) return fail(state, failed);
        root = folder;
        const fs::path data = root / "data";
        std::error_code ec;
        fs::create_directories(data / "font", ec);
        if (ec || !fs::copy_file(DEJAVU, data / "font" / "0.ttf", ec) || ec)
            return fail(state, std::string("cannot use the font ") + DEJAVU);
        old = fs::current_path(ec);
        fs::current_path(root, ec);
        // The ground of the other drawing benchmarks: offscreen, software, no GL texture
        // behind the window. The environment still wins.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        prog = new PROG;
        if (!prog->Init()) return fail(state, "the editor did not start");
        return true;
    }
    bool fail(benchmark::State& state, const std::string& what)
    {
        state.SkipWithError((what + ": " + SDL_GetError()).c_str());
        return false;
    }
    ~Session()
    {
        if (prog) {
            prog->Close();
            delete prog;
        }
        std::error_code ec;
        if (!old.empty()) fs::current_path(old, ec);
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

// Map 0 full of tiles of the keyed set under 200 mobs, the pointer over the map so that
// the panel shows both previews. Each frame, the brush puts a new tile in the next cell
// (walking the map), then the shell draws and presents.
void BM_ShellFrameAfterPaintingOneTile(benchmark::State& state)
{
    Session s;
    if (s.start(state)) {
        MEMORY& mem = *s.prog->data->mem;
        s.prog->data->gmap->mapid = 0;
        MAPDATA& m = mem.map[0];
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) m.tile[x][y] = 1 + (x * MAP_ROWS + y) % (TILE_TYPES - 1);
        mem.tileset = 1;
        std::vector<MOBDATA>& mobs = mem.mobs[0];
        mobs.clear();
        unsigned seed = 1;
        for (int i = 0; i < 200; ++i) {
            seed = seed * 1103515245u + 12345u;
            mobs.push_back(MOBDATA{i % MOB_TYPES, static_cast<int>((seed >> 4) % 640u) - 16,
                                   static_cast<int>((seed >> 14) % 480u) - 16});
        }
        SDL_WarpMouseInWindow(s.prog->window, 123, 87);
        SDL_PumpEvents();
        s.prog->Show();
        int n = 0;
        for (auto _ : state) {
            const int cell = n++ % (MAP_COLS * MAP_ROWS);
            int& t = m.tile[cell / MAP_ROWS][cell % MAP_ROWS];
            t = t % (TILE_TYPES - 1) + 1;
            s.prog->Show();
        }
    }
}
BENCHMARK(BM_ShellFrameAfterPaintingOneTile)->Unit(benchmark::kMicrosecond);

}  // namespace
