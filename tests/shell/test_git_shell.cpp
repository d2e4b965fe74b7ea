// The editor and the merge: the box at start for a level file read only in part (a git
// merge's conflict markers named as such), and the Merge answer of the Ctrl+s box for
// level files changed outside.
#include <gtest/gtest.h>

#include <string>

#include "level_file_texts.h"
#include "same_text.h"
#include "session_fixture.h"
#include "world_merge.h"

using namespace sessiontest;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class StartBox : public Session {
protected:
    // A start whose boxes are answered from `answers`; Init's result.
    bool start_answering()
    {
        prog = new PROG;
        prog->show_box = [this](SDL_Window*, const MESSAGE& m) { return answer(m); };
        const bool started = prog->Init();
        if (started) mem = prog->data->mem, editor = prog->editor;
        return started;
    }
    // A map file left by a merge: the markers at line 201, the two versions of a tile.
    void merge_left_markers()
    {
        MEMORY w;
        const std::string maps = replaced_all(maps_text(w), "\r\n", "\n");  // the cut counted in LF
        write_text("data/level/0", maps.substr(0, 400) + "<<<<<<< HEAD\n12\n=======\n13\n>>>>>>> other\n" +
                                       maps.substr(402));
    }
};

}  // namespace

TEST_F(StartBox, AMapFileWithConflictMarkersIsToldBeforeAnyEditingAndQuitQuits)
{
    merge_left_markers();
    const std::string before = read_text("data/level/0");
    answers = {"Quit"};
    EXPECT_FALSE(start_answering());
    EXPECT_TRUE(prog->declined);  // Quit at start is no failure
    ASSERT_EQ(shown.size(), 1u);
    const std::string& t = shown[0].text;
    for (const char* want :
         {"data/level/0 was read only in part: reading stopped at line 201, at the conflict marker '<<<<<<< HEAD'.",
          "The file holds conflict markers (lines 201, 203, 205): a git merge left it unresolved,\nwith both",
          "Not read: maps 0..255 (map 0 from its tile (13, 4) on), which start empty",
          "The first Ctrl+s over it keeps the file as it is now beside it (as data/level/0.orig",
          "tirna git-setup once in the repository, then\ngit checkout -m data/level/0;",
          "git checkout --ours or --theirs data/level/0"})
        EXPECT_TRUE(contains(t, want)) << "wanted: " << want << "\ngot: " << t;
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Open anyway", "Quit"}));
    EXPECT_EQ(shown[0].enter, "Quit");
    stop();
    EXPECT_SAME_TEXT(read_text("data/level/0"), before);
    EXPECT_FALSE(fs::exists("data/level/0.orig"));
}

// The mob file's records are all read between the markers; the box names the markers, and
// the first save keeps the file before writing both sides' records.
TEST_F(StartBox, AMobFileWithConflictMarkersIsToldThoughEveryRecordWasRead)
{
    write_text("data/level/0M", "pnj(1,0,10,20);\n<<<<<<< HEAD\npnj(2,0,30,40);\n=======\npnj(2,0,50,40);\n"
                                ">>>>>>> other\n");
    const std::string before = read_text("data/level/0M");
    answers = {"Open anyway", "OK"};
    ASSERT_TRUE(start_answering());
    ASSERT_EQ(shown.size(), 1u);
    for (const char* want : {"data/level/0M holds conflict markers (lines 2, 4, 6): a git merge left it unresolved",
                             "Its records were all read, those of both sides",
                             "keeps the file as it is now beside it (as data/level/0M.orig",
                             "git checkout -m data/level/0M"})
        EXPECT_TRUE(contains(shown[0].text, want)) << "wanted: " << want << "\ngot: " << shown[0].text;
    EXPECT_EQ(mem->mobs[0].size(), 3u);  // the records read as ever
    press(SDLK_s, KMOD_LCTRL);
    frame();
    EXPECT_SAME_TEXT(read_text("data/level/0M.orig"), before);
    EXPECT_EQ(read_text("data/level/0M"), in_level_line_end("pnj(1,0,10,20);\npnj(2,0,30,40);\npnj(2,0,50,40);\n"));
}

TEST_F(StartBox, OpenAnywayEditsWhatWasReadAndAMobFileCutShortIsToldToo)
{
    merge_left_markers();
    write_text("data/level/0M", "pnj(1,0,10,20);\npnj(2,0,x,5);\n" + std::string("pnj(3,0,30,40);\n").append(""));
    answers = {"Open anyway"};
    ASSERT_TRUE(start_answering());
    ASSERT_EQ(shown.size(), 1u);  // one box for both files
    EXPECT_TRUE(contains(shown[0].text, "data/level/0M was read only in part: reading stopped at line 2, at 'x,5);', "
                                        "inside a mob record."))
        << shown[0].text;
    EXPECT_TRUE(contains(shown[0].text, "Not read: the mob record at line 2 and 1 record after it")) << shown[0].text;
    EXPECT_EQ(mem->mobs[0].size(), 1u);

    // Nobody to answer (no box could be shown): the editor opens, the text on stderr.
    stop();
    shown.clear();
    answers = {"(failed)"};
    EXPECT_TRUE(start_answering());
}

TEST_F(Session, MergeOfCtrlSPutsThisSessionsChangesOntoTheOtherVersion)
{
    start();
    stroke(4, 4, 9);                      // ours: map 0, (4, 4)
    mem->mobs[0].push_back({4, 64, 64});  // and a mob
    others_write([](MEMORY& w) {
        w.map[1].tile[2][2] = 5;          // theirs: another map, a mob there
        w.mobs[1].push_back({2, 100, 100});
        w.map[0].tile[4][4] = 7;          // and the same cell, differently
    });
    const std::string their_map = read_text("data/level/0");
    answers = {"Merge", "OK", "OK"};
    press(SDLK_s, KMOD_LCTRL);
    frame();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"Save over it", "Reload", "Merge", "Cancel"}));
    EXPECT_EQ(shown[0].enter, "Cancel");
    EXPECT_TRUE(contains(shown[2].text, "1 conflict, changed differently on both sides, for which the editor's "
                                        "version (ours) is kept:\nmap 0 (X 0, Y 0), column 4, row 4: tile 0 in the "
                                        "base, 9 in ours (this session), 7 in theirs (the other version); ours kept"))
        << shown[1].text << "\n" << shown[2].text;

    MEMORY saved;
    std::string reason;
    ASSERT_TRUE(read_world_whole("data/level/0", "data/level/0M", saved, reason)) << reason;
    EXPECT_EQ(saved.map[0].tile[4][4], 9);
    EXPECT_EQ(saved.map[0].tile[0][0], 7);  // the hand-written file's own tile, in both
    EXPECT_EQ(saved.map[1].tile[2][2], 5);
    ASSERT_EQ(saved.mobs[1].size(), 1u);
    EXPECT_EQ(saved.mobs[0].size(), 2u);
    EXPECT_SAME_TEXT(read_text("data/level/0.theirs"), their_map);
    EXPECT_FALSE(mem->unsaved());
    EXPECT_EQ(mem->map[1].tile[2][2], 5);  // the editor holds what it saved
}

TEST_F(Session, MergeOverAVersionThatCannotBeReadWholeSavesNothing)
{
    MEMORY full;
    for (int m = 0; m < MAP_COUNT; ++m) full.map[m].tile[3][3] = 1;
    const std::string full_maps = replaced_all(maps_text(full), "\r\n", "\n");  // the cut counted in LF
    struct CASE {
        const char* name;
        const char* file;
        std::string text;    // what the other program left in it
        std::string reason;  // how the box names it
    };
    const CASE cases[] = {
        {"conflict markers in the mob file", "data/level/0M", "<<<<<<< HEAD\npnj(1,0,0,0);\n",
         "data/level/0M:1: '<<<<<<<HEAD' between the records is not a record"},
        {"a map file cut short", "data/level/0", full_maps.substr(0, 1000),
         "data/level/0:500: the file ends after 1 of 256 maps: maps 1..255 were not read"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("data");  // nothing of the case before: no recovery copy, no lock
        fs::create_directories("data/level");
        write_text("data/level/0", full_maps);
        write_text("data/level/0M", "");
        start();
        stroke(4, 4, 9);
        const std::string map_before = read_text("data/level/0");
        write_text(c.file, c.text);
        const std::string theirs = read_text(c.file);
        answers = {"Merge", "OK"};
        shown.clear();
        press(SDLK_s, KMOD_LCTRL);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(contains(shown[1].text, "The other version cannot be merged: it cannot be read whole:\n" + c.reason))
            << shown[1].text;
        EXPECT_SAME_TEXT(read_text(c.file), theirs);
        if (std::string(c.file) != "data/level/0") {
            EXPECT_SAME_TEXT(read_text("data/level/0"), map_before);
        }
        EXPECT_EQ(mem->map[10].tile[3][3], 1);  // the editor's world untouched
        EXPECT_TRUE(mem->unsaved());
        EXPECT_FALSE(fs::exists(std::string(c.file) + ".theirs"));
        stop();
    }
}
