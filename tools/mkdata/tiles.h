// tiles — the 60 tile pictures, TILE_PX × TILE_PX (32 × 32) each, in the order of tile_path(id).
#pragma once

#include "art.h"
#include "memory.h"

namespace mkdata {

// The tile ids, as the demo world paints with them.
enum TILE : int {
    T_EMPTY = 0,
    T_GRASS, T_DIRT, T_MEADOW, T_SAND, T_SANDSTONE, T_SNOW, T_SNOW_BLOCK, T_ICE, T_GRAVEL, T_COBBLE,
    T_CAVE_ROCK, T_MOSSY_STONE, T_GOLD_ORE, T_GEM_ORE, T_WATER, T_WATER_TOP, T_LAVA, T_LAVA_TOP,
    T_BRICK, T_STONE_BRICK, T_BATTLEMENT, T_PLANKS, T_LOG_WALL, T_ROOF_RED, T_ROOF_SLATE, T_THATCH,
    T_DOOR, T_WINDOW, T_GLASS, T_PILLAR, T_METAL, T_BOOKSHELF,
    T_CHEST, T_CRATE, T_BARREL, T_LADDER, T_FENCE, T_PLATFORM, T_LEDGE, T_BRIDGE, T_SIGN, T_TORCH,
    T_SPIKES, T_COIN, T_GEM, T_HEART,
    T_BUSH, T_LEAVES, T_TRUNK, T_FLOWER_RED, T_FLOWER_DAISY, T_TALL_GRASS, T_MUSHROOMS, T_CACTUS,
    T_VINE, T_REEDS, T_CLOUD, T_FARMLAND, T_LILYPAD, T_STUMP,
    T_END
};

// Tile t at TILES[t - 1], ids 1..60 in order.
extern const ART TILES[TILE_TYPES - 1];

}  // namespace mkdata
