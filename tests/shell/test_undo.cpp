// The undo history: its bound of 64, the order of its records, both ends of the list and
// its emptiness, checked against a plain deque and by walking the links both ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <sstream>
#include <string>

#include "memory.h"

namespace {

ACTION record(int n)
{
    ACTION a;
    a.set(n % 20, n % 15, n % 256, n);  // `tile` numbers the record
    return a;
}

// The records from oldest to newest as "tile tile ...", read both ways along the links,
// with every broken invariant named in the result.
std::string walk(const ACTIONMEM& h)
{
    std::ostringstream out;
    int forward = 0;
    const ACTIONNODE* last = nullptr;
    for (const ACTIONNODE* n = h.bottom; n; n = n->next) {
        if (n->prev != last) out << "[bad prev] ";
        out << n->tile << ' ';
        last = n;
        if (++forward > 1000) return "[cycle]";
    }
    if (last != h.top) out << "[top is not the end of next] ";
    int backward = 0;
    for (const ACTIONNODE* n = h.top; n; n = n->prev) ++backward;
    if (backward != forward) out << "[prev walk " << backward << " nodes, next walk " << forward << "] ";
    if (forward != h.count) out << "[count " << h.count << " for " << forward << " nodes] ";
    return out.str();
}

std::string listing(const std::deque<int>& model)
{
    std::ostringstream out;
    for (int t : model) out << t << ' ';
    return out.str();
}

}  // namespace

TEST(UndoHistory, SixtyFifthPushDropsTheOldest)
{
    ACTIONMEM h;
    h.create(nullptr);
    EXPECT_TRUE(h.is_empty());
    EXPECT_EQ(h.capacity, 64);
    std::deque<int> want;
    for (int n = 1; n <= 65; ++n) {
        EXPECT_EQ(h.is_full(), n - 1 == 64) << "before push " << n;
        h.stackup(record(n));
        want.push_back(n);
        if (want.size() > 64) want.pop_front();
    }
    EXPECT_EQ(h.count, 64);
    ASSERT_NE(h.bottom, nullptr);
    EXPECT_EQ(h.bottom->tile, 2);
    EXPECT_EQ(h.top->tile, 65);
    EXPECT_EQ(h.top->x, 65 % 20);
    EXPECT_EQ(h.top->y, 65 % 15);
    EXPECT_EQ(h.top->mapid, 65 % 256);
    EXPECT_EQ(walk(h), listing(want));
    EXPECT_TRUE(h.is_full());

    // add alone never grows a full history (stackup makes room first).
    h.add(record(99));
    EXPECT_EQ(walk(h), listing(want));

    h.reset();
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.bottom, nullptr);
    EXPECT_EQ(h.top, nullptr);
    EXPECT_TRUE(h.is_empty());
    h.destroy();  // on an empty history: nothing to free, nothing breaks
}

TEST(UndoHistory, RemovingTheLastRecordEmptiesBothEnds)
{
    ACTIONMEM h;
    h.create(nullptr);
    h.stackup(record(7));
    h.topused();
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.bottom, nullptr);
    EXPECT_EQ(h.top, nullptr);
    h.topused();
    h.destack();
    EXPECT_EQ(h.count, 0);
    EXPECT_TRUE(h.is_empty());

    h.stackup(record(8));
    h.destack();
    EXPECT_EQ(h.bottom, nullptr);
    EXPECT_EQ(h.top, nullptr);
    EXPECT_TRUE(h.is_empty());
}

// Any mix of pushes, undos and drops keeps the list equal to a bounded deque.
TEST(UndoHistory, AnyMixOfOperationsMatchesABoundedDeque)
{
    std::mt19937 rng(12345);
    ACTIONMEM h;
    h.create(nullptr);
    std::deque<int> model;
    for (int step = 0; step < 5000; ++step) {
        const unsigned op = rng() % 10;
        std::string what;
        if (op < 6) {
            h.stackup(record(step));
            model.push_back(step);
            if (model.size() > 64) model.pop_front();
            what = "stackup";
        } else if (op < 8) {
            h.topused();
            if (!model.empty()) model.pop_back();
            what = "topused";
        } else if (op < 9) {
            h.destack();
            if (!model.empty()) model.pop_front();
            what = "destack";
        } else {
            if (rng() % 20 == 0) {
                h.reset();
                model.clear();
            }
            what = "maybe reset";
        }
        ASSERT_EQ(walk(h), listing(model)) << "after step " << step << " (" << what << ")";
        ASSERT_EQ(h.is_full(), model.size() == 64) << "after step " << step;
        ASSERT_EQ(h.is_empty(), model.empty()) << "after step " << step;
    }
    h.destroy();
    EXPECT_EQ(h.count, 0);
}

//-----------------------------------------------------------------------------
// Grouped steps and redo, against a model that keeps the whole world before each step
//-----------------------------------------------------------------------------

#include "edit_tools.h"
#include "editor_fixture.h"
#include "history.h"

namespace {

constexpr int MODEL_MAPS = 3;  // the random edits touch maps 0..2 only

struct SNAPSHOT {
    MAPDATA              map[MODEL_MAPS];
    std::vector<MOBDATA> mobs[MODEL_MAPS];

    bool operator==(const SNAPSHOT& o) const
    {
        for (int m = 0; m < MODEL_MAPS; ++m) {
            if (map[m].bg != o.map[m].bg) return false;
            for (int x = 0; x < MAP_COLS; ++x)
                for (int y = 0; y < MAP_ROWS; ++y)
                    if (map[m].tile[x][y] != o.map[m].tile[x][y]) return false;
            if (mobs[m].size() != o.mobs[m].size()) return false;
            for (size_t i = 0; i < mobs[m].size(); ++i)
                if (mobs[m][i].id != o.mobs[m][i].id || mobs[m][i].x != o.mobs[m][i].x ||
                    mobs[m][i].y != o.mobs[m][i].y)
                    return false;
        }
        return true;
    }
};

SNAPSHOT snapshot(const MEMORY& mem)
{
    SNAPSHOT s;
    for (int m = 0; m < MODEL_MAPS; ++m) {
        s.map[m] = mem.map[m];
        s.mobs[m] = mem.mobs[m];
    }
    return s;
}

// The model: the world before each of the last 64 steps, and the worlds undone.
struct MODEL {
    std::deque<SNAPSHOT>  past;
    std::vector<SNAPSHOT> future;

    void edited(const SNAPSHOT& before, const SNAPSHOT& after)
    {
        if (before == after) return;  // no change is no step, and keeps the redos
        past.push_back(before);
        if (past.size() > 64) past.pop_front();
        future.clear();
    }
};

}  // namespace

TEST(UndoHistory, StepsOfManyCellsUndoAndRedoWholeAsAModelSays)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    std::mt19937 rng(2024);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Few ids, so fills meet regions and edits often change nothing.
    auto id = [&] { return pick(4); };
    // Backgrounds and mobs that differ, which whole-map pastes then move about.
    for (int m = 0; m < MODEL_MAPS; ++m) {
        mem.map[m].bg = m;
        for (int k = 0; k < m; ++k) mem.mobs[m].push_back(MOBDATA{k, 40 * k, 30 * m});
    }
    MODEL model;
    STAMP stamp = copy_stamp(mem, 0, cell_rect(0, 0, 3, 2));

    for (int step = 0; step < 3000; ++step) {
        const int m = pick(MODEL_MAPS);
        w.gmap.mapid = m;
        const SNAPSHOT before = snapshot(mem);
        std::string what;
        const int op = pick(12);
        bool undoing = false;
        if (op < 3) {
            what = "brush";
            w.ed.select = id();
            w.ed.mouseclick(false, true);
            const int cell = tile_cell(800, 600).w;
            w.ed.update_curpos(pick(MAP_COLS) * cell, pick(MAP_ROWS) * cell, 800, 600);
            w.ed.mouseclick(false, false);
        } else if (op == 3) {
            what = "fill";
            fill_at(mem, m, pick(MAP_COLS), pick(MAP_ROWS), id());
        } else if (op == 4) {
            what = "rectangle";
            fill_rect(mem, m, cell_rect(pick(MAP_COLS), pick(MAP_ROWS), pick(MAP_COLS), pick(MAP_ROWS)), id());
        } else if (op == 5) {
            what = "paste";
            if (pick(3) == 0) stamp = copy_stamp(mem, m, cell_rect(pick(MAP_COLS), pick(MAP_ROWS), pick(MAP_COLS), pick(MAP_ROWS)));
            paste_stamp(mem, m, pick(MAP_COLS + 2) - 2, pick(MAP_ROWS + 2) - 2, stamp);
        } else if (op == 6) {
            what = "whole map";
            paste_map(mem, m, copy_map(mem, pick(MODEL_MAPS)), pick(2) == 0);
        } else if (op == 7) {
            what = "clear";
            clear_map(mem, m);
        } else if (op < 10) {
            what = "undo";
            undoing = true;
            const bool done = history_undo(mem);
            ASSERT_EQ(done, !model.past.empty()) << "after step " << step;
            if (done) {
                model.future.push_back(before);
                ASSERT_TRUE(snapshot(mem) == model.past.back()) << "undo at step " << step;
                model.past.pop_back();
            }
        } else {
            what = "redo";
            undoing = true;
            const bool done = history_redo(mem);
            ASSERT_EQ(done, !model.future.empty()) << "after step " << step;
            if (done) {
                ASSERT_TRUE(snapshot(mem) == model.future.back()) << "redo at step " << step;
                model.future.pop_back();
                model.past.push_back(before);
            }
        }
        if (!undoing) model.edited(before, snapshot(mem));
        ASSERT_EQ(mem.actions->count, static_cast<int>(model.past.size())) << "after step " << step << " (" << what << ")";
        ASSERT_EQ(mem.actions->undone_count, static_cast<int>(model.future.size())) << "after step " << step << " (" << what << ")";
        ASSERT_LE(mem.actions->count, 64);
    }
}

// Sixty-five whole-map steps: the first one is gone for good, the other 64 undo in
// order back to the world after it, and redo forward to the last.
TEST(UndoHistory, TheBoundCountsStepsNotCells)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    std::vector<SNAPSHOT> states{snapshot(mem)};
    for (int n = 1; n <= 65; ++n) {
        fill_rect(mem, 0, cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1), 1 + n % 60);
        states.push_back(snapshot(mem));
    }
    EXPECT_EQ(mem.actions->count, 64);
    for (int n = 64; n >= 1; --n) {
        ASSERT_TRUE(history_undo(mem));
        ASSERT_TRUE(snapshot(mem) == states[static_cast<size_t>(n)]) << "undo to state " << n;
    }
    EXPECT_FALSE(history_undo(mem));
    EXPECT_EQ(mem.map[0].tile[5][5], 2);  // the first fill stays
    for (int n = 2; n <= 65; ++n) {
        ASSERT_TRUE(history_redo(mem));
        ASSERT_TRUE(snapshot(mem) == states[static_cast<size_t>(n)]) << "redo to state " << n;
    }
    EXPECT_FALSE(history_redo(mem));
    // A new edit after undos drops what could have been redone.
    history_undo(mem);
    history_undo(mem);
    fill_at(mem, 1, 0, 0, 7);
    EXPECT_FALSE(history_redo(mem));
    EXPECT_EQ(mem.actions->undone_count, 0);
}

//-----------------------------------------------------------------------------
// A whole-map paste with mobs, undone and redone while mobs are placed and deleted
// outside the history
//-----------------------------------------------------------------------------

namespace {

std::string mob_key(const MOBDATA& m)
{
    return std::to_string(m.id) + "@" + std::to_string(m.x) + "," + std::to_string(m.y);
}

// A mob list as a sorted multiset, "id@x,y ..." : order is not what is kept.
std::string as_multiset(const std::vector<MOBDATA>& mobs)
{
    std::vector<std::string> keys;
    for (const MOBDATA& m : mobs) keys.push_back(mob_key(m));
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (const std::string& k : keys) out += k + ' ';
    return out;
}

// `a` less one equal mob of each of `b`.
std::vector<MOBDATA> minus(std::vector<MOBDATA> a, const std::vector<MOBDATA>& b)
{
    for (const MOBDATA& m : b) {
        auto it = std::find_if(a.begin(), a.end(), [&](const MOBDATA& o) { return mob_key(o) == mob_key(m); });
        if (it != a.end()) a.erase(it);
    }
    return a;
}

}  // namespace

// The model: the list is the history's list for where it stands (the pasted one or the
// one before), less the mobs the user deleted from those, plus the mobs the user placed
// and did not delete. Tile steps on top push the paste deeper into the history.
TEST(UndoHistory, APasteWithMobsUndoneOrRedoneKeepsTheMobsPlacedAndDeletedSince)
{
    testsupport::EditorWorld w;
    MEMORY& mem = *w.mem;
    std::mt19937 rng(77);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 40; ++trial) {
        mem.actions->reset();
        // Before the paste: two mobs, one of them also in the pasted list, which holds twins.
        const std::vector<MOBDATA> before{MOBDATA{1, 10, 10}, MOBDATA{2, 20, 20}};
        const std::vector<MOBDATA> pasted{MOBDATA{2, 20, 20}, MOBDATA{3, 30, 30}, MOBDATA{3, 30, 30}};
        mem.mobs[0] = before;
        mem.mobs[1] = pasted;
        mem.map[1].tile[0][0] = 1 + trial % 50;  // the tiles differ: the paste is a step
        ASSERT_TRUE(paste_map(mem, 0, copy_map(mem, 1), true));

        std::vector<char> past{'P'}, future;  // the steps, 'P' the paste, 'T' a tile step
        bool applied = true;
        std::vector<MOBDATA> placed, deleted;
        int serial = 0;
        std::string trace;
        for (int step = 0; step < 60; ++step) {
            const int op = pick(8);
            if (op < 2) {
                // Placed by hand, each where no other is: a mob placed twin of one deleted
                // could be either, and the model would have to guess which.
                const MOBDATA m{4, 100 + serial++, 5};
                mem.mobs[0].push_back(m);
                placed.push_back(m);
                trace += "place " + mob_key(m) + "; ";
            } else if (op < 4 && !mem.mobs[0].empty()) {
                const size_t i = static_cast<size_t>(pick(static_cast<int>(mem.mobs[0].size())));
                const MOBDATA m = mem.mobs[0][i];
                mem.mobs[0].erase(mem.mobs[0].begin() + static_cast<long>(i));
                const std::vector<MOBDATA> still = minus(placed, {m});
                if (still.size() < placed.size()) placed = still;
                else deleted.push_back(m);
                trace += "delete " + mob_key(m) + "; ";
            } else if (op == 4) {
                fill_rect(mem, 2, cell_rect(0, 0, 0, 0), 1 + pick(60));
                if (mem.actions->count > static_cast<int>(past.size())) {
                    past.push_back('T');
                    future.clear();
                }
                trace += "tiles; ";
            } else if (op < 7) {
                ASSERT_EQ(history_undo(mem), !past.empty());
                if (!past.empty()) {
                    if (past.back() == 'P') applied = false;
                    future.push_back(past.back());
                    past.pop_back();
                }
                trace += "undo; ";
            } else {
                ASSERT_EQ(history_redo(mem), !future.empty());
                if (!future.empty()) {
                    if (future.back() == 'P') applied = true;
                    past.push_back(future.back());
                    future.pop_back();
                }
                trace += "redo; ";
            }
            std::vector<MOBDATA> want = minus(applied ? pasted : before, deleted);
            want.insert(want.end(), placed.begin(), placed.end());
            ASSERT_EQ(as_multiset(mem.mobs[0]), as_multiset(want)) << "trial " << trial << ": " << trace;
        }
    }
}
