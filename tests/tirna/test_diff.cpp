// tirna diff against a hand-made pair of worlds: one cell, one background, each kind of
// mob change; text, JSON and Markdown, and the picture's outlines by its pixels.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "diff_command.h"
#include "level_file_texts.h"
#include "memory.h"
#include "support.h"
#include "tirna_run.h"
#include "tirna.h"
#include "world_diff.h"

using namespace testsupport;

namespace {

void save(const std::string& data, const MEMORY& w)
{
    write_text(map_file_path(data), maps_text(w));
    write_text(mob_file_path(data), mobs_text(w));
}

// The pair: map 17 gets a cell, map 3 a background; on map 40 one mob of each kind of change.
class DiffPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_world.mobs[40] = {{1, 10, 10}, {2, 50, 50}, {3, 90, 90}, {4, 130, 130}};
        new_world.mobs[40] = {{1, 10, 10}, {2, 60, 70}, {5, 90, 90}, {6, 200, 200}};  // moved, retyped, added
        old_world.mobs[40].push_back({4, 130, 130});  // two of one record, one removed
        new_world.mobs[40].push_back({4, 130, 130});
        old_world.mobs[40].push_back({7, 300, 300});  // removed
        new_world.map[17].tile[4][5] = 12;
        new_world.map[3].bg = 2;
        save("old", old_world);
        save("new", new_world);
    }

    ScratchDir dir;
    MEMORY     old_world, new_world;
};

}  // namespace

TEST_F(DiffPair, TextNamesEveryChangeAndItsPlace)
{
    const RUN r = tirna({"diff", "old", "new"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out,
              "map 3 (X 0, Y 3):\n"
              "  background: 0 -> 2\n"
              "map 17 (X 1, Y 1):\n"
              "  cell column 4, row 5: 0 -> 12\n"
              "map 40 (X 2, Y 8):\n"
              "  mob added: type 6 at (200, 200)\n"
              "  mob removed: type 4 at (130, 130)\n"
              "  mob removed: type 7 at (300, 300)\n"
              "  mob moved: type 2 from (50, 50) to (60, 70)\n"
              "  mob retyped: at (90, 90), type 3 -> 5\n"
              "3 maps changed: 1 cell, 1 background, 1 mob added, 2 removed, 1 moved, 1 retyped\n");
    const RUN same = tirna({"diff", "old", "old"});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "no change\n");
}

TEST_F(DiffPair, JsonHoldsTheSameChanges)
{
    const RUN r = tirna({"diff", "old", "new", "--json"});
    ASSERT_EQ(r.status, 1) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["maps"].size(), 3u);
    EXPECT_EQ(j["maps"][0]["map"], 3);
    EXPECT_EQ(j["maps"][0]["background"], nlohmann::json({{"old", 0}, {"new", 2}}));
    EXPECT_EQ(j["maps"][1]["cells"], nlohmann::json::parse(R"([{"column":4,"row":5,"old":0,"new":12}])"));
    EXPECT_TRUE(j["maps"][1]["background"].is_null());
    const nlohmann::json& mobs = j["maps"][2]["mobs"];
    EXPECT_EQ(j["maps"][2]["x"], 2);
    EXPECT_EQ(j["maps"][2]["y"], 8);
    EXPECT_EQ(mobs["added"], nlohmann::json::parse(R"([{"type":6,"x":200,"y":200}])"));
    EXPECT_EQ(mobs["removed"].size(), 2u);
    EXPECT_EQ(mobs["moved"], nlohmann::json::parse(R"([{"type":2,"from":{"x":50,"y":50},"to":{"x":60,"y":70}}])"));
    EXPECT_EQ(mobs["retyped"], nlohmann::json::parse(R"([{"x":90,"y":90,"old":3,"new":5}])"));

    const RUN md = tirna({"diff", "old", "new", "--markdown"});
    EXPECT_NE(md.out.find("| 17 | 1, 1 | (4, 5) 0 → 12 |  |  |\n"), std::string::npos) << md.out;
}

TEST_F(DiffPair, APartlyReadSideIsRefused)
{
    write_text(map_file_path("new"), "<<<<<<< HEAD\n" + maps_text(new_world));
    const RUN r = tirna({"diff", "old", "new"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("new/level/0:1: reading stops here, in a file with conflict markers a merge left"),
              std::string::npos)
        << r.err;
    const RUN usage = tirna({"diff", "old"});
    EXPECT_EQ(usage.status, 2);

    // A folder that is not there is no world: a mistyped name is not "everything removed".
    const RUN typo = tirna({"diff", "old", "nwe"});
    EXPECT_EQ(typo.status, 2) << typo.out;
    EXPECT_NE(typo.err.find("nwe: no such data folder"), std::string::npos) << typo.err;
    EXPECT_EQ(typo.out, "");

    // A map file cut short is read as the editor shows it, and said so.
    write_text(map_file_path("new"), maps_text(new_world).substr(0, 1000));
    const RUN cut = tirna({"diff", "old", "new"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find("new/level/0 ends after 1 of 256 maps: read as the editor shows it, maps 1..255 empty"),
              std::string::npos)
        << cut.err;
}

// A side saved on Windows, CR LF throughout, is the same world as its LF twin: no change
// against it, and the same changes against the other side.
TEST_F(DiffPair, ACrLfSideIsItsLfTwin)
{
    write_text(map_file_path("old_crlf"), map_text(old_world, LINE_END_CRLF));
    write_text(mob_file_path("old_crlf"), mob_text(old_world, LINE_END_CRLF));
    const RUN same = tirna({"diff", "old_crlf", "old"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "no change\n");
    const RUN lf = tirna({"diff", "old", "new"}), crlf = tirna({"diff", "old_crlf", "new"});
    EXPECT_EQ(crlf.status, 1) << crlf.err;
    EXPECT_EQ(crlf.out, lf.out);
}

TEST_F(DiffPair, ThePictureOutlinesTheChangedCells)
{
    const RUN r = tirna({"diff", "old", "new", "--png", "d.png"});
    ASSERT_EQ(r.status, 1) << r.err;
    SDL_Surface* loaded = IMG_Load("d.png");
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    auto pixel = [pic](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(pic->pixels) + y * pic->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], 255};
    };
    // Map 17 is the second changed map: its cell (4, 5) outlined before and after, its
    // neighbour (5, 5) not.
    const int cw = DIFF_PAIR_MAP_W / MAP_COLS, ch = DIFF_PAIR_MAP_H / MAP_ROWS;
    for (const bool after : {false, true}) {
        const SDL_Point at = diff_pair_corner(1, after);
        const int x = at.x + 4 * cw, y = at.y + 5 * ch;
        for (const SDL_Point p : {SDL_Point{x, y}, SDL_Point{x + cw - 1, y + ch / 2}, SDL_Point{x + cw / 2, y + ch - 1}})
            EXPECT_TRUE(near_color(pixel(p.x, p.y), DIFF_MARK)) << "after " << after << " at " << p.x << ", " << p.y;
        EXPECT_FALSE(near_color(pixel(x + cw + cw / 2, y), DIFF_MARK)) << "after " << after;
        EXPECT_FALSE(near_color(pixel(x + cw / 2, y + ch / 2), DIFF_MARK)) << "after " << after << ": the cell's inside";
    }
    // In the overview, map 17 (X 1, Y 1) is framed, map 18 is not.
    EXPECT_TRUE(near_color(pixel(100 + 50, 75), DIFF_MARK));
    EXPECT_FALSE(near_color(pixel(100 + 50, 150), DIFF_MARK));
    EXPECT_EQ(pic->w, 1600);  // the overview's width: the pairs below fit it, no strip beside it

    // Map 3 (the first pair) changed its background: the whole map framed, before and after.
    // Map 40 (the third): the mob moved from (50, 50) to (60, 70) outlined where it was
    // before, and where it is after.
    auto scaled = [](int x, int y) {
        return SDL_Point{x * DIFF_PAIR_MAP_W / MAP_PX_W, y * DIFF_PAIR_MAP_H / MAP_PX_H};
    };
    for (const bool after : {false, true}) {
        const SDL_Point bg = diff_pair_corner(0, after);
        EXPECT_TRUE(near_color(pixel(bg.x + DIFF_PAIR_MAP_W / 2, bg.y), DIFF_MARK)) << "after " << after;
        EXPECT_TRUE(near_color(pixel(bg.x, bg.y + DIFF_PAIR_MAP_H / 2), DIFF_MARK)) << "after " << after;
        const SDL_Point at = diff_pair_corner(2, after);
        const SDL_Point was = scaled(50, 50), is = scaled(60, 70);
        const SDL_Point marked = after ? is : was, unmarked = after ? was : is;
        EXPECT_TRUE(near_color(pixel(at.x + marked.x, at.y + marked.y), DIFF_MARK)) << "after " << after;
        EXPECT_FALSE(near_color(pixel(at.x + unmarked.x, at.y + unmarked.y), DIFF_MARK)) << "after " << after;
    }
    SDL_FreeSurface(pic);
}

TEST(WorldDiff, AListInAnotherOrderIsNoChange)
{
    MEMORY a, b;
    a.mobs[5] = {{1, 0, 0}, {2, 0, 0}};
    b.mobs[5] = {{2, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(diff_worlds(a, b).empty());
}

// Over random lists: what is added and removed is the multiset difference, each record
// counted once, in its list's order; what was moved or retyped pairs one of each.
TEST(WorldDiff, TheMobChangesAreTheMultisetDifference)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        MEMORY a, b;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) a.mobs[3].push_back({static_cast<int>(rng() % 3), static_cast<int>(rng() % 3) * 32, 0});
        b.mobs[3] = a.mobs[3];
        for (int e = static_cast<int>(rng() % 6); e > 0; --e) {
            std::vector<MOBDATA>& l = b.mobs[3];
            if (rng() % 2 && !l.empty()) l.erase(l.begin() + static_cast<long>(rng() % l.size()));
            else l.insert(l.begin() + static_cast<long>(l.empty() ? 0 : rng() % l.size()),
                          MOBDATA{static_cast<int>(rng() % 3), static_cast<int>(rng() % 3) * 32, 0});
        }
        std::map<std::tuple<int, int, int>, int> count;  // b's count minus a's
        for (const MOBDATA& m : a.mobs[3]) --count[{m.id, m.x, m.y}];
        for (const MOBDATA& m : b.mobs[3]) ++count[{m.id, m.x, m.y}];
        std::map<std::tuple<int, int, int>, int> told;
        const std::vector<MAP_DIFF> d = diff_worlds(a, b);
        for (const MAP_DIFF& c : d) {
            for (const MOBDATA& m : c.added)
                for (const MOBDATA& r : c.removed)
                    EXPECT_FALSE(m.id == r.id && m.x == r.x && m.y == r.y) << "round " << round << ": added and removed";
            for (const MOBDATA& m : c.added) ++told[{m.id, m.x, m.y}];
            for (const MOBDATA& m : c.removed) --told[{m.id, m.x, m.y}];
            for (const MOB_MOVE& m : c.moved) ++told[{m.to.id, m.to.x, m.to.y}], --told[{m.from.id, m.from.x, m.from.y}];
            for (const MOB_MOVE& m : c.retyped) ++told[{m.to.id, m.to.x, m.to.y}], --told[{m.from.id, m.from.x, m.from.y}];
        }
        for (auto it = count.begin(); it != count.end();) it = it->second == 0 ? count.erase(it) : std::next(it);
        for (auto it = told.begin(); it != told.end();) it = it->second == 0 ? told.erase(it) : std::next(it);
        EXPECT_EQ(told, count) << "round " << round;
    }
}
