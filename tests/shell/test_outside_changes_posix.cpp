// Level files changed outside, where the other editor is a copy of this process (POSIX
// fork): its advisory locks are another process's, as a second editor's are.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "level_save.h"
#include "session_fixture.h"

using namespace sessiontest;

namespace {

// Another program's version: a tile on map 1 and a mob there.
void theirs(MEMORY& w)
{
    w.map[1].tile[2][2] = 5;
    w.mobs[1].push_back({2, 100, 100});
}

// A second editor, a process of its own, saves the world the level files hold, changed
// by `change`, through the same pair save; waits for it, at most a minute.
void another_editor_saves(const std::function<void(MEMORY&)>& change)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto w = std::make_unique<MEMORY>();
        w->quiet = true;
        std::istringstream maps(read_text("data/level/0")), mobs(read_text("data/level/0M"));
        w->read_maps(maps);
        w->read_mobs(mobs);
        change(*w);
        _exit(w->save_level("data/level/0", "data/level/0M") ? 0 : 1);
    }
    int status = -1;
    for (int waited_ms = 0; waited_ms < 60000; waited_ms += 2) {
        if (waitpid(child, &status, WNOHANG) == child) break;
        usleep(2000);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second editor's save failed";
}

}  // namespace

// Two editors saving close together: the second editor's whole save lands while this one's
// is under way, after its look before writing and before its renames. This save replaces
// nothing and asks; whatever the answer, the files are one whole pair and both editors'
// edits are somewhere: in the files, beside them, in the editor or in the recovery copy.
TEST_F(Session, ASaveThatAnotherEditorsSaveOvertookReplacesNothingAndAsks)
{
    const struct {
        const char* answer;
        bool        ours_saved;  // the files hold this editor's world after
        bool        merged;      // the files hold both editors' edits after
    } cases[] = {
        {"Save over it", true, false},
        {"Merge", false, true},
        {"Cancel", false, false},
        {"Reload", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ScratchDir case_dir;
        SetUp();
        start();
        stroke(4, 4, 9);  // this editor's edit, on map 0
        const LEVELTEXT ours = mem->level_text();
        before_last_look = [this] {
            before_last_look = nullptr;
            another_editor_saves(theirs);  // the other's edit, on map 1
        };
        answers = {c.answer};
        if (c.ours_saved || c.merged) answers.push_back("OK");  // what was kept
        if (c.merged) answers.push_back("OK");                  // what was merged
        press(SDLK_s, KMOD_LCTRL);
        before_last_look = nullptr;
        ASSERT_GE(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("this save replaced nothing"), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find("data/level/0 was changed by another program"), std::string::npos);
        EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Save over it", "Reload", "Merge", "Cancel"}));

        auto on_disk = std::make_unique<MEMORY>();
        std::istringstream maps(read_text("data/level/0")), mobs(read_text("data/level/0M"));
        on_disk->read_maps(maps);
        on_disk->read_mobs(mobs);
        if (c.merged) {
            EXPECT_EQ(on_disk->map[0].tile[4][4], 9) << "this editor's edit, merged";
            EXPECT_EQ(on_disk->map[1].tile[2][2], 5) << "the other editor's edit, kept";
            EXPECT_EQ(on_disk->mobs[1].size(), 1u);
            EXPECT_TRUE(fs::exists("data/level/0.theirs")) << "theirs kept beside, as for Save over it";
        } else if (c.ours_saved) {
            EXPECT_TRUE(read_text("data/level/0") == ours.map);
            EXPECT_EQ(read_text("data/level/0M"), ours.mob);
            auto kept = std::make_unique<MEMORY>();
            std::istringstream kmaps(read_text("data/level/0.theirs")), kmobs(read_text("data/level/0M.theirs"));
            kept->read_maps(kmaps);
            kept->read_mobs(kmobs);
            EXPECT_EQ(kept->map[1].tile[2][2], 5) << "the other editor's pair, kept whole beside";
            EXPECT_EQ(kept->mobs[1].size(), 1u);
        } else {
            EXPECT_EQ(on_disk->map[1].tile[2][2], 5) << "the other editor's pair stands, whole";
            EXPECT_EQ(on_disk->mobs[1].size(), 1u);
            EXPECT_EQ(on_disk->map[0].tile[4][4], 0);
            const bool in_editor = mem->map[0].tile[4][4] == 9;
            const bool in_copy = copy_there() && copy_world()->map[0].tile[4][4] == 9;
            EXPECT_TRUE(in_editor || in_copy) << "this editor's edit is still somewhere";
        }
        for (const auto& e : fs::directory_iterator("data/level"))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        stop();
        shown.clear();
    }
}

