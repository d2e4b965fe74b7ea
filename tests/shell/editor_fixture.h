// editor_fixture — the world the editor tests share: a program context, a history, a
// map view and an editor wired to them, with no window, so that a tool's effect on the
// maps, the mob lists and the undo records can be read straight back.
#pragma once

#include <vector>

#include "editor.h"
#include "map.h"
#include "memory.h"
#include "prog.h"

namespace testsupport {

struct EditorWorld {
    PRGDATA data;
    MEMORY* mem = new MEMORY;  // on the heap: its 256 maps would crowd a test's stack
    GMAP    gmap;
    EDITOR  ed;

    // `mode` is PRGDATA::mode: 0 Map mode, 1 Mob mode.
    explicit EditorWorld(int mode = MODE_MAP)
    {
        mem->actions = new ACTIONMEM;
        mem->actions->create(nullptr);
        data.mem = mem;
        data.gmap = &gmap;
        data.mode = mode;
        ed.init_editor(&data);
    }
    ~EditorWorld()
    {
        mem->actions->destroy();
        delete mem->actions;
        mem->actions = nullptr;
        delete mem;
    }
    EditorWorld(const EditorWorld&) = delete;
    EditorWorld& operator=(const EditorWorld&) = delete;

    std::vector<MOBDATA>& mobs(int m) { return mem->mobs[m]; }
};

}  // namespace testsupport
