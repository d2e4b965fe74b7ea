// The mob edits' own history (Alt+z, Alt+y) through the editor's dispatch, against a model:
// a std::deque of the world's mob lists before each edit, 64 deep, over random places,
// deletes, moves and retypes on a few maps, with map changes and Ctrl+r between them. Then
// what it never does: act on a mob that went another way, or let a selection outlive it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "map.h"
#include "memory.h"
#include "mob_history.h"
#include "prog.h"
#include "shell_fixture.h"
#include "support.h"
#include "tools.h"

using namespace testsupport;

namespace {

using WORLDMOBS = std::array<std::vector<MOBDATA>, MAP_COUNT>;

bool same(const WORLDMOBS& a, const WORLDMOBS& b)
{
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (a[m].size() != b[m].size()) return false;
        for (size_t i = 0; i < a[m].size(); ++i)
            if (a[m][i].id != b[m][i].id || a[m][i].x != b[m][i].x || a[m][i].y != b[m][i].y) return false;
    }
    return true;
}

std::string describe(const WORLDMOBS& w)
{
    std::ostringstream s;
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (w[m].empty()) continue;
        s << " map " << m << ":";
        for (const MOBDATA& b : w[m]) s << " {" << b.id << "," << b.x << "," << b.y << "}";
    }
    return s.str();
}

class MobHistory : public ShellTest {
protected:
    WORLDMOBS world() const
    {
        WORLDMOBS w;
        for (int m = 0; m < MAP_COUNT; ++m) w[m] = mem->mobs[m];
        return w;
    }
    void click(Uint8 which, int x, int y)
    {
        pointer(x, y);
        frame();
        push_button(which, true);
        push_button(which, false);
        frame();
    }
    // A window point over a mob's box, from its map pixels.
    static int over(int map_px) { return map_to_window(map_px + 8); }
    void select_mode(bool on)
    {
        if (editor->mob_edit != on) push_key(SDLK_u);
        frame();
    }
};

}  // namespace

TEST_F(MobHistory, UndoAndRedoFollowAModelOfWholeListsThroughMapChangesAndRereads)
{
    push_key(SDLK_s, KMOD_LCTRL);  // a level file for Ctrl+r to read
    push_key(SDLK_m, KMOD_LALT);
    frame();
    ASSERT_EQ(prog->data->mode, MODE_MOB);

    std::deque<WORLDMOBS> past;    // the model: the lists before each edit, oldest first
    std::vector<WORLDMOBS> future; // and before each undo, for the redos
    size_t deepest = 0;
    int undone = 0;
    std::mt19937 rng(30);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 600; ++step) {
        const WORLDMOBS before = world();
        const std::vector<MOBDATA>& here = mem->mobs[gmap->mapid];
        const int op = pick(10);
        std::string what;
        bool edit = false;
        if (op <= 1) {
            what = "place";
            select_mode(false);
            editor->mob_id = pick(MOB_TYPES);
            click(SDL_BUTTON_LEFT, 20 + pick(760), 20 + pick(560));
            edit = true;
        } else if (op == 2 && !here.empty()) {
            what = "delete";
            select_mode(false);
            const MOBDATA m = here[static_cast<size_t>(pick(static_cast<int>(here.size())))];
            click(SDL_BUTTON_RIGHT, over(m.x), over(m.y));
            edit = true;
        } else if ((op == 3 || op == 4) && !here.empty()) {
            select_mode(true);
            const MOBDATA m = here[static_cast<size_t>(pick(static_cast<int>(here.size())))];
            click(SDL_BUTTON_LEFT, over(m.x), over(m.y));
            EXPECT_NE(editor->mob, nullptr) << step;
            if (op == 3) {
                what = "move";
                click(SDL_BUTTON_RIGHT, 20 + pick(760), 20 + pick(560));
            } else {
                what = "retype";
                push_key(SDLK_k);
                frame();
            }
            edit = true;
        } else if (op == 5) {
            what = "map change";
            static const SDL_Keycode arrows[] = {SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN};
            push_key(arrows[pick(3)]);
            frame();
        } else if (op == 6 && step % 7 == 0) {
            what = "Ctrl+r";
            push_key(SDLK_r, KMOD_LCTRL);
            frame();
        } else if (op == 7 || op == 8) {
            what = "undo";
            push_key(SDLK_z, KMOD_LALT);
            frame();
            if (!past.empty()) {
                ++undone;
                future.push_back(before);
                EXPECT_TRUE(same(world(), past.back())) << step << " " << what << ": got" << describe(world())
                                                         << "; wanted" << describe(past.back());
                past.pop_back();
            } else {
                EXPECT_TRUE(same(world(), before)) << step << " " << what << ": nothing to undo";
            }
        } else {
            what = "redo";
            push_key(SDLK_y, KMOD_RALT);
            frame();
            if (!future.empty()) {
                past.push_back(before);
                EXPECT_TRUE(same(world(), future.back())) << step << " " << what << ": got" << describe(world())
                                                           << "; wanted" << describe(future.back());
                future.pop_back();
            } else {
                EXPECT_TRUE(same(world(), before)) << step << " " << what << ": nothing to redo";
            }
        }
        if (edit && !same(world(), before)) {
            past.push_back(before);
            if (past.size() > MOBHISTORY::DEPTH) past.pop_front();
            future.clear();
        }
        deepest = std::max(deepest, past.size());
        ASSERT_EQ(editor->mob_history.done_count(), past.size()) << step << " " << what;
        ASSERT_EQ(editor->mob_history.undone_count(), future.size()) << step << " " << what;
        if (HasFailure()) break;
    }
    EXPECT_EQ(deepest, MOBHISTORY::DEPTH) << "the walk filled the history";
    EXPECT_GT(undone, 50) << "and undid edits often";
    // Back to the start as deep as the history goes.
    while (!past.empty()) {
        push_key(SDLK_z, KMOD_LALT);
        frame();
        EXPECT_TRUE(same(world(), past.back()));
        past.pop_back();
    }
    push_key(SDLK_z, KMOD_LALT);
    frame();
    EXPECT_EQ(tools_note_text(*prog), "no mob edit to undo");
}

TEST_F(MobHistory, AnEditWhoseMobWentAnotherWayIsDroppedAndAnEditOutOfSightIsNamed)
{
    push_key(SDLK_m, KMOD_LALT);
    frame();
    click(SDL_BUTTON_LEFT, 100, 100);  // placed on map 0
    ASSERT_EQ(mem->mobs[0].size(), 1u);
    push_key(SDLK_RIGHT);
    frame();
    push_key(SDLK_z, KMOD_LALT);
    frame();
    EXPECT_TRUE(mem->mobs[0].empty());
    EXPECT_EQ(tools_note_text(*prog), "a placed mob undone on map 0 (X 0, Y 0): cell 2, 2 (map pixels 64, 64)");
    push_key(SDLK_y, KMOD_LALT);
    frame();
    ASSERT_EQ(mem->mobs[0].size(), 1u);
    // The mob changed outside the history (as a whole map pasted over it would): the undo
    // finds no such mob, changes nothing and drops the edit.
    mem->mobs[0][0].x += 3;
    push_key(SDLK_z, KMOD_LALT);
    frame();
    EXPECT_EQ(mem->mobs[0].size(), 1u);
    EXPECT_NE(tools_note_text(*prog).find("not undone"), std::string::npos) << tools_note_text(*prog);
    EXPECT_EQ(editor->mob_history.done_count(), 0u);
    EXPECT_EQ(editor->mob_history.undone_count(), 0u);

    // A selected mob whose placing is undone: the selection goes with it.
    push_key(SDLK_LEFT);
    frame();
    click(SDL_BUTTON_LEFT, 300, 300);
    push_key(SDLK_u);
    frame();
    click(SDL_BUTTON_LEFT, 300, 300);
    ASSERT_NE(editor->mob, nullptr);
    push_key(SDLK_z, KMOD_LALT);
    frame();
    EXPECT_EQ(editor->mob, nullptr);
    EXPECT_EQ(mem->mobs[0].size(), 1u);
}
