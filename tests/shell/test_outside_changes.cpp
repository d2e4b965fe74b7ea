// Level files that another program changes while the editor runs are never written over
// unseen: Ctrl+s asks, the tick and the window's focus tell once, and every answer leaves
// the files and the world as it says. A second editor on the same data folder is told
// who holds it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level_lock.h"
#include "level_read.h"
#include "level_save.h"
#include "message_box.h"
#include "session_fixture.h"

using namespace sessiontest;

namespace {

// Another program's version: a tile on map 1 and a mob there.
void theirs(MEMORY& w)
{
    w.map[1].tile[2][2] = 5;
    w.mobs[1].push_back({2, 100, 100});
}

}  // namespace

TEST_F(Session, CtrlSOverAFileChangedOutsideAsksAndEveryAnswerDoesWhatItSays)
{
    enum class FILES { THEIRS, OURS };
    enum class WORLD { OURS, THEIRS };
    const struct {
        const char*              name;
        bool                     edit;     // unsaved changes here
        const char*              answer;
        FILES                    files;    // what the level files hold after
        WORLD                    world;    // what the editor holds after
        bool                     kept;     // theirs kept beside the files
        bool                     set_aside;  // our changes in the recovery copy
    } cases[] = {
        {"nothing unsaved, Reload", false, "Reload", FILES::THEIRS, WORLD::THEIRS, false, false},
        {"nothing unsaved, Keep", false, "Keep", FILES::THEIRS, WORLD::OURS, false, false},
        {"nothing unsaved, the box closed", false, "", FILES::THEIRS, WORLD::OURS, false, false},
        {"unsaved, Save over it", true, "Save over it", FILES::OURS, WORLD::OURS, true, false},
        {"unsaved, Reload", true, "Reload", FILES::THEIRS, WORLD::THEIRS, false, true},
        {"unsaved, Cancel", true, "Cancel", FILES::THEIRS, WORLD::OURS, false, false},
        {"unsaved, the box closed", true, "", FILES::THEIRS, WORLD::OURS, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir case_dir;
        SetUp();
        start();
        if (c.edit) stroke(4, 4, 9);
        const LEVELTEXT ours = mem->level_text();
        others_write(theirs);
        const std::string their_map = read_text("data/level/0"), their_mob = read_text("data/level/0M");

        answers = {c.answer};
        if (c.kept) answers.push_back("OK");  // the notice of what was kept
        press(SDLK_s, KMOD_LCTRL);
        ASSERT_GE(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("data/level/0 was changed by another program"), std::string::npos)
            << shown[0].text;
        EXPECT_NE(shown[0].text.find("data/level/0M was changed by another program"), std::string::npos);
        EXPECT_EQ(shown[0].buttons, c.edit ? (std::vector<std::string>{"Save over it", "Reload", "Merge", "Cancel"})
                                           : (std::vector<std::string>{"Reload", "Keep"}));
        EXPECT_EQ(shown[0].enter, c.edit ? "Cancel" : "Reload") << "Enter never writes over theirs";

        if (c.files == FILES::OURS) {
            EXPECT_TRUE(read_text("data/level/0") == ours.map);
            EXPECT_EQ(read_text("data/level/0M"), ours.mob);
            EXPECT_FALSE(mem->unsaved());
        } else {
            EXPECT_TRUE(read_text("data/level/0") == their_map) << "the other program's file was written over";
            EXPECT_EQ(read_text("data/level/0M"), their_mob);
        }
        EXPECT_EQ(fs::exists("data/level/0.theirs"), c.kept);
        if (c.kept) {
            EXPECT_TRUE(read_text("data/level/0.theirs") == their_map) << "theirs, byte for byte";
            EXPECT_EQ(read_text("data/level/0M.theirs"), their_mob);
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_NE(shown[1].text.find("data/level/0.theirs"), std::string::npos) << shown[1].text;
        }
        EXPECT_EQ(mem->map[1].tile[2][2] == 5, c.world == WORLD::THEIRS);
        EXPECT_EQ(mem->map[0].tile[4][4] == 9, c.edit && c.world == WORLD::OURS);
        if (c.world == WORLD::THEIRS) {
            EXPECT_FALSE(mem->unsaved()) << "read again: nothing unsaved";
            EXPECT_EQ(mem->actions->count, 0) << "the history of the old world is gone";
            EXPECT_EQ(mem->mobs[1].size(), 1u) << "the mobs read afresh, not added to those held";
        }
        EXPECT_EQ(copy_there(), c.set_aside);
        if (c.set_aside) {
            EXPECT_EQ(copy_world()->map[0].tile[4][4], 9) << "this session's changes are in the copy";
            EXPECT_TRUE(fs::exists(MAP_COPY + ".base"));
        }

        // After a save over theirs the files are ours again; otherwise Ctrl+s asks again.
        shown.clear();
        if (c.files == FILES::OURS || c.world == WORLD::THEIRS) {
            press(SDLK_s, KMOD_LCTRL);
            EXPECT_TRUE(shown.empty()) << (shown.empty() ? "" : shown[0].text);
        } else {
            answers = {c.edit ? "Cancel" : "Keep"};
            press(SDLK_s, KMOD_LCTRL);
            EXPECT_EQ(shown.size(), 1u) << "every Ctrl+s over theirs asks";
            EXPECT_TRUE(read_text("data/level/0") == their_map);
        }
        stop();
        shown.clear();
    }
}

// A file that changes while the Ctrl+s box is open is not written over unseen: the box
// comes back naming it, and Save over it keeps the version the user was last shown.
TEST_F(Session, AFileChangedWhileTheCtrlSBoxIsOpenIsAskedAboutAgainAndKept)
{
    start();
    stroke(4, 4, 9);
    const std::string their_mob = read_text("data/level/0M") + "pnj(2,1,100,100);\r\n";
    write_text("data/level/0M", their_mob);  // only the mob file, by another program
    std::string their_map;
    while_shown = [&](const MESSAGE&) {
        if (!their_map.empty()) return;
        their_map = "2" + read_text("data/level/0").substr(1);  // map 0's background, while the box is up
        write_text("data/level/0.new", their_map);
        fs::rename("data/level/0.new", "data/level/0");
    };
    answers = {"Save over it", "Save over it", "OK"};
    press(SDLK_s, KMOD_LCTRL);
    while_shown = nullptr;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text.find("data/level/0 was"), std::string::npos) << "at first only the mob file changed";
    EXPECT_NE(shown[1].text.find("While that box was open"), std::string::npos) << shown[1].text;
    EXPECT_NE(shown[1].text.find("data/level/0 was changed by another program"), std::string::npos);
    EXPECT_TRUE(read_text("data/level/0.theirs") == their_map) << "the version written while the box was open";
    EXPECT_EQ(read_text("data/level/0M.theirs"), their_mob);
    EXPECT_FALSE(mem->unsaved());
    EXPECT_EQ(mem->map[0].tile[4][4], 9);
}

// Another program saves the map file while the editor reads the level files (at start,
// on Ctrl+r, on a Reload): what the editor read is not taken for that save, so the next
// Ctrl+s asks instead of writing over it.
TEST_F(Session, ASaveMadeWhileTheEditorReadsIsNotTakenForOurs)
{
    enum class WHEN { START, CTRL_R, RELOAD };
    const struct {
        const char* name;
        WHEN        when;
        const char* read_during;  // the file whose read the other program's save comes before
        int         reads_before;  // reads of that file the hook lets by first
    } cases[] = {
        {"at start, before the mob file is read", WHEN::START, "data/level/0M", 0},
        {"Ctrl+r, before the map file is read back", WHEN::CTRL_R, "data/level/0", 1},
        {"Reload, before the mob file is read", WHEN::RELOAD, "data/level/0M", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir case_dir;
        SetUp();
        shown.clear();
        std::string their_map;
        int reads = 0;
        const auto arm = [&] {
            before_level_read = [&](const std::string& path) {
                if (path != c.read_during || reads++ != c.reads_before) return;
                their_map = "2" + read_text("data/level/0").substr(1);
                write_text("data/level/0.new", their_map);
                fs::rename("data/level/0.new", "data/level/0");
            };
        };
        if (c.when == WHEN::START) arm();
        start();
        if (c.when == WHEN::CTRL_R) {
            arm();
            press(SDLK_r, KMOD_LCTRL);
        }
        if (c.when == WHEN::RELOAD) {
            arm();
            prog->ReloadLevel();
        }
        before_level_read = nullptr;
        ASSERT_FALSE(their_map.empty()) << "the hook never ran";
        ASSERT_TRUE(shown.empty()) << shown[0].text;
        stroke(4, 4, 9);
        answers = {"Cancel"};
        press(SDLK_s, KMOD_LCTRL);
        ASSERT_EQ(shown.size(), 1u) << "Ctrl+s wrote over the other program's save unasked";
        EXPECT_NE(shown[0].text.find("data/level/0 was changed by another program"), std::string::npos)
            << shown[0].text;
        EXPECT_EQ(read_text("data/level/0"), their_map);
        stop();
    }
}

TEST_F(Session, AChangeSeenOnTheTickOrTheFocusIsToldOnceForEachVersion)
{
    start();
    stroke(4, 4, 9);
    others_write(theirs);
    answers = {"Keep editing"};
    due_tick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("data/level/0 was changed by another program"), std::string::npos);
    EXPECT_NE(shown[0].text.find("unsaved changes"), std::string::npos) << shown[0].text;
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Keep editing", "Reload"}));
    EXPECT_EQ(shown[0].enter, "Keep editing");
    EXPECT_EQ(mem->map[0].tile[4][4], 9);

    due_tick();
    focus_back();
    EXPECT_EQ(shown.size(), 1u) << "the same version is not told again";

    others_write([](MEMORY& w) { w.map[1].tile[3][3] = 6; });
    answers = {"Keep editing"};
    focus_back();
    EXPECT_EQ(shown.size(), 2u) << "a newer version is";
    answers = {"Cancel"};
    press(SDLK_s, KMOD_LCTRL);
    EXPECT_EQ(shown.size(), 3u) << "and Ctrl+s still asks before writing over it";

    // Reload from the tick's box: the changes go to the copy first.
    others_write([](MEMORY& w) { w.map[1].tile[4][4] = 7; });
    answers = {"Reload"};
    due_tick();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(mem->map[1].tile[4][4], 7);
    EXPECT_EQ(mem->map[0].tile[4][4], 0);
    EXPECT_EQ(copy_world()->map[0].tile[4][4], 9);
    stop();

    // Nothing unsaved: the window's focus offers to read the files again.
    shown.clear();
    answers = {"Later"};  // the copy set aside above, offered at start
    start();
    ASSERT_EQ(shown.size(), 1u);
    others_write([](MEMORY& w) { w.map[2].tile[0][0] = 8; });
    answers = {"Reload"};
    focus_back();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{"Reload", "Keep"}));
    EXPECT_EQ(mem->map[2].tile[0][0], 8);
}

TEST_F(Session, ASecondEditorIsToldWhoHoldsTheLevelFilesAndMayQuitOrOpenAnyway)
{
    LEVEL_LOCK first;
    LOCK_HOLDER holder;
    std::string reason;
    ASSERT_TRUE(first.acquire(DATA_DIR, "tirna-tools", holder, reason)) << reason;

    for (const char* answer : {"Quit", ""}) {
        SCOPED_TRACE(answer);
        prog = new PROG;
        prog->show_box = [this](SDL_Window*, const MESSAGE& m) { return this->answer(m); };
        answers = {answer};
        EXPECT_FALSE(prog->Init());
        EXPECT_TRUE(prog->declined) << "Quit is the user's choice, not a failure";
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("tirna-tools (process " + std::to_string(platform::process_id()) + ") since "),
                  std::string::npos)
            << shown[0].text;
        EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Open anyway", "Quit"}));
        EXPECT_EQ(shown[0].enter, "Quit");
        stop();
        shown.clear();
    }

    // Opened anyway, it takes the lock at its next look once the other lets go, without a
    // box: an import then finds it the holder.
    for (const bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "the tick" : "the focus");
        if (!first.held()) {
            ASSERT_TRUE(first.acquire(DATA_DIR, "tirna-tools", holder, reason)) << reason;
        }
        answers = {"Open anyway"};
        start();
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_FALSE(prog->lock.held());
        const auto look = [&] { tick ? due_tick() : focus_back(); };
        look();
        EXPECT_FALSE(prog->lock.held()) << "the first editor still holds it";
        first.release();
        look();
        EXPECT_TRUE(prog->lock.held());
        EXPECT_EQ(shown.size(), 1u) << "taken quietly";
        ASSERT_TRUE(lock_held_by_other(DATA_DIR, holder));
        EXPECT_EQ(holder.pid, platform::process_id());
        stop();
        shown.clear();
    }

    first.release();
    shown.clear();
    start();
    EXPECT_TRUE(shown.empty()) << "the first editor asks nobody";
    EXPECT_TRUE(prog->lock.held());
    stop();
    EXPECT_FALSE(lock_held_by_other(DATA_DIR, holder)) << "the lock goes with the editor";
    EXPECT_FALSE(fs::exists(lock_file_path(DATA_DIR))) << "and leaves nothing behind";

    // No level folder yet: the lock is on the data folder all the same, and nothing is
    // made for it.
    fs::remove_all("data/level");
    start();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(prog->lock.held());
    EXPECT_FALSE(fs::exists("data/level"));
    stop();

    // No data folder to lock: the editor runs unlocked, without a box.
    fs::remove_all("data");
    start();
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(prog->lock.held());
}

// What a box shows: long lines wrapped at a word, a text too long cut at a line with the
// rest said to be in the debug log, and a name's control characters written out.
std::string repeated(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(BoxText, LongLinesWrapAtAWordLongTextsAreCutAndControlCharactersWrittenOut)
{
    const std::string word(30, 'w');
    std::string long_line;
    for (int i = 0; i < 10; ++i) long_line += word + " ";
    std::string many_lines;
    for (size_t i = 0; i < BOX_LINES + 5; ++i) many_lines += "line " + std::to_string(i) + "\n";
    const struct {
        const char* name;
        std::string text;
        bool        cut;
        std::string has;      // in the box's text
        std::string has_not;  // never in it
    } cases[] = {
        {"a short text", "data/level/0 was changed.", false, "data/level/0 was changed.", "\n"},
        {"a long line", long_line, false, word + " " + word + " " + word + "\n" + word, ""},
        {"a word longer than a line", std::string(BOX_LINE_CHARS + 10, 'x'), false,
         std::string(BOX_LINE_CHARS, 'x') + "\nxxxxxxxxxx", ""},
        {"too many lines", many_lines, true, "5 more lines: the whole text is in debug.txt",
         "line " + std::to_string(BOX_LINES) + "\n"},
        {"a word of two-byte characters, cut between characters", "x" + repeated("\xc3\xa9", 60), false,
         "x" + repeated("\xc3\xa9", 49) + "\n" + repeated("\xc3\xa9", 11), ""},
        {"a name with an escape and a line break of its own", "map \x1b[31mred\r", false, "map \\x1b[31mred\\x0d",
         "\x1b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool cut = false;
        const std::string shown = fit_box_text(c.text, cut);
        EXPECT_EQ(cut, c.cut);
        EXPECT_NE(shown.find(c.has), std::string::npos) << shown;
        if (!c.has_not.empty()) {
            EXPECT_EQ(shown.find(c.has_not), std::string::npos) << shown;
        }
        size_t longest = 0, start = 0;
        for (size_t at = 0; at <= shown.size(); ++at)
            if (at == shown.size() || shown[at] == '\n') {
                longest = std::max(longest, at - start);
                start = at + 1;
            }
        EXPECT_LE(longest, BOX_LINE_CHARS + 60) << "no line wider than the box";  // the cut's own line aside
        if (c.text == long_line) {
            std::string joined = shown;
            std::replace(joined.begin(), joined.end(), '\n', ' ');
            EXPECT_EQ(joined, long_line) << "every word whole, none lost";
        }
    }
}
