// The world in a real git repository: tirna git-setup puts the drivers to work, git merges
// two branches' level files through tirna merge-driver, and git diff shows them through
// tirna textconv. git is the peer; each test makes its own scratch repository.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "git_commands.h"
#include "level_file_texts.h"
#include "memory.h"
#include "same_text.h"
#include "support.h"
#include "tirna_run.h"
#include "tirna.h"
#include "world_merge.h"

using namespace testsupport;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// git in the scratch folder, its output; the status through `status`.
std::string git(const std::vector<std::string>& args, int* status = nullptr)
{
    // run_git's own result is dropped here, so a failed command shows only through `status`. A
    // caller that passes none goes on with whatever was printed.
    std::string out;
    run_git(".", args, out, status);
    return out;
}

// A scratch repository set up by tirna git-setup, with a world committed on main: one
// mob on map 0, and everything else empty.
class GitRepo : public ::testing::Test {
protected:
    // The order counts: the repository needs its identity before a commit can be made, because the
    // global config is out of play. The setup runs before the commit so that the files it writes
    // are part of the base, and every branch made from main carries them. A fatal failure or a
    // skip in here keeps the test body from running.
    void SetUp() override
    {
        // Neither the user's nor the system's git config plays a part.
        setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        int status = 0;
        std::string out;
        // Skipped only when git could not be run at all, which is a false result with a negative
        // status. A git that ran and failed does not count as missing.
        if (!run_git(".", {"--version"}, out, &status) && status < 0) GTEST_SKIP() << "git is not installed";
        // The branch is named outright because branch() starts from "main", and git's default name
        // for a first branch can differ.
        git({"init", "-q", "-b", "main", "."});
        git({"config", "user.email", "t@example.org"});
        git({"config", "user.name", "t"});
        base.mobs[0].push_back({1, 10, 10});
        save(base);
        const RUN setup = tirna({"git-setup", ".", "--tirna", TIRNA_EXE});
        ASSERT_EQ(setup.status, 0) << setup.err;
        commit("base");
    }

    // Writes both level files into the working tree and commits nothing. The diff tests stop here
    // on purpose, so that the change is still uncommitted when git or tirna looks at it.
    static void save(const MEMORY& w)
    {
        write_text(map_file_path(), maps_text(w));
        write_text(mob_file_path(), mobs_text(w));
    }
    // Stages everything that is not ignored, new files and deletions included. Neither status is
    // looked at, so a commit that fails shows only in the expectations that follow.
    static void commit(const std::string& what)
    {
        git({"add", "-A"});
        git({"commit", "-q", "-m", what});
    }
    // A branch from main with the world `w` committed on it.
    void branch(const std::string& name, const MEMORY& w)
    {
        // Starting from main, not from the branch checked out, keeps earlier branches and merges
        // out of this one. The new branch stays checked out, so the last one made is "ours" in the
        // merge that follows, and the one named to git merge is "theirs".
        git({"checkout", "-q", "-b", name, "main"});
        save(w);
        commit(name);
    }
    // A fresh copy of the base's tiles and mobs for one branch to change. Two sides made this way
    // differ from the base, and from each other, only by the edits a test makes on them.
    std::unique_ptr<MEMORY> side() const
    {
        auto w = std::make_unique<MEMORY>();
        // The comma joins both assignments into the one loop body.
        for (int m = 0; m < MAP_COUNT; ++m) w->map[m] = base.map[m], w->mobs[m] = base.mobs[m];
        return w;
    }

    ScratchDir dir;
    // What main holds, and so the merge base of all the branches. No test changes it after SetUp,
    // otherwise side() would no longer start from what was committed.
    MEMORY     base;
};

}  // namespace

// Each branch changes both files, because git calls a merge driver only for a file that both sides
// changed in different ways. The two painted cells are neighbours in one column of map 10, rows 5
// and 6, so the merge has to go cell by cell and not by whole maps.
TEST_F(GitRepo, BranchesPaintingOneMapAndPlacingMobsOnTwoMapsMergeCleanly)
{
    auto a = side(), b = side();
    a->map[10].tile[4][5] = 12;
    a->mobs[16].push_back({2, 20, 20});
    b->map[10].tile[4][6] = 13;
    b->mobs[1].push_back({3, 30, 30});
    branch("a", *a);
    branch("b", *b);
    // Starts at a value that is no success, so that a run that sets no status cannot pass for a
    // clean merge.
    int status = -1;
    git({"merge", "-q", "a", "-m", "merged"}, &status);
    ASSERT_EQ(status, 0) << git({"status"});

    MEMORY merged;
    std::string reason;
    ASSERT_TRUE(read_world_whole(map_file_path(), mob_file_path(), merged, reason)) << reason;
    EXPECT_EQ(merged.map[10].tile[4][5], 12);
    EXPECT_EQ(merged.map[10].tile[4][6], 13);
    // One mob came from a, one from b and one from the base. The exact counts also show that the
    // base's mob, which both sides hold, was not doubled.
    EXPECT_EQ(merged.mobs[16].size(), 1u);
    EXPECT_EQ(merged.mobs[1].size(), 1u);
    EXPECT_EQ(merged.mobs[0].size(), 1u);
    CHECK_INPUT input;
    // The scratch repository is given level files and no pictures, so the check is run without
    // them.
    input.pictures = false;
    const CHECK_RESULT checked = check_world(input);
    // The message is evaluated only when the expectation fails, that is when there is a first
    // finding, so front() is not called on an empty list.
    EXPECT_TRUE(checked.findings.empty()) << finding_line(checked.findings.front());
    EXPECT_FALSE(std::filesystem::exists(conflict_report_path(map_file_path())));
}

// Branch b is checked out when a is merged in, so 13 is ours and 12 is theirs. The edit of cell
// (0, 0) on b alone shows that a conflict in one cell does not stop the rest of the map from being
// merged.
TEST_F(GitRepo, TheSameCellOnBothBranchesIsAConflictInAWholeFileAndAReport)
{
    auto a = side(), b = side();
    a->map[10].tile[4][5] = 12;
    b->map[10].tile[4][5] = 13;
    b->map[10].tile[0][0] = 7;  // merged all the same
    branch("a", *a);
    branch("b", *b);
    int status = -1;
    git({"merge", "-q", "a", "-m", "merged"}, &status);
    // git merge ends with 1 when it stops at a conflict, and "UU" in the short status marks a path
    // that both sides modified and that is still unmerged.
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(contains(git({"status", "--short"}), "UU data/level/0")) << git({"status"});

    MEMORY merged;
    std::string reason, text;
    // The raw text is asked for as well as the world: the file must be readable whole and also
    // hold no marker lines, since the conflict is told in the report beside it.
    ASSERT_TRUE(read_level_whole(LEVEL_FILE::MAP, map_file_path(), merged, reason, &text)) << reason;
    EXPECT_TRUE(find_conflict_markers(text).empty());
    EXPECT_EQ(merged.map[10].tile[4][5], 13);  // ours: the branch merged into
    EXPECT_EQ(merged.map[10].tile[0][0], 7);
    const std::string report = read_text(conflict_report_path(map_file_path()));
    // Map 10 lies at X 10 / 16 = 0 and Y 10 % 16 = 10. The base says 0 because no tile was painted
    // there.
    EXPECT_TRUE(contains(report, "map 10 (X 0, Y 10), column 4, row 5: tile 0 in the base, 13 in ours (this branch), 12 in theirs (the branch merged in)"))
        << report;
}

TEST_F(GitRepo, MobsAddedOnOneMapOnBothBranchesAreBothKeptAndTwinCountsAreAConflict)
{
    auto a = side(), b = side();
    a->mobs[0].push_back({2, 20, 20});
    b->mobs[0].push_back({3, 30, 30});
    // The list was the base's mob followed by the new one, so erasing the first leaves only type
    // 3. Branch a keeps the base's mob unchanged, so the removal on b wins without a conflict.
    b->mobs[0].erase(b->mobs[0].begin());  // the base's mob removed on one branch only
    branch("a", *a);
    branch("b", *b);
    int status = -1;
    git({"merge", "-q", "a", "-m", "merged"}, &status);
    ASSERT_EQ(status, 0) << git({"status"});
    // The whole text is compared, so the order of the records is held fixed too, and the removed
    // type 1 must not come back.
    EXPECT_EQ(read_text(mob_file_path()), "pnj(2,0,20,20);\npnj(3,0,30,30);\n");

    // The same record twice on one branch, once on the other: the count is a conflict.
    auto c = side(), d = side();
    c->mobs[0].push_back({4, 40, 40});
    c->mobs[0].push_back({4, 40, 40});
    d->mobs[0].push_back({4, 40, 40});
    // Both new branches start from main again, so nothing of the merge above is in them. With d
    // checked out last, ours holds the record once and theirs twice, against none in the base.
    branch("c", *c);
    branch("d", *d);
    git({"merge", "-q", "c", "-m", "merged"}, &status);
    EXPECT_EQ(status, 1);
    const std::string report = read_text(conflict_report_path(mob_file_path()));
    EXPECT_TRUE(contains(report, "map 0 (X 0, Y 0): mob type 4 at (40, 40), how many: 0 in the base, 1 in ours (this branch), 2 in "
                                 "theirs (the branch merged in); ours kept"))
        << report;
}

// The world is saved but not committed, so git diff compares the working file with the committed
// one, both turned into readable text by textconv. One changed tile must then show as one row out
// and one row in.
TEST_F(GitRepo, AOneTileChangeIsAOneLineDiffUnderItsMapsName)
{
    struct CASE {
        int map, column, row;
    };
    // Row 0 is the one nearest its map's heading, and git looks for the hunk header's text only
    // above the hunk's first context line. Map 255 is the last of the 256. Each case starts from a
    // new side(), so the tile of the case before is gone.
    for (const CASE c : {CASE{10, 4, 5}, CASE{37, 0, 0}, CASE{255, 19, 14}}) {
        auto w = side();
        w->map[c.map].tile[c.column][c.row] = 42;
        save(*w);
        const std::string diff = git({"diff", "-U3", "--", map_file_path()});
        int minus = 0, plus = 0;
        std::string hunk;
        // Goes through the output line by line. Without a final line end, `end` is npos: substr
        // then takes the rest, and `at` is set to the size, which ends the loop.
        for (size_t at = 0; at < diff.size();) {
            const size_t end = diff.find('\n', at);
            const std::string line = diff.substr(at, end - at);
            // The "---" and "+++" lines name the files and are left out of the counts. An empty
            // line is harmless, as line[0] of an empty string is the null character.
            if (line.rfind("@@", 0) == 0) hunk = line;
            else if (line[0] == '-' && line.rfind("---", 0) != 0) ++minus;
            else if (line[0] == '+' && line.rfind("+++", 0) != 0) ++plus;
            at = end == std::string::npos ? diff.size() : end + 1;
        }
        // For map 37 this gives X 37 / 16 = 2 and Y 37 % 16 = 5.
        const std::string where = "map " + std::to_string(c.map) + " (X " + std::to_string(c.map / 16) + ", Y " +
                                  std::to_string(c.map % 16) + ")";
        EXPECT_EQ(minus, 1) << where << "\n" << diff;
        EXPECT_EQ(plus, 1) << where << "\n" << diff;
        EXPECT_TRUE(contains(hunk, where)) << "got the hunk header " << hunk << ", wanted " << where;
        // Row numbers are padded to two places: row 5 is looked for as "+row  5 |" and row 14 as
        // "+row 14 |".
        EXPECT_TRUE(contains(diff, "+row " + std::string(c.row < 10 ? " " : "") + std::to_string(c.row) + " |"))
            << diff;
    }
}

TEST_F(GitRepo, SetUpTwiceChangesNothingAndADryRunNothingAtAll)
{
    // Both files as SetUp's run of git-setup left them, the measure for every later comparison
    // here.
    const std::string attributes = read_text(".gitattributes"), ignore = read_text(".gitignore");
    const RUN again = tirna({"git-setup", ".", "--tirna", TIRNA_EXE});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(contains(again.out, "nothing to change")) << again.out;
    EXPECT_EQ(read_text(".gitattributes"), attributes);
    EXPECT_EQ(read_text(".gitignore"), ignore);

    // A file of the user's own is completed, its lines kept; a dry run only tells.
    write_text(".gitattributes", "*.png binary");
    // With one setting removed, the dry run has a config change to announce besides the missing
    // attribute lines.
    git({"config", "--local", "--unset", "merge.tirna.driver"});
    const RUN dry = tirna({"git-setup", ".", "--dry-run", "--tirna", TIRNA_EXE});
    EXPECT_EQ(dry.status, 0);
    EXPECT_TRUE(contains(dry.out, "would add to ./.gitattributes: data/level/0 diff=tirna merge=tirna")) << dry.out;
    EXPECT_TRUE(contains(dry.out, "would set git config merge.tirna.driver")) << dry.out;
    EXPECT_EQ(read_text(".gitattributes"), "*.png binary");
    // git config --get prints nothing for a key that is not set, so the empty output shows that
    // the dry run left it unset.
    EXPECT_EQ(git({"config", "--local", "--get", "merge.tirna.driver"}), "");
    ASSERT_EQ(tirna({"git-setup", ".", "--tirna", TIRNA_EXE}).status, 0);
    // The user's line had no line end. The first "\n" closes it and the second leaves a blank line
    // before the lines added.
    EXPECT_EQ(read_text(".gitattributes"), "*.png binary\n\n" + attributes);
    EXPECT_TRUE(contains(git({"check-attr", "merge", "--", mob_file_path()}), "merge: tirna"));
    // Names of files that may lie beside the level files and must not be committed. check-ignore
    // judges by the path, so none of them has to exist.
    for (const char* kept : {"data/level/0.unsaved", "data/level/0M.theirs.2", "debug.txt", "data/level/0.tmp",
                             "data/level/0M.tmp", "data/level/0M.tmp-1a2b", "data/level/0.pair-1a2b", "data/level/lock",
                             "data/level/0.unsaved.base", "data/level/0M.conflicts"}) {
        int status = -1;
        git({"check-ignore", "-q", kept}, &status);
        EXPECT_EQ(status, 0) << kept << " is not ignored";
    }
    int status = -1;
    // Status 1 is git's answer for a path that is not ignored. The patterns that catch "0M.tmp"
    // and its like must not take in the level file they are named after.
    git({"check-ignore", "-q", "data/level/0M"}, &status);
    EXPECT_EQ(status, 1) << "the mob file itself is ignored";
}

TEST(GitSetup, OutsideARepositoryNothingIsWritten)
{
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    ScratchDir dir;
    std::string out;
    int status = 0;
    if (!run_git(".", {"--version"}, out, &status) && status < 0) GTEST_SKIP() << "git is not installed";
    // Keeps git from searching upwards past the scratch folder. Otherwise a repository that
    // happens to enclose the temporary folder would be found, and the command would have one to
    // set up.
    setenv("GIT_CEILING_DIRECTORIES", dir.path().parent_path().c_str(), 1);
    const RUN r = tirna({"git-setup", "."});
    // The environment belongs to the whole process, so the limit would stay in force for the tests
    // that run after this one.
    unsetenv("GIT_CEILING_DIRECTORIES");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.err, "not in a git repository")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(".gitattributes"));
}

//-----------------------------------------------------------------------------
// The merge driver and the readable form on their own
//-----------------------------------------------------------------------------

TEST(MergeDriver, ASideThatCannotBeReadWholeLeavesOursAsItWas)
{
    // The driver is called directly, without git: base, ours, theirs, then the level file's name
    // in the repository. The result goes into the "ours" file, and status 2 means that no merge
    // was made. The last argument tells a map file from a mob file, names the file in messages and
    // places the conflict report.
    ScratchDir dir;
    MEMORY w;
    const std::string maps = maps_text(w);
    write_text("base", maps);
    write_text("theirs", maps);
    write_text("ours", "<<<<<<< HEAD\n" + maps);
    write_text("data/level/0.conflicts", "data/level/0: 1 conflict of an earlier merge\n");
    const RUN r = tirna({"merge-driver", "base", "ours", "theirs", "data/level/0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(std::filesystem::exists("data/level/0.conflicts"));  // no report of another merge stays
    EXPECT_TRUE(contains(r.err, "ours (this branch) cannot be read whole")) << r.err;
    EXPECT_TRUE(contains(r.err, "conflict marker '<<<<<<< HEAD'")) << r.err;
    EXPECT_SAME_TEXT(read_text("ours"), "<<<<<<< HEAD\n" + maps);

    // A side cut short lacks maps: merged, the maps it lacks would be emptied.
    MEMORY full;
    // A tile on every map, so that maps lost from the cut side would be seen as emptied and not
    // pass for unchanged.
    for (int m = 0; m < MAP_COUNT; ++m) full.map[m].tile[3][3] = 1;
    const std::string full_maps = maps_text(full);
    write_text("base", full_maps);
    write_text("ours", full_maps);
    write_text("theirs", full_maps.substr(0, 1000));
    const RUN cut = tirna({"merge-driver", "base", "ours", "theirs", "data/level/0"});
    EXPECT_EQ(cut.status, 2) << cut.out;
    EXPECT_TRUE(contains(cut.err, "theirs")) << cut.err;
    EXPECT_TRUE(contains(cut.err, "data/level/0 of the branch merged in:500: the file ends after 1 of 256 maps: maps 1..255 were not read")) << cut.err;
    EXPECT_SAME_TEXT(read_text("ours"), full_maps);

    // A side that is not there is named by its role, not by git's temporary file.
    const RUN gone = tirna({"merge-driver", "base", "ours", "no-such-file", "data/level/0"});
    EXPECT_EQ(gone.status, 2);
    EXPECT_TRUE(contains(gone.err, "data/level/0 of the branch merged in cannot be read (")) << gone.err;

    // Mob files: both sides added a mob, the base is empty (a file both sides made).
    write_text("base", "");
    write_text("ours", "pnj(1,0,0,0);\n");
    write_text("theirs", "pnj(2,3,0,0);\n");
    const RUN m = tirna({"merge-driver", "base", "ours", "theirs", "data/level/0M"});
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(read_text("ours"), "pnj(1,0,0,0);\npnj(2,3,0,0);\n");
}

// The merge is written in ours' line end, whatever the other sides hold: a repository of
// CR LF files (a Windows user's) keeps every line as it was but those the merge changed.
TEST(MergeDriver, TheMergeKeepsOursLineEnd)
{
    // `ours` is the line end of our side and `others` that of both the base and theirs. In the two
    // mixed cases every line differs in its bytes between the sides, though only a few values were
    // changed.
    const struct {
        const char*      name;
        const char*      file;  // as git names it
        std::string_view ours, others;
    } cases[] = {
        {"a CR LF map file", "data/level/0", LINE_END_CRLF, LINE_END_CRLF},
        {"a CR LF mob file", "data/level/0M", LINE_END_CRLF, LINE_END_CRLF},
        {"CR LF ours, LF theirs and base", "data/level/0", LINE_END_CRLF, LINE_END_LF},
        {"LF ours, CR LF theirs and base", "data/level/0M", LINE_END_LF, LINE_END_CRLF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // A case tries one kind of file only. This picks both the text written for the sides and
        // the one expected.
        const bool map = std::string(c.file) == "data/level/0";
        MEMORY base, ours, theirs, merged;
        for (MEMORY* w : {&base, &ours, &theirs, &merged}) w->mobs[0].push_back({1, 10, 10});
        // Each change is made on its side and on `merged` alike, so `merged` is built up as the
        // expected result. The two sides touch different maps, so there is no conflict.
        ours.map[3].tile[1][1] = merged.map[3].tile[1][1] = 5;      // ours changes map 3
        theirs.map[9].tile[2][2] = merged.map[9].tile[2][2] = 7;    // theirs map 9
        ours.mobs[4].push_back({2, 1, 1}), merged.mobs[4].push_back({2, 1, 1});
        theirs.mobs[8].push_back({3, 2, 2}), merged.mobs[8].push_back({3, 2, 2});
        const auto text = [map](const MEMORY& w, std::string_view end) {
            return map ? map_text(w, end) : w.mob_file_text(end);
        };
        write_text("base", text(base, c.others));
        write_text("ours", text(ours, c.ours));
        write_text("theirs", text(theirs, c.others));
        const RUN r = tirna({"merge-driver", "base", "ours", "theirs", c.file});
        EXPECT_EQ(r.status, 0) << r.err;
        // Compared as bytes, so a single line left with the others' line end would fail.
        EXPECT_SAME_TEXT(read_text("ours"), text(merged, c.ours));
    }
}

TEST(Textconv, WhatTheEditorDoesNotReadFollowsAsItStands)
{
    ScratchDir dir;
    MEMORY w;
    // Both values are single digits, which keeps each line of the text at two characters; the cut
    // below counts on that.
    w.map[0].bg = 3;
    w.map[0].tile[2][1] = 5;
    const std::string maps = maps_text(w);
    write_text("0", maps.substr(0, 2 * 302 * 2) + "<<<<<<< HEAD\n7\n=======\n8\n>>>>>>> b\n");
    const RUN r = tirna({"textconv", "0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(contains(r.out, "map 0 (X 0, Y 0) background 3\n\ncolumn   0  1  2")) << r.out;
    // tile[2][1] is column 2, row 1: the third number in the line of row 1.
    EXPECT_TRUE(contains(r.out, "row  1 |  0  0  5  0")) << r.out;
    EXPECT_TRUE(contains(r.out, "not read by the editor: 0 from line 605, map 2 on, with conflict markers, as it "
                                "stands:\n<<<<<<< HEAD\n7\n"))
        << r.out;

    // The second field of a record is the map's number in the mob file, which is not the editor's
    // map number: number 1 is X 1, Y 0, and that is map 16. The output goes by map, so the later
    // record, on map 0, comes first.
    write_text("0M", "pnj(1,1,2,3);\n<<<<<<< HEAD\npnj(4,0,5,6);\n");
    const RUN m = tirna({"textconv", "0M"});
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.out,
              "map 0 (X 0, Y 0), number 0 in the mob file\nmap 0: mob type 4 at (5, 6)\n\n"
              "map 16 (X 1, Y 0), number 1 in the mob file\nmap 16: mob type 1 at (2, 3)\n\n"
              "not read by the editor: lines of 0M, with conflict markers, as they stand:\n<<<<<<< HEAD\n");
}

//-----------------------------------------------------------------------------
// tirna check: what a merge left unresolved, and mobs twice in one place
//-----------------------------------------------------------------------------

TEST(CheckMergeLeftovers, ConflictMarkersAreErrorsAtTheirLinesAndTwinMobsWarnings)
{
    ScratchDir dir;
    MEMORY w;
    const std::string maps = maps_text(w);
    struct CASE {
        const char* name;
        std::string maps, mobs;
        // code:line of each finding, in order
        std::vector<std::string> want;
    };
    const std::string marked = "<<<<<<< HEAD\n" + maps + "=======\n" + maps + ">>>>>>> b\n";
    const CASE cases[] = {
        {"markers in the map file", marked, "", {"merge-conflict:1", "read-stop:1", "merge-conflict:77314",
                                                   "merge-conflict:154627"}},
        {"markers in the mob file", maps, "<<<<<<< HEAD\npnj(1,0,0,0);\n=======\npnj(2,0,0,0);\n>>>>>>> b\n",
         {"merge-conflict:1", "merge-conflict:3", "merge-conflict:5"}},
        {"markers of the diff3 style", maps, "<<<<<<< a\n||||||| base\n=======\n>>>>>>> b\n",
         {"merge-conflict:1", "merge-conflict:2", "merge-conflict:3", "merge-conflict:4"}},
        // Out of order, so that the records are read with a report.
        {"twin mobs on one map", maps, "pnj(1,5,0,0);\npnj(1,0,32,32);\npnj(1,5,0,0);\npnj(1,5,0,0);\npnj(2,5,0,0);\n",
         {"mob-order:2", "duplicate-mob:3", "duplicate-mob:4"}},
        {"the same record on two maps is no twin", maps, "pnj(1,0,0,0);\npnj(1,1,0,0);\n", {}},
    };
    for (const CASE& c : cases) {
        write_text("0", c.maps);
        write_text("0M", c.mobs);
        CHECK_INPUT input;
        input.map_file = "0";
        input.mob_file = "0M";
        input.pictures = false;
        const CHECK_RESULT r = check_world(input);
        std::vector<std::string> got;
        std::string lines;
        for (const FINDING& f : r.findings) {
            got.push_back(f.code + ":" + std::to_string(f.line));
            lines += finding_line(f) + "\n";
        }
        // The whole lists are compared, so a finding too many or in another order fails as well.
        // The printed lines are there to explain a failure.
        EXPECT_EQ(got, c.want) << c.name << "\n" << lines;
    }
    // The lines as printed.
    write_text("0M", "pnj(1,5,0,0);\npnj(3,0,100,200);\npnj(3,0,100,200);\n<<<<<<< HEAD\n");
    // The map file is still the one from the last case, without markers, so the findings looked
    // for below all come from the mob file.
    const RUN r = tirna({"check", "--map-file", "0", "--mob-file", "0M", "--data", "none"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "0M:3: warning: mob type 3 at (100, 200) a second time on its map, as on line 2: the "
                                "game shows two in one place (map 0) [duplicate-mob]"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "0M:4: error: conflict marker '<<<<<<< HEAD' left by a merge: the file holds versions "
                                "of both sides, and the editor skips the markers"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "(tirna git-setup once in the repository, then git checkout -m 0M)")) << r.out;
}

// Twin records in a file otherwise as the editor writes it: check_world's quick pass over
// such files (clean_as_written) gives way to the full check, which warns of them.
TEST(CheckMergeLeftovers, TwinMobsInAFileAsTheEditorWritesIt)
{
    ScratchDir dir;
    write_text("0", maps_text(MEMORY{}));
    write_text("0M", "pnj(1,5,0,0);\npnj(1,5,0,0);\n");
    CHECK_INPUT input;
    input.map_file = "0";
    input.mob_file = "0M";
    input.pictures = false;
    const CHECK_RESULT r = check_world(input);
    // Must stop the test when it fails, because the next line reads the first finding.
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].code + ":" + std::to_string(r.findings[0].line), "duplicate-mob:2");
}

TEST_F(GitRepo, DiffReadsARevisionThroughGit)
{
    auto w = side();
    w->map[10].tile[4][5] = 12;
    w->mobs[0].clear();
    save(*w);
    const RUN now = tirna({"diff", "--rev", "HEAD"});
    // Status 1 says that the two worlds differ; 2, further down, that a side could not be read or
    // found.
    EXPECT_EQ(now.status, 1) << now.err;
    EXPECT_EQ(now.out, "map 0 (X 0, Y 0):\n  mob removed: type 1 at (10, 10)\nmap 10 (X 0, Y 10):\n"
                       "  cell column 4, row 5: 0 -> 12\n"
                       "2 maps changed: 1 cell, 0 backgrounds, 0 mobs added, 1 removed, 0 moved, 0 retyped\n");
    commit("painted");
    // The painted world is committed by now, so both sides come from revisions: HEAD~1 is the base
    // and HEAD the change.
    const RUN revs = tirna({"diff", "--rev", "HEAD~1", "--rev", "HEAD", "--json"});
    EXPECT_EQ(revs.status, 1) << revs.err;
    write_text(map_file_path(), "<<<<<<< HEAD\n" + maps_text(*w));
    commit("a merge left unresolved");
    const RUN marked = tirna({"diff", "--rev", "HEAD"});
    EXPECT_EQ(marked.status, 2);
    EXPECT_TRUE(contains(marked.err, "HEAD:data/level/0:1: reading stops here, in a file with conflict markers"))
        << marked.err;
    const RUN none = tirna({"diff", "--rev", "no-such-branch"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("no-such-branch is not a revision"), std::string::npos) << none.err;
}
