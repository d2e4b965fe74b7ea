// palette — every colour the data tool paints with, by name.
//
// A material is a RAMP: its lit, flat and shaded tone, so a helper that shades a shape
// takes one name instead of three colours. Colours that belong to no ramp (an outline's
// ink, an eye, a gem's glint) are single names. The numbers are in palette.cpp; no other
// file of the tool writes a colour as numbers.
//
// Index
//   Colours and their arithmetic
//   Shared by many pictures
//   Tiles
//   Mob sprites
//   Window icon
//   Backgrounds
//   Contact sheet
#pragma once

#include <SDL.h>

#include "memory.h"

namespace mkdata {

//-----------------------------------------------------------------------------
// Colours and their arithmetic
//-----------------------------------------------------------------------------

struct RGB {
    Uint8 r, g, b;  // 0..255 each
};

constexpr RGB KEY{KEY_R, KEY_G, KEY_B};  // the only colour that the keyed sets make transparent

constexpr bool same(RGB a, RGB b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

constexpr Uint8 clamp8(int v) { return static_cast<Uint8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Every computed colour passes through here: a shade that happened to land on the key
// would punch a hole into the keyed picture.
constexpr RGB rgb(int r, int g, int b)
{
    RGB c{clamp8(r), clamp8(g), clamp8(b)};
    if (same(c, KEY)) c.g = KEY_G + 1;
    return c;
}

constexpr RGB add(RGB c, int d) { return rgb(c.r + d, c.g + d, c.b + d); }

// t = 0 gives a, t = 256 gives b.
constexpr RGB mix(RGB a, RGB b, int t)
{
    return rgb(a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256, a.b + (b.b - a.b) * t / 256);
}

// One material lit from the top left.
struct RAMP {
    RGB light;  // faces toward the light
    RGB base;   // the flat colour
    RGB dark;   // faces away from it
};

// A few tones of one material, one picked at random per block or book.
struct TONES {
    int count;    // tones in use, 1..6
    RGB tone[6];  // the first `count` are used
};

//-----------------------------------------------------------------------------
// Shared by many pictures
//-----------------------------------------------------------------------------

extern const RGB INK;    // near-black outline of figures
extern const RGB WHITE;  // highlights, glints, snow

extern const RAMP DIRT;
extern const RGB  DIRT_DEEP;    // clods and roots
extern const RGB  DIRT_PEBBLE;  // a pebble in the soil, before its random tint
extern const RAMP GRASS;
extern const RGB  GRASS_INK;    // outline of everything green
extern const RAMP WOOD;
extern const RGB  WOOD_INK;     // outline of everything wooden, plank seams
extern const RAMP STONE;
extern const RGB  MORTAR;       // joints between stones
extern const RAMP ROCK;
extern const RAMP ROCK_FACE;    // stones set in the rock
extern const RAMP IRON;
extern const RAMP GOLD;
extern const RGB  GOLD_INK;
extern const RAMP WATER;
extern const RGB  FOAM;
extern const RAMP LAVA;         // light: hot, dark: crust
extern const RGB  LAVA_GLOW;    // hotter than hot
extern const RGB  RED_EYE;      // the bat's and the spider's

//-----------------------------------------------------------------------------
// Tiles
//-----------------------------------------------------------------------------

extern const RGB  MEADOW_FLOWER;
extern const RAMP SAND;
extern const RGB  SAND_PEBBLE;
extern const TONES SANDSTONE_TONES;
extern const RGB  SANDSTONE_JOINT;
extern const RGB  FROZEN_SOIL;
extern const RAMP SNOW;
extern const RGB  SNOW_INK;
extern const RAMP SNOW_BLOCK;
extern const RGB  SNOW_DRIFT;
extern const RGB  SNOW_SPECK;
extern const RAMP ICE;
extern const RGB  GRAVEL_BED;
extern const RGB  GRAVEL_PEBBLE;  // before its random tint
extern const TONES MOSSY_TONES;
extern const RAMP MOSS;
extern const RAMP VIOLET_GEM;
extern const RAMP CYAN_GEM;
extern const TONES BRICK_TONES;
extern const RGB  BRICK_JOINT;
extern const TONES STONE_BRICK_TONES;
extern const RAMP CLAY;
extern const RGB  CLAY_INK;
extern const RAMP SLATE;
extern const RAMP THATCH;
extern const RGB  THATCH_ROPE;
extern const RAMP DOOR;
extern const RGB  WINDOW_SILL;
extern const RAMP GLASS;
extern const RGB  GLASS_EDGE;
extern const RAMP MARBLE;           // base: the veins
extern const RAMP METAL;            // the plate and its outer bevel
extern const RGB  METAL_BEVEL_LIGHT;  // the inner bevel
extern const RGB  METAL_BEVEL_DARK;
extern const RAMP RIVET;
extern const RGB  METAL_GROOVE;
extern const RGB  METAL_GROOVE_LIT;
extern const TONES BOOKS;
extern const RGB  SHELF_BACK;
extern const RAMP CRATE;
extern const RGB  CRATE_RIM;
extern const RAMP FENCE;
extern const RGB  LEDGE_INK;
extern const RGB  ROPE;
extern const RGB  ROPE_DARK;
extern const RAMP FLAME;            // light: the core, dark: the outer flame
extern const RGB  SPIKE_LIT;
extern const RGB  SPIKE_SHADED;
extern const RAMP GEM;
extern const RGB  GEM_INK;
extern const RAMP HEART;
extern const RGB  HEART_INK;
extern const RGB  BUSH_LEAF;
extern const RGB  BERRY;
extern const RGB  BERRY_SHINE;
extern const RGB  TREE_LEAF;
extern const RAMP BARK;
extern const RAMP TULIP;
extern const RGB  PETAL_SHADE;
extern const RAMP DAISY_HEART;
extern const RGB  DAISY_INK;
extern const RGB  TOADSTOOL_CAP;
extern const RGB  TOADSTOOL_STEM;
extern const RGB  TOADSTOOL_GILL;
extern const RGB  BROWN_CAP;
extern const RGB  TOADSTOOL_INK;
extern const RAMP CACTUS;
extern const RGB  CACTUS_INK;
extern const RGB  CACTUS_FLOWER;
extern const RGB  CACTUS_FLOWER_LIGHT;
extern const RGB  REED_HEAD;
extern const RGB  REED_HEAD_LIGHT;
extern const RGB  CLOUD_SHADE;
extern const RGB  CLOUD_INK;
extern const RAMP FARMLAND;         // light: the ridges, dark: the furrows
extern const RGB  LILYPAD;
extern const RGB  LILYPAD_DARK;
extern const RGB  LOTUS;
extern const RGB  LOTUS_LIGHT;
extern const RGB  LOTUS_HEART;
extern const RGB  STUMP_FACE;
extern const RGB  STUMP_RING;
extern const RGB  STUMP_CORE;

//-----------------------------------------------------------------------------
// Mob sprites
//-----------------------------------------------------------------------------

extern const RAMP SLIME;
extern const RGB  SLIME_INK;
extern const RAMP BONE;
extern const RGB  SKELETON_EYE;
extern const RGB  SKELETON_INK;
extern const RAMP KNIGHT_STEEL;
extern const RAMP KNIGHT_BLUE;
extern const RGB  KNIGHT_BOOT;
extern const RGB  KNIGHT_BELT;
extern const RGB  KNIGHT_GRIP;
extern const RGB  PLUME;
extern const RGB  PLUME_DARK;
extern const RGB  KNIGHT_INK;
extern const RGB  BAT_WING;
extern const RAMP BAT;
extern const RGB  BAT_INK;
extern const RAMP GHOST;
extern const RGB  GHOST_MOUTH;
extern const RGB  GHOST_INK;
extern const RAMP CAP;
extern const RGB  CAP_SKIN;
extern const RGB  CAP_SKIN_DARK;
extern const RGB  CAP_FOOT;
extern const RGB  CAP_CHEEK;
extern const RGB  CAP_INK;
extern const RAMP FROG;
extern const RGB  FROG_BELLY;
extern const RGB  FROG_INK;
extern const RAMP ROBE;
extern const RGB  WIZARD_SKIN;
extern const RGB  BEARD;
extern const RGB  BEARD_SHADE;
extern const RGB  ORB;
extern const RGB  WIZARD_INK;
extern const RAMP SPIDER;
extern const RGB  SPIDER_LEG;
extern const RGB  SPIDER_MARK;
extern const RGB  SPIDER_INK;
extern const RAMP IMP;
extern const RGB  IMP_HORN;
extern const RGB  IMP_WING;
extern const RGB  IMP_EYE;
extern const RGB  IMP_INK;
extern const RAMP BEE;
extern const RGB  BEE_WING;
extern const RGB  BEE_WING_INK;
extern const RGB  BEE_WING_VEIN;
extern const RGB  BEE_STRIPE;
extern const RGB  BEE_INK;

//-----------------------------------------------------------------------------
// Window icon
//-----------------------------------------------------------------------------

extern const RGB HAMMER_HANDLE;

//-----------------------------------------------------------------------------
// Backgrounds
//-----------------------------------------------------------------------------

// Sky
extern const RGB  SKY_TOP;
extern const RGB  SKY_BOTTOM;
extern const RAMP SKY_CLOUD;        // light: the cloud, base: its shade, dark: its underside
extern const RGB  SKY_FAR_HILL;
extern const RGB  SKY_FAR_HILL_EDGE;
extern const RGB  SKY_NEAR_HILL;
extern const RGB  SKY_NEAR_HILL_EDGE;
// Hills
extern const RGB  HILLS_SKY_TOP;
extern const RGB  HILLS_HAZE;       // the sky at the horizon
extern const RGB  HILLS_SUN_GLOW;
extern const RGB  HILLS_SUN_RIM;
extern const RGB  HILLS_SUN;
extern const RAMP HILLS_CLOUD;
extern const RGB  HILLS_FAR;
extern const RGB  HILLS_FAR_EDGE;
extern const RGB  HILLS_MIDDLE;
extern const RGB  HILLS_MIDDLE_EDGE;
extern const RGB  HILLS_NEAR;
extern const RGB  HILLS_NEAR_EDGE;
extern const RGB  HILLS_TREE_CROWN;
extern const RGB  HILLS_TREE_TRUNK;
extern const RGB  HILLS_FRONT;
extern const RGB  HILLS_FRONT_EDGE;
extern const RGB  HILLS_TUFT;
extern const RGB  HILLS_TUFT_TIP;
// Cave
extern const RGB  CAVE_WALL[6];     // the far wall, darkest first
extern const RGB  CAVE_ROCK;        // near rock
extern const RGB  CAVE_ROCK_LIT;    // its side toward the light in the middle
extern const RGB  CAVE_FLOOR_EDGE;
extern const RGB  CAVE_FLOOR;
extern const RGB  CAVE_CRYSTAL[2];
// Night
extern const RGB  NIGHT_TOP;
extern const RGB  NIGHT_BOTTOM;
extern const RGB  STAR;
extern const RGB  STAR_TWINKLE;
extern const RGB  MOON_GLOW;
extern const RGB  MOON;
extern const RGB  MOON_LIMB;
extern const RGB  MOON_CRATER;
extern const RGB  NIGHT_PEAKS;
extern const RGB  NIGHT_PEAKS_EDGE;
extern const RGB  NIGHT_SNOW_CREST;
extern const RGB  NIGHT_SNOW;
extern const RGB  NIGHT_HILLS;
extern const RGB  NIGHT_HILLS_EDGE;
extern const RGB  NIGHT_FOREST;     // pines and the ground
// Desert
extern const RGB  DUSK_TOP;
extern const RGB  DUSK_MIDDLE;
extern const RGB  DUSK_HORIZON;
extern const RGB  DESERT_SUN;
extern const RGB  DESERT_SUN_TOP;
extern const RGB  PYRAMID_LIT;
extern const RGB  PYRAMID_SHADED;
extern const RGB  DUNE_LIT[3];      // far to near
extern const RGB  DUNE_SHADED[3];
extern const RGB  DESERT_CACTUS;

//-----------------------------------------------------------------------------
// Contact sheet
//-----------------------------------------------------------------------------

extern const RGB SHEET_PAPER;
extern const RGB SHEET_LABEL;
extern const RGB UNREADABLE;        // a picture that could not be read: this ...
extern const RGB UNREADABLE_CHECK;  // ... checked with this

}  // namespace mkdata
