// The palette's numbers. Every name is constexpr here, so each is set before any code
// of the tool runs, whatever the order the other files start in.
#include "palette.h"

namespace mkdata {

// Ramps are written light, base, dark.

//-----------------------------------------------------------------------------
// Shared by many pictures
//-----------------------------------------------------------------------------

constexpr RGB INK{30, 22, 34};
// Reused as the light tone of SNOW, SNOW_BLOCK, RIVET, BONE and GHOST, so a change here alters all
// five, and the definition has to stay above them. At 248 it leaves a little room below 255, so
// some pale colours further down exceed it in blue.
constexpr RGB WHITE{248, 248, 248};

// The braces fill RAMP by position: light, then base, then dark. Swapping two triples still
// compiles but turns the shading round. Numbers written out like this do not pass through rgb(),
// so nothing moves them off KEY; a new colour must differ from KEY by itself. A channel outside
// 0..255 is rejected by the compiler as narrowing, whereas add() would clamp it.
constexpr RAMP DIRT{{164, 114, 70}, {138, 92, 54}, {108, 70, 40}};
// Each name gets external linkage from its extern declaration in palette.h. A constexpr without
// that declaration would be private to this file, so a new colour needs a line in both places.
constexpr RGB  DIRT_DEEP{86, 56, 32};
constexpr RGB  DIRT_PEBBLE{150, 138, 122};
constexpr RAMP GRASS{{148, 212, 84}, {94, 170, 60}, {62, 130, 44}};
constexpr RGB  GRASS_INK{40, 92, 36};
constexpr RAMP WOOD{{196, 142, 84}, {158, 104, 58}, {112, 72, 38}};
constexpr RGB  WOOD_INK{64, 38, 20};
// The base tone also feeds MOSSY_TONES and STONE_BRICK_TONES, so editing it shifts those tiles
// too; light and dark are not passed on.
constexpr RAMP STONE{{172, 172, 182}, {132, 132, 142}, {96, 96, 108}};
constexpr RGB  MORTAR{68, 66, 78};
constexpr RAMP ROCK{{98, 92, 110}, {72, 66, 84}, {48, 44, 58}};
// The dark tone is taken from ROCK, {48, 44, 58}, so the shaded side of a set stone matches the
// rock's own shade. A constexpr initialiser can only read a constant already defined, so this must
// stay below ROCK.
constexpr RAMP ROCK_FACE{{118, 110, 134}, {86, 78, 100}, ROCK.dark};
constexpr RAMP IRON{{150, 154, 166}, {86, 88, 100}, {60, 60, 72}};
constexpr RAMP GOLD{{255, 244, 160}, {240, 196, 56}, {186, 126, 28}};
constexpr RGB  GOLD_INK{110, 70, 14};
constexpr RAMP WATER{{104, 164, 232}, {48, 112, 204}, {38, 92, 178}};
constexpr RGB  FOAM{222, 240, 255};
constexpr RAMP LAVA{{252, 160, 40}, {226, 84, 22}, {142, 36, 22}};
// Above LAVA.light in every channel: 255, 230, 110 against 252, 160, 40. Most of the step is in
// green and blue, because red is almost at its limit.
constexpr RGB  LAVA_GLOW{255, 230, 110};
constexpr RGB  RED_EYE{255, 60, 60};

//-----------------------------------------------------------------------------
// Tiles
//-----------------------------------------------------------------------------

constexpr RGB   MEADOW_FLOWER{250, 230, 90};
constexpr RAMP  SAND{{244, 222, 160}, {226, 196, 128}, {198, 166, 102}};
constexpr RGB   SAND_PEBBLE{170, 150, 130};
// The leading count must equal the number of tones listed. The unlisted entries of tone[6] are
// filled with zeros, so a count of 4 here would let a pick land on black.
constexpr TONES SANDSTONE_TONES{3, {{220, 178, 112}, {212, 170, 104}, {228, 186, 120}}};
constexpr RGB   SANDSTONE_JOINT{160, 120, 70};
constexpr RGB   FROZEN_SOIL{120, 88, 66};
// Base is bluer than light: 252 against WHITE's 248, while red and green fall. The ramp moves
// toward blue rather than simply darkening, which one add() offset could not reproduce.
constexpr RAMP  SNOW{WHITE, {236, 242, 252}, {196, 214, 238}};
constexpr RGB   SNOW_INK{120, 140, 178};
constexpr RAMP  SNOW_BLOCK{WHITE, {232, 240, 252}, {170, 188, 220}};
constexpr RGB   SNOW_DRIFT{214, 226, 244};
constexpr RGB   SNOW_SPECK{200, 214, 238};
constexpr RAMP  ICE{{206, 240, 255}, {150, 210, 240}, {96, 160, 214}};
constexpr RGB   GRAVEL_BED{92, 86, 82};
// Mid-range in all channels, which leaves space for a tint in both directions: a shift of 100 up
// or down still stays within 0..255.
constexpr RGB   GRAVEL_PEBBLE{140, 132, 124};
// Worked out from STONE.base {132, 132, 142}: the second tone is {124, 124, 134} and the third
// {138, 138, 148}. The same offset on all channels changes brightness and keeps the stone's slight
// blue cast.
constexpr TONES MOSSY_TONES{3, {STONE.base, add(STONE.base, -8), add(STONE.base, 6)}};
constexpr RAMP  MOSS{{134, 178, 80}, {92, 140, 58}, {62, 104, 44}};
constexpr RAMP  VIOLET_GEM{{236, 190, 255}, {170, 80, 220}, {92, 36, 130}};
constexpr RAMP  CYAN_GEM{{200, 255, 255}, {60, 210, 220}, {20, 110, 130}};
constexpr TONES BRICK_TONES{4, {{178, 70, 50}, {164, 62, 46}, {188, 82, 58}, {150, 58, 44}}};
constexpr RGB   BRICK_JOINT{196, 184, 168};
// Same method as MOSSY_TONES with a wider spread: {122, 122, 132} and {140, 140, 150} around the
// stone's base.
constexpr TONES STONE_BRICK_TONES{3, {STONE.base, add(STONE.base, -10), add(STONE.base, 8)}};
constexpr RAMP  CLAY{{236, 124, 88}, {198, 74, 52}, {146, 48, 38}};
constexpr RGB   CLAY_INK{92, 28, 24};
constexpr RAMP  SLATE{{126, 140, 172}, {84, 96, 128}, {40, 44, 64}};
constexpr RAMP  THATCH{{236, 204, 120}, {206, 164, 84}, {150, 110, 52}};
constexpr RGB   THATCH_ROPE{120, 84, 40};
constexpr RAMP  DOOR{{186, 128, 72}, {150, 94, 50}, {104, 62, 32}};
constexpr RGB   WINDOW_SILL{186, 186, 194};
constexpr RAMP  GLASS{{232, 248, 255}, {168, 214, 236}, {130, 178, 204}};
constexpr RGB   GLASS_EDGE{104, 150, 180};
constexpr RAMP  MARBLE{{238, 232, 222}, {200, 194, 186}, {160, 150, 140}};
constexpr RAMP  METAL{{214, 218, 228}, {150, 156, 168}, {72, 76, 88}};
// The inner bevel is gentler than the outer one: red 186 lies between METAL.base at 150 and
// METAL.light at 214, and METAL_BEVEL_DARK at 102 lies between base and METAL.dark at 72. Keep
// both inside that range if METAL changes, as nothing links them.
constexpr RGB   METAL_BEVEL_LIGHT{186, 190, 200};
constexpr RGB   METAL_BEVEL_DARK{102, 106, 118};
constexpr RAMP  RIVET{WHITE, {110, 114, 126}, {74, 78, 90}};
constexpr RGB   METAL_GROOVE{104, 108, 120};
constexpr RGB   METAL_GROOVE_LIT{196, 200, 210};
// Uses all six slots of TONES. A seventh colour would need a larger tone array in palette.h as
// well as a higher count.
constexpr TONES BOOKS{6, {{176, 40, 40}, {40, 84, 164}, {44, 132, 68},
                          {196, 156, 56}, {112, 52, 140}, {200, 96, 40}}};
constexpr RGB   SHELF_BACK{56, 36, 22};
constexpr RAMP  CRATE{{206, 160, 100}, {176, 128, 72}, {126, 86, 46}};
constexpr RGB   CRATE_RIM{232, 196, 140};
constexpr RAMP  FENCE{{240, 212, 156}, {214, 176, 112}, {162, 124, 70}};
constexpr RGB   LEDGE_INK{44, 42, 54};
constexpr RGB   ROPE{206, 180, 122};
constexpr RGB   ROPE_DARK{150, 124, 76};
constexpr RAMP  FLAME{{255, 246, 190}, {252, 170, 40}, {230, 80, 30}};
constexpr RGB   SPIKE_LIT{210, 214, 224};
constexpr RGB   SPIKE_SHADED{118, 122, 136};
constexpr RAMP  GEM{{150, 220, 255}, {60, 170, 236}, {30, 96, 176}};
constexpr RGB   GEM_INK{18, 44, 96};
constexpr RAMP  HEART{{255, 140, 150}, {222, 44, 64}, {160, 24, 44}};
constexpr RGB   HEART_INK{90, 14, 30};
constexpr RGB   BUSH_LEAF{72, 152, 52};
constexpr RGB   BERRY{220, 40, 50};
constexpr RGB   BERRY_SHINE{255, 150, 150};
constexpr RGB   TREE_LEAF{70, 150, 54};
constexpr RAMP  BARK{{154, 110, 70}, {118, 80, 50}, {82, 54, 34}};
constexpr RAMP  TULIP{{255, 120, 110}, {220, 40, 48}, {150, 20, 36}};
constexpr RGB   PETAL_SHADE{226, 228, 236};
constexpr RAMP  DAISY_HEART{{255, 236, 120}, {246, 196, 40}, {196, 140, 20}};
constexpr RGB   DAISY_INK{60, 70, 60};
constexpr RGB   TOADSTOOL_CAP{210, 40, 40};
constexpr RGB   TOADSTOOL_STEM{240, 226, 196};
constexpr RGB   TOADSTOOL_GILL{200, 180, 150};
constexpr RGB   BROWN_CAP{168, 112, 64};
constexpr RGB   TOADSTOOL_INK{70, 30, 30};
constexpr RAMP  CACTUS{{130, 204, 104}, {78, 160, 72}, {46, 110, 50}};
constexpr RGB   CACTUS_INK{30, 70, 34};
constexpr RGB   CACTUS_FLOWER{250, 120, 180};
constexpr RGB   CACTUS_FLOWER_LIGHT{255, 190, 220};
constexpr RGB   REED_HEAD{120, 74, 40};
constexpr RGB   REED_HEAD_LIGHT{164, 110, 64};
constexpr RGB   CLOUD_SHADE{206, 222, 244};
constexpr RGB   CLOUD_INK{140, 166, 206};
constexpr RAMP  FARMLAND{{146, 98, 58}, {110, 70, 40}, {70, 44, 26}};
constexpr RGB   LILYPAD{70, 158, 62};
constexpr RGB   LILYPAD_DARK{40, 110, 44};
constexpr RGB   LOTUS{240, 140, 180};
constexpr RGB   LOTUS_LIGHT{255, 210, 230};
constexpr RGB   LOTUS_HEART{250, 220, 80};
constexpr RGB   STUMP_FACE{214, 172, 112};
constexpr RGB   STUMP_RING{190, 146, 90};
constexpr RGB   STUMP_CORE{150, 110, 64};

//-----------------------------------------------------------------------------
// Mob sprites
//-----------------------------------------------------------------------------

constexpr RAMP SLIME{{160, 236, 250}, {72, 196, 226}, {36, 130, 182}};
constexpr RGB  SLIME_INK{20, 56, 90};
constexpr RAMP BONE{WHITE, {236, 232, 212}, {180, 176, 156}};
constexpr RGB  SKELETON_EYE{220, 60, 40};
constexpr RGB  SKELETON_INK{48, 44, 40};
constexpr RAMP KNIGHT_STEEL{{236, 240, 248}, {188, 194, 206}, {112, 118, 134}};
constexpr RAMP KNIGHT_BLUE{{90, 130, 220}, {40, 80, 180}, {24, 48, 120}};
constexpr RGB  KNIGHT_BOOT{70, 50, 40};
constexpr RGB  KNIGHT_BELT{90, 60, 40};
constexpr RGB  KNIGHT_GRIP{110, 70, 40};
constexpr RGB  PLUME{220, 40, 40};
constexpr RGB  PLUME_DARK{150, 20, 30};
constexpr RGB  KNIGHT_INK{26, 28, 44};
constexpr RGB  BAT_WING{74, 50, 104};
// The dark tone is the base less 30 per channel, {74, 42, 110}. The base triple is written twice,
// so change both copies together or the shade will no longer follow the base.
constexpr RAMP BAT{{150, 116, 188}, {104, 72, 140}, add({104, 72, 140}, -30)};
constexpr RGB  BAT_INK{30, 18, 44};
// As with SNOW, blue rises from 248 in light to 255 in base, so the body reads as cool rather than
// grey.
constexpr RAMP GHOST{WHITE, {236, 242, 255}, {180, 196, 236}};
constexpr RGB  GHOST_MOUTH{50, 40, 70};
constexpr RGB  GHOST_INK{70, 80, 130};
constexpr RAMP CAP{{250, 110, 100}, {214, 40, 44}, {150, 24, 34}};
constexpr RGB  CAP_SKIN{244, 226, 186};
constexpr RGB  CAP_SKIN_DARK{204, 180, 140};
constexpr RGB  CAP_FOOT{120, 76, 44};
constexpr RGB  CAP_CHEEK{250, 150, 150};
constexpr RGB  CAP_INK{60, 24, 24};
constexpr RAMP FROG{{150, 220, 100}, {84, 178, 60}, {48, 120, 40}};
constexpr RGB  FROG_BELLY{214, 226, 140};
constexpr RGB  FROG_INK{22, 60, 22};
constexpr RAMP ROBE{{100, 120, 230}, {56, 70, 190}, {32, 40, 130}};
constexpr RGB  WIZARD_SKIN{240, 200, 160};
constexpr RGB  BEARD{226, 226, 232};
constexpr RGB  BEARD_SHADE{190, 190, 200};
constexpr RGB  ORB{90, 230, 250};
constexpr RGB  WIZARD_INK{20, 20, 60};
// Dark is the base less 20, {38, 26, 46}, again from a second copy of the base triple that must be
// edited with the first. With 26 as its lowest channel, a larger offset than 46 would start
// clamping green at 0 and shift the hue.
constexpr RAMP SPIDER{{104, 88, 118}, {58, 46, 66}, add({58, 46, 66}, -20)};
// Lies between SPIDER.base and SPIDER.dark in every channel, so legs stay distinct from both the
// body and the darker SPIDER_INK.
constexpr RGB  SPIDER_LEG{44, 36, 50};
constexpr RGB  SPIDER_MARK{220, 40, 40};
constexpr RGB  SPIDER_INK{16, 10, 20};
constexpr RAMP IMP{{244, 110, 80}, {206, 54, 40}, {140, 30, 30}};
constexpr RGB  IMP_HORN{240, 226, 190};
constexpr RGB  IMP_WING{120, 30, 40};
constexpr RGB  IMP_EYE{255, 230, 60};
constexpr RGB  IMP_INK{50, 10, 14};
constexpr RAMP BEE{{255, 236, 130}, {248, 204, 40}, {200, 150, 20}};
constexpr RGB  BEE_WING{214, 236, 255};
constexpr RGB  BEE_WING_INK{120, 150, 190};
constexpr RGB  BEE_WING_VEIN{180, 210, 240};
// Slightly lighter than BEE_INK, {40, 30, 30} against {30, 22, 20}, so a stripe does not quite
// merge with the outline.
constexpr RGB  BEE_STRIPE{40, 30, 30};
constexpr RGB  BEE_INK{30, 22, 20};

//-----------------------------------------------------------------------------
// Window icon
//-----------------------------------------------------------------------------

constexpr RGB HAMMER_HANDLE{226, 180, 110};

//-----------------------------------------------------------------------------
// Backgrounds
//-----------------------------------------------------------------------------

constexpr RGB  SKY_TOP{78, 138, 222};
constexpr RGB  SKY_BOTTOM{190, 226, 250};
constexpr RAMP SKY_CLOUD{{252, 253, 255}, {222, 232, 248}, {196, 212, 238}};
constexpr RGB  SKY_FAR_HILL{160, 204, 206};
constexpr RGB  SKY_FAR_HILL_EDGE{190, 226, 226};
constexpr RGB  SKY_NEAR_HILL{128, 188, 150};
constexpr RGB  SKY_NEAR_HILL_EDGE{164, 214, 170};

constexpr RGB  HILLS_SKY_TOP{104, 164, 236};
constexpr RGB  HILLS_HAZE{252, 228, 176};
// Glow, rim and disc all hold red at 255 and differ only in green and blue; the disc is the
// palest, with blue at 226.
constexpr RGB  HILLS_SUN_GLOW{255, 244, 200};
constexpr RGB  HILLS_SUN_RIM{255, 246, 190};
constexpr RGB  HILLS_SUN{255, 252, 226};
constexpr RAMP HILLS_CLOUD{{255, 250, 240}, {246, 230, 220}, {230, 210, 206}};
// The hill layers get darker in every channel from far to front: red runs 150, 118, 88, 70 and
// blue 200, 146, 86, 58. That order gives the haze of distance, so a changed layer should stay
// between its neighbours. Each edge colour is lighter than its own layer.
constexpr RGB  HILLS_FAR{150, 178, 200};
constexpr RGB  HILLS_FAR_EDGE{176, 200, 214};
constexpr RGB  HILLS_MIDDLE{118, 168, 146};
constexpr RGB  HILLS_MIDDLE_EDGE{150, 196, 160};
constexpr RGB  HILLS_NEAR{88, 156, 86};
constexpr RGB  HILLS_NEAR_EDGE{132, 196, 108};
constexpr RGB  HILLS_TREE_CROWN{58, 122, 60};
constexpr RGB  HILLS_TREE_TRUNK{92, 70, 50};
constexpr RGB  HILLS_FRONT{70, 140, 58};
constexpr RGB  HILLS_FRONT_EDGE{118, 186, 84};
constexpr RGB  HILLS_TUFT{110, 178, 80};
constexpr RGB  HILLS_TUFT_TIP{130, 196, 92};

// Every channel rises from one entry to the next, red going 18, 28, 38, 50, 62, 76. The bound of 6
// is repeated in palette.h, and the two must agree or this file will not compile.
constexpr RGB CAVE_WALL[6] = {{18, 16, 26}, {28, 25, 38}, {38, 34, 50},
                              {50, 45, 64}, {62, 56, 78}, {76, 68, 94}};
constexpr RGB CAVE_ROCK{26, 23, 36};
constexpr RGB CAVE_ROCK_LIT{46, 41, 60};
constexpr RGB CAVE_FLOOR_EDGE{60, 54, 76};
constexpr RGB CAVE_FLOOR{22, 19, 30};
constexpr RGB CAVE_CRYSTAL[2] = {{90, 220, 240}, {190, 110, 250}};

constexpr RGB NIGHT_TOP{8, 12, 40};
constexpr RGB NIGHT_BOTTOM{50, 58, 118};
constexpr RGB STAR{255, 255, 230};
constexpr RGB STAR_TWINKLE{150, 160, 200};
// Between NIGHT_BOTTOM and MOON in every channel, about 40 above the sky's lower colour, so it
// brightens the sky without rivalling the disc.
constexpr RGB MOON_GLOW{90, 100, 160};
constexpr RGB MOON{236, 232, 204};
constexpr RGB MOON_LIMB{206, 200, 176};
constexpr RGB MOON_CRATER{212, 206, 180};
// Peaks, hills and forest darken toward the viewer, red going 36, 22, 12, the reverse of a pale
// foreground against a dark sky.
constexpr RGB NIGHT_PEAKS{36, 44, 92};
constexpr RGB NIGHT_PEAKS_EDGE{70, 80, 140};
constexpr RGB NIGHT_SNOW_CREST{226, 232, 252};
constexpr RGB NIGHT_SNOW{168, 178, 220};
constexpr RGB NIGHT_HILLS{22, 26, 58};
constexpr RGB NIGHT_HILLS_EDGE{40, 46, 88};
constexpr RGB NIGHT_FOREST{12, 16, 38};

constexpr RGB DUSK_TOP{92, 66, 150};
// A colour of its own because blending the other two would not reach it: mix(DUSK_TOP,
// DUSK_HORIZON, 128) gives {173, 140, 145}, a dull mauve, while this is a strong coral with blue
// down at 110.
constexpr RGB DUSK_MIDDLE{238, 130, 110};
constexpr RGB DUSK_HORIZON{255, 214, 140};
constexpr RGB DESERT_SUN{255, 222, 120};
constexpr RGB DESERT_SUN_TOP{255, 236, 150};
constexpr RGB PYRAMID_LIT{214, 146, 96};
constexpr RGB PYRAMID_SHADED{160, 100, 82};
// Entry i pairs with DUNE_SHADED[i], which is darker in every channel. Both arrays brighten toward
// the near dune, so entries must be added or reordered in both together.
constexpr RGB DUNE_LIT[3] = {{226, 160, 98}, {238, 182, 112}, {248, 204, 134}};
constexpr RGB DUNE_SHADED[3] = {{196, 128, 84}, {206, 146, 92}, {220, 166, 106}};
constexpr RGB DESERT_CACTUS{92, 70, 70};

//-----------------------------------------------------------------------------
// Contact sheet
//-----------------------------------------------------------------------------

constexpr RGB SHEET_PAPER{40, 40, 48};
constexpr RGB SHEET_LABEL{230, 230, 150};
// A neutral grey, far from the red of UNREADABLE_CHECK, so the checks show clearly.
constexpr RGB UNREADABLE{128, 128, 128};
constexpr RGB UNREADABLE_CHECK{200, 40, 40};

}  // namespace mkdata
