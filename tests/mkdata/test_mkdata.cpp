// Tests of the data tool's pictures, drawn in memory: each is the same every time, the
// ground and wall tiles fill their cell, and every figure leaves key around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "memory.h"
#include "pictures.h"
#include "tiles.h"

using namespace mkdata;

namespace {

// The tiles whose painters cover the whole cell: ground, liquids and walls. The keyed
// set must show nothing through them.
const std::set<int> OPAQUE_TILES = {
    T_GRASS,     T_DIRT,       T_MEADOW,     T_SAND,      T_SANDSTONE, T_SNOW,     T_SNOW_BLOCK,
    T_ICE,       T_GRAVEL,     T_COBBLE,     T_CAVE_ROCK, T_MOSSY_STONE, T_GOLD_ORE, T_GEM_ORE,
    T_WATER,     T_LAVA,       T_BRICK,      T_STONE_BRICK, T_PLANKS,  T_LOG_WALL, T_ROOF_RED,
    T_ROOF_SLATE, T_THATCH,    T_GLASS,      T_METAL,     T_BOOKSHELF, T_CRATE,    T_FARMLAND,
    T_LILYPAD,
};

int key_pixels(const CANVAS& c)
{
    return static_cast<int>(std::count_if(c.px.begin(), c.px.end(), [](RGB p) { return same(p, KEY); }));
}

std::string label(const PICTURE& p) { return std::string(p.name) + " (" + std::to_string(p.id) + ")"; }

TEST(MkdataCatalogue, EveryPictureOnceAtTheEditorsPath)
{
    const std::vector<PICTURE> all = all_pictures();
    ASSERT_EQ(all.size(), 5u + (TILE_TYPES - 1) + MOB_TYPES + 1);
    std::set<std::string> paths;
    for (const PICTURE& p : all) paths.insert(picture_path("data", p.kind, p.id).generic_string());
    EXPECT_EQ(paths.size(), all.size());
    // The editor's own names, so the editor finds what the tool draws.
    EXPECT_EQ(picture_path("out", KIND::BACKGROUND, 3).string(), background_path(3, "out"));
    EXPECT_EQ(picture_path("out", KIND::TILE, 60).string(), tile_path(60, "out"));
    EXPECT_EQ(picture_path("out", KIND::SPRITE, 0).string(), sprite_path(0, "out"));
    EXPECT_EQ(picture_path("out", KIND::ICON, 0).string(), icon_path("out"));
}

TEST(MkdataPictures, EachDrawnTwiceGivesTheSameBytes)
{
    for (const PICTURE& p : all_pictures()) {
        const CANVAS a = draw_picture(p), b = draw_picture(p);
        ASSERT_EQ(a.w, p.w) << label(p);
        ASSERT_EQ(a.h, p.h) << label(p);
        ASSERT_EQ(a.px.size(), b.px.size()) << label(p);
        const auto same_pixel = [](RGB x, RGB y) { return same(x, y); };
        EXPECT_TRUE(std::equal(a.px.begin(), a.px.end(), b.px.begin(), same_pixel)) << label(p);
    }
}

TEST(MkdataPictures, OpaqueTilesHaveNoKeyAndEveryFigureHasSome)
{
    int opaque = 0, figures = 0;
    for (const PICTURE& p : all_pictures()) {
        const int keyed = key_pixels(draw_picture(p));
        switch (p.kind) {
        case KIND::BACKGROUND: EXPECT_EQ(keyed, 0) << "background " << label(p); break;
        case KIND::TILE:
            if (OPAQUE_TILES.count(p.id)) {
                EXPECT_EQ(keyed, 0) << "opaque tile " << label(p);
                ++opaque;
            } else {
                EXPECT_GT(keyed, 0) << "keyed tile " << label(p);
                ++figures;
            }
            break;
        case KIND::SPRITE:
        case KIND::ICON:
            EXPECT_GT(keyed, 0) << label(p);
            ++figures;
            break;
        }
    }
    EXPECT_EQ(opaque, static_cast<int>(OPAQUE_TILES.size()));
    EXPECT_EQ(figures, (TILE_TYPES - 1) - opaque + MOB_TYPES + 1);
}

}  // namespace
