// tiles — the tiles. Ground and walls fill their cell and are drawn as textures that repeat
// (under a TILING scope); objects and plants are figures on key, so the keyed set shows
// the scene behind them. Tiles that differ only in their numbers share one painter and
// are rows of a recipe table; every other tile is a function of its own.
//
// Index
//   Textures shared by several tiles
//   Tiles: ground
//   Tiles: water and lava
//   Tiles: buildings
//   Tiles: objects (most on key, so the keyed set shows the scene behind them)
//   Tiles: plants and sky
//   The table: ids 1..60 in order
#include "tiles.h"

#include <algorithm>
#include <cmath>

namespace mkdata {
namespace {

//-----------------------------------------------------------------------------
// Textures shared by several tiles
//-----------------------------------------------------------------------------

// Soil with specks, clumps and a few pebbles, over the whole tile; it repeats.
void dirt(CANVAS& c, RNG& r)
{
    // Clods and pebbles put a second pixel at x + 1, so a clod that starts in column 31 reaches
    // column 32. The scope has to be open before the first mark for such pieces to belong to a
    // repeating texture.
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, DIRT.base);
    grain(c, r, c.area(), {DIRT.dark, 16}, {DIRT.light, 9});
    // All marks take their numbers from one stream, so adding, dropping or reordering a draw here
    // moves everything drawn later, in this tile and in the others that start from dirt().
    for (int i = 0; i < 7; ++i) {
        const int x = r.below(32), y = r.range(2, 30);
        c.put(x, y, DIRT_DEEP), c.put(x + 1, y, DIRT_DEEP);
    }
    for (int i = 0; i < 4; ++i) {
        const int x = r.below(31), y = r.range(3, 29);
        // Red and green get separate random lifts while blue stays put, so pebbles differ in
        // warmth as well as in brightness.
        const RGB p = rgb(DIRT_PEBBLE.r + r.below(20), DIRT_PEBBLE.g + r.below(14), DIRT_PEBBLE.b);
        // Four pixels make a lit stone: +30 at the top left, -40 at the bottom right, the plain
        // tone between them. add() clamps, so a light pebble cannot wrap round to a dark one.
        c.put(x, y, add(p, 30)), c.put(x + 1, y, p);
        c.put(x, y + 1, p), c.put(x + 1, y + 1, add(p, -40));
    }
}

// Rows of blocks in running bond, with one-pixel joints; the wall repeats.
struct BOND {
    // For the wall to repeat, block_w has to divide 32 and the number of rows has to be even, or
    // the half-block shift breaks at the tile's edge. 16 × 8 gives four rows of two blocks, 16 ×
    // 16 two rows of two.
    int   block_w, block_h;  // pixels, the joint included
    // Its count must be at least 1, because masonry() picks an index below it for each block.
    TONES tones;             // one picked per block
    RGB   joint;
    // Both are added to the tone, so `lit` is positive and `shaded` negative.
    int   lit, shaded;       // the bevel: added to a block's tone on its top-left, bottom-right edge
    int   speck_pct;         // chance of a pixel 10 lighter or darker inside a block
};

//                           block    tones              joint            bevel     specks
const BOND BRICK_BOND     = {16, 8,  BRICK_TONES,       BRICK_JOINT,     28, -36,  16};
// Shared by the stone brick, battlement and window tiles, so a change here shows in all three.
const BOND STONE_BOND     = {16, 16, STONE_BRICK_TONES, MORTAR,          34, -40,  14};
const BOND SANDSTONE_BOND = {16, 8,  SANDSTONE_TONES,   SANDSTONE_JOINT, 20, -26,  10};
// tile_mossy_stone() places moss in the joints by assuming this block height of 8; change the two
// together.
const BOND MOSSY_BOND     = {16, 8,  MOSSY_TONES,       MORTAR,          30, -34,  14};

// The whole tile is first filled with the joint colour, then each block is laid one pixel short of
// its cell in both directions. What stays uncovered, the cell's last column and last row, is the
// joint: a 16 × 8 cell holds a 15 × 7 block.
void masonry(CANVAS& c, RNG& r, const BOND& b)
{
    const TILING tiling(c);
    const int bw = b.block_w, bh = b.block_h;
    rect(c, 0, 0, 32, 32, b.joint);
    for (int row = 0; row * bh < 32; ++row) {
        const int off = (row % 2) * (bw / 2);
        // Starting one block to the left keeps the shifted rows covered from column 0. With
        // 16-pixel blocks an odd row has off = 8, so its blocks begin at -8, 8 and 24.
        for (int x = -bw; x < 32; x += bw) {
            const RGB t = b.tones.tone[r.below(b.tones.count)];
            const int bx = x + off, by = row * bh;
            rect(c, bx, by, bw - 1, bh - 1, t);
            for (int j = by; j < by + bh - 1; ++j)
                for (int i = bx; i < bx + bw - 1; ++i)
                    if (r.percent(b.speck_pct)) c.put(i, j, add(t, r.percent(50) ? 10 : -10));
            // The bevel follows the specks, so its lit and shaded edges stay unbroken.
            bevel(c, bx, by, bw - 1, bh - 1, add(t, b.lit), add(t, b.shaded));
        }
    }
}

// Water from the row y0 down, with wave crests and flecks of foam.
void waves(CANVAS& c, RNG& r, int y0)
{
    // Rows 6 and 7 of each eight are dithered: the dark tone falls only where x + y is even, which
    // reads as a soft band between the wave rows.
    for (int y = y0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.put(x, y, ((x + y) % 2 == 0 && (y % 8) > 5) ? WATER.dark : WATER.base);
    // Crests sit on rows 3, 11, 19 and 27, two to a row and moved by 8 columns in odd rows. Each
    // is a shallow cup five pixels wide, its ends one row above its middle. A crest too near y0 is
    // left out.
    for (int row = 0; row < 4; ++row) {
        const int y = 3 + row * 8;
        if (y < y0 + 2) continue;
        for (int k = 0; k < 2; ++k) {
            const int x = k * 16 + (row % 2) * 8 + r.range(-1, 1);
            c.put(x, y, WATER.light), c.put(x + 1, y + 1, WATER.light), c.put(x + 2, y + 1, WATER.light);
            c.put(x + 3, y + 1, WATER.light), c.put(x + 4, y, WATER.light);
        }
    }
    // With y0 = 0, which the callers here pass, the flecks land on rows 2 to 31. On the water
    // surface tile, surface() later clears those that lie above the crest.
    for (int i = 0; i < 3; ++i) {
        const int y = r.range(y0 + 2, 31);
        if (y >= 0) c.put(r.below(32), y, FOAM);
    }
}

// Dark rock with stones set in it and cracks; it repeats.
void rock(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, ROCK.base);
    grain(c, r, c.area(), {ROCK.dark, 8}, {ROCK.light, 4});
    // One stone per cell of a loose 3 × 2 grid: centres fall in columns 0 to 28 and rows 2 to 26,
    // so the stones spread over the tile yet may overlap.
    for (int i = 0; i < 6; ++i) {
        const double x = (i % 3) * 11 + r.range(0, 6), y = (i / 3) * 16 + r.range(2, 10);
        ellipse(c, x, y, r.range(3, 6), r.range(2, 4), ROCK_FACE.base);
    }
    // rim() is given colours and no shape, so it waits until all six stones are down; the cracks
    // come after it and can run across the stones.
    rim(c, ROCK_FACE);
    for (int k = 0; k < 2; ++k) {  // cracks: a dark walk with a lit lip above it
        int x = r.below(32), y = r.below(32);
        for (int s = 0; s < 8; ++s) {
            c.put(x, y, ROCK.dark);
            c.put(x, y - 1, ROCK.light);
            // The walk moves one column right at each step and at most one row up or down, so a
            // crack is an unbroken line eight pixels long. It may run past column 31, which is why
            // the tiling scope is still open here.
            x += 1;
            y += r.range(-1, 1);
        }
    }
}

// Wooden planks across the tile, rows of height `ph`, with seams, grain and nails.
void planks(CANVAS& c, RNG& r, int y0, int y1, int ph)
{
    // The height y1 - y0 has to be a multiple of `ph`, or the last plank runs below y1. The
    // callers pass 0 to 32 and 0 to 8, both with planks of 8.
    for (int y = y0; y < y1; y += ph) {
        const RGB t = add(WOOD.base, r.range(-10, 8));
        rect(c, 0, y, 32, ph, t);
        for (int j = y + 1; j < y + ph - 1; ++j)  // grain: short darker streaks along the plank
            for (int x = 0; x < 32; ++x)
                if (r.percent(9)) {
                    // Each hit starts a streak of 2 to 6 pixels to the right, so far more than
                    // nine percent of the plank ends up darker. The loop leaves out the plank's
                    // first and last rows, which hold the highlight and the seam.
                    const int len = r.range(2, 6);
                    for (int i = 0; i < len; ++i) c.put(x + i, j, add(t, -18));
                }
        for (int x = 0; x < 32; ++x) c.put(x, y, add(t, 26)), c.put(x, y + ph - 1, WOOD_INK);
        // The limits keep the joint and its nails on the tile: the nails sit at seam - 2 and seam
        // + 3, so seams from 4 to 27 put them in columns 2 to 30.
        const int seam = r.range(4, 27);
        for (int j = y; j < y + ph - 1; ++j) c.put(seam, j, WOOD_INK), c.put(seam + 1, j, add(t, 20));
        c.put(seam - 2, y + 2, IRON.light), c.put(seam + 3, y + ph - 3, IRON.light);
    }
}

// Swirling lava from two crossed sine fields; both have a period of 32 so the tile repeats.
void lava(CANVAS& c, RNG& r)
{
    // One full turn per 32 pixels. Any factor on x or y below must be a whole number times T, or
    // the field no longer meets itself at the tile's edge.
    const double T = 2 * PI / 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Each sine is bent by a sine of the other axis, which makes the swirls; v stays
            // within -2 to 2. At x = 8, y = 0 the first term is 1 and the second about 0.47, so v
            // is about 1.47 and the pixel glows.
            const double v =
                std::sin(T * x + 1.2 * std::sin(T * 2 * y)) + std::sin(T * 2 * y + 0.9 * std::sin(T * x + 1));
            const RGB col = v > 1.25 ? LAVA_GLOW : v > 0.45 ? LAVA.light : v > -1.2 ? LAVA.base : LAVA.dark;
            c.put(x, y, col);
        }
    // The grain is the only random part; the swirls are the same for any seed.
    grain(c, r, c.area(), {add(LAVA.dark, -20), 2}, {LAVA_GLOW, 2});
}

// The top of a liquid: key above, a crest, a lip, then the body below.
struct SURFACE {
    // Rows count downwards, so a larger `top` means a lower liquid.
    int    top;        // row of the crest, on average
    double amp;        // height of its waves, pixels
    // Has to divide 32 for the crest to meet the next tile at the same height; 16 gives two waves
    // per tile, 32 gives one.
    double period;     // their length, pixels
    RGB    crest, lip;
    // Compared for an exact match, so it must be the very tone the liquid's painter laid down.
    RGB    body;       // the liquid the lip fades into
};

//                              top  amp  period crest      lip          body
const SURFACE WATER_SURFACE = {8,   1.4, 16,    FOAM,      WATER.light, WATER.base};
const SURFACE LAVA_SURFACE  = {9,   1.0, 32,    LAVA_GLOW, LAVA.light,  LAVA.base};

// Works on a tile already full of liquid: it wipes each column above the crest to key, then draws
// crest and lip. It must therefore run after waves() or lava(), and outside their tiling scope in
// the lava tile.
void surface(CANVAS& c, const SURFACE& s)
{
    for (int x = 0; x < 32; ++x) {
        // For water the offset rounds to -1, 0 or 1: x = 4 gives 8 + 1 = row 9, x = 12 gives row
        // 7.
        const int y = s.top + static_cast<int>(std::lround(s.amp * std::sin(x * 2 * PI / s.period)));
        for (int j = 0; j < y; ++j) c.put(x, j, KEY);
        c.put(x, y, s.crest);
        c.put(x, y + 1, s.lip);
        // Only a pixel of the flat body tone is blended, halfway between lip and body; a wave
        // crest or fleck that happens to lie there is kept.
        if (same(c.at(x, y + 2), s.body)) c.put(x, y + 2, mix(s.lip, s.body, 128));
    }
}

//-----------------------------------------------------------------------------
// Tiles: ground
//-----------------------------------------------------------------------------

// Soil under a growing cover (grass, snow): a ragged lower edge about `depth` deep, an ink
// line under it and a shadow on the soil below.
struct COVERED {
    // Swapped in by exact colour for DIRT.base, so specks, clods and pebbles keep the dirt's own
    // tones.
    RGB  soil;   // the soil's flat tone, in place of dirt's own
    // The edge wanders up to two rows either side of this, and a hanging blade or drip adds two
    // more: 8 gives 6 to 12 rows.
    int  depth;  // rows of cover, about
    RAMP cover;
    RGB  ink;    // the line under the cover
};

//                          soil         depth cover  ink
const COVERED GRASSLAND = {DIRT.base,   8,    GRASS, GRASS_INK};
const COVERED SNOWFIELD = {FROZEN_SOIL, 10,   SNOW,  SNOW_INK};

// Paints a full tile of soil, recolours it, then lays the cover over it column by column. The
// depth is a random walk carried from one column to the next, which is why the lower edge is
// ragged but has no sudden jumps apart from the hanging blades.
void covered_ground(CANVAS& c, RNG& r, const COVERED& g)
{
    dirt(c, r);
    // Has to come before the cover goes on, while the canvas holds nothing but soil.
    replace(c, DIRT.base, g.soil);
    const RAMP& k = g.cover;
    int d = g.depth;
    for (int x = 0; x < 32; ++x) {
        // A step of at most one row, then held within two rows of g.depth. For grass that keeps d
        // between 6 and 10.
        d += r.range(-1, 1);
        if (d < g.depth - 2) d = g.depth - 2;
        if (d > g.depth + 2) d = g.depth + 2;
        // Only columns 2, 7, 12, 17, 22 and 27 can grow a blade, so two never stand side by side.
        int bottom = d + ((x % 5 == 2 && r.percent(60)) ? 2 : 0);  // a blade or drip hangs down
        for (int y = 0; y < bottom; ++y) c.put(x, y, k.base);
        c.put(x, 0, k.light);
        if (r.percent(45)) c.put(x, 1, k.light);
        // `bottom` is the first row below the cover. The ink replaces the soil there, and the next
        // row is only tinted, 90/256 or about a third of the way to the ink, so the soil's texture
        // shows through the shadow.
        c.put(x, bottom, g.ink);
        c.put(x, bottom + 1, mix(c.at(x, bottom + 1), g.ink, 90));
        // Stops short of the lowest cover row, which is kept for the dark edge drawn last, and
        // leaves the two top rows to the highlights.
        for (int y = 2; y < bottom - 1; ++y)
            if (r.percent(18)) c.put(x, y, r.percent(60) ? k.dark : k.light);
        c.put(x, bottom - 1, k.dark);
    }
}

void tile_dirt(CANVAS& c, RNG& r)
{
    // dirt() has a scope of its own, but that one ends when it returns; the roots below need this
    // one, as they can start at column 31 and run five columns further.
    const TILING tiling(c);
    dirt(c, r);
    for (int i = 0; i < 2; ++i) {  // a root
        int x = r.below(32), y = r.below(32);
        for (int s = 0; s < 6; ++s) c.put(x++, y, DIRT_DEEP), y += r.range(0, 1);
    }
}

void tile_meadow(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, GRASS.base);
    // The two tones differ from the base by only 10 and 8, so the ground stays quiet behind the
    // blades.
    grain(c, r, c.area(), {add(GRASS.base, -10), 25}, {add(GRASS.base, 8), 15});
    for (int i = 0; i < 34; ++i) {  // blades seen from above: a lit tip over a dark root
        const int x = r.below(32), y = r.below(32);
        c.put(x, y, GRASS.light);
        c.put(x, y + 1, GRASS.dark);
        if (r.percent(50)) c.put(x + 1, y + 1, GRASS.dark);
    }
    for (int i = 0; i < 2; ++i) {
        const int x = r.below(32), y = r.below(32);
        c.put(x, y, WHITE), c.put(x + 1, y, MEADOW_FLOWER);
    }
}

void tile_sand(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, SAND.base);
    grain(c, r, c.area(), {SAND.dark, 12}, {SAND.light, 10});
    for (int row = 0; row < 4; ++row) {  // wind ripples
        // Ripples lie 8 rows apart and each moves by at most one row, so they do not run into each
        // other.
        const int y = 4 + row * 8 + r.range(-1, 1);
        for (int x = 0; x < 32; ++x) {
            // The factor 0.39 makes a wave about 16 pixels long, two to a tile; row * 5 shifts
            // each ripple sideways so they do not line up. The lit row goes just above the dark
            // one.
            const int yy = y + static_cast<int>(std::lround(std::sin((x + row * 5) * 0.39) * 1.4));
            c.put(x, yy, SAND.dark);
            c.put(x, yy - 1, SAND.light);
        }
    }
    for (int i = 0; i < 3; ++i) c.put(r.below(32), r.below(32), SAND_PEBBLE);
}

void tile_sandstone(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    masonry(c, r, SANDSTONE_BOND);
    // Rows 3, 11, 19 and 27 are the middles of the 8-pixel courses. (x / 7) % 2 drops the line one
    // row for every other run of seven columns, and the colour is taken from the block itself, so
    // each layer keeps its block's tone.
    for (int y = 3; y < 32; y += 8)  // layering inside each block
        for (int x = 0; x < 32; ++x)
            if (r.percent(55)) c.put(x, y + (x / 7) % 2, add(c.at(x, y), -12));
}

void tile_snow_block(CANVAS& c, RNG& r)
{
    {
        // The scope closes before the bevel: the drifts belong to a repeating texture, while the
        // bevel frames this one block at its own edges.
        const TILING tiling(c);
        rect(c, 0, 0, 32, 32, SNOW_BLOCK.base);
        for (int i = 0; i < 6; ++i)
            ellipse(c, r.below(32), r.below(32), r.range(3, 6), r.range(2, 3), SNOW_DRIFT);
        grain(c, r, c.area(), {SNOW_SPECK, 6}, {SNOW_BLOCK.light, 10});
    }
    bevel(c, 0, 0, 32, 32, SNOW_BLOCK.light, SNOW_BLOCK.dark);
}

void tile_ice(CANVAS& c, RNG& r)
{
    rect(c, 0, 0, 32, 32, ICE.base);
    // Faint specks, allowed only on every seventh diagonal, so they line up with the slanting
    // glints.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 7 == 0 && r.percent(30)) c.put(x, y, add(ICE.base, 10));
    // Three parallel glints, from (4, 14)-(14, 4) to (10, 12)-(20, 2), the middle one thicker.
    for (int k = 0; k < 3; ++k) line(c, 4 + k * 3, 14 - k, 14 + k * 3, 4 - k, ICE.light, k == 1 ? 2 : 1);
    line(c, 18, 27, 27, 18, ICE.light);
    int x = 20, y = 8;  // a crack
    // Goes down one row per step, from 8 to 16, and sideways by at most one column, so it stays
    // between columns 12 and 28, clear of the bevels.
    for (int s = 0; s < 9; ++s) c.put(x, y, ICE.dark), x += r.range(-1, 1), ++y;
    bevel(c, 0, 0, 32, 32, ICE.light, ICE.dark);
    bevel(c, 1, 1, 30, 30, add(ICE.base, 18), add(ICE.base, -20));
}

void tile_gravel(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, GRAVEL_BED);
    // Pebbles are painted one over another and the later ones cover the earlier, so the count
    // decides how much of the bed still shows.
    for (int i = 0; i < 46; ++i) {
        const int v = r.range(-20, 30);
        // The same v goes to all three channels, which changes brightness and not hue; the extra
        // cut in blue makes some pebbles a little warmer.
        const RGB p = rgb(GRAVEL_PEBBLE.r + v, GRAVEL_PEBBLE.g + v, GRAVEL_PEBBLE.b + v - r.below(10));
        const double x = r.below(32), y = r.below(32), rx = r.range(1, 3) + 0.2, ry = r.range(1, 2) + 0.2;
        ellipse(c, x, y, rx, ry, p);
        // A light pixel at the upper left and a dark one at the foot make it round. For a pebble
        // at (10, 10) with radii 2.2 and 1.2 they fall on (8, 9) and (10, 11).
        c.put(static_cast<int>(x - rx + 1), static_cast<int>(y - ry + 0.5), add(p, 32));
        c.put(static_cast<int>(x), static_cast<int>(y + ry), add(p, -44));
    }
}

void tile_cobble(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, MORTAR);
    // Three courses do not divide 32 evenly, so they are 10, 11 and 11 rows high.
    const int rows[4] = {0, 10, 21, 32};
    for (int k = 0; k < 3; ++k) {
        const int y = rows[k], h = rows[k + 1] - rows[k];
        int x = r.below(8);
        const int start = x;
        // Each course covers exactly 32 columns from its random start, so its end meets its
        // beginning when the tile repeats: a start of 5 fills columns 5 to 36.
        while (x < start + 32) {
            // The last stone is cut to the room that is left. If fewer than 4 pixels remain, the
            // loop stops and the mortar fills them.
            const int w = std::min(r.range(8, 13), start + 32 - x);
            if (w < 4) break;
            const RGB t = add(STONE.base, r.range(-14, 10));
            rect(c, x + 1, y + 1, w - 1, h - 1, t);
            grain(c, r, {x + 1, y + 1, w - 1, h - 1}, {add(t, -10), 12}, {add(t, 10), 8});
            bevel(c, x + 1, y + 1, w - 1, h - 1, add(t, 30), add(t, -36));
            // Must follow the bevel, which paints these same corner pixels.
            c.put(x + 1, y + 1, MORTAR), c.put(x + w - 1, y + 1, MORTAR);  // rounded corners
            c.put(x + 1, y + h - 1, MORTAR), c.put(x + w - 1, y + h - 1, MORTAR);
            x += w;
        }
    }
}

void tile_mossy_stone(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    masonry(c, r, MOSSY_BOND);
    for (int x = 0; x < 32; ++x) {
        // The moss is 3 rows deep, plus a wave of 0 to 5, plus 0 or 1 at random. At x = 0 the wave
        // gives 4, so the depth is 7 or 8.
        const int d = 3 + static_cast<int>(2.5 + 2.5 * std::sin(x * 0.55 + 1.3)) + r.below(2);
        for (int y = 0; y < d; ++y) c.put(x, y, r.percent(20) ? MOSS.light : MOSS.base);
        c.put(x, d, MOSS.dark);
        if (r.percent(14)) c.put(x, d + 1, MOSS.dark), c.put(x, d + 2, MOSS.base);  // drip
    }
    for (int i = 0; i < 5; ++i) {  // moss in the joints lower down
        // 8 * k - 1 gives rows 7, 15 and 23, the joint rows under the first three courses of
        // MOSSY_BOND.
        const int x = r.below(30), y = 8 * r.range(1, 3) - 1;
        c.put(x, y, MOSS.base), c.put(x + 1, y, MOSS.dark), c.put(x + 1, y - 1, MOSS.base);
    }
}

void tile_gold_ore(CANVAS& c, RNG& r)
{
    rock(c, r);
    for (int k = 0; k < 4; ++k) {
        // One nugget per quarter of the tile. The limits keep all its discs inside the tile, which
        // matters because rock()'s tiling scope is closed by now.
        const int cx = 5 + (k % 2) * 14 + r.range(0, 6), cy = 5 + (k / 2) * 13 + r.range(0, 6);
        for (int i = 0; i < 3; ++i) disc(c, cx + r.range(-3, 3), cy + r.range(-2, 2), 1.8, GOLD.base);
    }
    // Waits for all the discs, so those that touch are edged as one lump instead of three.
    rim(c, GOLD.base, GOLD.light, GOLD_INK);
}

void tile_gem_ore(CANVAS& c, RNG& r)
{
    rock(c, r);
    const RAMP* gems[2] = {&VIOLET_GEM, &CYAN_GEM};
    for (int k = 0; k < 4; ++k) {
        const RAMP& g = *gems[k % 2];
        // The widest gem reaches x + 6 and y + 6, its glint y - 2, so these limits keep it within
        // columns 4 to 30 and rows 3 to 30.
        const int x = r.range(4, 24), y = r.range(5, 24);
        triangle(c, x, y + 6, x + 3, y - 1, x + 6, y + 6, g.base);
        line(c, x + 1, y + 6, x + 3, y, g.light);
        line(c, x + 4, y + 1, x + 6, y + 6, g.dark);
        c.put(x + 3, y - 2, WHITE);
    }
}

//-----------------------------------------------------------------------------
// Tiles: water and lava
//-----------------------------------------------------------------------------

void tile_water(CANVAS& c, RNG& r)
{
    // Needed because a crest can start at column -1.
    const TILING tiling(c);
    waves(c, r, 0);
}

void tile_water_top(CANVAS& c, RNG& r)
{
    // Fills the whole tile although the top is cut away next, so that there is water under the
    // crest whichever row it falls on.
    waves(c, r, 0);
    surface(c, WATER_SURFACE);
}

void tile_lava(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    lava(c, r);
}

void tile_lava_top(CANVAS& c, RNG& r)
{
    {
        // Closed before the surface is cut: the lava repeats in all directions, but its crest has
        // open space above it.
        const TILING tiling(c);
        lava(c, r);
    }
    surface(c, LAVA_SURFACE);
    for (int i = 0; i < 2; ++i) {  // bubbles breaking the surface
        // Centres on row 7 or 8, close to a crest that moves between rows 8 and 10, so the bubbles
        // bulge out above the lava.
        const int x = 6 + i * 16 + r.range(-2, 2), y = 7 + r.below(2);
        disc(c, x, y, 2.6, LAVA.light);
        c.put(x - 1, y - 2, LAVA_GLOW);
    }
    c.put(20, 3, LAVA.light), c.put(11, 4, LAVA_GLOW);  // sparks
}

//-----------------------------------------------------------------------------
// Tiles: buildings
//-----------------------------------------------------------------------------

void tile_battlement(CANVAS& c, RNG& r)
{
    masonry(c, r, STONE_BOND);
    // Merlons 12 wide with 4-pixel gaps at each side, so a row of tiles alternates evenly.
    rect(c, 0, 0, 32, 10, KEY);
    // Runs on rows just cleared to key. The stone outside the two merlons has to stay key, since
    // the walkway below is found by it.
    for (int m = 0; m < 2; ++m) {
        const int x = 2 + m * 16;
        rect(c, x, 0, 12, 10, STONE.base);
        grain(c, r, {x, 0, 12, 10}, {add(STONE.base, -10), 12}, {add(STONE.base, 10), 8});
        bevel(c, x, 0, 12, 10, STONE.light, STONE.dark);
        for (int i = x; i < x + 12; ++i) c.put(i, 10, STONE.dark);
    }
    // Row 9 is still key only in columns 0, 1, 14 to 17, 30 and 31, so the light falls on the gaps
    // and the merlons keep their dark foot.
    for (int x = 0; x < 32; ++x)
        if (c.keyed(x, 9)) c.put(x, 10, STONE.light);  // lit walkway between merlons
}

void tile_planks(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    planks(c, r, 0, 32, 8);
}

void tile_log_wall(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    // One log from top to bottom, 8 rows: ink, highlight, body, shade, ink. Eight divides 32, so
    // four logs fill the tile.
    const RGB logs[8] = {WOOD_INK,  WOOD.light,          add(WOOD.base, 14), WOOD.base,
                         WOOD.base, add(WOOD.base, -10), WOOD.dark,          WOOD_INK};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.put(x, y, logs[y % 8]);
    // Confined to rows 2 to 5 of a log, so streaks never break its highlight or the ink between
    // logs.
    for (int y = 0; y < 32; ++y)  // bark streaks
        for (int x = 0; x < 32; ++x)
            if (y % 8 > 1 && y % 8 < 6 && r.percent(10)) {
                c.put(x, y, WOOD.dark);
                c.put(x + 1, y, WOOD.dark);
            }
    // One knot in the upper half and one in the lower, so they cannot pile up.
    for (int k = 0; k < 2; ++k) {  // knots
        const int x = r.range(3, 27), y = k * 16 + 3 + r.below(8);
        ellipse(c, x, y + 0.5, 2.2, 1.5, WOOD.dark);
        c.put(x, y, WOOD_INK);
    }
}

// Clay shingles with rounded lower ends, each row shifted half a shingle; the dark gaps
// between the round ends are the row beneath showing through.
void tile_roof_red(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    static const int bottom[8] = {4, 6, 7, 7, 7, 7, 6, 4};  // lowest row of a shingle by column
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // u and v are the place within an 8 × 8 shingle, with odd rows shifted by 4. The tests
            // below run in order and the first match wins: in column u = 0, row 4 is the dark
            // lower edge and rows 5 to 7 are gap, while u = 3 reaches down to row 7 and has its
            // highlight on row 6.
            const int row = y / 8, u = (x + (row % 2) * 4) % 8, v = y % 8;
            RGB col = CLAY.base;
            if (v > bottom[u]) col = CLAY_INK;
            else if (v == bottom[u]) col = CLAY.dark;
            else if (v == bottom[u] - 1 && u > 0 && u < 5) col = CLAY.light;
            else if (v < 1 || u == 0) col = CLAY.dark;
            else if (u == 1) col = add(CLAY.base, 14);
            else if (r.percent(10)) col = add(CLAY.base, -12);
            c.put(x, y, col);
        }
}

void tile_roof_slate(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    for (int row = 0; row < 4; ++row) {
        const int y = row * 8, off = (row % 2) * 5;
        // Starts one slate to the left so the shifted rows, where off is 5, still cover column 0:
        // their slates begin at -5, 5, 15 and 25.
        for (int x = off - 10; x < 32; x += 10) {
            const RGB t = add(SLATE.base, r.range(-10, 10));
            rect(c, x, y, 10, 8, t);
            for (int i = x; i < x + 10; ++i)
                c.put(i, y, SLATE.light), c.put(i, y + 7, SLATE.dark), c.put(i, y + 6, add(t, -16));
            // Drawn after the rows, so the upright joint cuts through the highlight and the
            // shadow.
            for (int j = y; j < y + 8; ++j) c.put(x, j, SLATE.dark);
            if (r.percent(50)) c.put(x + 4, y + 3, add(t, 16)), c.put(x + 5, y + 3, add(t, 16));
        }
    }
}

void tile_thatch(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    rect(c, 0, 0, 32, 32, THATCH.base);
    for (int i = 0; i < 70; ++i) {  // straws lying down the slope
        const int x = r.below(32), y = r.below(32), len = r.range(3, 6);
        const RGB s = r.percent(45) ? THATCH.light : THATCH.dark;
        // k / 2 moves one column for every two rows, which gives all the straws the same steep
        // slant.
        for (int k = 0; k < len; ++k) c.put(x + k / 2, y + k, s);
    }
    // Ropes lie on rows 9, 20 and 31, each two rows thick. The last one's second row is 32, so it
    // depends on the tiling scope.
    for (int y = 9; y < 32; y += 11)  // binding ropes
        for (int x = 0; x < 32; ++x)
            c.put(x, y, THATCH.dark), c.put(x, y + 1, (x % 4 == 0) ? THATCH.light : THATCH_ROPE);
}

void tile_door(CANVAS& c, RNG&)
{
    // The ellipse forms the arch, its top at about row 2, and the rectangle carries its full width
    // down to the floor. No random numbers are used: this door is the same for any seed.
    ellipse(c, 16, 13, 11, 11, DOOR.base);
    rect(c, 5, 13, 22, 19, DOOR.base);
    for (int x = 10; x < 27; x += 5)  // plank joints
        for (int y = 2; y < 32; ++y)
            if (!c.keyed(x, y)) c.put(x, y, DOOR.dark), c.put(x - 1, y, DOOR.light);
    for (int band = 0; band < 2; ++band) {
        const int y = band ? 25 : 10;
        for (int x = 5; x < 27; ++x)
            if (!c.keyed(x, y)) c.put(x, y, IRON.base), c.put(x, y + 1, IRON.dark);
        c.put(7, y, IRON.light), c.put(24, y, IRON.light);
    }
    disc(c, 22, 19, 1.6, GOLD.base);
    c.put(21, 18, GOLD.light);
    c.put(22, 20, GOLD_INK);
    outline(c, WOOD_INK);
    // After the outline, as it replaces the whole bottom row, beyond the door's sides as well.
    for (int x = 0; x < 32; ++x) c.put(x, 31, WOOD_INK);  // threshold
}

// An arched window in a stone wall; the panes are key, so the keyed set shows the sky.
void tile_window(CANVAS& c, RNG& r)
{
    masonry(c, r, STONE_BOND);
    // The dressed stone is two pixels larger than the key opening cut into it next, and that
    // difference is the visible frame. The order matters: stone, opening, then bars across it.
    ellipse(c, 16, 12, 9, 8, STONE.light);  // dressed stone around the opening
    rect(c, 7, 12, 18, 16, STONE.light);
    ellipse(c, 16, 12, 7, 6, KEY);
    rect(c, 9, 12, 14, 14, KEY);
    for (int y = 5; y < 26; ++y) c.put(15, y, WOOD.dark), c.put(16, y, WOOD.base);  // mullion and transom
    for (int x = 9; x < 23; ++x) c.put(x, 15, WOOD.dark), c.put(x, 16, WOOD.base);
    // Looks for frame pixels with open space to their right or below, which are the inner edges at
    // the left and top. With light from the top left these lie in shadow.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (same(c.at(x, y), STONE.light) && (c.keyed(x + 1, y) || c.keyed(x, y + 1)))
                c.put(x, y, STONE.dark);
    // Painted last, over the bottom of the frame: rows 26 to 28 are the sill, with a lit top row
    // and a joint-coloured line under it.
    rect(c, 5, 26, 22, 3, WINDOW_SILL);
    for (int x = 5; x < 27; ++x) c.put(x, 26, WHITE), c.put(x, 29, MORTAR);
}

void tile_glass(CANVAS& c, RNG&)
{
    // Unlike the window's panes, the glass is painted solid over the whole cell, so nothing behind
    // it shows even in the keyed set.
    rect(c, 0, 0, 32, 32, GLASS.base);
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            if (y > 16) c.put(x, y, add(GLASS.base, -8));
    for (int k = 0; k < 3; ++k) line(c, 4 + k * 3, 15, 15, 4 + k * 3, GLASS.light, k == 0 ? 2 : 1);
    line(c, 20, 27, 27, 20, GLASS.light);
    frame(c, 0, 0, 32, 32, GLASS_EDGE);
    bevel(c, 1, 1, 30, 30, WHITE, GLASS.dark);
}

void tile_pillar(CANVAS& c, RNG&)
{
    // Shaft only, so pillars stack to any height; flutes catch the light on the left.
    for (int x = 6; x < 26; ++x) {
        // Runs from 0 at column 6 to 243 at column 25, so the shaft darkens steadily to the right.
        const int t = (x - 6) * 256 / 20;
        RGB col = mix(MARBLE.light, MARBLE.dark, t);
        // Each flute is 5 columns wide, four across the shaft: its first column is raised by 14
        // and its last lowered by 36.
        if ((x - 6) % 5 == 4) col = add(col, -36);
        if ((x - 6) % 5 == 0) col = add(col, 14);
        for (int y = 0; y < 32; ++y) c.put(x, y, col);
    }
    for (int y = 0; y < 32; ++y) c.put(5, y, INK), c.put(26, y, INK);
    for (int y = 0; y < 32; y += 16)  // faint veins of the marble
        line(c, 8, y + 4, 13, y + 10, MARBLE.base);
}

void tile_metal(CANVAS& c, RNG&)
{
    // x + 2 * y is constant along slanting lines, so 3 of every 19 steps form a brighter diagonal
    // sheen.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.put(x, y, add(METAL.base, ((x + 2 * y) % 19 < 3) ? 18 : 0));
    bevel(c, 0, 0, 32, 32, METAL.light, METAL.dark);
    bevel(c, 1, 1, 30, 30, METAL_BEVEL_LIGHT, METAL_BEVEL_DARK);
    const int rx[2] = {4, 26};
    for (int i : rx)
        for (int j : rx) {
            // The disc is centred one pixel right of and below (i, j), so the light pixel lands at
            // the rivet's upper left and the dark one at its centre.
            disc(c, i + 1, j + 1, 1.8, RIVET.base);
            c.put(i, j, RIVET.light);
            c.put(i + 1, j + 1, RIVET.dark);
        }
    // A dark row over a lit one reads as a cut in the plate, its lower lip catching the light.
    for (int x = 8; x < 24; ++x) c.put(x, 16, METAL_GROOVE), c.put(x, 17, METAL_GROOVE_LIT);
}

void tile_bookshelf(CANVAS& c, RNG& r)
{
    rect(c, 0, 0, 32, 32, SHELF_BACK);
    for (int shelf = 0; shelf < 2; ++shelf) {
        // The row of the board the books stand on, 14 or 30; a book fills the rows from base - h
        // to base - 1.
        const int base = shelf * 16 + 14;
        int x = 3;
        while (x < 28) {
            // x is at most 27 here, so 29 - x is at least 2: the last book is cut to fit before
            // the right post at column 29 but is never thinner than two pixels.
            const int w = std::min(r.range(2, 4), 29 - x), h = r.range(8, 11);
            const RGB b = BOOKS.tone[r.below(BOOKS.count)];
            if (r.percent(12)) {  // a gap in the row
                x += 2;
                continue;
            }
            rect(c, x, base - h, w, h, b);
            for (int j = base - h; j < base; ++j) c.put(x, j, add(b, 30)), c.put(x + w - 1, j, add(b, -40));
            c.put(x + w / 2, base - h + 2, GOLD.base), c.put(x + w / 2, base - 3, GOLD.base);
            x += w;
        }
    }
    // Boards, posts and top edge come after the books, so they cover anything at the borders.
    for (int shelf = 0; shelf < 2; ++shelf) {
        const int y = shelf * 16 + 14;
        for (int x = 0; x < 32; ++x) c.put(x, y, WOOD.light), c.put(x, y + 1, WOOD.dark);
    }
    for (int y = 0; y < 32; ++y) {
        c.put(0, y, WOOD.light), c.put(1, y, WOOD.base), c.put(2, y, WOOD.dark);
        c.put(29, y, WOOD.light), c.put(30, y, WOOD.base), c.put(31, y, WOOD.dark);
    }
    for (int x = 0; x < 32; ++x) c.put(x, 0, WOOD.light), c.put(x, 1, WOOD.dark);
}

//-----------------------------------------------------------------------------
// Tiles: objects (most on key, so the keyed set shows the scene behind them)
//-----------------------------------------------------------------------------

void tile_chest(CANVAS& c, RNG&)
{
    ellipse(c, 16, 13, 13, 6, WOOD.base);  // rounded lid
    rect(c, 3, 13, 26, 5, WOOD.base);
    rect(c, 3, 18, 26, 12, WOOD.dark);
    for (int x = 3; x < 29; ++x) c.put(x, 18, WOOD_INK), c.put(x, 19, WOOD.light);
    for (int y = 21; y < 30; y += 4)
        for (int x = 3; x < 29; ++x) c.put(x, y, add(WOOD.dark, -14));
    // Given the lid's tone only, so the darker body is left alone. It runs before the gold bands,
    // while the lid is still one piece.
    rim(c, WOOD.base, WOOD.light, add(WOOD.base, -20));
    // Starts at the lid's highest row, 7; the keyed() test drops the pixels that would hang in the
    // air beside the curve.
    for (int band : {7, 23})
        for (int y = 7; y < 30; ++y)
            if (!c.keyed(band, y)) c.put(band, y, GOLD.base), c.put(band + 1, y, GOLD.dark);
    // Rows 15 to 20, so the lock straddles the seam between lid and body at row 18.
    rect(c, 14, 15, 4, 6, GOLD.base);
    frame(c, 14, 15, 4, 6, GOLD_INK);
    c.put(15, 17, INK), c.put(15, 18, INK), c.put(14, 15, GOLD.light);
    outline(c, WOOD_INK);
}

void tile_crate(CANVAS& c, RNG& r)
{
    rect(c, 0, 0, 32, 32, CRATE.base);
    for (int y = 4; y < 28; y += 6)
        for (int x = 3; x < 29; ++x) c.put(x, y, CRATE.dark);
    grain(c, r, {3, 3, 26, 26}, {add(CRATE.base, -12), 8}, {add(CRATE.base, 10), 6});
    // The brace goes on before the frame, whose boards then hide its ends.
    line(c, 3, 5, 26, 28, CRATE.light, 3);  // the brace
    line(c, 4, 4, 27, 27, CRATE.dark);
    rect(c, 0, 0, 32, 3, CRATE.light), rect(c, 0, 29, 32, 3, CRATE.light);
    rect(c, 0, 0, 3, 32, CRATE.light), rect(c, 29, 0, 3, 32, CRATE.light);
    bevel(c, 0, 0, 32, 32, CRATE_RIM, WOOD_INK);
    for (int i = 0; i < 32; ++i)
        c.put(i, 3, CRATE.dark), c.put(i, 28, CRATE.dark), c.put(3, i, CRATE.dark), c.put(28, i, CRATE.dark);
    for (int x : {1, 29})
        for (int y : {1, 29}) c.put(x, y, IRON.base), c.put(x + 1, y, IRON.light);
}

void tile_barrel(CANVAS& c, RNG&)
{
    for (int y = 2; y < 31; ++y) {
        // The staves bulge by a half sine: 9 pixels each side of the middle at rows 2 and 30, 9 +
        // 3 = 12 at row 16.
        const int half = 9 + static_cast<int>(std::lround(2.6 * std::sin(PI * (y - 2) / 28.0)));
        for (int x = 16 - half; x < 16 + half; ++x) {
            // Measured across the barrel's width at this row, 0 to 255, so the light and dark
            // bands follow the bulge. The stave lines go by the plain column instead and stay
            // upright, at columns 6, 11, 16, 21 and 26.
            const int t = (x - (16 - half)) * 256 / (2 * half);
            RGB col = t < 70 ? WOOD.light : t < 190 ? WOOD.base : WOOD.dark;
            if ((x - 16 + 40) % 5 == 0) col = add(col, -26);  // staves
            c.put(x, y, col);
        }
    }
    for (int hoop : {6, 25})
        for (int x = 0; x < 32; ++x)
            if (!c.keyed(x, hoop)) {
                c.put(x, hoop, IRON.light);
                c.put(x, hoop + 1, IRON.base);
            }
    for (int x = 0; x < 32; ++x)
        if (!c.keyed(x, 2)) c.put(x, 2, WOOD.dark);
    outline(c, WOOD_INK);
}

void tile_ladder(CANVAS& c, RNG&)
{
    for (int rail : {5, 24})
        for (int y = 0; y < 32; ++y)
            c.put(rail, y, WOOD.light), c.put(rail + 1, y, WOOD.base), c.put(rail + 2, y, WOOD.dark);
    // Rungs every 8 rows, from 3 to 27, so the spacing carries on when ladders are stacked: the
    // next one would be on row 35, which is row 3 of the tile below.
    for (int rung = 3; rung < 32; rung += 8)
        for (int x = 8; x < 24; ++x)
            c.put(x, rung, WOOD.light), c.put(x, rung + 1, WOOD.base), c.put(x, rung + 2, WOOD.dark);
    outline(c, WOOD_INK);
}

void tile_fence(CANVAS& c, RNG&)
{
    // Rails run the full width to join the next fence tile, and come first so that the pickets
    // stand in front.
    for (int rail : {12, 22}) rect(c, 0, rail, 32, 4, FENCE.dark), rect(c, 0, rail, 32, 1, FENCE.base);
    for (int p = 0; p < 4; ++p) {
        // Pickets are 6 wide with gaps of 2; the last gap is shared between column 31 and column 0
        // of the next tile.
        const int x = 1 + p * 8;
        rect(c, x, 8, 6, 24, FENCE.base);
        triangle(c, x, 8.5, x + 3, 3, x + 6, 8.5, FENCE.base);
        for (int y = 5; y < 32; ++y)
            if (!c.keyed(x + 1, y)) c.put(x + 1, y, FENCE.light);
        for (int y = 7; y < 32; ++y) c.put(x + 5, y, FENCE.dark);
    }
    outline(c, WOOD_INK);
}

void tile_platform(CANVAS& c, RNG& r)
{
    // A single plank, 8 rows high; the next line replaces its top row with a stronger highlight.
    planks(c, r, 0, 8, 8);
    for (int x = 0; x < 32; ++x) c.put(x, 0, WOOD.light);
    rect(c, 2, 8, 28, 3, WOOD.dark);  // the beam it rests on
    for (int x = 2; x < 30; ++x) c.put(x, 8, add(WOOD.dark, -16));
    outline(c, WOOD_INK);
}

void tile_ledge(CANVAS& c, RNG& r)
{
    rect(c, 0, 0, 32, 9, STONE.base);
    grain(c, r, {0, 0, 32, 9}, {add(STONE.base, -12), 14}, {add(STONE.base, 12), 10});
    for (int x = 0; x < 32; x += 4) {  // rough underside
        const int d = r.range(1, 4);
        // Teeth 4 pixels wide hang from row 9, each to a random depth of about 1 to 4 rows.
        triangle(c, x, 9, x + 4, 9, x + 2, 9 + d + 0.5, STONE.dark);
    }
    for (int x = 0; x < 32; ++x) c.put(x, 0, GRASS.base), c.put(x, 1, (x % 3) ? GRASS.base : GRASS.dark);
    for (int x = 0; x < 32; ++x) c.put(x, 2, STONE.light);
    // The lit tone passed is the base itself, so only the shaded side of the teeth changes.
    rim(c, STONE.dark, STONE.dark, add(STONE.dark, -20));
    outline(c, LEDGE_INK);
}

void tile_bridge(CANVAS& c, RNG& r)
{
    for (int x = 0; x < 32; x += 4) {  // planks on ropes
        const RGB t = add(WOOD.base, r.range(-12, 8));
        rect(c, x, 20, 3, 6, t);
        c.put(x, 20, WOOD.light), c.put(x + 1, 20, WOOD.light), c.put(x + 2, 25, WOOD.dark);
    }
    for (int x = 0; x < 32; ++x) {
        // Half a sine wave, added to the row, so the rope sags: row 8 at both ends, row 10 in the
        // middle. Neighbouring bridge tiles meet at row 8.
        const int y = 8 + static_cast<int>(std::lround(1.5 * std::sin(x * PI / 32.0)));
        c.put(x, y, (x % 3 == 0) ? ROPE_DARK : ROPE);
        // Only every third column changes; the others are written back as they were, so the planks
        // show between the turns of the rope.
        c.put(x, 21, (x % 3 == 1) ? ROPE_DARK : c.at(x, 21));
        // Uprights in columns 2, 10, 18 and 26, from just under the hand rope down to the planks.
        if (x % 8 == 2)
            for (int j = y + 1; j < 20; ++j) c.put(x, j, (j % 2) ? ROPE : ROPE_DARK);
    }
    outline(c, WOOD_INK);
}

void tile_sign(CANVAS& c, RNG&)
{
    // The post goes first, so the board covers its top end.
    rect(c, 14, 18, 4, 14, WOOD.dark);
    for (int y = 18; y < 32; ++y) c.put(14, y, WOOD.base);
    rect(c, 3, 5, 26, 14, WOOD.base);
    for (int x = 3; x < 29; ++x) c.put(x, 9, WOOD.dark), c.put(x, 14, WOOD.dark);
    bevel(c, 3, 5, 26, 14, WOOD.light, WOOD.dark);
    for (int x = 8; x < 22; ++x) c.put(x, 11, WOOD_INK), c.put(x, 12, WOOD_INK);  // carved arrow
    triangle(c, 21, 7.5, 26, 12, 21, 16.5, WOOD_INK);
    for (int y = 5; y < 19; y += 13) c.put(5, y + 1, IRON.light), c.put(26, y + 1, IRON.light);
    outline(c, WOOD_INK);
}

void tile_torch(CANVAS& c, RNG&)
{
    rect(c, 14, 14, 4, 17, WOOD.base);
    for (int y = 14; y < 31; ++y) c.put(14, y, WOOD.light), c.put(17, y, WOOD.dark);
    rect(c, 12, 13, 8, 3, IRON.base), rect(c, 12, 13, 8, 1, IRON.light);
    outline(c, WOOD_INK);
    ellipse(c, 16, 9, 5, 5, FLAME.dark);  // flame over the outline: fire has no ink
    triangle(c, 11, 9, 16, -0.5, 21, 9, FLAME.dark);
    // Each layer is an ellipse with a triangle for its tip, smaller and brighter than the one
    // beneath, so they must be drawn from the outside in.
    ellipse(c, 16, 10, 3.2, 3.5, FLAME.base);
    triangle(c, 13, 10, 16, 3, 19, 10, FLAME.base);
    ellipse(c, 16, 11, 1.6, 2, FLAME.light);
}

void tile_spikes(CANVAS& c, RNG&)
{
    rect(c, 0, 26, 32, 6, IRON.base);
    for (int x = 0; x < 32; ++x) c.put(x, 26, IRON.light);
    for (int s = 0; s < 4; ++s) {
        const int x = s * 8;
        // Each spike is two triangles that share the upright at x + 4: the left half lit, the
        // right half shaded.
        triangle(c, x + 0.5, 26, x + 4, 8, x + 4, 26, SPIKE_LIT);
        triangle(c, x + 4, 8, x + 7.5, 26, x + 4, 26, SPIKE_SHADED);
        c.put(x + 4, 8, WHITE);
    }
    outline(c, INK);
}

void tile_coin(CANVAS& c, RNG&)
{
    ellipse(c, 16, 16, 9, 11, GOLD.base);
    // The dark ellipses are set off from the lighter ones by up to a pixel, so each ring is
    // thicker on one side: the outer one on the right, the inner one on the left, which makes the
    // rim look raised and the face sunken.
    ellipse(c, 17, 16, 8, 10.5, GOLD.dark);
    ellipse(c, 16, 16, 7.5, 9.5, GOLD.base);
    ellipse(c, 16, 16, 5, 7, GOLD.dark);
    ellipse(c, 16.5, 16, 4.2, 6.2, GOLD.base);
    for (int y = 11; y < 21; ++y) c.put(16, y, GOLD.light);
    line(c, 10, 10, 10, 19, GOLD.light);
    c.put(11, 8, WHITE), c.put(12, 7, GOLD.light);
    outline(c, GOLD_INK);
}

void tile_gem(CANVAS& c, RNG&)
{
    triangle(c, 10, 8, 22, 8, 27, 14, GEM.base);  // crown
    triangle(c, 10, 8, 27, 14, 5, 14, GEM.base);
    // The lower part is filled dark across its full width, then its left half is painted over in
    // the base tone.
    triangle(c, 5, 14, 27, 14, 16, 28, GEM.dark);  // pavilion
    triangle(c, 5, 14, 16, 14, 16, 28, GEM.base);
    triangle(c, 10, 8, 16, 8, 13, 14, GEM.light);
    line(c, 5, 14, 26, 14, GEM.light);
    line(c, 13, 14, 16, 26, GEM.light);
    c.put(11, 10, WHITE), c.put(12, 9, WHITE), c.put(24, 5, WHITE), c.put(24, 3, GEM.light),
        c.put(24, 7, GEM.light), c.put(22, 5, GEM.light), c.put(26, 5, GEM.light);
    outline(c, GEM_INK);
}

void tile_heart(CANVAS& c, RNG&)
{
    disc(c, 11, 13, 6.5, HEART.base);
    disc(c, 21, 13, 6.5, HEART.base);
    triangle(c, 4.6, 15, 27.4, 15, 16, 28, HEART.base);
    // Passing the base as the lit tone leaves the upper edges plain; the highlight is drawn by
    // hand afterwards, so rim() cannot disturb it.
    rim(c, HEART.base, HEART.base, HEART.dark);
    ellipse(c, 10, 11, 2, 2.5, HEART.light);
    c.put(9, 10, WHITE);
    outline(c, HEART_INK);
}

//-----------------------------------------------------------------------------
// Tiles: plants and sky
//-----------------------------------------------------------------------------

// A clump of leaves: base colour, lit crowns and dark undersides on each disc.
void leaves(CANVAS& c, RNG& r, double x, double y, double rad, RGB base)
{
    // Four discs, in this order: body, shade to the lower right, a smaller body disc that hides
    // most of the shade, and a highlight at the upper left. For radius 9 at (16, 18) the highlight
    // has radius 2.7 and is centred near (12.9, 14.4).
    disc(c, x, y, rad, base);
    disc(c, x + rad * 0.25, y + rad * 0.3, rad * 0.7, add(base, -22));
    disc(c, x - rad * 0.15, y - rad * 0.1, rad * 0.65, base);
    disc(c, x - rad * 0.35, y - rad * 0.4, rad * 0.3, add(base, 34));
    for (int i = 0; i < 3; ++i)
        c.put(static_cast<int>(x) + r.range(-2, 2), static_cast<int>(y) + r.range(-2, 2), add(base, 30));
}

void tile_bush(CANVAS& c, RNG& r)
{
    leaves(c, r, 7, 25, 7, BUSH_LEAF);
    leaves(c, r, 25, 24, 7.5, BUSH_LEAF);
    // The middle clump comes last and stands in front; the rectangle then gives the three a common
    // flat foot.
    leaves(c, r, 16, 18, 9, BUSH_LEAF);
    rect(c, 3, 26, 26, 6, add(BUSH_LEAF, -22));
    for (int x = 3; x < 29; ++x) c.put(x, 31, GRASS_INK);
    for (int i = 0; i < 3; ++i) {  // berries
        const int x = r.range(8, 23), y = r.range(17, 27);
        c.put(x, y, BERRY), c.put(x, y - 1, BERRY_SHINE);
    }
    outline(c, GRASS_INK);
}

// Overlapping clumps like scales, each with a dark rim below it, so the canopy reads as
// leaves rather than a green square; notches at the edges give the crown a ragged outline.
void tile_leaves(CANVAS& c, RNG& r)
{
    rect(c, 0, 0, 32, 32, add(TREE_LEAF, -30));
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = -1; gx < 4; ++gx) {
            // Rows are 9 apart and are drawn from the top, so each overlaps the one above like
            // scales. Odd rows shift by 5, and gx starts at -1 to keep the left edge covered.
            const double x = gx * 10 + 5 + (gy % 2) * 5 + r.range(-1, 1), y = gy * 9 + 3 + r.range(-1, 1);
            const double rad = r.range(5, 6);
            disc(c, x + 1, y + 1.5, rad, GRASS_INK);
            leaves(c, r, x, y, rad - 0.5, add(TREE_LEAF, r.range(-10, 10)));
        }
    for (int k = 0; k < 8; ++k) {
        // k % 4 picks the edge (left, right, top, bottom) and k / 4 the half of it, so each edge
        // gets two notches, one 4 to 12 pixels along and one 20 to 28.
        const double along = 4 + (k / 4) * 16 + r.range(0, 8), depth = r.range(-1, 1);
        const double x = k % 4 == 0 ? depth : k % 4 == 1 ? 32 - depth : along;
        const double y = k % 4 == 2 ? depth : k % 4 == 3 ? 32 - depth : along;
        disc(c, x, y, r.range(2, 3), KEY);
    }
    outline(c, GRASS_INK);
}

void tile_trunk(CANVAS& c, RNG& r)
{
    rect(c, 9, 0, 14, 32, BARK.base);
    for (int y = 0; y < 32; ++y)
        c.put(9, y, BARK.light), c.put(10, y, BARK.light), c.put(21, y, BARK.dark), c.put(22, y, BARK.dark);
    for (int k = 0; k < 5; ++k) {  // bark furrows
        const int x = r.range(11, 20), y = r.below(32), len = r.range(5, 10);
        // Steps one column aside and back every four rows, so a furrow looks crooked rather than
        // ruled.
        for (int j = 0; j < len; ++j) c.put(x + (j / 4) % 2, y + j, BARK.dark);
    }
    outline(c, WOOD_INK);
}

// Draws the stalk to the bottom row and two pairs of leaf pixels, up to 9 rows below `top`.
// Callers draw the blossom afterwards so that it covers the stalk's upper end.
void stem(CANVAS& c, int x, int top)
{
    for (int y = top; y < 32; ++y) c.put(x, y, GRASS.dark);
    c.put(x - 1, top + 6, GRASS.base), c.put(x - 2, top + 5, GRASS.base), c.put(x + 1, top + 9, GRASS.base),
        c.put(x + 2, top + 8, GRASS.base);
}

void tile_flower_red(CANVAS& c, RNG& r)
{
    const int xs[3] = {7, 16, 25};
    for (int i = 0; i < 3; ++i) {
        // The middle flower stands five rows higher than its neighbours, before the random 0 to 2.
        const int top = (i == 1 ? 7 : 12) + r.below(3), x = xs[i];
        stem(c, x, top);
        ellipse(c, x + 0.5, top - 1, 3.6, 3.4, TULIP.base);  // tulip cup, three petal tips
        c.put(x - 3, top - 5, TULIP.base), c.put(x, top - 5, TULIP.base), c.put(x + 3, top - 5, TULIP.base);
        c.put(x - 3, top - 4, TULIP.base), c.put(x, top - 4, TULIP.light), c.put(x + 3, top - 4, TULIP.base);
        c.put(x - 1, top - 2, TULIP.light), c.put(x + 2, top, TULIP.dark), c.put(x + 1, top + 1, TULIP.dark);
    }
    for (int x = 2; x < 30; x += 3) c.put(x, 31, GRASS.base), c.put(x + 1, 30, GRASS.light);
    outline(c, GRASS_INK);
}

void tile_flower_daisy(CANVAS& c, RNG& r)
{
    const int xs[3] = {8, 17, 25};
    for (int i = 0; i < 3; ++i) {
        const int top = (i == 1 ? 9 : 14) + r.below(3), x = xs[i];
        stem(c, x, top);
        for (int a = 0; a < 8; ++a) {
            // Eight petals 45 degrees apart, each a white pixel with a shaded one further out. At
            // angle 0 they round to 3 and 4 columns from the centre, on the diagonals to 2 and 3
            // both ways.
            const double ang = a * PI / 4;
            c.put(x + static_cast<int>(std::lround(2.6 * std::cos(ang))),
                  top + static_cast<int>(std::lround(2.6 * std::sin(ang))), WHITE);
            c.put(x + static_cast<int>(std::lround(3.6 * std::cos(ang))),
                  top + static_cast<int>(std::lround(3.6 * std::sin(ang))), PETAL_SHADE);
        }
        rect(c, x - 1, top - 1, 3, 3, DAISY_HEART.base);
        c.put(x - 1, top - 1, DAISY_HEART.light), c.put(x + 1, top + 1, DAISY_HEART.dark);
    }
    outline(c, DAISY_INK);
}

void tile_tall_grass(CANVAS& c, RNG& r)
{
    for (int b = 0; b < 11; ++b) {
        const int x0 = 2 + b * 28 / 10 + r.range(-1, 1), top = r.range(6, 18);
        const double lean = r.range(-4, 4);
        const RGB col = b % 3 == 0 ? GRASS.light : b % 3 == 1 ? GRASS.base : GRASS.dark;
        for (int y = top; y < 32; ++y) {
            // 1 at the tip and near 0 at the root. Squaring it keeps the blade upright below and
            // bends it near the top: with a lean of 4 it is 4 columns off at the tip and 1 column
            // off halfway down.
            const double t = static_cast<double>(32 - y) / (32 - top);
            const int x = x0 + static_cast<int>(std::lround(lean * t * t));
            c.put(x, y, col);
            // Only the part well below the tip is two pixels wide, so blades end in a point.
            if (y > top + 6) c.put(x + 1, y, add(col, -20));
        }
    }
    outline(c, GRASS_INK);
}

void tile_mushrooms(CANVAS& c, RNG&)
{
    const RGB cap = TOADSTOOL_CAP, stem_c = TOADSTOOL_STEM;
    rect(c, 9, 18, 7, 14, stem_c);  // big one
    for (int y = 18; y < 32; ++y) c.put(15, y, TOADSTOOL_GILL);
    ellipse(c, 12.5, 18, 9, 8, cap);
    rect(c, 3, 18, 20, 4, KEY);
    for (int x = 4; x < 22; ++x) c.put(x, 18, add(cap, -50));
    disc(c, 9, 12, 1.6, WHITE), disc(c, 15, 11, 2.1, WHITE), disc(c, 19, 15, 1.2, WHITE), c.put(6, 16, WHITE);
    rect(c, 23, 25, 4, 7, stem_c);  // small one
    ellipse(c, 25, 25, 5, 4.5, BROWN_CAP);
    rect(c, 19, 25, 12, 3, KEY);
    rect(c, 23, 25, 4, 7, stem_c);
    for (int x = 21; x < 30; ++x) c.put(x, 25, add(BROWN_CAP, -40));
    c.put(23, 22, add(BROWN_CAP, 40)), c.put(24, 22, add(BROWN_CAP, 40));
    // Matches the big cap's tone only; the small cap has its light and shade set by hand above.
    rim(c, cap, add(cap, 30), add(cap, -30));
    outline(c, TOADSTOOL_INK);
}

void tile_cactus(CANVAS& c, RNG&)
{
    const RGB green = CACTUS.base;
    ellipse(c, 16, 8, 4, 4, green);
    rect(c, 12, 8, 8, 24, green);
    // Each arm is a rounded tip, an upright and a crosspiece that reaches the body at columns 12
    // to 19. All share one green, so rim() can edge the cactus as a single shape.
    ellipse(c, 7.5, 11, 2.5, 2.5, green), rect(c, 5, 11, 5, 8, green), rect(c, 5, 17, 8, 4, green);  // arms
    ellipse(c, 24.5, 7, 2.5, 2.5, green), rect(c, 22, 7, 5, 9, green), rect(c, 19, 14, 8, 4, green);
    for (int y = 6; y < 32; ++y) c.put(14, y, CACTUS.light), c.put(18, y, CACTUS.dark);
    for (int y = 11; y < 19; ++y) c.put(6, y, CACTUS.light);
    for (int y = 7; y < 16; ++y) c.put(23, y, CACTUS.light);
    rim(c, CACTUS);
    // Columns 11 and 20 lie just outside the body, and the right-hand spines sit two rows lower so
    // the pairs do not line up.
    for (int y = 9; y < 31; y += 4) c.put(11, y, WHITE), c.put(20, y + 2, WHITE);  // spines
    c.put(16, 3, CACTUS_FLOWER), c.put(15, 3, CACTUS_FLOWER), c.put(16, 2, CACTUS_FLOWER_LIGHT);
    outline(c, CACTUS_INK);
}

void tile_vine(CANVAS& c, RNG& r)
{
    for (int v = 0; v < 3; ++v) {
        int x = 5 + v * 11 + r.range(-1, 1);
        const int len = r.range(18, 31);
        for (int y = 0; y < len; ++y) {
            // The stalk shifts one column every sixth row, so the longest vine drifts five
            // columns: the middle one to the right, the outer two to the left.
            if (y % 6 == 5) x += (v % 2) ? 1 : -1;
            c.put(x, y, GRASS.dark);
            if (y % 5 == 2) {  // a leaf, alternating sides
                // y / 5 counts the leaves, so its parity switches sides from one leaf to the next.
                const int side = (y / 5) % 2 ? 1 : -1;
                c.put(x + side, y, GRASS.base), c.put(x + 2 * side, y, GRASS.base),
                    c.put(x + 2 * side, y - 1, GRASS.light);
                c.put(x + 3 * side, y - 1, GRASS.base), c.put(x + side, y + 1, GRASS.dark);
            }
        }
    }
    outline(c, GRASS_INK);
}

void tile_reeds(CANVAS& c, RNG& r)
{
    for (int k = 0; k < 4; ++k) {
        const int x = 5 + k * 7 + r.range(-1, 1), top = r.range(4, 12);
        for (int y = top; y < 32; ++y) c.put(x, y, k % 2 ? GRASS.base : GRASS.dark);
        // The head is painted over the stalk, and its pale left column gives it a lit side.
        rect(c, x - 1, top + 2, 3, 7, REED_HEAD);
        for (int y = top + 2; y < top + 9; ++y) c.put(x - 1, y, REED_HEAD_LIGHT);
        c.put(x, top + 1, GRASS.dark);
    }
    for (int k = 0; k < 3; ++k) {  // thin leaves
        const int x = 8 + k * 8;
        line(c, x, 31, x + 3, 16, GRASS.light);
    }
    outline(c, GRASS_INK);
}

void tile_cloud(CANVAS& c, RNG&)
{
    disc(c, 9, 19, 7, WHITE), disc(c, 17, 13, 9, WHITE), disc(c, 25, 19, 6.5, WHITE);
    rect(c, 5, 19, 23, 7, WHITE);
    ellipse(c, 16, 25, 12, 3, CLOUD_SHADE);
    rect(c, 4, 26, 24, 2, KEY);
    // Shades every other pixel of the lower cloud. The test for exact white leaves key and already
    // shaded pixels alone.
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if (same(c.at(x, y), WHITE) && y > 20 && (x + y) % 2) c.put(x, y, CLOUD_SHADE);
    outline(c, CLOUD_INK);
}

void tile_farmland(CANVAS& c, RNG& r)
{
    const TILING tiling(c);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // One ridge and furrow every 8 rows: two light, three flat, one darker, two in shadow.
            const int p = y % 8;
            c.put(x, y,
                  p < 2   ? FARMLAND.light
                  : p < 5 ? FARMLAND.base
                  : p < 6 ? add(FARMLAND.base, -14)
                          : FARMLAND.dark);
        }
    grain(c, r, c.area(), {add(FARMLAND.base, -20), 6}, {add(FARMLAND.light, 10), 4});
    for (int row = 0; row < 4; ++row)  // sprouts
        for (int k = 0; k < 2; ++k) {
            // Sprouts stand on the ridges, staggered by 8 columns in odd rows. In the first row y
            // is 1 and the tips go to row -1, so the tiling scope has to be open.
            const int x = 4 + k * 16 + (row % 2) * 8, y = row * 8 + 1;
            c.put(x, y, GRASS.dark), c.put(x, y - 1, GRASS.base), c.put(x - 1, y - 2, GRASS.light),
                c.put(x + 1, y - 2, GRASS.light);
        }
}

void tile_lilypad(CANVAS& c, RNG& r)
{
    {
        // Covers only the water; the pad and the flower are single figures that lie well inside
        // the tile.
        const TILING tiling(c);
        waves(c, r, 0);
    }
    ellipse(c, 14, 19, 10, 6, LILYPAD_DARK);
    ellipse(c, 14, 18, 10, 6, LILYPAD);
    // The notch is a wedge of flat water painted over the pad, so it must use the same base tone
    // as waves().
    triangle(c, 14, 18, 24.5, 14, 24.5, 20, WATER.base);  // the notch
    line(c, 14, 18, 6, 16, LILYPAD_DARK), line(c, 14, 18, 8, 22, LILYPAD_DARK),
        line(c, 14, 18, 16, 23, LILYPAD_DARK);
    // The tall middle petal goes first and the two lighter ones overlap it in front.
    triangle(c, 17, 14, 19, 8, 21, 14, LOTUS);
    triangle(c, 14, 14, 16, 10, 19, 14, LOTUS_LIGHT);
    triangle(c, 19, 14, 22, 10, 24, 14, LOTUS_LIGHT);
    c.put(19, 13, LOTUS_HEART);
}

void tile_stump(CANVAS& c, RNG& r)
{
    rect(c, 7, 16, 18, 14, BARK.base);
    // Each root is a triangle against the trunk's side, spreading to columns 2 and 30 at the
    // ground.
    triangle(c, 7, 24, 7, 31, 2, 31, BARK.base), triangle(c, 25, 24, 25, 31, 30, 31, BARK.base);  // roots
    for (int k = 0; k < 4; ++k) {
        const int x = 9 + k * 4 + r.below(2);
        for (int y = 19; y < 30; ++y) c.put(x, y, BARK.dark);
    }
    // Concentric ellipses from the largest in: face, ring, face again, core. The face also covers
    // the trunk's square top.
    ellipse(c, 16, 16, 9, 3.5, STUMP_FACE);  // cut face and its rings
    ellipse(c, 16, 16, 6, 2.3, STUMP_RING);
    ellipse(c, 16, 16, 3, 1.2, STUMP_FACE);
    c.put(16, 16, STUMP_CORE);
    for (int x = 7; x < 25; ++x) c.put(x, 31, BARK.dark);
    outline(c, WOOD_INK);
}

}  // namespace

//-----------------------------------------------------------------------------
// The table: ids 1..60 in order
//-----------------------------------------------------------------------------

constexpr ART TILES[] = {
    {T_GRASS, "grass", [](CANVAS& c, RNG& r) { covered_ground(c, r, GRASSLAND); }},
    {T_DIRT, "dirt", tile_dirt},
    {T_MEADOW, "meadow", tile_meadow},
    {T_SAND, "sand", tile_sand},
    {T_SANDSTONE, "sandstone", tile_sandstone},
    {T_SNOW, "snow", [](CANVAS& c, RNG& r) { covered_ground(c, r, SNOWFIELD); }},
    {T_SNOW_BLOCK, "snow block", tile_snow_block},
    {T_ICE, "ice", tile_ice},
    {T_GRAVEL, "gravel", tile_gravel},
    {T_COBBLE, "cobblestone", tile_cobble},
    {T_CAVE_ROCK, "cave rock", rock},
    {T_MOSSY_STONE, "mossy stone", tile_mossy_stone},
    {T_GOLD_ORE, "gold ore", tile_gold_ore},
    {T_GEM_ORE, "gem ore", tile_gem_ore},
    {T_WATER, "water", tile_water},
    {T_WATER_TOP, "water surface", tile_water_top},
    {T_LAVA, "lava", tile_lava},
    {T_LAVA_TOP, "lava surface", tile_lava_top},
    {T_BRICK, "brick", [](CANVAS& c, RNG& r) { masonry(c, r, BRICK_BOND); }},
    {T_STONE_BRICK, "stone brick", [](CANVAS& c, RNG& r) { masonry(c, r, STONE_BOND); }},
    {T_BATTLEMENT, "battlement", tile_battlement},
    {T_PLANKS, "planks", tile_planks},
    {T_LOG_WALL, "log wall", tile_log_wall},
    {T_ROOF_RED, "red roof", tile_roof_red},
    {T_ROOF_SLATE, "slate roof", tile_roof_slate},
    {T_THATCH, "thatch", tile_thatch},
    {T_DOOR, "door", tile_door},
    {T_WINDOW, "window", tile_window},
    {T_GLASS, "glass", tile_glass},
    {T_PILLAR, "pillar", tile_pillar},
    {T_METAL, "metal", tile_metal},
    {T_BOOKSHELF, "bookshelf", tile_bookshelf},
    {T_CHEST, "chest", tile_chest},
    {T_CRATE, "crate", tile_crate},
    {T_BARREL, "barrel", tile_barrel},
    {T_LADDER, "ladder", tile_ladder},
    {T_FENCE, "fence", tile_fence},
    {T_PLATFORM, "platform", tile_platform},
    {T_LEDGE, "ledge", tile_ledge},
    {T_BRIDGE, "bridge", tile_bridge},
    {T_SIGN, "sign", tile_sign},
    {T_TORCH, "torch", tile_torch},
    {T_SPIKES, "spikes", tile_spikes},
    {T_COIN, "coin", tile_coin},
    {T_GEM, "gem", tile_gem},
    {T_HEART, "heart", tile_heart},
    {T_BUSH, "bush", tile_bush},
    {T_LEAVES, "leaves", tile_leaves},
    {T_TRUNK, "trunk", tile_trunk},
    {T_FLOWER_RED, "tulips", tile_flower_red},
    {T_FLOWER_DAISY, "daisies", tile_flower_daisy},
    {T_TALL_GRASS, "tall grass", tile_tall_grass},
    {T_MUSHROOMS, "mushrooms", tile_mushrooms},
    {T_CACTUS, "cactus", tile_cactus},
    {T_VINE, "vine", tile_vine},
    {T_REEDS, "reeds", tile_reeds},
    {T_CLOUD, "cloud", tile_cloud},
    {T_FARMLAND, "farmland", tile_farmland},
    {T_LILYPAD, "lily pad", tile_lilypad},
    {T_STUMP, "stump", tile_stump},
};

// Checked while building, so a missing, doubled or swapped row stops the build. The rest of the
// tool relies on the order, as the icon takes a tile at TILES[id - 1] and the contact sheet does
// the same with its loaded pictures. A changed painter shows only where the picture is absent from
// the data folder, because the pictures command skips files that exist.
static_assert(in_order(TILES, 1) && T_END == TILE_TYPES,
              "TILES must list ids 1..60 in order, one picture each");

}  // namespace mkdata
