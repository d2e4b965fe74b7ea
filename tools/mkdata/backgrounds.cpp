// backgrounds — the backgrounds: skies with banded, dithered gradients, and layers of
// hills, dunes or rock in front, farthest first.
//
// Index
//   Helpers
//   The ridges of the backgrounds, farthest first in each
//   Backgrounds
#include "backgrounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace mkdata {
namespace {

//-----------------------------------------------------------------------------
// Helpers
//-----------------------------------------------------------------------------

// Banded vertical gradient: `bands` flat steps, dithered into each other.
void gradient(CANVAS& c, int y0, int y1, RGB top, RGB bottom, int bands)
{
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < c.w; ++x) {
            const double v = static_cast<double>(y - y0) / (y1 - y0) * bands;
            int level = static_cast<int>(std::floor(v + bayer(x, y)));
            if (level > bands) level = bands;
            c.put(x, y, mix(top, bottom, level * 256 / bands));
        }
}

// Pulls every pixel within `radius` of (cx, cy) toward `col`, strongest at the centre.
void glow(CANVAS& c, double cx, double cy, double radius, RGB col, double strength)
{
    for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
        for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
            const double d = std::hypot(x - cx, y - cy) / radius;
            if (d >= 1) continue;
            const double t = (1 - d) * strength * 4;  // four dithered steps
            const int level = static_cast<int>(std::floor(t + bayer(x, y)));
            if (level > 0) c.put(x, y, mix(c.at(x, y), col, std::min(256, level * 64)));
        }
}

// A ridge line filled down to the bottom: `height[x]` is its top row; lit top edge.
void ridge(CANVAS& c, RNG& r, const std::vector<int>& height, RGB body, RGB edge, int speck_pct)
{
    for (int x = 0; x < c.w; ++x) {
        const int top = height[static_cast<size_t>(x)];
        for (int y = std::max(top, 0); y < c.h; ++y)
            c.put(x, y, r.percent(speck_pct) ? add(body, -10) : body);
        c.put(x, top, edge);
        c.put(x, top + 1, mix(edge, body, 128));
    }
}

struct SINE {
    double amp;    // pixels
    double freq;   // radians per pixel
    double phase;  // radians
};

// A skyline of two sines: row base + a·sin(x·f + p) + …
struct WAVES {
    double base;  // the mean row
    SINE   a, b;
};

std::vector<int> wave_heights(int w, const WAVES& s)
{
    std::vector<int> h(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        h[static_cast<size_t>(x)] = static_cast<int>(s.base + s.a.amp * std::sin(x * s.a.freq + s.a.phase) +
                                                     s.b.amp * std::sin(x * s.b.freq + s.b.phase));
    return h;
}

// A ridge whose skyline is two sines.
struct RIDGE {
    WAVES shape;
    RGB   body, edge;  // the fill and its lit top edge
    int   speck_pct;   // chance of a darker pixel in the fill
};

// Draws the ridge and gives its top row at each column.
std::vector<int> ridge(CANVAS& c, RNG& r, const RIDGE& h)
{
    const std::vector<int> top = wave_heights(c.w, h.shape);
    ridge(c, r, top, h.body, h.edge, h.speck_pct);
    return top;
}

// A cumulus: light is the cloud, base its shaded lower half, dark its underside.
void cloud(CANVAS& c, double cx, double cy, double s, const RAMP& tones)
{
    const RGB white = tones.light;
    ellipse(c, cx, cy, 3 * s, s, white);
    disc(c, cx - 1.6 * s, cy - 0.3 * s, 0.9 * s, white);
    disc(c, cx - 0.4 * s, cy - 0.8 * s, 1.25 * s, white);
    disc(c, cx + 1.0 * s, cy - 0.5 * s, 1.0 * s, white);
    disc(c, cx + 2.0 * s, cy - 0.1 * s, 0.7 * s, white);
    for (int y = static_cast<int>(cy - 2.2 * s); y <= static_cast<int>(cy + s + 1); ++y)
        for (int x = static_cast<int>(cx - 3 * s - 1); x <= static_cast<int>(cx + 3 * s + 1); ++x) {
            if (!same(c.at(x, y), white)) continue;
            if (y > cy + 0.55 * s) c.put(x, y, tones.dark);
            else if (y > cy + 0.05 * s || (y > cy - 0.2 * s && (x + y) % 2)) c.put(x, y, tones.base);
        }
}

void round_tree(CANVAS& c, int x, int ground, int size, RGB crown, RGB trunk)
{
    rect(c, x - size / 6, ground - size, std::max(2, size / 3), size, trunk);
    disc(c, x, ground - size - size * 0.4, size * 0.75, crown);
    disc(c, x - size * 0.4, ground - size - size * 0.1, size * 0.5, crown);
    disc(c, x + size * 0.4, ground - size - size * 0.1, size * 0.5, crown);
    disc(c, x - size * 0.25, ground - size - size * 0.65, size * 0.3, add(crown, 22));
}

// A crystal cluster standing on (x, y): a few shards with a lit face and a glow around.
void crystals(CANVAS& c, RNG& r, double x, double y, double size, RGB col)
{
    glow(c, x, y - size * 0.5, size * 2.2, col, 0.4);
    for (int k = 0; k < 5; ++k) {
        const double dx = (k - 2) * size * 0.28 + r.range(-2, 2),
                     h = size * (k == 2 ? 1.0 : 0.45 + r.below(40) / 100.0);
        const double lean = dx * 0.35, w = size * 0.16;
        triangle(c, x + dx - w, y, x + dx + w, y, x + dx + lean, y - h, add(col, -40));
        triangle(c, x + dx - w, y, x + dx, y, x + dx + lean, y - h, col);
        c.put(static_cast<int>(x + dx + lean), static_cast<int>(y - h + 1), WHITE);
    }
}

void pine(CANVAS& c, int x, int ground, int h, RGB col)
{
    for (int k = 0; k < 3; ++k) {
        const double top = ground - h + k * h * 0.25, w = h * (0.22 + k * 0.1);
        triangle(c, x - w, top + h * 0.4, x + w, top + h * 0.4, x, top, col);
    }
    rect(c, x - 1, ground - h / 5, 3, h / 5 + 1, col);
}

//-----------------------------------------------------------------------------
// The ridges of the backgrounds, farthest first in each
//-----------------------------------------------------------------------------

// Each: {base row, {amp, freq, phase} of two sines}, body, lit edge, specks %.
const RIDGE SKY_FAR_RIDGE{{400, {24, 0.011, 0.4}, {10, 0.037, 2.0}}, SKY_FAR_HILL, SKY_FAR_HILL_EDGE, 0};
const RIDGE SKY_NEAR_RIDGE{{440, {14, 0.017, 2.5}, {8, 0.05, 0.3}}, SKY_NEAR_HILL, SKY_NEAR_HILL_EDGE, 0};
const RIDGE HILLS_FAR_RIDGE{{250, {40, 0.009, 1.0}, {16, 0.023, 0.2}}, HILLS_FAR, HILLS_FAR_EDGE, 0};
const RIDGE HILLS_MIDDLE_RIDGE{{300, {34, 0.012, 3.0}, {12, 0.031, 1.2}}, HILLS_MIDDLE, HILLS_MIDDLE_EDGE, 0};
const RIDGE HILLS_NEAR_RIDGE{{350, {28, 0.015, 0.5}, {10, 0.041, 2.4}}, HILLS_NEAR, HILLS_NEAR_EDGE, 4};
const RIDGE HILLS_FRONT_RIDGE{{420, {20, 0.02, 1.7}, {8, 0.06, 0.4}}, HILLS_FRONT, HILLS_FRONT_EDGE, 8};
const RIDGE CAVE_FLOOR_RIDGE{{455, {8, 0.03, 0.0}, {5, 0.09, 1.0}}, CAVE_FLOOR, CAVE_FLOOR_EDGE, 0};

// Dunes, far to near: lit where they face the sun, shaded on the lee of each crest.
const WAVES DUNES[3] = {{350, {10, 0.013, 0.7}, {6, 0.031, 1.1}},
                        {390, {18, 0.009, 2.2}, {8, 0.027, 0.2}},
                        {440, {22, 0.007, 4.0}, {10, 0.021, 2.9}}};

//-----------------------------------------------------------------------------
// Backgrounds
//-----------------------------------------------------------------------------

void bg_sky(CANVAS& c, RNG& r)
{
    gradient(c, 0, BG_H, SKY_TOP, SKY_BOTTOM, 12);
    const double spots[6][3] = {{90, 80, 14},   {330, 50, 10}, {520, 120, 16},
                                {220, 190, 11}, {420, 260, 8}, {70, 290, 9}};
    for (const auto& s : spots) cloud(c, s[0], s[1], s[2], SKY_CLOUD);
    ridge(c, r, SKY_FAR_RIDGE);
    ridge(c, r, SKY_NEAR_RIDGE);
}

void bg_hills(CANVAS& c, RNG& r)
{
    gradient(c, 0, 330, HILLS_SKY_TOP, HILLS_HAZE, 10);
    rect(c, 0, 330, BG_W, BG_H - 330, HILLS_HAZE);
    glow(c, 470, 120, 90, HILLS_SUN_GLOW, 0.6);
    disc(c, 470, 120, 34, HILLS_SUN_RIM);
    disc(c, 470, 120, 28, HILLS_SUN);
    cloud(c, 150, 90, 9, HILLS_CLOUD);
    cloud(c, 330, 160, 6, HILLS_CLOUD);
    ridge(c, r, HILLS_FAR_RIDGE);
    ridge(c, r, HILLS_MIDDLE_RIDGE);
    const std::vector<int> mid = ridge(c, r, HILLS_NEAR_RIDGE);
    for (int i = 0; i < 9; ++i) {  // trees on the middle hills
        const int x = 30 + i * 68 + r.range(-14, 14);
        round_tree(c, x, mid[static_cast<size_t>(x)] + 6, r.range(12, 18), HILLS_TREE_CROWN,
                   HILLS_TREE_TRUNK);
    }
    ridge(c, r, HILLS_FRONT_RIDGE);
    for (int i = 0; i < 120; ++i) {  // grass tufts on the nearest hill
        const int x = r.below(BG_W), y = r.range(440, 478);
        c.put(x, y, HILLS_TUFT), c.put(x + 1, y - 1, HILLS_TUFT_TIP), c.put(x + 2, y, HILLS_TUFT);
    }
}

void bg_cave(CANVAS& c, RNG& r)
{
    const NOISE n{77};
    for (int y = 0; y < BG_H; ++y)  // the far wall, lighter toward the middle of the cave
        for (int x = 0; x < BG_W; ++x) {
            const double depth = 1 - std::min(1.0, std::hypot((x - 330) / 1.4, y - 250) / 300.0);
            const double v = n.fbm(x / 60.0, y / 40.0, 3) * 0.6 + depth * 0.6;
            int level = static_cast<int>(std::floor(v * 5.5 - 1.2 + bayer(x, y) * 0.5));
            level = std::max(0, std::min(5, level));
            c.put(x, y, CAVE_WALL[level]);
        }
    // Near rock in two tones: a lit band on the side that faces the light in the middle.
    const RGB near = CAVE_ROCK, lit = CAVE_ROCK_LIT;
    for (int i = 0; i < 16; ++i) {  // stalactites
        const double x = r.below(BG_W), w = r.range(10, 24), len = r.range(50, 150);
        triangle(c, x - w, -1, x + w, -1, x, len, lit);
        triangle(c, x - w + 5, -1, x + w, -1, x + 1, len - 12, near);
    }
    for (int i = 0; i < 9; ++i) {  // stalagmites
        const double x = 30 + i * 70 + r.range(-20, 20), w = r.range(14, 28), len = r.range(40, 120);
        triangle(c, x - w, BG_H, x + w, BG_H, x, BG_H - len, lit);
        triangle(c, x - w + 6, BG_H, x + w, BG_H, x + 1, BG_H - len + 14, near);
    }
    std::vector<int> ceiling(BG_W);
    for (int x = 0; x < BG_W; ++x)
        ceiling[static_cast<size_t>(x)] = static_cast<int>(10 + n.fbm(x / 30.0, 3.0, 3) * 30);
    for (int x = 0; x < BG_W; ++x)
        for (int y = 0; y <= ceiling[static_cast<size_t>(x)]; ++y)
            c.put(x, y, y >= ceiling[static_cast<size_t>(x)] - 2 ? lit : near);
    for (int y = 0; y < BG_H; ++y) {  // the walls that frame the cave
        const int l = static_cast<int>(20 + n.fbm(1.0, y / 40.0, 3) * 70),
                  rr = static_cast<int>(BG_W - 20 - n.fbm(9.0, y / 40.0, 3) * 70);
        for (int x = 0; x < l; ++x) c.put(x, y, x >= l - 4 ? lit : near);
        for (int x = rr; x < BG_W; ++x) c.put(x, y, x < rr + 4 ? lit : near);
    }
    for (int i = 0; i < 5; ++i)
        crystals(c, r, 90 + i * 115 + r.range(-20, 20), r.range(330, 440), r.range(18, 34),
                 CAVE_CRYSTAL[i % 2]);
    ridge(c, r, CAVE_FLOOR_RIDGE);
}

void bg_night(CANVAS& c, RNG& r)
{
    gradient(c, 0, BG_H, NIGHT_TOP, NIGHT_BOTTOM, 9);
    for (int i = 0; i < 280; ++i) {
        const int x = r.below(BG_W), y = r.below(380), b = r.range(120, 255);
        c.put(x, y, rgb(b, b, std::min(255, b + 20)));
    }
    for (int i = 0; i < 14; ++i) {  // bright stars with a twinkle cross
        const int x = r.below(BG_W), y = r.below(320);
        c.put(x, y, STAR);
        c.put(x - 1, y, STAR_TWINKLE), c.put(x + 1, y, STAR_TWINKLE), c.put(x, y - 1, STAR_TWINKLE),
            c.put(x, y + 1, STAR_TWINKLE);
    }
    glow(c, 500, 100, 80, MOON_GLOW, 0.5);
    disc(c, 500, 100, 34, MOON);
    for (int y = 60; y < 140; ++y)  // the moon's shaded limb
        for (int x = 460; x < 540; ++x)
            if (same(c.at(x, y), MOON) && std::hypot(x - 512, y - 110) > 34) c.put(x, y, MOON_LIMB);
    disc(c, 488, 92, 6, MOON_CRATER), disc(c, 512, 112, 8, MOON_CRATER), disc(c, 498, 120, 4, MOON_CRATER);
    const NOISE n{31};
    std::vector<int> far(BG_W), near(BG_W);
    for (int x = 0; x < BG_W; ++x) {
        const double ridged = 1 - std::fabs(2 * n.fbm(x / 150.0, 0.5, 4) - 1);  // sharp crests
        far[static_cast<size_t>(x)] = static_cast<int>(340 - ridged * ridged * 230);
        near[static_cast<size_t>(x)] = static_cast<int>(400 - n.fbm(x / 90.0, 7.5, 3) * 90);
    }
    ridge(c, r, far, NIGHT_PEAKS, NIGHT_PEAKS_EDGE, 0);
    for (int x = 0; x < BG_W; ++x) {  // snow on the high peaks, thinning toward the snow line
        const int top = far[static_cast<size_t>(x)], line_y = 230 + (x * 7 % 13);
        for (int y = top; y < std::min(line_y, top + 30); ++y)
            if (y == top || (y < line_y - 8 || (x + y) % 2))
                c.put(x, y, y == top ? NIGHT_SNOW_CREST : NIGHT_SNOW);
    }
    ridge(c, r, near, NIGHT_HILLS, NIGHT_HILLS_EDGE, 0);
    for (int i = 0; i < 22; ++i) {
        const int x = r.below(BG_W);
        pine(c, x, near[static_cast<size_t>(x)] + 20 + r.below(40), r.range(30, 60), NIGHT_FOREST);
    }
    rect(c, 0, 455, BG_W, 25, NIGHT_FOREST);
}

void bg_desert(CANVAS& c, RNG& r)
{
    gradient(c, 0, 200, DUSK_TOP, DUSK_MIDDLE, 8);
    gradient(c, 200, 340, DUSK_MIDDLE, DUSK_HORIZON, 6);
    rect(c, 0, 340, BG_W, BG_H - 340, DUSK_HORIZON);
    for (int y = 250; y < 340; ++y)
        for (int x = 250; x < 390; ++x) {
            if (std::hypot(x - 320, y - 320) > 70) continue;
            const int k = y - 280;  // stripes thicken toward the horizon
            if (k > 0 && (k % 12) < k / 12 + 1) continue;
            c.put(x, y, y < 290 ? DESERT_SUN_TOP : DESERT_SUN);
        }
    for (int p = 0; p < 3; ++p) {  // pyramids on the horizon
        const double x = 110 + p * 80 + (p == 2 ? 260 : 0), s = p == 1 ? 70 : 46;
        triangle(c, x - s, 342, x, 342 - s * 0.8, x + s * 0.25, 342, PYRAMID_LIT);
        triangle(c, x, 342 - s * 0.8, x + s, 342, x + s * 0.25, 342, PYRAMID_SHADED);
    }
    for (int d = 0; d < 3; ++d) {
        const std::vector<int> h = wave_heights(BG_W, DUNES[d]);
        const RGB lit = DUNE_LIT[d], shade = DUNE_SHADED[d];
        for (int x = 0; x < BG_W; ++x) {
            const int top = h[static_cast<size_t>(x)];
            const bool lee =
                x + 1 < BG_W && h[static_cast<size_t>(x + 1)] < top;  // rising to the right: in shade
            for (int y = top; y < BG_H; ++y) c.put(x, y, (lee && y < top + 40) ? shade : lit);
            c.put(x, top, add(lit, 18));
        }
    }
    for (int i = 0; i < 4; ++i) {  // cactus silhouettes
        const int x = 60 + i * 170 + r.range(-30, 30), g = 420 + r.range(0, 40), h = r.range(34, 56);
        const RGB col = DESERT_CACTUS;
        rect(c, x - 3, g - h, 7, h, col);
        disc(c, x + 0.5, g - h, 3.5, col);
        rect(c, x - 12, g - h / 2, 9, 4, col), rect(c, x - 12, g - h / 2 - 12, 4, 14, col);
        rect(c, x + 4, g - h / 2 - 6, 8, 4, col), rect(c, x + 8, g - h / 2 - 18, 4, 15, col);
    }
}

}  // namespace

constexpr ART BACKGROUNDS[] = {
    {BG_SKY, "sky", bg_sky},       {BG_HILLS, "hills", bg_hills},    {BG_CAVE, "cave", bg_cave},
    {BG_NIGHT, "night", bg_night}, {BG_DESERT, "desert", bg_desert},
};

static_assert(in_order(BACKGROUNDS, 0), "BACKGROUNDS must list 0..4 in order, one picture each");

}  // namespace mkdata
