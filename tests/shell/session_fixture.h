// session_fixture — an editor session under test: a PROG on the offscreen driver whose
// message boxes go through PROG::show_box to a recorder that answers from a list, with
// the input a user gives (keys, strokes of the brush, mob clicks) and the ways out.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "platform.h"
#include "prog.h"
#include "support.h"

namespace sessiontest {

using namespace testsupport;


inline const std::string MAP_COPY = "data/level/0.unsaved";
inline const std::string MOB_COPY = "data/level/0M.unsaved";

// A level as a person might have written it: CR LF line ends, a leading zero and a sign,
// only the first map, mob records with blanks. The writers put every one of these
// differently, yet right after loading nothing is unsaved.
inline std::string hand_written_maps()
{
    std::string text = "1\r\n+007\r\n";
    for (int i = 1; i < MAP_COLS * MAP_ROWS; ++i) text += "0\r\n";
    return text + "-\r\n";
}
inline const char HAND_WRITTEN_MOBS[] = "pnj( 3 , 0 , 64 , 64 );\r\n";

// The answer ids of the boxes, as the user sees the buttons.
inline int button_id(const MESSAGE& m, const std::string& label)
{
    for (const BOXBUTTON& b : m.buttons)
        if (b.text == label) return b.id;
    ADD_FAILURE() << "no button \"" << label << "\" in the box: " << m.text;
    return BOX_CLOSED;
}

inline uint64_t inode(const std::string& path)
{
    platform::STATUS st;
    int err = 0;
    return platform::status_of(path, false, st, err) ? st.ino : 0;
}

class Session : public ::testing::Test {
protected:
    // What a box shows, and how the test answers it: a button's label, "" to close the
    // box without a button, or "(failed)" for a box that could not be shown.
    struct Shown {
        Uint32                   kind;
        std::string              text;
        std::vector<std::string> buttons;
        std::string              enter;  // the button Enter presses; "" when none
    };

    void SetUp() override
    {
        fs::create_directories("data/level");
        write_text("data/level/0", hand_written_maps());
        write_text("data/level/0M", HAND_WRITTEN_MOBS);
    }
    void TearDown() override { stop(); }

    void start()
    {
        prog = new PROG;
        prog->show_box = [this](SDL_Window*, const MESSAGE& m) { return answer(m); };
        ASSERT_TRUE(prog->Init());
        mem = prog->data->mem;
        editor = prog->editor;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void stop()
    {
        if (!prog) return;
        prog->Close();
        delete prog;
        prog = nullptr;
    }
    // Escape, then the frame loop to its end, as a user leaves the editor.
    void leave_with(SDL_Keycode sym = SDLK_ESCAPE)
    {
        if (sym == SDLK_UNKNOWN) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            push(q);
        } else {
            key(sym);
        }
        prog->Main();
        stop();
    }

    int answer(const MESSAGE& m)
    {
        Shown s{m.kind, m.text, {}, ""};
        for (const BOXBUTTON& b : m.buttons) {
            s.buttons.push_back(b.text);
            if (b.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) s.enter = b.text;
        }
        shown.push_back(s);
        if (while_shown) while_shown(m);
        if (answers.empty()) {
            ADD_FAILURE() << "a box no test expected: " << m.text;
            return BOX_CLOSED;
        }
        const std::string a = answers.front();
        answers.pop_front();
        if (a == "") return BOX_CLOSED;
        if (a == "(failed)") return BOX_FAILED;
        if (a == "OK" && m.buttons.empty()) return BOX_OK;
        return button_id(m, a);
    }

    void push(SDL_Event e) { push_event(e); }
    void key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key(sym, mod); }
    void button(Uint8 which, bool down) { push_button(which, down); }
    void pointer(int x, int y)
    {
        SDL_WarpMouseInWindow(prog->window, x, y);
        SDL_PumpEvents();
    }
    void frame()
    {
        prog->Input();
        prog->hud->select = editor->select;
        prog->Show();
    }
    void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
    {
        key(sym, mod);
        frame();
    }
    // One stroke of the brush (or the eraser) on cell (x, y) of the map shown.
    void stroke(int x, int y, int tile, bool erase = false)
    {
        editor->select = tile;
        pointer(x * 40 + 20, y * 40 + 20);
        frame();
        button(erase ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, true);
        frame();
        frame();
        button(erase ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, false);
        frame();
    }
    // A click of Mob mode's place or delete at window (x, y), back in Map mode after.
    void mob_click(int x, int y, bool remove)
    {
        press(SDLK_m, KMOD_LALT);
        pointer(x, y);
        frame();
        button(remove ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, true);
        frame();
        press(SDLK_m, KMOD_LALT);
    }

    // The recovery tick, to the end of the copy's write it starts.
    void tick()
    {
        prog->KeepRecoveryCopy();
        prog->FinishCopy();
    }
    // The tick as the frame loop runs it when due: a look at the level files, then the
    // copy, to the end of its write.
    void due_tick()
    {
        prog->recovery.next_tick = 0;
        prog->Tick();
        prog->FinishCopy();
    }
    // The window back in front, as after a switch to another program.
    void focus_back()
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        e.window.windowID = SDL_GetWindowID(prog->window);
        push(e);
        frame();
    }
    // Another program replaces the level files (by a rename, as the writers do): the
    // world they held, changed by `change`.
    void others_write(const std::function<void(MEMORY&)>& change)
    {
        auto w = std::make_unique<MEMORY>();
        w->quiet = true;
        std::istringstream maps(read_text("data/level/0")), mobs(read_text("data/level/0M"));
        w->read_maps(maps);
        w->read_mobs(mobs);
        change(*w);
        ASSERT_TRUE(w->save_level("data/level/0", "data/level/0M")) << w->save_error;
    }
    // The way out as Escape or the window's close takes it: the user is there to answer.
    bool leave_asked()
    {
        prog->quit_asked = true;
        return prog->Leave();
    }

    bool copy_there() const { return fs::exists(MAP_COPY) || fs::exists(MOB_COPY); }
    // What the copy holds, read the tolerant way.
    std::unique_ptr<MEMORY> copy_world() const
    {
        auto w = std::make_unique<MEMORY>();
        std::istringstream maps(read_text(MAP_COPY)), mobs(read_text(MOB_COPY));
        w->read_maps(maps);
        w->read_mobs(mobs);
        return w;
    }
    // A previous session that painted tile 9 at (4, 4) of map 0 and left with Escape.
    void earlier_session_left_a_copy()
    {
        start();
        mem->map[0].tile[4][4] = 9;
        leave_with();
        ASSERT_TRUE(fs::exists(MAP_COPY));
        ASSERT_TRUE(fs::exists(MOB_COPY));
    }

    ScratchDir               dir;
    PROG*                    prog   = nullptr;
    MEMORY*                  mem    = nullptr;
    EDITOR*                  editor = nullptr;
    std::vector<Shown>       shown;
    std::deque<std::string>  answers;
    // Called with each box as it is shown, before it is answered: what happens while it is open.
    std::function<void(const MESSAGE&)> while_shown;
};


}  // namespace sessiontest
