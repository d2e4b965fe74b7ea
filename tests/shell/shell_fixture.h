// shell_fixture — the whole editor as the input tests drive it: a PROG started in a scratch
// folder on the offscreen window, its event queue empty, and one pass of the frame loop.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "prog.h"
#include "support.h"

namespace testsupport {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("data/level");
        open_editor();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The editor closed and started again on the same folder, as a user's next run.
    void restart()
    {
        prog->Close();
        delete prog;
        open_editor();
    }
    void open_editor()
    {
        prog = new PROG;
        ASSERT_TRUE(prog->Init());
        mem = prog->data->mem;
        gmap = prog->data->gmap;
        editor = prog->editor;
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        if (prog) prog->Close();
        delete prog;
    }

    void pointer(int x, int y)
    {
        SDL_WarpMouseInWindow(prog->window, x, y);
        SDL_PumpEvents();
    }
    // One pass of the frame loop, without its tick and pause.
    void frame() { prog->Frame(); }
    int& tile(int m, int x, int y) { return mem->map[m].tile[x][y]; }

    ScratchDir dir;
    PROG*   prog   = nullptr;
    MEMORY* mem    = nullptr;
    GMAP*   gmap   = nullptr;
    EDITOR* editor = nullptr;
};

}  // namespace testsupport
