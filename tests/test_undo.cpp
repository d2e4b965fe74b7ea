// The undo history: its bound of 64, the order of its records, both ends of the list and
// its emptiness, checked against a plain deque and by walking the links both ways.
#include <gtest/gtest.h>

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
