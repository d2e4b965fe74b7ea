// A recovery copy restored over a newer save, merged against its base known only by its
// print: what each side changed on a map both changed is kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "copy_base.h"
#include "data_paths.h"
#include "restore_merge.h"
#include "same_text.h"
#include "support.h"

using namespace testsupport;

TEST(RestoreMerge, WhatEachSideChangedOnAMapBothChangedIsKept)
{
    using EDIT = std::function<void(MEMORY&)>;
    struct CASE {
        const char* name;
        EDIT        copy, save;
        EDIT        want;        // the base changed to what the merge should give
        bool        whole;       // a part taken whole from the copy
        size_t      conflicts;
    };
    const CASE cases[] = {
        {"tiles in the copy, two mobs in the save",
         [](MEMORY& w) { w.map[2].tile[1][1] = 3; },
         [](MEMORY& w) { w.mobs[2].push_back({1, 0, 0}), w.mobs[2].push_back({2, 64, 0}); },
         [](MEMORY& w) { w.map[2].tile[1][1] = 3, w.mobs[2] = {{5, 9, 9}, {1, 0, 0}, {2, 64, 0}}; }, false, 0},
        {"two cells of one map",
         [](MEMORY& w) { w.map[2].tile[1][1] = 3; },
         [](MEMORY& w) { w.map[2].tile[5][5] = 4, w.map[2].bg = 1; },
         [](MEMORY& w) { w.map[2].tile[1][1] = 3, w.map[2].tile[5][5] = 4, w.map[2].bg = 1; }, false, 0},
        {"the same cell on both sides, and another",
         [](MEMORY& w) { w.map[2].tile[1][1] = 3; },
         [](MEMORY& w) { w.map[2].tile[1][1] = 4, w.map[2].tile[5][5] = 4; },
         [](MEMORY& w) { w.map[2].tile[1][1] = 3, w.map[2].tile[5][5] = 4; }, false, 1},
        {"a mob added on each side",
         [](MEMORY& w) { w.mobs[2].push_back({1, 0, 0}); },
         [](MEMORY& w) { w.mobs[2].push_back({2, 64, 0}); },
         [](MEMORY& w) { w.mobs[2] = {{5, 9, 9}, {1, 0, 0}, {2, 64, 0}}; }, false, 0},
        {"a mob the copy removed and the save kept, past telling: the copy's list",
         [](MEMORY& w) { w.mobs[2].clear(); },
         [](MEMORY& w) { w.mobs[2].push_back({2, 64, 0}), w.map[2].tile[0][0] = 1; },
         [](MEMORY& w) { w.mobs[2].clear(), w.map[2].tile[0][0] = 1; }, true, 0},
    };
    for (const CASE& c : cases) {
        auto base = std::make_unique<MEMORY>();
        base->mobs[2].push_back({5, 9, 9});
        base->map[7].tile[3][3] = 2;
        auto copy = std::make_unique<MEMORY>(), now = std::make_unique<MEMORY>(), want = std::make_unique<MEMORY>();
        for (MEMORY* w : {copy.get(), now.get(), want.get()})
            for (int m = 0; m < MAP_COUNT; ++m) w->map[m] = base->map[m], w->mobs[m] = base->mobs[m];
        c.copy(*copy);
        c.save(*now);
        c.want(*want);
        now->map[9].tile[0][0] = 6;   // a map of the save's alone
        want->map[9].tile[0][0] = 6;
        const RESTORE_MERGE r = merge_restore(print_world(*base), *copy, *now);
        SCOPED_TRACE(c.name);
        EXPECT_SAME_TEXT(now->level_text().map, want->level_text().map);
        EXPECT_SAME_TEXT(now->level_text().mob, want->level_text().mob);
        EXPECT_EQ(r.whole, c.whole ? std::vector<int>{2} : std::vector<int>{}) << c.name;
        EXPECT_EQ(r.merged, c.whole ? std::vector<int>{} : std::vector<int>{2}) << c.name;
        EXPECT_EQ(r.conflicts.size(), c.conflicts) << c.name;
    }
}

// With the base world kept beside the copy, the merge is against it: ten cells of the
// copy's and five of the save's on one map, past what the hashes can tell, are all kept,
// as is a mob the save added where the copy removed one. Base files that are not the
// world of the base's print are not trusted: the merge falls back on the hashes.
TEST(RestoreMerge, AgainstTheBaseWorldKeptBesideTheCopyEveryChangeOfEachSideIsKept)
{
    enum class WAS { KEPT, NONE, CHANGED, MAP_ONLY };
    const struct {
        const char* name;
        WAS         was;
    } cases[] = {{"kept", WAS::KEPT}, {"none: a copy made before", WAS::NONE},
                 {"changed by hand", WAS::CHANGED}, {"the map file's only", WAS::MAP_ONLY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directories(level_dir_path());
        auto base = std::make_unique<MEMORY>();
        base->mobs[2] = {{5, 9, 9}};
        auto copy = std::make_unique<MEMORY>(), now = std::make_unique<MEMORY>(), want = std::make_unique<MEMORY>();
        for (MEMORY* w : {copy.get(), now.get(), want.get()})
            for (int m = 0; m < MAP_COUNT; ++m) w->map[m] = base->map[m], w->mobs[m] = base->mobs[m];
        for (MEMORY* w : {copy.get(), want.get()}) {
            for (int i = 0; i < 10; ++i) w->map[2].tile[i][0] = 3;
            w->mobs[2].clear();
        }
        for (MEMORY* w : {now.get(), want.get()}) {
            for (int i = 0; i < 5; ++i) w->map[2].tile[i][14] = 4;
            w->mobs[2].push_back({1, 64, 0});
        }
        LEVELTEXT was = base->level_text();
        if (c.was == WAS::CHANGED) was.map.replace(was.map.find('0'), 1, "1");
        if (c.was != WAS::NONE) write_text(copy_was_map_path(), was.map);
        if (c.was == WAS::KEPT || c.was == WAS::CHANGED) write_text(copy_was_mob_path(), was.mob);

        const RESTORE_MERGE r = merge_restore(print_world(*base), *copy, *now);
        EXPECT_EQ(r.real_base, c.was == WAS::KEPT);
        EXPECT_EQ(r.merged, c.was == WAS::KEPT ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(r.whole, c.was == WAS::KEPT ? std::vector<int>{} : std::vector<int>{2});
        EXPECT_TRUE(r.conflicts.empty());
        if (c.was == WAS::KEPT) {
            EXPECT_SAME_TEXT(now->level_text().map, want->level_text().map);
            EXPECT_SAME_TEXT(now->level_text().mob, want->level_text().mob);
        } else {
            SCOPED_TRACE("the copy's tiles, as before");
            EXPECT_SAME_TEXT(now->level_text().map, copy->level_text().map);
        }
    }
}
