// The three-way merge of worlds: its laws over random worlds, the cases of cells,
// backgrounds and mobs one by one, and the reading of a side that must be whole.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "level_file_texts.h"
#include "memory.h"
#include "same_text.h"
#include "world_merge.h"

using namespace testsupport;

namespace {

using WORLD = std::unique_ptr<MEMORY>;

// Carries over only the maps and the mob lists. Anything else a MEMORY holds stays as a new one
// starts, so a test that comes to depend on another member must copy it here too.
WORLD copy_of(const MEMORY& w)
{
    WORLD out = std::make_unique<MEMORY>();
    for (int m = 0; m < MAP_COUNT; ++m) {
        out->map[m] = w.map[m];
        out->mobs[m] = w.mobs[m];
    }
    return out;
}

// A sparse random world: a few maps painted, a few mobs, on a small palette of ids and
// positions so that sides often meet on the same cell or record.
WORLD random_world(std::mt19937& rng)
{
    // A MEMORY is made on the heap, here and in the other helpers, and the unique_ptr owns it, so
    // worlds pass between helpers without being copied.
    WORLD w = std::make_unique<MEMORY>();
    std::uniform_int_distribution<int> map(0, MAP_COUNT - 1), col(0, MAP_COLS - 1), row(0, MAP_ROWS - 1),
        tile(0, 5), type(0, MOB_TYPES - 1), pos(0, 3);
    // The 200 draws are an upper bound on the painted cells: the same cell can be drawn twice, and
    // tile 0 is what a new world already holds.
    for (int i = 0; i < 200; ++i) w->map[map(rng)].tile[col(rng)][row(rng)] = tile(rng);
    for (int i = 0; i < 10; ++i) w->map[map(rng)].bg = tile(rng);
    // Mobs go only to maps 0..7, with types 0..2 and coordinates 0, 32, 64 or 96. So few possible
    // records make it likely that two sides touch the same one, and equal records can stand twice
    // in one list.
    for (int i = 0; i < 40; ++i) w->mobs[map(rng) % 8].push_back(MOBDATA{type(rng) % 3, pos(rng) * 32, pos(rng) * 32});
    return w;
}

// A side made from `base` by random edits, confined to maps m with m % 2 == parity when
// parity is 0 or 1 (two sides of other parities never meet), anywhere when it is -1.
WORLD edited(const MEMORY& base, std::mt19937& rng, int parity)
{
    // The edits go to a copy, so one base can serve several sides. The generator runs on from call
    // to call, which is why two sides made in a row from the same base and rng differ.
    WORLD w = copy_of(base);
    std::uniform_int_distribution<int> map(0, MAP_COUNT - 1), col(0, MAP_COLS - 1), row(0, MAP_ROWS - 1),
        tile(0, 5), pos(0, 3), what(0, 5);
    auto some_map = [&]() {
        // About five edits in six stay on maps 0..7, where random_world puts its mobs; the sixth
        // may fall on any map of the world.
        int m = map(rng) % 8;  // the maps that hold the mobs, often
        if (what(rng) == 0) m = map(rng);
        // Replaces the lowest bit of the map number: map 5 becomes 4 for parity 0 and stays 5 for
        // parity 1. The number cannot leave the world this way, as the count of maps is even.
        return parity < 0 ? m : (m & ~1) | parity;
    };
    for (int i = 0; i < 30; ++i) {
        const int m = some_map();
        std::vector<MOBDATA>& list = w->mobs[m];
        // Of the six values two paint a cell, and one each sets a background, adds a mob, removes
        // a mob or moves one. An edit may write the value already there, so a side can differ from
        // its base in fewer than 30 places.
        switch (what(rng)) {
        case 0: case 1: w->map[m].tile[col(rng)][row(rng)] = tile(rng); break;
        case 2: w->map[m].bg = tile(rng); break;
        // Keeps new mobs on the types 0..2 of random_world, so an added record can equal one that
        // is already in the base or added by the other side.
        case 3: list.push_back(MOBDATA{pos(rng) % 3, pos(rng) * 32, pos(rng) * 32}); break;
        case 4:
            // The test for an empty list comes first because a remainder by a size of zero is
            // undefined. On an empty list the edit is simply dropped.
            if (!list.empty()) list.erase(list.begin() + static_cast<long>(rng() % list.size()));
            break;
        default:
            // Only x changes, so the mob keeps its type and its y, and the merge can still
            // recognise it as a mob of the base that moved.
            if (!list.empty()) list[rng() % list.size()].x = pos(rng) * 32;
            break;
        }
    }
    return w;
}

// Worlds are compared by what the level writers make of them, so a difference shows up as lines of
// the level files.
std::string text(const MEMORY& w) { return maps_text(w) + mobs_text(w); }

struct MERGED {
    WORLD                       world;
    std::vector<MERGE_CONFLICT> conflicts;
};
// Merges into a new world, so no test can pass on values left over from an earlier merge. The
// result has to exist before the call, as merge_worlds fills it through a reference and returns
// only the conflicts.
MERGED merged(const MEMORY& base, const MEMORY& ours, const MEMORY& theirs)
{
    MERGED m{std::make_unique<MEMORY>(), {}};
    m.conflicts = merge_worlds(base, ours, theirs, *m.world);
    return m;
}

// One line per conflict, in the order the merge listed them; used in failure messages and to
// compare whole reports.
std::string conflicts_text(const std::vector<MERGE_CONFLICT>& list)
{
    std::string out;
    for (const MERGE_CONFLICT& c : list) out += conflict_line(c) + "\n";
    return out;
}

}  // namespace

//-----------------------------------------------------------------------------
// The laws, over random worlds
//-----------------------------------------------------------------------------

TEST(WorldMergeLaws, ASideOverAnUnchangedBaseIsThatSide)
{
    // The seed alone decides both the base and the edits, so a failure that names its seed can be
    // repeated with the same standard library.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        WORLD base = random_world(rng);
        WORLD side = edited(*base, rng, -1);
        // The same side is tried in both roles, since ours and theirs are not treated alike once
        // something conflicts. Here the other side equals the base, so no conflict may arise in
        // either role.
        for (bool side_is_ours : {true, false}) {
            MERGED m = side_is_ours ? merged(*base, *side, *base) : merged(*base, *base, *side);
            EXPECT_TRUE(m.conflicts.empty()) << "seed " << seed << "\n" << conflicts_text(m.conflicts);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", side is ours: " + std::to_string(side_is_ours));
            EXPECT_SAME_TEXT(text(*m.world), text(*side));
        }
    }
}

// The first merge has no change to take, so the base must come through whole. In the second both
// sides differ from the base in the same places, which fails any merge that calls every double
// change a conflict.
TEST(WorldMergeLaws, AWorldMergedWithItselfChangesNothing)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        WORLD w = random_world(rng);
        MERGED m = merged(*w, *w, *w);
        EXPECT_TRUE(m.conflicts.empty()) << "seed " << seed;
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_SAME_TEXT(text(*m.world), text(*w));
        // Two sides that made the same changes are that change.
        WORLD side = edited(*w, rng, -1);
        MERGED same = merged(*w, *side, *side);
        EXPECT_TRUE(same.conflicts.empty()) << "seed " << seed;
        EXPECT_SAME_TEXT(text(*same.world), text(*side));
    }
}

// Sides on maps of their own never conflict; sides anywhere often do. Either way the
// merge has the same result with the sides swapped where nothing conflicts, and every
// conflict is listed from both sides, with ours kept.
TEST(WorldMergeLaws, WithoutConflictsWhichSideIsOursDoesNotMatter)
{
    // Counts the seeds that took each path, so that the test cannot pass with one of them never
    // tried.
    int clean = 0, conflicting = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        WORLD base = random_world(rng);
        // Even seeds put ours on even maps and theirs on odd ones, which rules conflicts out. Odd
        // seeds let both sides edit anywhere.
        const bool apart = seed % 2 == 0;
        WORLD ours = edited(*base, rng, apart ? 0 : -1);
        WORLD theirs = edited(*base, rng, apart ? 1 : -1);
        MERGED ab = merged(*base, *ours, *theirs);
        MERGED ba = merged(*base, *theirs, *ours);
        // An ASSERT, because the loop below reads both lists with one index and would run past the
        // end of a shorter one.
        ASSERT_EQ(ab.conflicts.size(), ba.conflicts.size()) << "seed " << seed;
        if (apart) {
            EXPECT_TRUE(ab.conflicts.empty()) << "seed " << seed << "\n" << conflicts_text(ab.conflicts);
        }
        if (ab.conflicts.empty()) {
            ++clean;
            SCOPED_TRACE("seed " + std::to_string(seed));
            EXPECT_SAME_TEXT(text(*ab.world), text(*ba.world));
            continue;
        }
        ++conflicting;
        // Conflicts are paired by position, so this also requires that their order does not depend
        // on which side is ours.
        for (size_t i = 0; i < ab.conflicts.size(); ++i) {
            const MERGE_CONFLICT &c = ab.conflicts[i], &d = ba.conflicts[i];
            EXPECT_EQ(c.map, d.map) << "seed " << seed;
            // What one merge calls ours must be what the swapped merge calls theirs.
            EXPECT_EQ(c.ours, d.theirs) << "seed " << seed << ": " << conflict_line(c);
            // A cell or a background has one value to read back from the result. Other kinds of
            // conflict are compared only by map and by side here; the mob cases below check what
            // is kept.
            if (c.kind == MERGE_CONFLICT::KIND::CELL) {
                EXPECT_EQ(ab.world->map[c.map].tile[c.column][c.row], c.ours) << conflict_line(c);
            } else if (c.kind == MERGE_CONFLICT::KIND::BACKGROUND) {
                EXPECT_EQ(ab.world->map[c.map].bg, c.ours) << conflict_line(c);
            }
        }
    }
    EXPECT_GT(clean, 0);
    EXPECT_GT(conflicting, 0);  // the random sides do meet: the conflicting path was walked
}

//-----------------------------------------------------------------------------
// Cells, backgrounds and mobs, case by case
//-----------------------------------------------------------------------------

TEST(WorldMerge, CellsAndBackgroundsComeFromTheSideThatChangedThem)
{
    WORLD base = std::make_unique<MEMORY>();
    WORLD ours = copy_of(*base), theirs = copy_of(*base);
    ours->map[10].tile[4][5] = 12;    // the cells of the issue: two cells of one map
    theirs->map[10].tile[4][6] = 13;
    // Map 3 takes its background from one side and a cell from the other, so the two must be
    // merged apart and not as one whole map.
    ours->map[3].bg = 2;
    theirs->map[3].tile[0][0] = 7;
    ours->map[20].tile[1][1] = 9;     // the same change on both sides
    theirs->map[20].tile[1][1] = 9;
    MERGED m = merged(*base, *ours, *theirs);
    EXPECT_TRUE(m.conflicts.empty()) << conflicts_text(m.conflicts);
    EXPECT_EQ(m.world->map[10].tile[4][5], 12);
    EXPECT_EQ(m.world->map[10].tile[4][6], 13);
    EXPECT_EQ(m.world->map[3].bg, 2);
    EXPECT_EQ(m.world->map[3].tile[0][0], 7);
    EXPECT_EQ(m.world->map[20].tile[1][1], 9);

    // Both sides are edited further and merged again over the same empty base. The changes from
    // above still stand, so map 20, painted 9 on both sides, must again raise no conflict.
    theirs->map[10].tile[4][5] = 14;  // now both painted (4, 5), differently
    theirs->map[3].bg = 5;
    m = merged(*base, *ours, *theirs);
    // The conflicts come in order of map number: the background of map 3 is listed before the cell
    // of map 10. The places in the texts follow from number = X * 16 + Y, so map 10 is X 0, Y 10.
    ASSERT_EQ(m.conflicts.size(), 2u) << conflicts_text(m.conflicts);
    EXPECT_EQ(conflict_line(m.conflicts[0]), "map 3 (X 0, Y 3): background 0 in the base, 2 in ours (this branch), 5 in theirs (the branch merged in); ours kept");
    EXPECT_EQ(conflict_line(m.conflicts[1]),
              "map 10 (X 0, Y 10), column 4, row 5: tile 0 in the base, 12 in ours (this branch), 14 in theirs (the branch merged in); ours kept");
    EXPECT_EQ(m.world->map[10].tile[4][5], 12);
    EXPECT_EQ(m.world->map[3].bg, 2);
    EXPECT_EQ(m.world->map[10].tile[4][6], 13);  // the rest of the map is merged all the same
}

// B of the test below with x gone from 64 to 200 while type 2 and y 64 stay, so it can be matched
// to B in the base.
MOBDATA B_moved() { return MOBDATA{2, 200, 64}; }

TEST(WorldMerge, MobsAreMergedAsMultisetsPerMap)
{
    const MOBDATA A{1, 32, 32}, B{2, 64, 64}, C{3, 96, 96}, D{4, 128, 128};
    // Each variant differs from A in its place or in its type, never in both, which is what lets
    // the merge see it as A changed and not as a removal plus an unrelated addition. D differs
    // from A and B in both.
    const MOBDATA A_right{1, 64, 32}, A_down{1, 32, 96}, A_as_2{2, 32, 32}, A_as_3{3, 32, 32};  // A changed
    struct CASE {
        const char*          name;
        std::vector<MOBDATA> base, ours, theirs;
        std::vector<MOBDATA> want;
        size_t               conflicts;
    };
    // Where both sides change the list, the wanted one has the records surviving from the base
    // first, then the new ones by type: {A, B} with {A, C} and the reverse both give {A, B, C}.
    // Where theirs is the base, ours comes back in its own order. Equal records are counted: from
    // two of A, three in ours and one in theirs is one conflict, and ours keeps three.
    const CASE cases[] = {
        {"added on both sides", {A}, {A, B}, {A, C}, {A, B, C}, 0},
        {"the other order: the same list", {A}, {A, C}, {A, B}, {A, B, C}, 0},
        {"removed on one side, added on the other", {A, B}, {B}, {A, B, C}, {B, C}, 0},
        {"the same removed on both", {A, B}, {B}, {B}, {B}, 0},
        {"the same added on both", {A}, {A, D}, {A, D}, {A, D}, 0},
        {"moved on one side, another added on the other", {A, B}, {A, D}, {A, B, C}, {A, C, D}, 0},
        {"one side's own order is kept", {A, B}, {B, A}, {A, B}, {B, A}, 0},
        {"a copy added on one side, a copy removed on the other", {A, A}, {A, A, A}, {A}, {A, A, A}, 1},
        {"the same record added twice, once", {}, {A, A}, {A}, {A, A}, 1},
        // One mob of the base changed by both sides: the same change is one, two are a conflict.
        {"moved the same way on both sides", {A, B}, {A_right, B, C}, {A_right, B}, {B, A_right, C}, 0},
        {"moved on both sides, to two places", {A, B}, {A_right, B}, {A_down, B}, {B, A_right}, 1},
        {"retyped on both sides, two ways", {A}, {A_as_2}, {A_as_3}, {A_as_2}, 1},
        {"deleted by ours, moved by theirs", {A, B}, {B}, {A_down, B}, {B}, 1},
        {"moved by ours, deleted by theirs", {A, B}, {A_right, B}, {B}, {B, A_right}, 1},
        {"retyped by ours, moved by theirs, another added", {A}, {A_as_2}, {A_down, C}, {A_as_2, C}, 1},
        {"moved by one side, the other moved another", {A, B}, {A_right, B}, {A, B_moved()}, {A_right, B_moved()}, 0},
    };
    for (const CASE& c : cases) {
        WORLD base = std::make_unique<MEMORY>();
        WORLD ours = copy_of(*base), theirs = copy_of(*base);
        // All three lists are set because the sides were copied while the base was still empty.
        // The other maps hold no mobs, and as the whole mob text is compared, a record that
        // strayed to another map would show.
        base->mobs[7] = c.base, ours->mobs[7] = c.ours, theirs->mobs[7] = c.theirs;
        MERGED m = merged(*base, *ours, *theirs);
        MEMORY want;
        want.mobs[7] = c.want;
        EXPECT_EQ(mobs_text(*m.world), mobs_text(want)) << c.name;
        EXPECT_EQ(m.conflicts.size(), c.conflicts) << c.name << "\n" << conflicts_text(m.conflicts);
    }
    // Mobs placed on two different maps on two sides: both kept, each on its map.
    WORLD base = std::make_unique<MEMORY>();
    WORLD ours = copy_of(*base), theirs = copy_of(*base);
    ours->mobs[1].push_back(A);
    theirs->mobs[16].push_back(B);
    MERGED m = merged(*base, *ours, *theirs);
    // The file numbers maps by rows, Y * 16 + X, while the array goes by columns. A on map 1 (X 0,
    // Y 1) is therefore written as 16, B on map 16 (X 1, Y 0) as 1, and B comes first.
    EXPECT_EQ(mobs_text(*m.world), in_level_line_end("pnj(2,1,64,64);\npnj(1,16,32,32);\n"));
    EXPECT_TRUE(m.conflicts.empty());
}

TEST(WorldMerge, AMobConflictNamesTheRecordAndItsCounts)
{
    WORLD base = std::make_unique<MEMORY>();
    WORLD ours = copy_of(*base), theirs = copy_of(*base);
    base->mobs[17] = {{3, 100, 200}, {3, 100, 200}};
    // All copies are alike, so nothing tells which one was added or removed. The conflict can only
    // be given as counts: 2, 3 and 0.
    ours->mobs[17] = {{3, 100, 200}, {3, 100, 200}, {3, 100, 200}};
    theirs->mobs[17] = {};
    MERGED m = merged(*base, *ours, *theirs);
    ASSERT_EQ(m.conflicts.size(), 1u);
    EXPECT_EQ(conflict_line(m.conflicts[0]),
              "map 17 (X 1, Y 1): mob type 3 at (100, 200), how many: 2 in the base, 3 in ours (this branch), 0 in theirs (the branch merged in); ours kept");
    EXPECT_EQ(m.world->mobs[17].size(), 3u);

    // One mob moved by ours, deleted by theirs; another retyped two ways.
    base->mobs[17] = {{3, 100, 200}, {5, 0, 0}};
    // The first mob keeps type 3 and moves from y 200 to 232; the second keeps its place and
    // becomes type 6.
    ours->mobs[17] = {{3, 100, 232}, {6, 0, 0}};
    // The only record stands at (0, 0), so it is the type 5 mob retyped to 7. Nothing is left with
    // type 3 or at (100, 200), so that mob counts as deleted.
    theirs->mobs[17] = {{7, 0, 0}};
    m = merged(*base, *ours, *theirs);
    ASSERT_EQ(m.conflicts.size(), 2u) << conflicts_text(m.conflicts);
    EXPECT_EQ(conflicts_text(m.conflicts),
              "map 17 (X 1, Y 1): the mob type 3 at (100, 200) in the base: moved to (100, 232) in ours (this branch), deleted in "
              "theirs (the branch merged in); ours kept\n"
              "map 17 (X 1, Y 1): the mob type 5 at (0, 0) in the base: retyped to type 6 in ours (this branch), retyped to type 7 "
              "in theirs (the branch merged in); ours kept\n");
    // Every change made by theirs is in conflict here, so keeping ours leaves exactly the list of
    // ours.
    EXPECT_EQ(mobs_text(*m.world), mobs_text(*ours));
}

TEST(WorldMerge, TheResultMayBeASide)
{
    std::mt19937 rng(7);
    WORLD base = random_world(rng);
    WORLD ours = edited(*base, rng, 0), theirs = edited(*base, rng, 1);
    // The separate result is made first, because the next call writes over ours, which is one of
    // its inputs. The sides keep to maps of different parity, so nothing conflicts.
    MERGED apart = merged(*base, *ours, *theirs);
    // With the result and ours the same object, the merge must not overwrite anything of ours that
    // it has still to read.
    merge_worlds(*base, *ours, *theirs, *ours);
    EXPECT_SAME_TEXT(text(*ours), text(*apart.world));
}

//-----------------------------------------------------------------------------
// Reading a side whole
//-----------------------------------------------------------------------------

TEST(WorldMergeRead, OnlyAFileReadToItsEndIsASide)
{
    MEMORY painted;
    painted.map[10].tile[4][5] = 12;
    painted.mobs[16].push_back({1, 2, 3});
    // The writers' texts in LF (the Windows build writes CR LF), so the cuts and line
    // numbers below fall where they say on either.
    const std::string maps = replaced_all(maps_text(painted), "\r\n", "\n");
    const std::string mobs = replaced_all(mobs_text(painted), "\r\n", "\n");
    const std::string marked_maps =
        maps.substr(0, 400) + "<<<<<<< HEAD\n12\n=======\n0\n>>>>>>> other\n" + maps.substr(400);
    struct CASE {
        const char* name;
        LEVEL_FILE  kind;
        std::string text;
        bool        whole;
        std::string reason;  // a piece of it
    };
    const CASE cases[] = {
        {"the writer's map file", LEVEL_FILE::MAP, maps, true, ""},
        {"the writer's map file with CR LF line ends", LEVEL_FILE::MAP, replaced_all(maps, "\n", "\r\n"), true, ""},
        {"conflict markers in a CR LF map file", LEVEL_FILE::MAP, replaced_all(marked_maps, "\n", "\r\n"), false,
         "f:201: the conflict marker '<<<<<<< HEAD' of a merge left unresolved where a number belongs"},
        {"conflict markers in the map file", LEVEL_FILE::MAP, marked_maps, false,
         "f:201: the conflict marker '<<<<<<< HEAD' of a merge left unresolved where a number belongs: maps "
         "0..255 were not read"},
        {"conflict markers after where reading stops", LEVEL_FILE::MAP, "0\nx\n<<<<<<< HEAD\n", false,
         "f:2: 'x' where a number belongs: maps 0..255 were not read (the file holds conflict markers from a merge "
         "left unresolved, the first at line 3: '<<<<<<< HEAD')"},
        {"a map file that ends early", LEVEL_FILE::MAP, maps.substr(0, 700), false,
         "f:350: the file ends after 1 of 256 maps: maps 1..255 were not read"},
        {"an empty map file", LEVEL_FILE::MAP, "", false, "the file ends after 0 of 256 maps"},
        {"text after the last map", LEVEL_FILE::MAP, maps + "x\n", false, "text after the last map"},
        {"the writer's mob file", LEVEL_FILE::MOB, mobs, true, ""},
        {"the writer's mob file with CR LF line ends", LEVEL_FILE::MOB, replaced_all(mobs, "\n", "\r\n"), true, ""},
        {"an empty mob file", LEVEL_FILE::MOB, "", true, ""},
        {"conflict markers in the mob file", LEVEL_FILE::MOB, "<<<<<<< a\n" + mobs + "=======\n>>>>>>> b\n", false,
         "f:1: '<<<<<<<a' between the records is not a record (the file holds conflict markers"},
        {"a record cut short", LEVEL_FILE::MOB, mobs + "pnj(1,2", false, "f:2: a mob record cut short"},
        {"a record off the world", LEVEL_FILE::MOB, "pnj(1,300,0,0);\n", false, "map number 300, outside 0..255"},
    };
    for (const CASE& c : cases) {
        MEMORY w;
        std::string reason;
        EXPECT_EQ(read_level_whole_text(c.kind, "f", c.text, w, reason), c.whole) << c.name << ": " << reason;
        // Looks for the expected words anywhere in the reason. An empty expectation is found in
        // any text, so the whole files are judged only by the returned value.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << "\n got: " << reason << "\nwanted: " << c.reason;
    }
}

TEST(WorldMergeRead, TheKindOfAFileByItsNameElseItsText)
{
    struct CASE {
        const char* path;
        const char* text;
        LEVEL_FILE  want;
    };
    // A known name wins even over text of the other kind: data/level/0 holding a mob record is
    // still a map file. Only a name that tells nothing leaves it to the text, and there empty text
    // means mobs, the one kind that may be empty.
    const CASE cases[] = {
        {"data/level/0", "pnj(1,2,3,4);", LEVEL_FILE::MAP},
        {"data/level/0M", "0\n", LEVEL_FILE::MOB},
        {"/tmp/aBc123_0M", "0\n", LEVEL_FILE::MOB},
        {".merge_file_x", "pnj(1,2,3,4);", LEVEL_FILE::MOB},
        {".merge_file_x", "", LEVEL_FILE::MOB},
        {".merge_file_x", "0\n0\n", LEVEL_FILE::MAP},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(level_file_kind(c.path, c.text), c.want) << c.path << " holding '" << c.text << "'";
}

TEST(WorldMergeRead, ConflictMarkersAreWholeMarkerLines)
{
    const std::string text = "<<<<<<< HEAD\r\n1\n|||||||\n=======\n==========\n>>>>>>> x\n<<<<<<<<x\n a <<<<<<<\n>>>>>>>";
    const std::vector<CONFLICT_MARKER> got = find_conflict_markers(text);
    const std::vector<std::pair<int, std::string>> want = {
        {1, "<<<<<<< HEAD"}, {3, "|||||||"}, {4, "======="}, {6, ">>>>>>> x"}, {9, ">>>>>>>"}};
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].line, want[i].first) << i;
        EXPECT_EQ(got[i].text, want[i].second) << i;
    }
}
