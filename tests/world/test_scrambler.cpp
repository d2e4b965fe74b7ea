// The world scrambler: the random world it writes, the order of its draws (a seed gives
// one world), the level files it leaves alone, and a clear failure when it cannot write.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level_records.h"
#include "memory.h"
#include "support.h"

using namespace testsupport;

namespace {

const char OUTPUT[] = "data/level/0.corrupt";

void make_backgrounds(int n)
{
    fs::create_directories("data/background");
    for (int i = 0; i < n; ++i) write_text("data/background/" + std::to_string(i) + ".bmp", "only counted");
}

bool scramble(unsigned seed)
{
    std::srand(seed);
    auto m = std::make_unique<MEMORY>();
    return m->mem_corrupt();
}

// The world the draws give: per map one draw for the background, then per tile, column by
// column, one draw and, for a multiple of 3, a second one for the tile; each value on a
// line of its own, in the writers' line end.
std::string drawn_world(unsigned seed, int pictures)
{
    std::srand(seed);
    std::ostringstream out;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const int r = std::rand();
        out << (pictures > 0 ? r % pictures : 0) << LEVEL_LINE_END;
        for (int i = 0; i < MAP_COLS * MAP_ROWS; ++i)
            out << (std::rand() % 3 == 0 ? std::rand() % 61 : 0) << LEVEL_LINE_END;
        out << "-" << LEVEL_LINE_END;
    }
    return out.str();
}

}  // namespace

TEST(Scrambler, RandomWorldHasTheShapeAndSpreadOfTheDraws)
{
    const struct { int pictures; std::set<int> backgrounds; } cases[] = {
        {0, {0}}, {1, {0}}, {3, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " background pictures");
        ScratchDir dir;
        make_backgrounds(c.pictures);
        fs::create_directories("data/level");
        ASSERT_TRUE(scramble(4242));

        const std::string text = read_text(OUTPUT);
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = text.find(LEVEL_LINE_END, at)) != std::string::npos; at = end + LEVEL_LINE_END.size())
            lines.push_back(text.substr(at, end - at));
        ASSERT_EQ(lines.size(), 256u * 302u);
        std::set<int> backgrounds, tiles;
        int nonempty = 0;
        for (int m = 0; m < MAP_COUNT; ++m) {
            ASSERT_EQ(lines[m * 302 + 301], "-") << "map " << m;
            backgrounds.insert(std::stoi(lines[m * 302]));
            for (int i = 1; i <= 300; ++i) {
                const int t = std::stoi(lines[m * 302 + i]);
                ASSERT_TRUE(t >= 0 && t <= 60) << "map " << m << " line " << i << ": " << t;
                tiles.insert(t);
                nonempty += t != 0;
            }
        }
        EXPECT_EQ(backgrounds, c.backgrounds) << "every background in range, each one drawn";
        EXPECT_EQ(tiles.size(), 61u) << "every tile id 0..60 drawn";
        const double share = nonempty / (256.0 * 300.0);  // 1/3 × 60/61 ≈ 0.328
        EXPECT_GT(share, 0.315);
        EXPECT_LT(share, 0.341);
    }
}

// A seed gives one world: the draws go map by map, tile by tile in the file's order. The
// background draw is made even with no picture, so the tiles do not depend on the count.
TEST(Scrambler, SameSeedSameFileInTheOrderOfTheDraws)
{
    for (int pictures : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(pictures) + " background pictures");
        ScratchDir dir;
        make_backgrounds(pictures);
        fs::create_directories("data/level");
        ASSERT_TRUE(scramble(7));
        const std::string first = read_text(OUTPUT);
        EXPECT_TRUE(first == drawn_world(7, pictures)) << "the file is not the world of the draws";
        ASSERT_TRUE(scramble(7));
        EXPECT_TRUE(read_text(OUTPUT) == first) << "same seed, another file";
        ASSERT_TRUE(scramble(8));
        EXPECT_FALSE(read_text(OUTPUT) == first) << "another seed, same file";
    }
}

TEST(Scrambler, LeavesTheLevelFilesAndSdlAloneAndReplacesItsOwnFileWhole)
{
    ScratchDir dir;
    make_backgrounds(2);
    write_text("data/level/0", "3\n1\n2\n-\n");
    write_text("data/level/0M", "pnj(1,0,2,3);\n");
    write_text(OUTPUT, std::string(400000, '7'));  // longer than any scrambled world
    const Uint32 sdl_before = SDL_WasInit(0);

    ASSERT_TRUE(scramble(99));
    EXPECT_EQ(read_text("data/level/0"), "3\n1\n2\n-\n");
    EXPECT_EQ(read_text("data/level/0M"), "pnj(1,0,2,3);\n");
    EXPECT_TRUE(read_text(OUTPUT) == drawn_world(99, 2));
    EXPECT_FALSE(fs::exists(std::string(OUTPUT) + ".tmp"));
    EXPECT_FALSE(fs::exists("data/level/0M.corrupt"));
    EXPECT_EQ(SDL_WasInit(0), sdl_before) << "the scrambler run must not start SDL";
}

TEST(Scrambler, WithoutALevelFolderSaysSoOnceAndFails)
{
    ScratchDir dir;
    make_backgrounds(1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(scramble(1));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(OUTPUT), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("data/level"));
    EXPECT_FALSE(fs::exists("debug.txt")) << "the scrambler run has no debug log";
}
