// A recovery copy restored over a newer save, merged against its base known only by its
// print: what each side changed on a map both changed is kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "copy_base.h"
#include "restore_merge.h"
#include "same_text.h"

// Each row edits map 2 three ways from one base: as the copy, as the save, and as the expected
// result. The merge works in place, so the save's world is what gets compared, once as map text
// and once as mob text.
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
    // Where both sides set the same cell, the copy wins and one conflict is counted: the copy
    // writes 3 and the save 4 at [1][1], so 3 stays, while the save's own 4 at [5][5] survives.
    // Mobs added on both sides follow the base's mob, the copy's before the save's.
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
        // All three worlds must equal the base before the edits run, since an edit such as
        // push_back adds to the base's mob {5, 9, 9}.
        for (MEMORY* w : {copy.get(), now.get(), want.get()})
            for (int m = 0; m < MAP_COUNT; ++m) w->map[m] = base->map[m], w->mobs[m] = base->mobs[m];
        c.copy(*copy);
        c.save(*now);
        c.want(*want);
        // A map changed on one side only has to come through as it is, without being listed: the
        // checks below expect map 2 alone in whole or merged.
        now->map[9].tile[0][0] = 6;   // a map of the save's alone
        want->map[9].tile[0][0] = 6;
        // The merge sees the base only through its print, never its tiles or mobs.
        const RESTORE_MERGE r = merge_restore(print_world(*base), *copy, *now);
        SCOPED_TRACE(c.name);
        EXPECT_SAME_TEXT(now->level_text().map, want->level_text().map);
        EXPECT_SAME_TEXT(now->level_text().mob, want->level_text().mob);
        // Map 2 is reported in exactly one of the two lists, so a row that expects it in whole
        // also expects merged to be empty.
        EXPECT_EQ(r.whole, c.whole ? std::vector<int>{2} : std::vector<int>{}) << c.name;
        EXPECT_EQ(r.merged, c.whole ? std::vector<int>{} : std::vector<int>{2}) << c.name;
        EXPECT_EQ(r.conflicts.size(), c.conflicts) << c.name;
    }
}
