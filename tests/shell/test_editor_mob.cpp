// test_editor_mob — the mob tools: the hit test, the two window-to-map conversions,
// select/move/place/delete/retype, and a selection that never outlives its element.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "editor_fixture.h"
#include "editor_mob.h"
#include "map.h"
#include "memory.h"
#include "prog.h"

namespace {

//-----------------------------------------------------------------------------
// Fixture
//-----------------------------------------------------------------------------

std::string describe(const std::vector<MOBDATA>& list)
{
    std::ostringstream s;
    s << "[";
    for (const MOBDATA& m : list) s << " {" << m.id << ", " << m.x << ", " << m.y << "}";
    s << " ]";
    return s.str();
}

bool same(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

#define EXPECT_MOBS(list, ...)                                                          \
    do {                                                                                \
        const std::vector<MOBDATA> want_ = __VA_ARGS__;                                 \
        EXPECT_TRUE(same(list, want_)) << "got " << describe(list) << ", expected "     \
                                       << describe(want_);                              \
    } while (0)

// The shared world, in Mob mode as the mob tools are used.
struct MobWorld : testsupport::EditorWorld {
    MobWorld() : EditorWorld(1) {}
};

// Window point whose hit-test map pixel is p (p / 1.25 truncated gives back p).
int window_of(int p) { return p * 5 / 4 + 1; }

//-----------------------------------------------------------------------------
// check_hitbox
//-----------------------------------------------------------------------------

TEST(MobHitbox, AllFourEdgesAreInside)
{
    struct Case { SDL_Rect r; int px, py; bool want; };
    const Case cases[] = {
        {{100, 100, 32, 32}, 100, 100, true},  {{100, 100, 32, 32}, 132, 132, true},
        {{100, 100, 32, 32}, 100, 132, true},  {{100, 100, 32, 32}, 132, 100, true},
        {{100, 100, 32, 32}, 99, 110, false},  {{100, 100, 32, 32}, 133, 110, false},
        {{100, 100, 32, 32}, 110, 99, false},  {{100, 100, 32, 32}, 110, 133, false},
        {{-16, -16, 32, 32}, 0, 0, true},      {{-16, -16, 32, 32}, -17, 0, false},
        // Positions from a mob file may sit at the int limits: the far edge must not wrap.
        {{INT_MAX, INT_MAX, 32, 32}, INT_MAX, INT_MAX, true},
        {{INT_MAX - 10, 0, 32, 32}, 0, 0, false},
        {{INT_MIN, INT_MIN, 32, 32}, INT_MIN + 32, INT_MIN, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_hitbox(c.r, c.px, c.py), c.want)
            << "rect {" << c.r.x << ", " << c.r.y << ", " << c.r.w << ", " << c.r.h << "} point ("
            << c.px << ", " << c.py << ")";
    }
}

//-----------------------------------------------------------------------------
// Placing: window / 1.25 − 16, truncated toward zero afterwards
//-----------------------------------------------------------------------------

TEST(MobPlace, CentresTheBoxOnTheMouseAndAppends)
{
    struct Case { int mx, my, want_x, want_y; };
    const Case cases[] = {
        {0, 0, -16, -16}, {1, 1, -15, -15}, {19, 19, 0, 0}, {20, 20, 0, 0},
        {21, 21, 0, 0},   {400, 300, 304, 224}, {799, 0, 623, -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mouse (" << c.mx << ", " << c.my << ")");
        MobWorld w;
        w.gmap.mapid = 200;
        w.mobs(200).push_back({3, 1, 1});
        w.ed.mob_id = 9;
        w.ed.mob_place(c.mx, c.my);
        EXPECT_MOBS(w.mobs(200), {{3, 1, 1}, {9, c.want_x, c.want_y}});
        EXPECT_TRUE(w.mobs(0).empty());
    }
}

//-----------------------------------------------------------------------------
// Hit test of select and delete: window / 1.25, box edges inclusive
//-----------------------------------------------------------------------------

TEST(MobHit, EdgesOfAMobAt100)
{
    struct Case { int mx, my; bool hit; };
    const Case cases[] = {
        {124, 124, false}, {125, 125, true}, {166, 166, true}, {167, 167, false},
        {125, 167, false}, {167, 125, false}, {124, 140, false}, {140, 124, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "click (" << c.mx << ", " << c.my << ") expected "
                                          << (c.hit ? "hit" : "miss"));
        MobWorld w;
        w.mobs(0).push_back({4, 100, 100});

        w.ed.mob_select(c.mx, c.my);
        EXPECT_EQ(w.ed.mob, c.hit ? &w.mobs(0)[0] : nullptr);

        w.ed.mob = nullptr;
        w.ed.mob_delete(c.mx, c.my);
        EXPECT_EQ(w.mobs(0).size(), c.hit ? 0u : 1u);
    }
}

TEST(MobHit, EarliestOverlappingMobWins)
{
    MobWorld w;
    w.mobs(0) = {{1, 100, 100}, {2, 110, 110}, {3, 100, 100}};
    const int both = window_of(120);   // inside all three boxes
    const int late = window_of(140);   // inside the second box only

    w.ed.mob_select(both, both);
    EXPECT_EQ(w.ed.mob, &w.mobs(0)[0]);
    w.ed.mob_select(late, late);
    EXPECT_EQ(w.ed.mob, &w.mobs(0)[1]);

    w.ed.mob = nullptr;
    w.ed.mob_delete(both, both);       // one mob per click, the earliest
    EXPECT_MOBS(w.mobs(0), {{2, 110, 110}, {3, 100, 100}});
    w.ed.mob_delete(both, both);
    EXPECT_MOBS(w.mobs(0), {{3, 100, 100}});
}

TEST(MobDelete, MiddleOfThreeKeepsTheOrderAndAMissRemovesNothing)
{
    MobWorld w;
    w.mobs(0) = {{1, 0, 0}, {2, 200, 200}, {3, 400, 100}};
    w.ed.mob_delete(window_of(10), window_of(300));  // nothing there
    EXPECT_MOBS(w.mobs(0), {{1, 0, 0}, {2, 200, 200}, {3, 400, 100}});
    w.ed.mob_delete(window_of(216), window_of(216));
    EXPECT_MOBS(w.mobs(0), {{1, 0, 0}, {3, 400, 100}});
}

TEST(MobSelect, EmptyGroundClearsAndOnlyTheMapShownIsSearched)
{
    MobWorld w;
    w.mobs(0).push_back({1, 100, 100});
    w.mobs(1).push_back({2, 100, 100});
    const int on = window_of(110), off = window_of(300);

    w.ed.mob_select(on, on);
    ASSERT_EQ(w.ed.mob, &w.mobs(0)[0]);
    w.ed.mob_select(off, off);
    EXPECT_EQ(w.ed.mob, nullptr);

    w.gmap.mapid = 1;
    w.ed.mob_select(on, on);
    EXPECT_EQ(w.ed.mob, &w.mobs(1)[0]);
}

//-----------------------------------------------------------------------------
// Moving and retyping the selection
//-----------------------------------------------------------------------------

TEST(MobMove, MovesTheSelectionOnItsOwnMap)
{
    MobWorld w;
    w.ed.mob_edit = true;
    w.gmap.mapid = 3;
    w.mobs(3) = {{1, 0, 0}, {5, 100, 100}, {2, 300, 300}};
    w.mobs(4) = {{6, 100, 100}};
    w.ed.mob_select(window_of(110), window_of(110));
    ASSERT_EQ(w.ed.mob, &w.mobs(3)[1]);

    w.gmap.mapid = 4;               // the right arrow: selection kept
    w.ed.mob_move(400, 300);
    w.ed.mob_change(true);
    EXPECT_MOBS(w.mobs(3), {{1, 0, 0}, {6, 304, 224}, {2, 300, 300}});
    EXPECT_MOBS(w.mobs(4), {{6, 100, 100}});

    w.ed.mob_move(1, 0);            // no bounds: the box may leave the map
    EXPECT_MOBS(w.mobs(3), {{1, 0, 0}, {6, -15, -16}, {2, 300, 300}});
}

TEST(MobMove, NothingSelectedMovesNothing)
{
    MobWorld w;
    w.mobs(0) = {{1, 100, 100}};
    w.ed.mob_edit = true;
    w.ed.mob_move(400, 300);
    EXPECT_MOBS(w.mobs(0), {{1, 100, 100}});
}

TEST(MobChange, WrapsTheNextTypeOrTheSelectedMobsType)
{
    struct Case { bool select_mode; bool selected; int from; bool up; int want; };
    const Case cases[] = {
        {false, false, 10, true, 0}, {false, false, 0, false, 10},
        {false, false, 4, true, 5},  {false, false, 4, false, 3},
        {false, true, 10, true, 0},  // place mode steps mob_id even with a selection
        {true, true, 10, true, 0},   {true, true, 0, false, 10},
        {true, true, 4, true, 5},    {true, true, 4, false, 3},
        {true, true, 57, false, 56}, // a type from a damaged mob file steps toward the range
        {true, true, 57, true, 0},
        {true, false, 6, true, 6},   {true, false, 6, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.select_mode ? "select" : "place") << " mode, "
                                          << (c.selected ? "a mob" : "nothing") << " selected, from "
                                          << c.from << (c.up ? " up" : " down"));
        MobWorld w;
        w.mobs(0) = {{c.select_mode ? c.from : 2, 50, 50}};
        w.ed.mob_edit = c.select_mode;
        w.ed.mob_id = c.select_mode ? 6 : c.from;
        if (c.selected) w.ed.mob = &w.mobs(0)[0];
        w.ed.mob_change(c.up);
        if (c.select_mode) {
            EXPECT_EQ(w.mobs(0)[0].id, c.selected ? c.want : c.from) << "mob's id";
            EXPECT_EQ(w.ed.mob_id, 6) << "mob_id";
        } else {
            EXPECT_EQ(w.ed.mob_id, c.want) << "mob_id";
            EXPECT_EQ(w.mobs(0)[0].id, 2) << "mob's id";
        }
    }
}

//-----------------------------------------------------------------------------
// The selection never refers to a moved or removed element
//-----------------------------------------------------------------------------

TEST(MobSelection, ClearedWhenItsListChangesKeptOtherwise)
{
    struct Case {
        const char* name;
        bool        place;   // mob_place, else mob_delete
        int         on_map;  // map shown at the click; the selection is on map 3
        int         at_x;    // map pixel clicked (window_of gives the window point)
        bool        kept;
    };
    const Case cases[] = {
        {"place on the selection's map", true, 3, 10, false},
        {"delete another mob of its map", false, 3, 10, false},
        {"delete the selected mob", false, 3, 210, false},
        {"delete misses on its map", false, 3, 500, true},
        {"place on another map", true, 4, 10, true},
        {"delete on another map", false, 4, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MobWorld w;
        w.mobs(3) = {{1, 0, 0}, {2, 200, 200}};
        w.mobs(4) = {{3, 0, 0}};
        w.mobs(3).shrink_to_fit();  // a full list: the next append moves every element
        w.gmap.mapid = 3;
        w.ed.mob_edit = true;
        w.ed.mob_select(window_of(210), window_of(210));
        ASSERT_EQ(w.ed.mob, &w.mobs(3)[1]);

        w.ed.mob_edit = false;      // u: place mode, selection kept
        w.gmap.mapid = c.on_map;
        if (c.place) w.ed.mob_place(window_of(c.at_x), window_of(c.at_x));
        else w.ed.mob_delete(window_of(c.at_x), window_of(c.at_x));
        if (c.kept) {
            EXPECT_EQ(w.ed.mob, &w.mobs(3)[1]);
        } else {
            EXPECT_EQ(w.ed.mob, nullptr);
        }

        // Moving and retyping now act on the surviving selection or on nothing; under
        // AddressSanitizer a stale pointer would be reported here.
        w.ed.mob_edit = true;
        w.ed.mob_move(400, 300);
        w.ed.mob_change(true);
        if (c.kept) EXPECT_MOBS(std::vector<MOBDATA>{w.mobs(3)[1]}, {{3, 304, 224}});
    }
}

}  // namespace
