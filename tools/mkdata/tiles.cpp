// tirna-mkdata — draws the editor's default pictures and writes its demo world.
//
//   tirna-mkdata pictures DATA_DIR      draws every missing picture under DATA_DIR
//   tirna-mkdata demo-world DATA_DIR    writes DATA_DIR/level/0 and 0M unless level/0 exists
//   tirna-mkdata sheet DATA_DIR OUT.bmp contact sheet of the pictures, for looking at them
//
// Every picture is procedural pixel art drawn from a fixed seed, so two runs give the same
// bytes. The tool works on SDL surfaces only: it opens no window and needs no display.
// A picture already on disk is never replaced, so a user's own pictures survive a rebuild.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "memory.h"

namespace fs = std::filesystem;

namespace {

constexpr double PI = 3.14159265358979323846;

//-----------------------------------------------------------------------------
// Pixels and canvas
//-----------------------------------------------------------------------------

struct RGB {
    Uint8 r, g, b;  // 0..255 each
};

constexpr RGB KEY{KEY_R, KEY_G, KEY_B};  // the only colour that the keyed sets make transparent

bool same(RGB a, RGB b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

Uint8 clamp8(int v) { return static_cast<Uint8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Every computed colour passes through here: a shade that happened to land on the key
// would punch a hole into the keyed picture.
RGB rgb(int r, int g, int b)
{
    RGB c{clamp8(r), clamp8(g), clamp8(b)};
    if (same(c, KEY)) c.g = KEY_G + 1;
    return c;
}

RGB add(RGB c, int d) { return rgb(c.r + d, c.g + d, c.b + d); }

// t = 0 gives a, t = 256 gives b.
RGB mix(RGB a, RGB b, int t)
{
    return rgb(a.r + (b.r - a.r) * t / 256, a.g + (b.g - a.g) * t / 256,
               a.b + (b.b - a.b) * t / 256);
}

struct CANVAS {
    int              w    = 0;      // pixels
    int              h    = 0;      // pixels
    bool             wrap = false;  // true: drawing past an edge comes in at the other (tiling textures)
    std::vector<RGB> px;            // row-major, w × h

    CANVAS(int w_, int h_, RGB fill) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), fill) {}

    bool fold(int& x, int& y) const
    {
        if (wrap) {
            x = ((x % w) + w) % w;
            y = ((y % h) + h) % h;
            return true;
        }
        return x >= 0 && y >= 0 && x < w && y < h;
    }
    // Outside a non-wrapping canvas everything is key: figures are drawn on key.
    RGB at(int x, int y) const { return fold(x, y) ? px[static_cast<size_t>(y * w + x)] : KEY; }
    void put(int x, int y, RGB c)
    {
        if (fold(x, y)) px[static_cast<size_t>(y * w + x)] = c;
    }
    bool keyed(int x, int y) const { return same(at(x, y), KEY); }
};

//-----------------------------------------------------------------------------
// Random numbers: a small fixed-seed generator, so the pictures never change between runs
//-----------------------------------------------------------------------------

struct RNG {
    uint32_t s;  // xorshift32 state, never 0

    explicit RNG(uint32_t seed) : s(seed * 2654435761u ^ 0x9E3779B9u)
    {
        if (s == 0) s = 1;
        next();
    }
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }
};

// Smooth value noise in 0..1 for the large backgrounds.
struct NOISE {
    uint32_t seed;  // selects the lattice

    double lattice(int x, int y) const
    {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                     seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        h ^= h >> 16;
        return (h & 0xFFFF) / 65535.0;
    }
    double at(double x, double y) const
    {
        const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
        const double fx = x - xi, fy = y - yi;
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double top = lattice(xi, yi) + (lattice(xi + 1, yi) - lattice(xi, yi)) * sx;
        const double bot = lattice(xi, yi + 1) + (lattice(xi + 1, yi + 1) - lattice(xi, yi + 1)) * sx;
        return top + (bot - top) * sy;
    }
    double fbm(double x, double y, int octaves) const
    {
        double sum = 0, amp = 0.5, norm = 0;
        for (int i = 0; i < octaves; ++i) {
            sum += amp * at(x, y);
            norm += amp;
            x *= 2.03;
            y *= 2.03;
            amp *= 0.5;
        }
        return sum / norm;
    }
};

// 4 × 4 ordered-dither threshold in 0..1: banded gradients with a retro checker between bands.
double bayer(int x, int y)
{
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

//-----------------------------------------------------------------------------
// Drawing helpers
//-----------------------------------------------------------------------------

void rect(CANVAS& c, int x, int y, int w, int h, RGB col)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) c.put(i, j, col);
}

void frame(CANVAS& c, int x, int y, int w, int h, RGB col)
{
    for (int i = x; i < x + w; ++i) c.put(i, y, col), c.put(i, y + h - 1, col);
    for (int j = y; j < y + h; ++j) c.put(x, j, col), c.put(x + w - 1, j, col);
}

// Top and left edge in `light`, bottom and right in `dark`: a raised block.
void bevel(CANVAS& c, int x, int y, int w, int h, RGB light, RGB dark)
{
    for (int i = x; i < x + w; ++i) c.put(i, y, light), c.put(i, y + h - 1, dark);
    for (int j = y + 1; j < y + h - 1; ++j) c.put(x, j, light), c.put(x + w - 1, j, dark);
}

// A line `width` pixels thick (square brush, top-left anchored).
void line(CANVAS& c, int x0, int y0, int x1, int y1, RGB col, int width = 1)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        rect(c, x0, y0, width, width, col);
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// Pixel (x, y) is inside when its centre is: centres at .5, so cx = 16 is the middle of 32.
void ellipse(CANVAS& c, double cx, double cy, double rx, double ry, RGB col)
{
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); ++y)
        for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1.0) c.put(x, y, col);
        }
}

void disc(CANVAS& c, double cx, double cy, double r, RGB col) { ellipse(c, cx, cy, r, r, col); }

void triangle(CANVAS& c, double x0, double y0, double x1, double y1, double x2, double y2, RGB col)
{
    const auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    const int minx = static_cast<int>(std::floor(std::fmin(x0, std::fmin(x1, x2))));
    const int maxx = static_cast<int>(std::ceil(std::fmax(x0, std::fmax(x1, x2))));
    const int miny = static_cast<int>(std::floor(std::fmin(y0, std::fmin(y1, y2))));
    const int maxy = static_cast<int>(std::ceil(std::fmax(y0, std::fmax(y1, y2))));
    for (int y = miny; y <= maxy; ++y)
        for (int x = minx; x <= maxx; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            const double a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py),
                         d = edge(x2, y2, x0, y0, px, py);
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) c.put(x, y, col);
        }
}

// Pixel texture: each pixel of the rectangle becomes `dark` or `light` by chance.
void grain(CANVAS& c, RNG& r, int x, int y, int w, int h, RGB dark, int pct_dark, RGB light,
           int pct_light)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const int roll = r.below(100);
            if (roll < pct_dark) c.put(i, j, dark);
            else if (roll < pct_dark + pct_light) c.put(i, j, light);
        }
}

void replace(CANVAS& c, RGB from, RGB to)
{
    for (RGB& p : c.px)
        if (same(p, from)) p = to;
}

// Light from the top left: the pixels of `base` on its upper-left rim become `light`,
// those on its lower-right rim `dark`. Turns flat shapes into rounded ones.
void rim(CANVAS& c, RGB base, RGB light, RGB dark)
{
    const CANVAS src = c;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!same(src.at(x, y), base)) continue;
            const bool lit = !same(src.at(x - 1, y), base) || !same(src.at(x, y - 1), base);
            const bool shadowed = !same(src.at(x + 1, y), base) || !same(src.at(x, y + 1), base);
            if (shadowed) c.put(x, y, dark);
            else if (lit) c.put(x, y, light);
        }
}

// A one-pixel ink line around every figure: key pixels next to a drawn pixel become `ink`.
void outline(CANVAS& c, RGB ink)
{
    const CANVAS src = c;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!src.keyed(x, y)) continue;
            // Beyond the edge of a plain canvas is key, so nothing outlines toward it.
            const bool touches = !src.keyed(x - 1, y) || !src.keyed(x + 1, y) || !src.keyed(x, y - 1) ||
                                 !src.keyed(x, y + 1);
            if (touches) c.put(x, y, ink);
        }
}

//-----------------------------------------------------------------------------
// Colours shared by several pictures
//-----------------------------------------------------------------------------

constexpr RGB INK{30, 22, 34};  // near-black outline of figures

constexpr RGB DIRT{138, 92, 54}, DIRT_DARK{108, 70, 40}, DIRT_LIGHT{164, 114, 70}, DIRT_DEEP{86, 56, 32};
constexpr RGB GRASS{94, 170, 60}, GRASS_DARK{62, 130, 44}, GRASS_LIGHT{148, 212, 84},
    GRASS_INK{40, 92, 36};
constexpr RGB WOOD{158, 104, 58}, WOOD_DARK{112, 72, 38}, WOOD_LIGHT{196, 142, 84},
    WOOD_INK{64, 38, 20};
constexpr RGB STONE{132, 132, 142}, STONE_DARK{96, 96, 108}, STONE_LIGHT{172, 172, 182},
    MORTAR{68, 66, 78};
constexpr RGB ROCK{72, 66, 84}, ROCK_DARK{48, 44, 58}, ROCK_LIGHT{98, 92, 110};
constexpr RGB IRON{86, 88, 100}, IRON_LIGHT{150, 154, 166};
constexpr RGB GOLD{240, 196, 56}, GOLD_DARK{186, 126, 28}, GOLD_LIGHT{255, 244, 160},
    GOLD_INK{110, 70, 14};
constexpr RGB WATER{48, 112, 204}, WATER_DARK{38, 92, 178}, WATER_LIGHT{104, 164, 232},
    FOAM{222, 240, 255};
constexpr RGB WHITE{248, 248, 248};

//-----------------------------------------------------------------------------
// Textures shared by several tiles
//-----------------------------------------------------------------------------

// Soil with specks, clumps and a few pebbles, over the rows y0..31.
void dirt(CANVAS& c, RNG& r, int y0)
{
    rect(c, 0, y0, 32, 32 - y0, DIRT);
    grain(c, r, 0, y0, 32, 32 - y0, DIRT_DARK, 16, DIRT_LIGHT, 9);
    for (int i = 0; i < 7; ++i) {
        const int x = r.below(32), y = r.range(y0 + 2, 30);
        c.put(x, y, DIRT_DEEP), c.put(x + 1, y, DIRT_DEEP);
    }
    for (int i = 0; i < 4; ++i) {
        const int x = r.below(31), y = r.range(y0 + 3, 29);
        const RGB p = rgb(150 + r.below(20), 138 + r.below(14), 122);
        c.put(x, y, add(p, 30)), c.put(x + 1, y, p);
        c.put(x, y + 1, p), c.put(x + 1, y + 1, add(p, -40));
    }
}

// A growing cover on top of a tile (grass, snow, moss): ragged lower edge of depth
// about `depth`, an ink line under it and a shadow on what lies below.
void cover(CANVAS& c, RNG& r, int depth, RGB base, RGB dark, RGB light, RGB ink)
{
    int d = depth;
    for (int x = 0; x < 32; ++x) {
        d += r.range(-1, 1);
        if (d < depth - 2) d = depth - 2;
        if (d > depth + 2) d = depth + 2;
        int bottom = d + ((x % 5 == 2 && r.percent(60)) ? 2 : 0);  // a blade or drip hangs down
        for (int y = 0; y < bottom; ++y) c.put(x, y, base);
        c.put(x, 0, light);
        if (r.percent(45)) c.put(x, 1, light);
        c.put(x, bottom, ink);
        c.put(x, bottom + 1, mix(c.at(x, bottom + 1), ink, 90));
        for (int y = 2; y < bottom - 1; ++y)
            if (r.percent(18)) c.put(x, y, r.percent(60) ? dark : light);
        c.put(x, bottom - 1, dark);
    }
}

// Rows of blocks in running bond: blocks bw × bh with one-pixel joints of `joint`.
void blocks(CANVAS& c, RNG& r, int bw, int bh, const RGB* tones, int ntones, RGB joint,
            int light_d, int dark_d, int grain_pct)
{
    c.wrap = true;
    rect(c, 0, 0, 32, 32, joint);
    for (int row = 0; row * bh < 32; ++row) {
        const int off = (row % 2) * (bw / 2);
        for (int x = -bw; x < 32; x += bw) {
            const RGB t = tones[r.below(ntones)];
            const int bx = x + off, by = row * bh;
            rect(c, bx, by, bw - 1, bh - 1, t);
            for (int j = by; j < by + bh - 1; ++j)
                for (int i = bx; i < bx + bw - 1; ++i)
                    if (r.percent(grain_pct)) c.put(i, j, add(t, r.percent(50) ? 10 : -10));
            bevel(c, bx, by, bw - 1, bh - 1, add(t, light_d), add(t, dark_d));
        }
    }
}

void waves(CANVAS& c, RNG& r, int y0)
{
    for (int y = y0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.put(x, y, ((x + y) % 2 == 0 && (y % 8) > 5) ? WATER_DARK : WATER);
    for (int row = 0; row < 4; ++row) {
        const int y = 3 + row * 8;
        if (y < y0 + 2) continue;
        for (int k = 0; k < 2; ++k) {
            const int x = k * 16 + (row % 2) * 8 + r.range(-1, 1);
            c.put(x, y, WATER_LIGHT), c.put(x + 1, y + 1, WATER_LIGHT), c.put(x + 2, y + 1, WATER_LIGHT);
            c.put(x + 3, y + 1, WATER_LIGHT), c.put(x + 4, y, WATER_LIGHT);
        }
    }
    for (int i = 0; i < 3; ++i) {
        const int y = r.range(y0 + 2, 31);
        if (y >= 0) c.put(r.below(32), y, FOAM);
    }
}

void rock(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB face{86, 78, 100};  // stones set in the rock, lit from the top left
    rect(c, 0, 0, 32, 32, ROCK);
    grain(c, r, 0, 0, 32, 32, ROCK_DARK, 8, ROCK_LIGHT, 4);
    for (int i = 0; i < 6; ++i) {
        const double x = (i % 3) * 11 + r.range(0, 6), y = (i / 3) * 16 + r.range(2, 10);
        ellipse(c, x, y, r.range(3, 6), r.range(2, 4), face);
    }
    rim(c, face, rgb(118, 110, 134), ROCK_DARK);
    for (int k = 0; k < 2; ++k) {  // cracks: a dark walk with a lit lip above it
        int x = r.below(32), y = r.below(32);
        for (int s = 0; s < 8; ++s) {
            c.put(x, y, ROCK_DARK);
            c.put(x, y - 1, ROCK_LIGHT);
            x += 1;
            y += r.range(-1, 1);
        }
    }
}

// Wooden planks across the tile, rows of height `ph`, with seams, grain and nails.
void planks(CANVAS& c, RNG& r, int y0, int y1, int ph)
{
    for (int y = y0; y < y1; y += ph) {
        const RGB t = add(WOOD, r.range(-10, 8));
        rect(c, 0, y, 32, ph, t);
        for (int j = y + 1; j < y + ph - 1; ++j)  // grain: short darker streaks along the plank
            for (int x = 0; x < 32; ++x)
                if (r.percent(9)) {
                    const int len = r.range(2, 6);
                    for (int i = 0; i < len; ++i) c.put(x + i, j, add(t, -18));
                }
        for (int x = 0; x < 32; ++x) c.put(x, y, add(t, 26)), c.put(x, y + ph - 1, WOOD_INK);
        const int seam = r.range(4, 27);
        for (int j = y; j < y + ph - 1; ++j) c.put(seam, j, WOOD_INK), c.put(seam + 1, j, add(t, 20));
        c.put(seam - 2, y + 2, IRON_LIGHT), c.put(seam + 3, y + ph - 3, IRON_LIGHT);
    }
}

//-----------------------------------------------------------------------------
// Tiles: ground
//-----------------------------------------------------------------------------

void tile_grass(CANVAS& c, RNG& r)
{
    c.wrap = true;
    dirt(c, r, 0);
    c.wrap = false;
    cover(c, r, 8, GRASS, GRASS_DARK, GRASS_LIGHT, GRASS_INK);
}

void tile_dirt(CANVAS& c, RNG& r)
{
    c.wrap = true;
    dirt(c, r, 0);
    for (int i = 0; i < 2; ++i) {  // a root
        int x = r.below(32), y = r.below(32);
        for (int s = 0; s < 6; ++s) c.put(x++, y, DIRT_DEEP), y += r.range(0, 1);
    }
}

void tile_meadow(CANVAS& c, RNG& r)
{
    c.wrap = true;
    rect(c, 0, 0, 32, 32, GRASS);
    grain(c, r, 0, 0, 32, 32, add(GRASS, -10), 25, add(GRASS, 8), 15);
    for (int i = 0; i < 34; ++i) {  // blades seen from above: a lit tip over a dark root
        const int x = r.below(32), y = r.below(32);
        c.put(x, y, GRASS_LIGHT);
        c.put(x, y + 1, GRASS_DARK);
        if (r.percent(50)) c.put(x + 1, y + 1, GRASS_DARK);
    }
    for (int i = 0; i < 2; ++i) {
        const int x = r.below(32), y = r.below(32);
        c.put(x, y, WHITE), c.put(x + 1, y, rgb(250, 230, 90));
    }
}

void tile_sand(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB sand{226, 196, 128}, dark{198, 166, 102}, light{244, 222, 160};
    rect(c, 0, 0, 32, 32, sand);
    grain(c, r, 0, 0, 32, 32, dark, 12, light, 10);
    for (int row = 0; row < 4; ++row) {  // wind ripples
        const int y = 4 + row * 8 + r.range(-1, 1);
        for (int x = 0; x < 32; ++x) {
            const int yy = y + static_cast<int>(std::lround(std::sin((x + row * 5) * 0.39) * 1.4));
            c.put(x, yy, dark);
            c.put(x, yy - 1, light);
        }
    }
    for (int i = 0; i < 3; ++i) c.put(r.below(32), r.below(32), rgb(170, 150, 130));
}

void tile_sandstone(CANVAS& c, RNG& r)
{
    const RGB tones[] = {{220, 178, 112}, {212, 170, 104}, {228, 186, 120}};
    blocks(c, r, 16, 8, tones, 3, rgb(160, 120, 70), 20, -26, 10);
    for (int y = 3; y < 32; y += 8)  // layering inside each block
        for (int x = 0; x < 32; ++x)
            if (r.percent(55)) c.put(x, y + (x / 7) % 2, add(c.at(x, y), -12));
}

void tile_snow(CANVAS& c, RNG& r)
{
    c.wrap = true;
    dirt(c, r, 0);
    replace(c, DIRT, rgb(120, 88, 66));  // frozen soil is duller
    c.wrap = false;
    cover(c, r, 10, rgb(236, 242, 252), rgb(196, 214, 238), WHITE, rgb(120, 140, 178));
}

void tile_snow_block(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB snow{232, 240, 252};
    rect(c, 0, 0, 32, 32, snow);
    for (int i = 0; i < 6; ++i)
        ellipse(c, r.below(32), r.below(32), r.range(3, 6), r.range(2, 3), rgb(214, 226, 244));
    grain(c, r, 0, 0, 32, 32, rgb(200, 214, 238), 6, WHITE, 10);
    c.wrap = false;
    bevel(c, 0, 0, 32, 32, WHITE, rgb(170, 188, 220));
}

void tile_ice(CANVAS& c, RNG& r)
{
    const RGB ice{150, 210, 240}, light{206, 240, 255}, dark{96, 160, 214};
    rect(c, 0, 0, 32, 32, ice);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((x + y) % 7 == 0 && r.percent(30)) c.put(x, y, add(ice, 10));
    for (int k = 0; k < 3; ++k) line(c, 4 + k * 3, 14 - k, 14 + k * 3, 4 - k, light, k == 1 ? 2 : 1);
    line(c, 18, 27, 27, 18, light);
    int x = 20, y = 8;  // a crack
    for (int s = 0; s < 9; ++s) c.put(x, y, dark), x += r.range(-1, 1), ++y;
    bevel(c, 0, 0, 32, 32, light, dark);
    bevel(c, 1, 1, 30, 30, add(ice, 18), add(ice, -20));
}

void tile_gravel(CANVAS& c, RNG& r)
{
    c.wrap = true;
    rect(c, 0, 0, 32, 32, rgb(92, 86, 82));
    for (int i = 0; i < 46; ++i) {
        const int v = r.range(-20, 30);
        const RGB p = rgb(140 + v, 132 + v, 124 + v - r.below(10));
        const double x = r.below(32), y = r.below(32), rx = r.range(1, 3) + 0.2, ry = r.range(1, 2) + 0.2;
        ellipse(c, x, y, rx, ry, p);
        c.put(static_cast<int>(x - rx + 1), static_cast<int>(y - ry + 0.5), add(p, 32));
        c.put(static_cast<int>(x), static_cast<int>(y + ry), add(p, -44));
    }
}

void tile_cobble(CANVAS& c, RNG& r)
{
    c.wrap = true;
    rect(c, 0, 0, 32, 32, MORTAR);
    const int rows[4] = {0, 10, 21, 32};
    for (int k = 0; k < 3; ++k) {
        const int y = rows[k], h = rows[k + 1] - rows[k];
        int x = r.below(8);
        const int start = x;
        while (x < start + 32) {
            const int w = std::min(r.range(8, 13), start + 32 - x);
            if (w < 4) break;
            const RGB t = add(STONE, r.range(-14, 10));
            rect(c, x + 1, y + 1, w - 1, h - 1, t);
            grain(c, r, x + 1, y + 1, w - 1, h - 1, add(t, -10), 12, add(t, 10), 8);
            bevel(c, x + 1, y + 1, w - 1, h - 1, add(t, 30), add(t, -36));
            c.put(x + 1, y + 1, MORTAR), c.put(x + w - 1, y + 1, MORTAR);  // rounded corners
            c.put(x + 1, y + h - 1, MORTAR), c.put(x + w - 1, y + h - 1, MORTAR);
            x += w;
        }
    }
}

void tile_cave_rock(CANVAS& c, RNG& r) { rock(c, r); }

void tile_mossy_stone(CANVAS& c, RNG& r)
{
    const RGB tones[] = {STONE, add(STONE, -8), add(STONE, 6)};
    blocks(c, r, 16, 8, tones, 3, MORTAR, 30, -34, 14);
    const RGB moss{92, 140, 58}, moss_dark{62, 104, 44}, moss_light{134, 178, 80};
    for (int x = 0; x < 32; ++x) {
        const int d = 3 + static_cast<int>(2.5 + 2.5 * std::sin(x * 0.55 + 1.3)) + r.below(2);
        for (int y = 0; y < d; ++y) c.put(x, y, r.percent(20) ? moss_light : moss);
        c.put(x, d, moss_dark);
        if (r.percent(14)) c.put(x, d + 1, moss_dark), c.put(x, d + 2, moss);  // drip
    }
    for (int i = 0; i < 5; ++i) {  // moss in the joints lower down
        const int x = r.below(30), y = 8 * r.range(1, 3) - 1;
        c.put(x, y, moss), c.put(x + 1, y, moss_dark), c.put(x + 1, y - 1, moss);
    }
}

void ore(CANVAS& c, RNG& r, RGB base, RGB dark, RGB light, int clusters)
{
    rock(c, r);
    c.wrap = false;
    for (int k = 0; k < clusters; ++k) {
        const int cx = 5 + (k % 2) * 14 + r.range(0, 6), cy = 5 + (k / 2) * 13 + r.range(0, 6);
        for (int i = 0; i < 3; ++i) disc(c, cx + r.range(-3, 3), cy + r.range(-2, 2), 1.8, base);
    }
    rim(c, base, light, dark);
}

void tile_gold_ore(CANVAS& c, RNG& r) { ore(c, r, GOLD, GOLD_INK, GOLD_LIGHT, 4); }

void tile_gem_ore(CANVAS& c, RNG& r)
{
    rock(c, r);
    c.wrap = false;
    const RGB gems[2][3] = {{{170, 80, 220}, {92, 36, 130}, {236, 190, 255}},
                            {{60, 210, 220}, {20, 110, 130}, {200, 255, 255}}};
    for (int k = 0; k < 4; ++k) {
        const RGB* g = gems[k % 2];
        const int x = r.range(4, 24), y = r.range(5, 24);
        triangle(c, x, y + 6, x + 3, y - 1, x + 6, y + 6, g[0]);
        line(c, x + 1, y + 6, x + 3, y, g[2]);
        line(c, x + 4, y + 1, x + 6, y + 6, g[1]);
        c.put(x + 3, y - 2, WHITE);
    }
}

//-----------------------------------------------------------------------------
// Tiles: water and lava
//-----------------------------------------------------------------------------

void tile_water(CANVAS& c, RNG& r)
{
    c.wrap = true;
    waves(c, r, 0);
}

// A surface: key above, a crest of foam, then the body below.
void surface(CANVAS& c, int top, RGB crest, RGB lip, double amp, double period, RGB body)
{
    for (int x = 0; x < 32; ++x) {
        const int y = top + static_cast<int>(std::lround(amp * std::sin(x * 2 * PI / period)));
        for (int j = 0; j < y; ++j) c.put(x, j, KEY);
        c.put(x, y, crest);
        c.put(x, y + 1, lip);
        if (same(c.at(x, y + 2), body)) c.put(x, y + 2, mix(lip, body, 128));
    }
}

void tile_water_top(CANVAS& c, RNG& r)
{
    waves(c, r, 0);
    surface(c, 8, FOAM, WATER_LIGHT, 1.4, 16, WATER);
}

constexpr RGB LAVA{226, 84, 22}, LAVA_HOT{252, 160, 40}, LAVA_GLOW{255, 230, 110},
    LAVA_CRUST{142, 36, 22};

// Swirling lava from two crossed sine fields; both have a period of 32 so the tile repeats.
void lava(CANVAS& c, RNG& r)
{
    const double T = 2 * PI / 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double v =
                std::sin(T * x + 1.2 * std::sin(T * 2 * y)) + std::sin(T * 2 * y + 0.9 * std::sin(T * x + 1));
            const RGB col = v > 1.25 ? LAVA_GLOW : v > 0.45 ? LAVA_HOT : v > -1.2 ? LAVA : LAVA_CRUST;
            c.put(x, y, col);
        }
    grain(c, r, 0, 0, 32, 32, add(LAVA_CRUST, -20), 2, LAVA_GLOW, 2);
}

void tile_lava(CANVAS& c, RNG& r)
{
    c.wrap = true;
    lava(c, r);
}

void tile_lava_top(CANVAS& c, RNG& r)
{
    c.wrap = true;
    lava(c, r);
    c.wrap = false;
    surface(c, 9, LAVA_GLOW, LAVA_HOT, 1.0, 32, LAVA);
    for (int i = 0; i < 2; ++i) {  // bubbles breaking the surface
        const int x = 6 + i * 16 + r.range(-2, 2), y = 7 + r.below(2);
        disc(c, x, y, 2.6, LAVA_HOT);
        c.put(x - 1, y - 2, LAVA_GLOW);
    }
    c.put(20, 3, LAVA_HOT), c.put(11, 4, LAVA_GLOW);  // sparks
}

//-----------------------------------------------------------------------------
// Tiles: buildings
//-----------------------------------------------------------------------------

void tile_brick(CANVAS& c, RNG& r)
{
    const RGB tones[] = {{178, 70, 50}, {164, 62, 46}, {188, 82, 58}, {150, 58, 44}};
    blocks(c, r, 16, 8, tones, 4, rgb(196, 184, 168), 28, -36, 16);
}

void tile_stone_brick(CANVAS& c, RNG& r)
{
    const RGB tones[] = {STONE, add(STONE, -10), add(STONE, 8)};
    blocks(c, r, 16, 16, tones, 3, MORTAR, 34, -40, 14);
}

void tile_battlement(CANVAS& c, RNG& r)
{
    tile_stone_brick(c, r);
    c.wrap = false;
    // Merlons 12 wide with 4-pixel gaps at each side, so a row of tiles alternates evenly.
    rect(c, 0, 0, 32, 10, KEY);
    for (int m = 0; m < 2; ++m) {
        const int x = 2 + m * 16;
        rect(c, x, 0, 12, 10, STONE);
        grain(c, r, x, 0, 12, 10, add(STONE, -10), 12, add(STONE, 10), 8);
        bevel(c, x, 0, 12, 10, STONE_LIGHT, STONE_DARK);
        for (int i = x; i < x + 12; ++i) c.put(i, 10, STONE_DARK);
    }
    for (int x = 0; x < 32; ++x)
        if (c.keyed(x, 9)) c.put(x, 10, STONE_LIGHT);  // lit walkway between merlons
}

void tile_planks(CANVAS& c, RNG& r)
{
    c.wrap = true;
    planks(c, r, 0, 32, 8);
}

void tile_log_wall(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB logs[8] = {WOOD_INK, WOOD_LIGHT,     add(WOOD, 14), WOOD,
                         WOOD,     add(WOOD, -10), WOOD_DARK,     WOOD_INK};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.put(x, y, logs[y % 8]);
    for (int y = 0; y < 32; ++y)  // bark streaks
        for (int x = 0; x < 32; ++x)
            if (y % 8 > 1 && y % 8 < 6 && r.percent(10)) {
                c.put(x, y, WOOD_DARK);
                c.put(x + 1, y, WOOD_DARK);
            }
    for (int k = 0; k < 2; ++k) {  // knots
        const int x = r.range(3, 27), y = k * 16 + 3 + r.below(8);
        ellipse(c, x, y + 0.5, 2.2, 1.5, WOOD_DARK);
        c.put(x, y, WOOD_INK);
    }
}

// Clay shingles with rounded lower ends, each row shifted half a shingle; the dark gaps
// between the round ends are the row beneath showing through.
void tile_roof_red(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB clay{198, 74, 52}, light{236, 124, 88}, shadow{146, 48, 38}, ink{92, 28, 24};
    static const int bottom[8] = {4, 6, 7, 7, 7, 7, 6, 4};  // lowest row of a shingle by column
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int row = y / 8, u = (x + (row % 2) * 4) % 8, v = y % 8;
            RGB col = clay;
            if (v > bottom[u]) col = ink;
            else if (v == bottom[u]) col = shadow;
            else if (v == bottom[u] - 1 && u > 0 && u < 5) col = light;
            else if (v < 1 || u == 0) col = shadow;
            else if (u == 1) col = add(clay, 14);
            else if (r.percent(10)) col = add(clay, -12);
            c.put(x, y, col);
        }
}

void tile_roof_slate(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB slate{84, 96, 128}, light{126, 140, 172}, ink{40, 44, 64};
    for (int row = 0; row < 4; ++row) {
        const int y = row * 8, off = (row % 2) * 5;
        for (int x = off - 10; x < 32; x += 10) {
            const RGB t = add(slate, r.range(-10, 10));
            rect(c, x, y, 10, 8, t);
            for (int i = x; i < x + 10; ++i)
                c.put(i, y, light), c.put(i, y + 7, ink), c.put(i, y + 6, add(t, -16));
            for (int j = y; j < y + 8; ++j) c.put(x, j, ink);
            if (r.percent(50)) c.put(x + 4, y + 3, add(t, 16)), c.put(x + 5, y + 3, add(t, 16));
        }
    }
}

void tile_thatch(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB straw{206, 164, 84}, light{236, 204, 120}, dark{150, 110, 52};
    rect(c, 0, 0, 32, 32, straw);
    for (int i = 0; i < 70; ++i) {  // straws lying down the slope
        const int x = r.below(32), y = r.below(32), len = r.range(3, 6);
        const RGB s = r.percent(45) ? light : dark;
        for (int k = 0; k < len; ++k) c.put(x + k / 2, y + k, s);
    }
    for (int y = 9; y < 32; y += 11)  // binding ropes
        for (int x = 0; x < 32; ++x)
            c.put(x, y, dark), c.put(x, y + 1, (x % 4 == 0) ? light : rgb(120, 84, 40));
}

void tile_door(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB door{150, 94, 50}, door_light{186, 128, 72}, door_dark{104, 62, 32};
    ellipse(c, 16, 13, 11, 11, door);
    rect(c, 5, 13, 22, 19, door);
    for (int x = 10; x < 27; x += 5)  // plank joints
        for (int y = 2; y < 32; ++y)
            if (!c.keyed(x, y)) c.put(x, y, door_dark), c.put(x - 1, y, door_light);
    for (int band = 0; band < 2; ++band) {
        const int y = band ? 25 : 10;
        for (int x = 5; x < 27; ++x)
            if (!c.keyed(x, y)) c.put(x, y, IRON), c.put(x, y + 1, rgb(60, 60, 72));
        c.put(7, y, IRON_LIGHT), c.put(24, y, IRON_LIGHT);
    }
    disc(c, 22, 19, 1.6, GOLD);
    c.put(21, 18, GOLD_LIGHT);
    c.put(22, 20, GOLD_INK);
    outline(c, WOOD_INK);
    for (int x = 0; x < 32; ++x) c.put(x, 31, WOOD_INK);  // threshold
}

// An arched window in a stone wall; the panes are key, so the keyed set shows the sky.
void tile_window(CANVAS& c, RNG& r)
{
    tile_stone_brick(c, r);
    c.wrap = false;
    const RGB sill{186, 186, 194};
    ellipse(c, 16, 12, 9, 8, STONE_LIGHT);  // dressed stone around the opening
    rect(c, 7, 12, 18, 16, STONE_LIGHT);
    ellipse(c, 16, 12, 7, 6, KEY);
    rect(c, 9, 12, 14, 14, KEY);
    for (int y = 5; y < 26; ++y) c.put(15, y, WOOD_DARK), c.put(16, y, WOOD);  // mullion and transom
    for (int x = 9; x < 23; ++x) c.put(x, 15, WOOD_DARK), c.put(x, 16, WOOD);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (same(c.at(x, y), STONE_LIGHT) && (c.keyed(x + 1, y) || c.keyed(x, y + 1)))
                c.put(x, y, STONE_DARK);
    rect(c, 5, 26, 22, 3, sill);
    for (int x = 5; x < 27; ++x) c.put(x, 26, WHITE), c.put(x, 29, MORTAR);
}

void tile_glass(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB glass{168, 214, 236}, shine{232, 248, 255}, edge{104, 150, 180};
    rect(c, 0, 0, 32, 32, glass);
    for (int y = 2; y < 30; ++y)
        for (int x = 2; x < 30; ++x)
            if (y > 16) c.put(x, y, add(glass, -8));
    for (int k = 0; k < 3; ++k) line(c, 4 + k * 3, 15, 15, 4 + k * 3, shine, k == 0 ? 2 : 1);
    line(c, 20, 27, 27, 20, shine);
    frame(c, 0, 0, 32, 32, edge);
    bevel(c, 1, 1, 30, 30, WHITE, rgb(130, 178, 204));
}

void tile_pillar(CANVAS& c, RNG& r)
{
    (void)r;
    // Shaft only, so pillars stack to any height; flutes catch the light on the left.
    for (int x = 6; x < 26; ++x) {
        const int t = (x - 6) * 256 / 20;
        RGB col = mix(rgb(238, 232, 222), rgb(160, 150, 140), t);
        if ((x - 6) % 5 == 4) col = add(col, -36);
        if ((x - 6) % 5 == 0) col = add(col, 14);
        for (int y = 0; y < 32; ++y) c.put(x, y, col);
    }
    for (int y = 0; y < 32; ++y) c.put(5, y, INK), c.put(26, y, INK);
    for (int y = 0; y < 32; y += 16)  // faint veins of the marble
        line(c, 8, y + 4, 13, y + 10, rgb(200, 194, 186));
}

void tile_metal(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB steel{150, 156, 168};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) c.put(x, y, add(steel, ((x + 2 * y) % 19 < 3) ? 18 : 0));
    bevel(c, 0, 0, 32, 32, rgb(214, 218, 228), rgb(72, 76, 88));
    bevel(c, 1, 1, 30, 30, rgb(186, 190, 200), rgb(102, 106, 118));
    const int rx[2] = {4, 26};
    for (int i : rx)
        for (int j : rx) {
            disc(c, i + 1, j + 1, 1.8, rgb(110, 114, 126));
            c.put(i, j, WHITE);
            c.put(i + 1, j + 1, rgb(74, 78, 90));
        }
    for (int x = 8; x < 24; ++x) c.put(x, 16, rgb(104, 108, 120)), c.put(x, 17, rgb(196, 200, 210));
}

void tile_bookshelf(CANVAS& c, RNG& r)
{
    const RGB books[] = {{176, 40, 40},  {40, 84, 164},  {44, 132, 68},
                         {196, 156, 56}, {112, 52, 140}, {200, 96, 40}};
    rect(c, 0, 0, 32, 32, rgb(56, 36, 22));
    for (int shelf = 0; shelf < 2; ++shelf) {
        const int base = shelf * 16 + 14;
        int x = 3;
        while (x < 28) {
            const int w = std::min(r.range(2, 4), 29 - x), h = r.range(8, 11);
            const RGB b = books[r.below(6)];
            if (r.percent(12)) {  // a gap in the row
                x += 2;
                continue;
            }
            rect(c, x, base - h, w, h, b);
            for (int j = base - h; j < base; ++j) c.put(x, j, add(b, 30)), c.put(x + w - 1, j, add(b, -40));
            c.put(x + w / 2, base - h + 2, GOLD), c.put(x + w / 2, base - 3, GOLD);
            x += w;
        }
    }
    for (int shelf = 0; shelf < 2; ++shelf) {
        const int y = shelf * 16 + 14;
        for (int x = 0; x < 32; ++x) c.put(x, y, WOOD_LIGHT), c.put(x, y + 1, WOOD_DARK);
    }
    for (int y = 0; y < 32; ++y) {
        c.put(0, y, WOOD_LIGHT), c.put(1, y, WOOD), c.put(2, y, WOOD_DARK);
        c.put(29, y, WOOD_LIGHT), c.put(30, y, WOOD), c.put(31, y, WOOD_DARK);
    }
    for (int x = 0; x < 32; ++x) c.put(x, 0, WOOD_LIGHT), c.put(x, 1, WOOD_DARK);
}

//-----------------------------------------------------------------------------
// Tiles: objects (most on key, so the keyed set shows the scene behind them)
//-----------------------------------------------------------------------------

void tile_chest(CANVAS& c, RNG& r)
{
    (void)r;
    ellipse(c, 16, 13, 13, 6, WOOD);  // rounded lid
    rect(c, 3, 13, 26, 5, WOOD);
    rect(c, 3, 18, 26, 12, WOOD_DARK);
    for (int x = 3; x < 29; ++x) c.put(x, 18, WOOD_INK), c.put(x, 19, WOOD_LIGHT);
    for (int y = 21; y < 30; y += 4)
        for (int x = 3; x < 29; ++x) c.put(x, y, add(WOOD_DARK, -14));
    rim(c, WOOD, WOOD_LIGHT, add(WOOD, -20));
    for (int band : {7, 23})
        for (int y = 7; y < 30; ++y)
            if (!c.keyed(band, y)) c.put(band, y, GOLD), c.put(band + 1, y, GOLD_DARK);
    rect(c, 14, 15, 4, 6, GOLD);
    frame(c, 14, 15, 4, 6, GOLD_INK);
    c.put(15, 17, INK), c.put(15, 18, INK), c.put(14, 15, GOLD_LIGHT);
    outline(c, WOOD_INK);
}

void tile_crate(CANVAS& c, RNG& r)
{
    const RGB light{206, 160, 100}, mid{176, 128, 72}, dark{126, 86, 46};
    rect(c, 0, 0, 32, 32, mid);
    for (int y = 4; y < 28; y += 6)
        for (int x = 3; x < 29; ++x) c.put(x, y, dark);
    grain(c, r, 3, 3, 26, 26, add(mid, -12), 8, add(mid, 10), 6);
    line(c, 3, 5, 26, 28, light, 3);  // the brace
    line(c, 4, 4, 27, 27, dark);
    rect(c, 0, 0, 32, 3, light), rect(c, 0, 29, 32, 3, light);
    rect(c, 0, 0, 3, 32, light), rect(c, 29, 0, 3, 32, light);
    bevel(c, 0, 0, 32, 32, rgb(232, 196, 140), WOOD_INK);
    for (int i = 0; i < 32; ++i) c.put(i, 3, dark), c.put(i, 28, dark), c.put(3, i, dark), c.put(28, i, dark);
    for (int x : {1, 29})
        for (int y : {1, 29}) c.put(x, y, IRON), c.put(x + 1, y, IRON_LIGHT);
}

void tile_barrel(CANVAS& c, RNG& r)
{
    (void)r;
    for (int y = 2; y < 31; ++y) {
        const int half = 9 + static_cast<int>(std::lround(2.6 * std::sin(PI * (y - 2) / 28.0)));
        for (int x = 16 - half; x < 16 + half; ++x) {
            const int t = (x - (16 - half)) * 256 / (2 * half);
            RGB col = t < 70 ? WOOD_LIGHT : t < 190 ? WOOD : WOOD_DARK;
            if ((x - 16 + 40) % 5 == 0) col = add(col, -26);  // staves
            c.put(x, y, col);
        }
    }
    for (int hoop : {6, 25})
        for (int x = 0; x < 32; ++x)
            if (!c.keyed(x, hoop)) {
                c.put(x, hoop, IRON_LIGHT);
                c.put(x, hoop + 1, IRON);
            }
    for (int x = 0; x < 32; ++x)
        if (!c.keyed(x, 2)) c.put(x, 2, WOOD_DARK);
    outline(c, WOOD_INK);
}

void tile_ladder(CANVAS& c, RNG& r)
{
    (void)r;
    for (int rail : {5, 24})
        for (int y = 0; y < 32; ++y)
            c.put(rail, y, WOOD_LIGHT), c.put(rail + 1, y, WOOD), c.put(rail + 2, y, WOOD_DARK);
    for (int rung = 3; rung < 32; rung += 8)
        for (int x = 8; x < 24; ++x)
            c.put(x, rung, WOOD_LIGHT), c.put(x, rung + 1, WOOD), c.put(x, rung + 2, WOOD_DARK);
    outline(c, WOOD_INK);
}

void tile_fence(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB paint{214, 176, 112}, light{240, 212, 156}, dark{162, 124, 70};
    for (int rail : {12, 22}) rect(c, 0, rail, 32, 4, dark), rect(c, 0, rail, 32, 1, paint);
    for (int p = 0; p < 4; ++p) {
        const int x = 1 + p * 8;
        rect(c, x, 8, 6, 24, paint);
        triangle(c, x, 8.5, x + 3, 3, x + 6, 8.5, paint);
        for (int y = 5; y < 32; ++y)
            if (!c.keyed(x + 1, y)) c.put(x + 1, y, light);
        for (int y = 7; y < 32; ++y) c.put(x + 5, y, dark);
    }
    outline(c, WOOD_INK);
}

void tile_platform(CANVAS& c, RNG& r)
{
    planks(c, r, 0, 8, 8);
    for (int x = 0; x < 32; ++x) c.put(x, 0, WOOD_LIGHT);
    rect(c, 2, 8, 28, 3, WOOD_DARK);  // the beam it rests on
    for (int x = 2; x < 30; ++x) c.put(x, 8, add(WOOD_DARK, -16));
    outline(c, WOOD_INK);
}

void tile_ledge(CANVAS& c, RNG& r)
{
    rect(c, 0, 0, 32, 9, STONE);
    grain(c, r, 0, 0, 32, 9, add(STONE, -12), 14, add(STONE, 12), 10);
    for (int x = 0; x < 32; x += 4) {  // rough underside
        const int d = r.range(1, 4);
        triangle(c, x, 9, x + 4, 9, x + 2, 9 + d + 0.5, STONE_DARK);
    }
    for (int x = 0; x < 32; ++x) c.put(x, 0, GRASS), c.put(x, 1, (x % 3) ? GRASS : GRASS_DARK);
    for (int x = 0; x < 32; ++x) c.put(x, 2, STONE_LIGHT);
    rim(c, STONE_DARK, STONE_DARK, add(STONE_DARK, -20));
    outline(c, rgb(44, 42, 54));
}

void tile_bridge(CANVAS& c, RNG& r)
{
    for (int x = 0; x < 32; x += 4) {  // planks on ropes
        const RGB t = add(WOOD, r.range(-12, 8));
        rect(c, x, 20, 3, 6, t);
        c.put(x, 20, WOOD_LIGHT), c.put(x + 1, 20, WOOD_LIGHT), c.put(x + 2, 25, WOOD_DARK);
    }
    const RGB rope{206, 180, 122}, rope_dark{150, 124, 76};
    for (int x = 0; x < 32; ++x) {
        const int y = 8 + static_cast<int>(std::lround(1.5 * std::sin(x * PI / 32.0)));
        c.put(x, y, (x % 3 == 0) ? rope_dark : rope);
        c.put(x, 21, (x % 3 == 1) ? rope_dark : c.at(x, 21));
        if (x % 8 == 2)
            for (int j = y + 1; j < 20; ++j) c.put(x, j, (j % 2) ? rope : rope_dark);
    }
    outline(c, WOOD_INK);
}

void tile_sign(CANVAS& c, RNG& r)
{
    (void)r;
    rect(c, 14, 18, 4, 14, WOOD_DARK);
    for (int y = 18; y < 32; ++y) c.put(14, y, WOOD);
    rect(c, 3, 5, 26, 14, WOOD);
    for (int x = 3; x < 29; ++x) c.put(x, 9, WOOD_DARK), c.put(x, 14, WOOD_DARK);
    bevel(c, 3, 5, 26, 14, WOOD_LIGHT, WOOD_DARK);
    for (int x = 8; x < 22; ++x) c.put(x, 11, WOOD_INK), c.put(x, 12, WOOD_INK);  // carved arrow
    triangle(c, 21, 7.5, 26, 12, 21, 16.5, WOOD_INK);
    for (int y = 5; y < 19; y += 13) c.put(5, y + 1, IRON_LIGHT), c.put(26, y + 1, IRON_LIGHT);
    outline(c, WOOD_INK);
}

void tile_torch(CANVAS& c, RNG& r)
{
    (void)r;
    rect(c, 14, 14, 4, 17, WOOD);
    for (int y = 14; y < 31; ++y) c.put(14, y, WOOD_LIGHT), c.put(17, y, WOOD_DARK);
    rect(c, 12, 13, 8, 3, IRON), rect(c, 12, 13, 8, 1, IRON_LIGHT);
    outline(c, WOOD_INK);
    ellipse(c, 16, 9, 5, 5, rgb(230, 80, 30));  // flame over the outline: fire has no ink
    triangle(c, 11, 9, 16, -0.5, 21, 9, rgb(230, 80, 30));
    ellipse(c, 16, 10, 3.2, 3.5, rgb(252, 170, 40));
    triangle(c, 13, 10, 16, 3, 19, 10, rgb(252, 170, 40));
    ellipse(c, 16, 11, 1.6, 2, rgb(255, 246, 190));
}

void tile_spikes(CANVAS& c, RNG& r)
{
    (void)r;
    rect(c, 0, 26, 32, 6, IRON);
    for (int x = 0; x < 32; ++x) c.put(x, 26, IRON_LIGHT);
    for (int s = 0; s < 4; ++s) {
        const int x = s * 8;
        triangle(c, x + 0.5, 26, x + 4, 8, x + 4, 26, rgb(210, 214, 224));
        triangle(c, x + 4, 8, x + 7.5, 26, x + 4, 26, rgb(118, 122, 136));
        c.put(x + 4, 8, WHITE);
    }
    outline(c, INK);
}

void tile_coin(CANVAS& c, RNG& r)
{
    (void)r;
    ellipse(c, 16, 16, 9, 11, GOLD);
    ellipse(c, 17, 16, 8, 10.5, GOLD_DARK);
    ellipse(c, 16, 16, 7.5, 9.5, GOLD);
    ellipse(c, 16, 16, 5, 7, GOLD_DARK);
    ellipse(c, 16.5, 16, 4.2, 6.2, GOLD);
    for (int y = 11; y < 21; ++y) c.put(16, y, GOLD_LIGHT);
    line(c, 10, 10, 10, 19, GOLD_LIGHT);
    c.put(11, 8, WHITE), c.put(12, 7, GOLD_LIGHT);
    outline(c, GOLD_INK);
}

void tile_gem(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB gem{60, 170, 236}, light{150, 220, 255}, dark{30, 96, 176}, ink{18, 44, 96};
    triangle(c, 10, 8, 22, 8, 27, 14, gem);  // crown
    triangle(c, 10, 8, 27, 14, 5, 14, gem);
    triangle(c, 5, 14, 27, 14, 16, 28, dark);  // pavilion
    triangle(c, 5, 14, 16, 14, 16, 28, gem);
    triangle(c, 10, 8, 16, 8, 13, 14, light);
    line(c, 5, 14, 26, 14, light);
    line(c, 13, 14, 16, 26, light);
    c.put(11, 10, WHITE), c.put(12, 9, WHITE), c.put(24, 5, WHITE), c.put(24, 3, light), c.put(24, 7, light),
        c.put(22, 5, light), c.put(26, 5, light);
    outline(c, ink);
}

void tile_heart(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB red{222, 44, 64}, light{255, 140, 150}, dark{160, 24, 44};
    disc(c, 11, 13, 6.5, red);
    disc(c, 21, 13, 6.5, red);
    triangle(c, 4.6, 15, 27.4, 15, 16, 28, red);
    rim(c, red, red, dark);
    ellipse(c, 10, 11, 2, 2.5, light);
    c.put(9, 10, WHITE);
    outline(c, rgb(90, 14, 30));
}

//-----------------------------------------------------------------------------
// Tiles: plants and sky
//-----------------------------------------------------------------------------

// A clump of leaves: base colour, lit crowns and dark undersides on each disc.
void leaves(CANVAS& c, RNG& r, double x, double y, double rad, RGB base)
{
    disc(c, x, y, rad, base);
    disc(c, x + rad * 0.25, y + rad * 0.3, rad * 0.7, add(base, -22));
    disc(c, x - rad * 0.15, y - rad * 0.1, rad * 0.65, base);
    disc(c, x - rad * 0.35, y - rad * 0.4, rad * 0.3, add(base, 34));
    for (int i = 0; i < 3; ++i)
        c.put(static_cast<int>(x) + r.range(-2, 2), static_cast<int>(y) + r.range(-2, 2), add(base, 30));
}

void tile_bush(CANVAS& c, RNG& r)
{
    const RGB leaf{72, 152, 52};
    leaves(c, r, 7, 25, 7, leaf);
    leaves(c, r, 25, 24, 7.5, leaf);
    leaves(c, r, 16, 18, 9, leaf);
    rect(c, 3, 26, 26, 6, add(leaf, -22));
    for (int x = 3; x < 29; ++x) c.put(x, 31, GRASS_INK);
    for (int i = 0; i < 3; ++i) {  // berries
        const int x = r.range(8, 23), y = r.range(17, 27);
        c.put(x, y, rgb(220, 40, 50)), c.put(x, y - 1, rgb(255, 150, 150));
    }
    outline(c, GRASS_INK);
}

// Overlapping clumps like scales, each with a dark rim below it, so the canopy reads as
// leaves rather than a green square; notches at the edges give the crown a ragged outline.
void tile_leaves(CANVAS& c, RNG& r)
{
    const RGB leaf{70, 150, 54};
    rect(c, 0, 0, 32, 32, add(leaf, -30));
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = -1; gx < 4; ++gx) {
            const double x = gx * 10 + 5 + (gy % 2) * 5 + r.range(-1, 1), y = gy * 9 + 3 + r.range(-1, 1);
            const double rad = r.range(5, 6);
            disc(c, x + 1, y + 1.5, rad, GRASS_INK);
            leaves(c, r, x, y, rad - 0.5, add(leaf, r.range(-10, 10)));
        }
    for (int k = 0; k < 8; ++k) {
        const double along = 4 + (k / 4) * 16 + r.range(0, 8), depth = r.range(-1, 1);
        const double x = k % 4 == 0 ? depth : k % 4 == 1 ? 32 - depth : along;
        const double y = k % 4 == 2 ? depth : k % 4 == 3 ? 32 - depth : along;
        disc(c, x, y, r.range(2, 3), KEY);
    }
    outline(c, GRASS_INK);
}

void tile_trunk(CANVAS& c, RNG& r)
{
    const RGB bark{118, 80, 50}, light{154, 110, 70}, dark{82, 54, 34};
    rect(c, 9, 0, 14, 32, bark);
    for (int y = 0; y < 32; ++y)
        c.put(9, y, light), c.put(10, y, light), c.put(21, y, dark), c.put(22, y, dark);
    for (int k = 0; k < 5; ++k) {  // bark furrows
        const int x = r.range(11, 20), y = r.below(32), len = r.range(5, 10);
        for (int j = 0; j < len; ++j) c.put(x + (j / 4) % 2, y + j, dark);
    }
    outline(c, WOOD_INK);
}

void stem(CANVAS& c, int x, int top)
{
    for (int y = top; y < 32; ++y) c.put(x, y, GRASS_DARK);
    c.put(x - 1, top + 6, GRASS), c.put(x - 2, top + 5, GRASS), c.put(x + 1, top + 9, GRASS),
        c.put(x + 2, top + 8, GRASS);
}

void tile_flower_red(CANVAS& c, RNG& r)
{
    const RGB red{220, 40, 48}, light{255, 120, 110}, dark{150, 20, 36};
    const int xs[3] = {7, 16, 25};
    for (int i = 0; i < 3; ++i) {
        const int top = (i == 1 ? 7 : 12) + r.below(3), x = xs[i];
        stem(c, x, top);
        ellipse(c, x + 0.5, top - 1, 3.6, 3.4, red);  // tulip cup, three petal tips
        c.put(x - 3, top - 5, red), c.put(x, top - 5, red), c.put(x + 3, top - 5, red);
        c.put(x - 3, top - 4, red), c.put(x, top - 4, light), c.put(x + 3, top - 4, red);
        c.put(x - 1, top - 2, light), c.put(x + 2, top, dark), c.put(x + 1, top + 1, dark);
    }
    for (int x = 2; x < 30; x += 3) c.put(x, 31, GRASS), c.put(x + 1, 30, GRASS_LIGHT);
    outline(c, GRASS_INK);
}

void tile_flower_daisy(CANVAS& c, RNG& r)
{
    const int xs[3] = {8, 17, 25};
    for (int i = 0; i < 3; ++i) {
        const int top = (i == 1 ? 9 : 14) + r.below(3), x = xs[i];
        stem(c, x, top);
        for (int a = 0; a < 8; ++a) {
            const double ang = a * PI / 4;
            c.put(x + static_cast<int>(std::lround(2.6 * std::cos(ang))),
                  top + static_cast<int>(std::lround(2.6 * std::sin(ang))), WHITE);
            c.put(x + static_cast<int>(std::lround(3.6 * std::cos(ang))),
                  top + static_cast<int>(std::lround(3.6 * std::sin(ang))), rgb(226, 228, 236));
        }
        rect(c, x - 1, top - 1, 3, 3, rgb(246, 196, 40));
        c.put(x - 1, top - 1, rgb(255, 236, 120)), c.put(x + 1, top + 1, rgb(196, 140, 20));
    }
    outline(c, rgb(60, 70, 60));
}

void tile_tall_grass(CANVAS& c, RNG& r)
{
    for (int b = 0; b < 11; ++b) {
        const int x0 = 2 + b * 28 / 10 + r.range(-1, 1), top = r.range(6, 18);
        const double lean = r.range(-4, 4);
        const RGB col = b % 3 == 0 ? GRASS_LIGHT : b % 3 == 1 ? GRASS : GRASS_DARK;
        for (int y = top; y < 32; ++y) {
            const double t = static_cast<double>(32 - y) / (32 - top);
            const int x = x0 + static_cast<int>(std::lround(lean * t * t));
            c.put(x, y, col);
            if (y > top + 6) c.put(x + 1, y, add(col, -20));
        }
    }
    outline(c, GRASS_INK);
}

void tile_mushrooms(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB cap{210, 40, 40}, stem_c{240, 226, 196}, gill{200, 180, 150};
    rect(c, 9, 18, 7, 14, stem_c);  // big one
    for (int y = 18; y < 32; ++y) c.put(15, y, gill);
    ellipse(c, 12.5, 18, 9, 8, cap);
    rect(c, 3, 18, 20, 4, KEY);
    for (int x = 4; x < 22; ++x) c.put(x, 18, add(cap, -50));
    disc(c, 9, 12, 1.6, WHITE), disc(c, 15, 11, 2.1, WHITE), disc(c, 19, 15, 1.2, WHITE), c.put(6, 16, WHITE);
    const RGB brown{168, 112, 64};
    rect(c, 23, 25, 4, 7, stem_c);  // small one
    ellipse(c, 25, 25, 5, 4.5, brown);
    rect(c, 19, 25, 12, 3, KEY);
    rect(c, 23, 25, 4, 7, stem_c);
    for (int x = 21; x < 30; ++x) c.put(x, 25, add(brown, -40));
    c.put(23, 22, add(brown, 40)), c.put(24, 22, add(brown, 40));
    rim(c, cap, add(cap, 30), add(cap, -30));
    outline(c, rgb(70, 30, 30));
}

void tile_cactus(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB green{78, 160, 72}, light{130, 204, 104}, dark{46, 110, 50};
    ellipse(c, 16, 8, 4, 4, green);
    rect(c, 12, 8, 8, 24, green);
    ellipse(c, 7.5, 11, 2.5, 2.5, green), rect(c, 5, 11, 5, 8, green), rect(c, 5, 17, 8, 4, green);  // arms
    ellipse(c, 24.5, 7, 2.5, 2.5, green), rect(c, 22, 7, 5, 9, green), rect(c, 19, 14, 8, 4, green);
    for (int y = 6; y < 32; ++y) c.put(14, y, light), c.put(18, y, dark);
    for (int y = 11; y < 19; ++y) c.put(6, y, light);
    for (int y = 7; y < 16; ++y) c.put(23, y, light);
    rim(c, green, light, dark);
    for (int y = 9; y < 31; y += 4) c.put(11, y, WHITE), c.put(20, y + 2, WHITE);  // spines
    c.put(16, 3, rgb(250, 120, 180)), c.put(15, 3, rgb(250, 120, 180)), c.put(16, 2, rgb(255, 190, 220));
    outline(c, rgb(30, 70, 34));
}

void tile_vine(CANVAS& c, RNG& r)
{
    for (int v = 0; v < 3; ++v) {
        int x = 5 + v * 11 + r.range(-1, 1);
        const int len = r.range(18, 31);
        for (int y = 0; y < len; ++y) {
            if (y % 6 == 5) x += (v % 2) ? 1 : -1;
            c.put(x, y, GRASS_DARK);
            if (y % 5 == 2) {  // a leaf, alternating sides
                const int side = (y / 5) % 2 ? 1 : -1;
                c.put(x + side, y, GRASS), c.put(x + 2 * side, y, GRASS),
                    c.put(x + 2 * side, y - 1, GRASS_LIGHT);
                c.put(x + 3 * side, y - 1, GRASS), c.put(x + side, y + 1, GRASS_DARK);
            }
        }
    }
    outline(c, GRASS_INK);
}

void tile_reeds(CANVAS& c, RNG& r)
{
    const RGB head{120, 74, 40}, head_light{164, 110, 64};
    for (int k = 0; k < 4; ++k) {
        const int x = 5 + k * 7 + r.range(-1, 1), top = r.range(4, 12);
        for (int y = top; y < 32; ++y) c.put(x, y, k % 2 ? GRASS : GRASS_DARK);
        rect(c, x - 1, top + 2, 3, 7, head);
        for (int y = top + 2; y < top + 9; ++y) c.put(x - 1, y, head_light);
        c.put(x, top + 1, GRASS_DARK);
    }
    for (int k = 0; k < 3; ++k) {  // thin leaves
        const int x = 8 + k * 8;
        line(c, x, 31, x + 3, 16, GRASS_LIGHT);
    }
    outline(c, GRASS_INK);
}

void tile_cloud(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB shade{206, 222, 244};
    disc(c, 9, 19, 7, WHITE), disc(c, 17, 13, 9, WHITE), disc(c, 25, 19, 6.5, WHITE);
    rect(c, 5, 19, 23, 7, WHITE);
    ellipse(c, 16, 25, 12, 3, shade);
    rect(c, 4, 26, 24, 2, KEY);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if (same(c.at(x, y), WHITE) && y > 20 && (x + y) % 2) c.put(x, y, shade);
    outline(c, rgb(140, 166, 206));
}

void tile_farmland(CANVAS& c, RNG& r)
{
    c.wrap = true;
    const RGB soil{110, 70, 40}, ridge{146, 98, 58}, furrow{70, 44, 26};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int p = y % 8;
            c.put(x, y, p < 2 ? ridge : p < 5 ? soil : p < 6 ? add(soil, -14) : furrow);
        }
    grain(c, r, 0, 0, 32, 32, add(soil, -20), 6, add(ridge, 10), 4);
    for (int row = 0; row < 4; ++row)  // sprouts
        for (int k = 0; k < 2; ++k) {
            const int x = 4 + k * 16 + (row % 2) * 8, y = row * 8 + 1;
            c.put(x, y, GRASS_DARK), c.put(x, y - 1, GRASS), c.put(x - 1, y - 2, GRASS_LIGHT),
                c.put(x + 1, y - 2, GRASS_LIGHT);
        }
}

void tile_lilypad(CANVAS& c, RNG& r)
{
    c.wrap = true;
    waves(c, r, 0);
    c.wrap = false;
    const RGB pad{70, 158, 62}, pad_dark{40, 110, 44};
    ellipse(c, 14, 19, 10, 6, pad_dark);
    ellipse(c, 14, 18, 10, 6, pad);
    triangle(c, 14, 18, 24.5, 14, 24.5, 20, WATER);  // the notch
    line(c, 14, 18, 6, 16, pad_dark), line(c, 14, 18, 8, 22, pad_dark), line(c, 14, 18, 16, 23, pad_dark);
    const RGB pink{240, 140, 180}, pink_light{255, 210, 230};
    triangle(c, 17, 14, 19, 8, 21, 14, pink);
    triangle(c, 14, 14, 16, 10, 19, 14, pink_light);
    triangle(c, 19, 14, 22, 10, 24, 14, pink_light);
    c.put(19, 13, rgb(250, 220, 80));
}

void tile_stump(CANVAS& c, RNG& r)
{
    const RGB bark{118, 80, 50}, dark{82, 54, 34};
    rect(c, 7, 16, 18, 14, bark);
    triangle(c, 7, 24, 7, 31, 2, 31, bark), triangle(c, 25, 24, 25, 31, 30, 31, bark);  // roots
    for (int k = 0; k < 4; ++k) {
        const int x = 9 + k * 4 + r.below(2);
        for (int y = 19; y < 30; ++y) c.put(x, y, dark);
    }
    ellipse(c, 16, 16, 9, 3.5, rgb(214, 172, 112));  // cut face and its rings
    ellipse(c, 16, 16, 6, 2.3, rgb(190, 146, 90));
    ellipse(c, 16, 16, 3, 1.2, rgb(214, 172, 112));
    c.put(16, 16, rgb(150, 110, 64));
    for (int x = 7; x < 25; ++x) c.put(x, 31, dark);
    outline(c, WOOD_INK);
}

//-----------------------------------------------------------------------------
// Tile table: the ids the demo world paints with, in the order of data/map/<id>
//-----------------------------------------------------------------------------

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

// One picture of the tool: a tile or a mob sprite.
struct ART {
    int         id;                      // tile id 1..60 or mob type 0..10: the folder's number
    const char* name;                    // for the contact sheet and for people
    void (*draw)(CANVAS&, RNG&);         // paints a 32 × 32 canvas that starts as key
};

constexpr ART TILES[] = {
    {T_GRASS, "grass", tile_grass},           {T_DIRT, "dirt", tile_dirt},
    {T_MEADOW, "meadow", tile_meadow},        {T_SAND, "sand", tile_sand},
    {T_SANDSTONE, "sandstone", tile_sandstone}, {T_SNOW, "snow", tile_snow},
    {T_SNOW_BLOCK, "snow block", tile_snow_block}, {T_ICE, "ice", tile_ice},
    {T_GRAVEL, "gravel", tile_gravel},        {T_COBBLE, "cobblestone", tile_cobble},
    {T_CAVE_ROCK, "cave rock", tile_cave_rock}, {T_MOSSY_STONE, "mossy stone", tile_mossy_stone},
    {T_GOLD_ORE, "gold ore", tile_gold_ore},  {T_GEM_ORE, "gem ore", tile_gem_ore},
    {T_WATER, "water", tile_water},           {T_WATER_TOP, "water surface", tile_water_top},
    {T_LAVA, "lava", tile_lava},              {T_LAVA_TOP, "lava surface", tile_lava_top},
    {T_BRICK, "brick", tile_brick},           {T_STONE_BRICK, "stone brick", tile_stone_brick},
    {T_BATTLEMENT, "battlement", tile_battlement}, {T_PLANKS, "planks", tile_planks},
    {T_LOG_WALL, "log wall", tile_log_wall},  {T_ROOF_RED, "red roof", tile_roof_red},
    {T_ROOF_SLATE, "slate roof", tile_roof_slate}, {T_THATCH, "thatch", tile_thatch},
    {T_DOOR, "door", tile_door},              {T_WINDOW, "window", tile_window},
    {T_GLASS, "glass", tile_glass},           {T_PILLAR, "pillar", tile_pillar},
    {T_METAL, "metal", tile_metal},           {T_BOOKSHELF, "bookshelf", tile_bookshelf},
    {T_CHEST, "chest", tile_chest},           {T_CRATE, "crate", tile_crate},
    {T_BARREL, "barrel", tile_barrel},        {T_LADDER, "ladder", tile_ladder},
    {T_FENCE, "fence", tile_fence},           {T_PLATFORM, "platform", tile_platform},
    {T_LEDGE, "ledge", tile_ledge},           {T_BRIDGE, "bridge", tile_bridge},
    {T_SIGN, "sign", tile_sign},              {T_TORCH, "torch", tile_torch},
    {T_SPIKES, "spikes", tile_spikes},        {T_COIN, "coin", tile_coin},
    {T_GEM, "gem", tile_gem},                 {T_HEART, "heart", tile_heart},
    {T_BUSH, "bush", tile_bush},              {T_LEAVES, "leaves", tile_leaves},
    {T_TRUNK, "trunk", tile_trunk},           {T_FLOWER_RED, "tulips", tile_flower_red},
    {T_FLOWER_DAISY, "daisies", tile_flower_daisy}, {T_TALL_GRASS, "tall grass", tile_tall_grass},
    {T_MUSHROOMS, "mushrooms", tile_mushrooms}, {T_CACTUS, "cactus", tile_cactus},
    {T_VINE, "vine", tile_vine},              {T_REEDS, "reeds", tile_reeds},
    {T_CLOUD, "cloud", tile_cloud},           {T_FARMLAND, "farmland", tile_farmland},
    {T_LILYPAD, "lily pad", tile_lilypad},    {T_STUMP, "stump", tile_stump},
};

constexpr bool tiles_in_order()
{
    int n = 0;
    for (const ART& t : TILES)
        if (t.id != ++n) return false;
    return n == TILE_TYPES - 1 && T_END == TILE_TYPES;
}
static_assert(tiles_in_order(), "TILES must list ids 1..60 in order, one picture each");

//-----------------------------------------------------------------------------
// Mob sprites: one figure on key each, told apart by shape and colour
//-----------------------------------------------------------------------------

enum MOB : int {
    M_SLIME, M_SKELETON, M_KNIGHT, M_BAT, M_GHOST, M_MUSHROOM, M_FROG, M_WIZARD, M_SPIDER, M_IMP, M_BEE,
    M_END
};

void eyes(CANVAS& c, int x0, int x1, int y, int h)
{
    for (int x : {x0, x1}) {
        rect(c, x, y, 2, h, INK);
        c.put(x, y, WHITE);
    }
}

void mob_slime(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB body{72, 196, 226}, light{160, 236, 250}, dark{36, 130, 182};
    ellipse(c, 16, 23, 13, 11, body);
    rect(c, 0, 30, 32, 2, KEY);
    ellipse(c, 16, 29, 12, 2.5, dark);
    rect(c, 0, 30, 32, 2, KEY);
    rim(c, body, light, dark);
    ellipse(c, 10, 18, 3, 2, light);
    c.put(9, 17, WHITE), c.put(10, 17, WHITE);
    eyes(c, 12, 19, 20, 4);
    c.put(15, 26, INK), c.put(16, 26, INK), c.put(14, 25, INK), c.put(17, 25, INK);  // smile
    outline(c, rgb(20, 56, 90));
}

void mob_skeleton(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB bone{236, 232, 212}, shade{180, 176, 156};
    line(c, 14, 22, 12, 29, bone, 2), line(c, 18, 22, 19, 29, bone, 2);  // legs
    rect(c, 10, 29, 4, 2, bone), rect(c, 18, 29, 4, 2, bone);
    line(c, 10, 14, 7, 22, bone, 2), line(c, 21, 14, 24, 22, bone, 2);  // arms
    disc(c, 7.5, 23.5, 1.6, bone), disc(c, 25, 23.5, 1.6, bone);
    rect(c, 15, 13, 2, 9, shade);  // spine
    for (int y = 14; y < 21; y += 2) rect(c, 11, y, 10, 1, bone);  // ribs
    rect(c, 12, 21, 8, 2, bone);  // pelvis
    disc(c, 16, 7.5, 6.5, bone);  // skull
    rect(c, 12, 10, 8, 4, bone);
    for (int x = 12; x < 20; ++x) c.put(x, 13, x % 2 ? shade : bone);  // teeth
    rim(c, bone, WHITE, shade);
    rect(c, 11, 6, 3, 3, INK), rect(c, 18, 6, 3, 3, INK);
    c.put(12, 7, rgb(220, 60, 40)), c.put(19, 7, rgb(220, 60, 40));  // glowing eyes
    c.put(15, 10, INK), c.put(16, 10, INK);
    outline(c, rgb(48, 44, 40));
}

void mob_knight(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB steel{188, 194, 206}, steel_light{236, 240, 248}, steel_dark{112, 118, 134};
    const RGB blue{40, 80, 180}, blue_dark{24, 48, 120};
    rect(c, 12, 22, 3, 7, steel_dark), rect(c, 17, 22, 3, 7, steel_dark);  // legs, boots
    rect(c, 11, 28, 4, 3, rgb(70, 50, 40)), rect(c, 17, 28, 4, 3, rgb(70, 50, 40));
    rect(c, 10, 13, 12, 10, steel);
    rect(c, 12, 13, 8, 10, blue);  // tabard with a yellow cross
    rect(c, 15, 14, 2, 7, GOLD), rect(c, 13, 16, 6, 2, GOLD);
    rect(c, 10, 20, 12, 2, rgb(90, 60, 40));  // belt
    ellipse(c, 16, 8, 6, 6.5, steel);  // helmet
    rect(c, 10, 8, 12, 5, steel);
    rim(c, steel, steel_light, steel_dark);
    rect(c, 12, 8, 8, 2, INK);  // visor slit
    rect(c, 15, 10, 2, 3, steel_dark);
    ellipse(c, 17, 1.5, 4.5, 2.2, rgb(220, 40, 40));  // plume
    c.put(19, 2, rgb(150, 20, 30)), c.put(21, 3, rgb(220, 40, 40)), c.put(22, 4, rgb(220, 40, 40));
    rect(c, 26, 6, 2, 17, steel_light);  // sword
    c.put(27, 5, steel_light);
    for (int y = 6; y < 23; ++y) c.put(27, y, steel_dark);
    rect(c, 24, 22, 6, 2, GOLD), rect(c, 26, 24, 2, 3, rgb(110, 70, 40));
    rect(c, 3, 13, 9, 10, blue);  // shield
    triangle(c, 3, 23, 12, 23, 7.5, 28, blue);
    rim(c, blue, rgb(90, 130, 220), blue_dark);
    rect(c, 6, 16, 3, 6, GOLD), rect(c, 5, 17, 5, 2, GOLD);
    outline(c, rgb(26, 28, 44));
}

void mob_bat(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB wing{74, 50, 104}, body{104, 72, 140}, light{150, 116, 188};
    triangle(c, 12, 11, 0, 6, 3, 20, wing);  // wings with a scalloped trailing edge
    triangle(c, 12, 11, 3, 20, 12, 20, wing);
    triangle(c, 20, 11, 32, 6, 29, 20, wing);
    triangle(c, 20, 11, 29, 20, 20, 20, wing);
    for (int k = 0; k < 3; ++k) disc(c, 4.5 + k * 3.5, 21.5, 2, KEY), disc(c, 27.5 - k * 3.5, 21.5, 2, KEY);
    line(c, 12, 11, 2, 7, light), line(c, 11, 13, 5, 19, add(wing, 20));  // finger bones
    line(c, 20, 11, 30, 7, light), line(c, 21, 13, 27, 19, add(wing, 20));
    ellipse(c, 16, 15, 5, 6.5, body);
    triangle(c, 11.5, 11, 13, 5, 15, 10, body), triangle(c, 17, 10, 19, 5, 20.5, 11, body);  // ears
    rim(c, body, light, add(body, -30));
    rect(c, 13, 12, 2, 2, rgb(255, 60, 60)), rect(c, 17, 12, 2, 2, rgb(255, 60, 60));
    c.put(14, 17, WHITE), c.put(17, 17, WHITE);  // fangs
    outline(c, rgb(30, 18, 44));
}

void mob_ghost(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB sheet{236, 242, 255}, shade{180, 196, 236};
    disc(c, 16, 12, 10, sheet);
    rect(c, 6, 12, 20, 14, sheet);
    for (int x = 6; x < 26; ++x) {  // wavy hem
        const int y = 26 + static_cast<int>(std::lround(2.2 * std::sin((x - 6) * PI / 3.4)));
        for (int j = 24; j <= y; ++j) c.put(x, j, sheet);
    }
    ellipse(c, 4.5, 16, 2.5, 2, sheet), ellipse(c, 27.5, 16, 2.5, 2, sheet);  // arms
    for (int y = 0; y < 32; ++y)
        for (int x = 19; x < 32; ++x)
            if (same(c.at(x, y), sheet) && (x > 21 || (x + y) % 2)) c.put(x, y, shade);
    rim(c, sheet, WHITE, shade);
    ellipse(c, 12, 11, 1.8, 2.8, INK), ellipse(c, 19, 11, 1.8, 2.8, INK);
    ellipse(c, 15.5, 18, 2, 2.6, rgb(50, 40, 70));
    c.put(11, 10, WHITE), c.put(18, 10, WHITE);
    outline(c, rgb(70, 80, 130));
}

void mob_mushroom(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB cap{214, 40, 44}, skin{244, 226, 186}, skin_dark{204, 180, 140};
    ellipse(c, 16, 15, 14.5, 13, cap);
    rect(c, 0, 15, 32, 17, KEY);  // only the dome of the cap stays
    rim(c, cap, rgb(250, 110, 100), rgb(150, 24, 34));
    for (int x = 2; x < 30; ++x)
        if (!c.keyed(x, 14)) c.put(x, 14, rgb(150, 24, 34));
    disc(c, 9, 8, 2.6, WHITE), disc(c, 18, 5, 2.2, WHITE), disc(c, 24, 10, 2, WHITE),
        disc(c, 14, 11, 1.3, WHITE);
    rect(c, 9, 15, 14, 12, skin);
    for (int y = 15; y < 27; ++y) c.put(21, y, skin_dark), c.put(22, y, skin_dark);
    for (int x = 9; x < 23; ++x) c.put(x, 15, skin_dark);  // shadow of the cap
    ellipse(c, 11, 28.5, 4, 2.5, rgb(120, 76, 44)), ellipse(c, 21, 28.5, 4, 2.5, rgb(120, 76, 44));
    eyes(c, 12, 18, 18, 3);
    c.put(11, 22, rgb(250, 150, 150)), c.put(21, 22, rgb(250, 150, 150));  // cheeks
    c.put(15, 23, INK), c.put(16, 23, INK), c.put(14, 22, INK), c.put(17, 22, INK);
    outline(c, rgb(60, 24, 24));
}

void mob_frog(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB green{84, 178, 60}, light{150, 220, 100}, dark{48, 120, 40}, belly{214, 226, 140};
    ellipse(c, 5, 28, 4.5, 2.5, green), ellipse(c, 27, 28, 4.5, 2.5, green);  // feet
    ellipse(c, 16, 22, 12.5, 8.5, green);
    disc(c, 10, 13, 4.5, green), disc(c, 22, 13, 4.5, green);
    rim(c, green, light, dark);
    ellipse(c, 16, 25, 7, 4.5, belly);
    for (int k = 0; k < 3; ++k) c.put(8 + k * 7, 19 + (k % 2), dark), c.put(9 + k * 7, 19 + (k % 2), dark);
    disc(c, 10, 13, 2.8, WHITE), disc(c, 22, 13, 2.8, WHITE);
    rect(c, 10, 12, 2, 3, INK), rect(c, 22, 12, 2, 3, INK);
    for (int x = 9; x < 24; ++x) c.put(x, 20 + ((x < 11 || x > 21) ? -1 : 0), INK);  // wide mouth
    outline(c, rgb(22, 60, 22));
}

void mob_wizard(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB robe{56, 70, 190}, robe_light{100, 120, 230}, robe_dark{32, 40, 130};
    const RGB skin{240, 200, 160}, beard{226, 226, 232};
    triangle(c, 10, 15, 22, 15, 25, 31, robe);  // robe
    triangle(c, 10, 15, 25, 31, 7, 31, robe);
    rim(c, robe, robe_light, robe_dark);
    rect(c, 9, 22, 15, 2, GOLD);
    rect(c, 28, 6, 2, 25, WOOD);  // staff with an orb
    for (int y = 6; y < 31; ++y) c.put(29, y, WOOD_DARK);
    disc(c, 29, 4, 3, rgb(90, 230, 250));
    c.put(28, 3, WHITE);
    rect(c, 12, 11, 8, 5, skin);
    triangle(c, 10, 14, 22, 14, 16, 27, beard);
    for (int y = 16; y < 26; y += 3) c.put(16, y, rgb(190, 190, 200));
    rect(c, 13, 12, 2, 2, INK), rect(c, 18, 12, 2, 2, INK);
    triangle(c, 8, 11, 24, 11, 19, -1, robe_dark);  // hat, tip bent back
    ellipse(c, 16, 11, 10, 2, robe_dark);
    c.put(20, 0, robe_dark), c.put(21, 1, robe_dark);
    c.put(14, 6, GOLD_LIGHT), c.put(18, 8, GOLD_LIGHT), c.put(17, 4, GOLD);  // stars
    rect(c, 24, 16, 4, 3, skin);  // hand on the staff
    outline(c, rgb(20, 20, 60));
}

void mob_spider(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB body{58, 46, 66}, light{104, 88, 118}, leg{44, 36, 50};
    for (int k = 0; k < 4; ++k) {  // four legs a side: up to the knee, down to the foot
        const int y = 13 + k * 3;
        line(c, 12, y, 6 - k, y - 6 + k * 2, leg, 2);
        line(c, 6 - k, y - 6 + k * 2, 2 + k, y + 9 - k, leg, 2);
        line(c, 19, y, 25 + k, y - 6 + k * 2, leg, 2);
        line(c, 25 + k, y - 6 + k * 2, 29 - k, y + 9 - k, leg, 2);
    }
    ellipse(c, 16, 12, 7.5, 7, body);
    disc(c, 16, 21, 4.5, body);
    rim(c, body, light, add(body, -20));
    triangle(c, 14, 8, 18, 8, 16, 11.5, rgb(220, 40, 40));  // hourglass mark
    triangle(c, 14, 15, 18, 15, 16, 11.5, rgb(220, 40, 40));
    c.put(14, 20, rgb(255, 60, 60)), c.put(17, 20, rgb(255, 60, 60)), c.put(15, 21, rgb(255, 60, 60)),
        c.put(16, 21, rgb(255, 60, 60));
    c.put(15, 25, WHITE), c.put(16, 25, WHITE);  // fangs
    outline(c, rgb(16, 10, 20));
}

void mob_imp(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB red{206, 54, 40}, light{244, 110, 80}, dark{140, 30, 30}, horn{240, 226, 190};
    triangle(c, 9, 16, 1, 9, 4, 22, rgb(120, 30, 40));  // wings behind
    triangle(c, 23, 16, 31, 9, 28, 22, rgb(120, 30, 40));
    line(c, 22, 26, 28, 28, red, 2), line(c, 28, 28, 29, 22, red, 2);  // tail
    triangle(c, 27, 21, 31, 21, 29, 17, red);
    rect(c, 12, 26, 3, 5, red), rect(c, 17, 26, 3, 5, red);
    ellipse(c, 16, 21, 6.5, 6, red);
    disc(c, 16, 11, 7, red);
    rim(c, red, light, dark);
    triangle(c, 9, 8, 12, 5, 7, -0.5, horn), triangle(c, 23, 8, 20, 5, 25, -0.5, horn);
    rect(c, 11, 9, 3, 3, rgb(255, 230, 60)), rect(c, 18, 9, 3, 3, rgb(255, 230, 60));
    c.put(12, 9, INK), c.put(12, 10, INK), c.put(19, 9, INK), c.put(19, 10, INK);
    for (int x = 12; x < 21; ++x) c.put(x, 14 + (x == 12 || x == 20 ? -1 : 0), INK);  // grin
    c.put(13, 15, WHITE), c.put(19, 15, WHITE);
    outline(c, rgb(50, 10, 14));
}

void mob_bee(CANVAS& c, RNG& r)
{
    (void)r;
    const RGB yellow{248, 204, 40}, yl{255, 236, 130}, ydark{200, 150, 20}, wing{214, 236, 255};
    ellipse(c, 13, 9, 5, 6.5, wing), ellipse(c, 21, 10, 4.5, 5.5, wing);
    outline(c, rgb(120, 150, 190));
    line(c, 13, 6, 13, 12, rgb(180, 210, 240));
    ellipse(c, 17, 20, 10.5, 7.5, yellow);
    triangle(c, 26, 18, 31, 20.5, 26, 23, INK);  // sting
    rim(c, yellow, yl, ydark);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if ((x == 15 || x == 16 || x == 20 || x == 21) &&
                (same(c.at(x, y), yellow) || same(c.at(x, y), yl) || same(c.at(x, y), ydark)))
                c.put(x, y, rgb(40, 30, 30));
    disc(c, 7, 19, 5, rgb(40, 30, 30));
    disc(c, 6, 18, 2, WHITE);
    c.put(6, 18, INK), c.put(5, 17, WHITE);
    line(c, 6, 14, 3, 9, INK), line(c, 9, 14, 9, 9, INK);  // antennae
    c.put(3, 8, INK), c.put(9, 8, INK);
    c.put(14, 28, INK), c.put(19, 28, INK);  // legs
    outline(c, rgb(30, 22, 20));
}

constexpr ART MOBS[] = {
    {M_SLIME, "slime", mob_slime},       {M_SKELETON, "skeleton", mob_skeleton},
    {M_KNIGHT, "knight", mob_knight},    {M_BAT, "bat", mob_bat},
    {M_GHOST, "ghost", mob_ghost},       {M_MUSHROOM, "mushroom", mob_mushroom},
    {M_FROG, "frog", mob_frog},          {M_WIZARD, "wizard", mob_wizard},
    {M_SPIDER, "spider", mob_spider},    {M_IMP, "imp", mob_imp},
    {M_BEE, "bee", mob_bee},
};

constexpr bool mobs_in_order()
{
    int n = 0;
    for (const ART& m : MOBS)
        if (m.id != n++) return false;
    return n == MOB_TYPES && M_END == MOB_TYPES;
}
static_assert(mobs_in_order(), "MOBS must list types 0..10 in order, one sprite each");

//-----------------------------------------------------------------------------
// Window icon: a grass block and a hammer
//-----------------------------------------------------------------------------

void draw_icon(CANVAS& c, RNG& r)
{
    CANVAS block(32, 32, KEY);
    tile_grass(block, r);
    for (int y = 0; y < 20; ++y)  // the block, shrunk a little, with rounded corners
        for (int x = 0; x < 22; ++x) c.put(x + 2, y + 11, block.at(x * 32 / 22, y * 32 / 20));
    c.put(2, 11, KEY), c.put(23, 11, KEY), c.put(2, 30, KEY), c.put(23, 30, KEY);
    line(c, 8, 27, 21, 10, INK, 4);  // handle, inked so it stands out from the soil
    line(c, 9, 28, 22, 11, rgb(226, 180, 110), 2);
    line(c, 10, 28, 23, 11, WOOD);
    // The head: a block across the handle's end, its upper face lit.
    const double hx = 23.5, hy = 10, px = 0.79, py = 0.61, dx = 0.61, dy = -0.79;
    const auto corner = [&](double a, double b, double& x, double& y) {
        x = hx + a * px + b * dx, y = hy + a * py + b * dy;
    };
    double ax, ay, bx, by, cx, cy, ex, ey;
    corner(-7.5, -3.5, ax, ay), corner(7.5, -3.5, bx, by), corner(7.5, 3.5, cx, cy),
        corner(-7.5, 3.5, ex, ey);
    triangle(c, ax, ay, bx, by, cx, cy, IRON), triangle(c, ax, ay, cx, cy, ex, ey, IRON);
    corner(-7.5, 1, ax, ay), corner(7.5, 1, bx, by);
    triangle(c, ax, ay, bx, by, cx, cy, IRON_LIGHT), triangle(c, ax, ay, cx, cy, ex, ey, IRON_LIGHT);
    line(c, static_cast<int>(ex + 1), static_cast<int>(ey + 1), static_cast<int>(cx), static_cast<int>(cy),
         WHITE);
    outline(c, INK);
}

//-----------------------------------------------------------------------------
// Backgrounds: 640 × 480, the map's own size in map pixels
//-----------------------------------------------------------------------------

constexpr int BG_W = 640, BG_H = 480;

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
void ridge(CANVAS& c, const std::vector<int>& height, RGB body, RGB edge, RNG& r, int speck_pct)
{
    for (int x = 0; x < c.w; ++x) {
        const int top = height[static_cast<size_t>(x)];
        for (int y = std::max(top, 0); y < c.h; ++y)
            c.put(x, y, r.percent(speck_pct) ? add(body, -10) : body);
        c.put(x, top, edge);
        c.put(x, top + 1, mix(edge, body, 128));
    }
}

std::vector<int> wave_heights(int w, double base, double a1, double f1, double p1, double a2, double f2,
                              double p2)
{
    std::vector<int> h(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        h[static_cast<size_t>(x)] =
            static_cast<int>(base + a1 * std::sin(x * f1 + p1) + a2 * std::sin(x * f2 + p2));
    return h;
}

void cloud(CANVAS& c, double cx, double cy, double s, RGB white, RGB shade, RGB under)
{
    ellipse(c, cx, cy, 3 * s, s, white);
    disc(c, cx - 1.6 * s, cy - 0.3 * s, 0.9 * s, white);
    disc(c, cx - 0.4 * s, cy - 0.8 * s, 1.25 * s, white);
    disc(c, cx + 1.0 * s, cy - 0.5 * s, 1.0 * s, white);
    disc(c, cx + 2.0 * s, cy - 0.1 * s, 0.7 * s, white);
    for (int y = static_cast<int>(cy - 2.2 * s); y <= static_cast<int>(cy + s + 1); ++y)
        for (int x = static_cast<int>(cx - 3 * s - 1); x <= static_cast<int>(cx + 3 * s + 1); ++x) {
            if (!same(c.at(x, y), white)) continue;
            if (y > cy + 0.55 * s) c.put(x, y, under);
            else if (y > cy + 0.05 * s || (y > cy - 0.2 * s && (x + y) % 2)) c.put(x, y, shade);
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

void bg_sky(CANVAS& c, RNG& r)
{
    gradient(c, 0, BG_H, rgb(78, 138, 222), rgb(190, 226, 250), 12);
    const RGB white{252, 253, 255}, shade{222, 232, 248}, under{196, 212, 238};
    const double spots[6][3] = {{90, 80, 14},   {330, 50, 10}, {520, 120, 16},
                                {220, 190, 11}, {420, 260, 8}, {70, 290, 9}};
    for (const auto& s : spots) cloud(c, s[0], s[1], s[2], white, shade, under);
    const std::vector<int> far = wave_heights(BG_W, 400, 24, 0.011, 0.4, 10, 0.037, 2.0);
    const std::vector<int> near = wave_heights(BG_W, 440, 14, 0.017, 2.5, 8, 0.05, 0.3);
    ridge(c, far, rgb(160, 204, 206), rgb(190, 226, 226), r, 0);
    ridge(c, near, rgb(128, 188, 150), rgb(164, 214, 170), r, 0);
}

void bg_hills(CANVAS& c, RNG& r)
{
    gradient(c, 0, 330, rgb(104, 164, 236), rgb(252, 228, 176), 10);
    rect(c, 0, 330, BG_W, BG_H - 330, rgb(252, 228, 176));
    glow(c, 470, 120, 90, rgb(255, 244, 200), 0.6);
    disc(c, 470, 120, 34, rgb(255, 246, 190));
    disc(c, 470, 120, 28, rgb(255, 252, 226));
    cloud(c, 150, 90, 9, rgb(255, 250, 240), rgb(246, 230, 220), rgb(230, 210, 206));
    cloud(c, 330, 160, 6, rgb(255, 250, 240), rgb(246, 230, 220), rgb(230, 210, 206));
    const std::vector<int> far = wave_heights(BG_W, 250, 40, 0.009, 1.0, 16, 0.023, 0.2);
    const std::vector<int> middle = wave_heights(BG_W, 300, 34, 0.012, 3.0, 12, 0.031, 1.2);
    ridge(c, far, rgb(150, 178, 200), rgb(176, 200, 214), r, 0);
    ridge(c, middle, rgb(118, 168, 146), rgb(150, 196, 160), r, 0);
    const std::vector<int> mid = wave_heights(BG_W, 350, 28, 0.015, 0.5, 10, 0.041, 2.4);
    ridge(c, mid, rgb(88, 156, 86), rgb(132, 196, 108), r, 4);
    for (int i = 0; i < 9; ++i) {  // trees on the middle hills
        const int x = 30 + i * 68 + r.range(-14, 14);
        round_tree(c, x, mid[static_cast<size_t>(x)] + 6, r.range(12, 18), rgb(58, 122, 60), rgb(92, 70, 50));
    }
    ridge(c, wave_heights(BG_W, 420, 20, 0.02, 1.7, 8, 0.06, 0.4), rgb(70, 140, 58), rgb(118, 186, 84), r, 8);
    for (int i = 0; i < 120; ++i) {  // grass tufts on the nearest hill
        const int x = r.below(BG_W), y = r.range(440, 478);
        c.put(x, y, rgb(110, 178, 80)), c.put(x + 1, y - 1, rgb(130, 196, 92)),
            c.put(x + 2, y, rgb(110, 178, 80));
    }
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

void bg_cave(CANVAS& c, RNG& r)
{
    const NOISE n{77};
    const RGB levels[6] = {{18, 16, 26}, {28, 25, 38}, {38, 34, 50},
                           {50, 45, 64}, {62, 56, 78}, {76, 68, 94}};
    for (int y = 0; y < BG_H; ++y)  // the far wall, lighter toward the middle of the cave
        for (int x = 0; x < BG_W; ++x) {
            const double depth = 1 - std::min(1.0, std::hypot((x - 330) / 1.4, y - 250) / 300.0);
            const double v = n.fbm(x / 60.0, y / 40.0, 3) * 0.6 + depth * 0.6;
            int level = static_cast<int>(std::floor(v * 5.5 - 1.2 + bayer(x, y) * 0.5));
            level = std::max(0, std::min(5, level));
            c.put(x, y, levels[level]);
        }
    // Near rock in two tones: a lit band on the side that faces the light in the middle.
    const RGB near{26, 23, 36}, lit{46, 41, 60}, near_edge{60, 54, 76};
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
    const RGB colours[2] = {{90, 220, 240}, {190, 110, 250}};
    for (int i = 0; i < 5; ++i)
        crystals(c, r, 90 + i * 115 + r.range(-20, 20), r.range(330, 440), r.range(18, 34), colours[i % 2]);
    const std::vector<int> floor_h = wave_heights(BG_W, 455, 8, 0.03, 0.0, 5, 0.09, 1.0);
    ridge(c, floor_h, rgb(22, 19, 30), near_edge, r, 0);
}

void pine(CANVAS& c, int x, int ground, int h, RGB col)
{
    for (int k = 0; k < 3; ++k) {
        const double top = ground - h + k * h * 0.25, w = h * (0.22 + k * 0.1);
        triangle(c, x - w, top + h * 0.4, x + w, top + h * 0.4, x, top, col);
    }
    rect(c, x - 1, ground - h / 5, 3, h / 5 + 1, col);
}

void bg_night(CANVAS& c, RNG& r)
{
    gradient(c, 0, BG_H, rgb(8, 12, 40), rgb(50, 58, 118), 9);
    for (int i = 0; i < 280; ++i) {
        const int x = r.below(BG_W), y = r.below(380), b = r.range(120, 255);
        c.put(x, y, rgb(b, b, std::min(255, b + 20)));
    }
    for (int i = 0; i < 14; ++i) {  // bright stars with a twinkle cross
        const int x = r.below(BG_W), y = r.below(320);
        const RGB s{255, 255, 230}, dim{150, 160, 200};
        c.put(x, y, s);
        c.put(x - 1, y, dim), c.put(x + 1, y, dim), c.put(x, y - 1, dim), c.put(x, y + 1, dim);
    }
    glow(c, 500, 100, 80, rgb(90, 100, 160), 0.5);
    disc(c, 500, 100, 34, rgb(236, 232, 204));
    for (int y = 60; y < 140; ++y)  // the moon's shaded limb
        for (int x = 460; x < 540; ++x)
            if (same(c.at(x, y), rgb(236, 232, 204)) && std::hypot(x - 512, y - 110) > 34)
                c.put(x, y, rgb(206, 200, 176));
    disc(c, 488, 92, 6, rgb(212, 206, 180)), disc(c, 512, 112, 8, rgb(212, 206, 180)),
        disc(c, 498, 120, 4, rgb(212, 206, 180));
    const NOISE n{31};
    std::vector<int> far(BG_W), near(BG_W);
    for (int x = 0; x < BG_W; ++x) {
        const double ridged = 1 - std::fabs(2 * n.fbm(x / 150.0, 0.5, 4) - 1);  // sharp crests
        far[static_cast<size_t>(x)] = static_cast<int>(340 - ridged * ridged * 230);
        near[static_cast<size_t>(x)] = static_cast<int>(400 - n.fbm(x / 90.0, 7.5, 3) * 90);
    }
    ridge(c, far, rgb(36, 44, 92), rgb(70, 80, 140), r, 0);
    for (int x = 0; x < BG_W; ++x) {  // snow on the high peaks, thinning toward the snow line
        const int top = far[static_cast<size_t>(x)], line_y = 230 + (x * 7 % 13);
        for (int y = top; y < std::min(line_y, top + 30); ++y)
            if (y == top || (y < line_y - 8 || (x + y) % 2))
                c.put(x, y, y == top ? rgb(226, 232, 252) : rgb(168, 178, 220));
    }
    ridge(c, near, rgb(22, 26, 58), rgb(40, 46, 88), r, 0);
    for (int i = 0; i < 22; ++i) {
        const int x = r.below(BG_W);
        pine(c, x, near[static_cast<size_t>(x)] + 20 + r.below(40), r.range(30, 60), rgb(12, 16, 38));
    }
    rect(c, 0, 455, BG_W, 25, rgb(12, 16, 38));
}

void bg_desert(CANVAS& c, RNG& r)
{
    gradient(c, 0, 200, rgb(92, 66, 150), rgb(238, 130, 110), 8);
    gradient(c, 200, 340, rgb(238, 130, 110), rgb(255, 214, 140), 6);
    rect(c, 0, 340, BG_W, BG_H - 340, rgb(255, 214, 140));
    const RGB sun{255, 222, 120};
    for (int y = 250; y < 340; ++y)
        for (int x = 250; x < 390; ++x) {
            if (std::hypot(x - 320, y - 320) > 70) continue;
            const int k = y - 280;  // stripes thicken toward the horizon
            if (k > 0 && (k % 12) < k / 12 + 1) continue;
            c.put(x, y, y < 290 ? rgb(255, 236, 150) : sun);
        }
    for (int p = 0; p < 3; ++p) {  // pyramids on the horizon
        const double x = 110 + p * 80 + (p == 2 ? 260 : 0), s = p == 1 ? 70 : 46;
        triangle(c, x - s, 342, x, 342 - s * 0.8, x + s * 0.25, 342, rgb(214, 146, 96));
        triangle(c, x, 342 - s * 0.8, x + s, 342, x + s * 0.25, 342, rgb(160, 100, 82));
    }
    const struct {
        double base, a1, f1, p1, a2, f2, p2;
        RGB lit, shade;
    } dunes[3] = {{350, 10, 0.013, 0.7, 6, 0.031, 1.1, {226, 160, 98}, {196, 128, 84}},
                  {390, 18, 0.009, 2.2, 8, 0.027, 0.2, {238, 182, 112}, {206, 146, 92}},
                  {440, 22, 0.007, 4.0, 10, 0.021, 2.9, {248, 204, 134}, {220, 166, 106}}};
    for (const auto& d : dunes) {
        const std::vector<int> h = wave_heights(BG_W, d.base, d.a1, d.f1, d.p1, d.a2, d.f2, d.p2);
        for (int x = 0; x < BG_W; ++x) {
            const int top = h[static_cast<size_t>(x)];
            const bool lee =
                x + 1 < BG_W && h[static_cast<size_t>(x + 1)] < top;  // rising to the right: in shade
            for (int y = top; y < BG_H; ++y) c.put(x, y, (lee && y < top + 40) ? d.shade : d.lit);
            c.put(x, top, add(d.lit, 18));
        }
    }
    for (int i = 0; i < 4; ++i) {  // cactus silhouettes
        const int x = 60 + i * 170 + r.range(-30, 30), g = 420 + r.range(0, 40), h = r.range(34, 56);
        const RGB col{92, 70, 70};
        rect(c, x - 3, g - h, 7, h, col);
        disc(c, x + 0.5, g - h, 3.5, col);
        rect(c, x - 12, g - h / 2, 9, 4, col), rect(c, x - 12, g - h / 2 - 12, 4, 14, col);
        rect(c, x + 4, g - h / 2 - 6, 8, 4, col), rect(c, x + 8, g - h / 2 - 18, 4, 15, col);
    }
}

struct BGART {
    const char* name;              // for people
    void (*draw)(CANVAS&, RNG&);   // paints a 640 × 480 canvas
};

constexpr BGART BACKGROUNDS[] = {
    {"sky", bg_sky}, {"hills", bg_hills}, {"cave", bg_cave}, {"night", bg_night}, {"desert", bg_desert},
};
constexpr int BG_COUNT = static_cast<int>(sizeof(BACKGROUNDS) / sizeof(BACKGROUNDS[0]));
constexpr int BG_SKY = 0, BG_HILLS = 1, BG_CAVE = 2, BG_NIGHT = 3, BG_DESERT = 4;  // for the demo world

//-----------------------------------------------------------------------------
// Writing pictures
//-----------------------------------------------------------------------------

// One line on standard error for the one thing that went wrong.
int fail(const std::string& what)
{
    std::fprintf(stderr, "tirna-mkdata: %s\n", what.c_str());
    return 1;
}

// Writes the canvas as a 24-bit BMP, so the key colour stays exact. The file appears
// under its name only once it is whole: a run cut short leaves no half picture that a
// later run would take for the user's own.
bool save_bmp(const CANVAS& c, const fs::path& path, std::string& error)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) {
        error = "cannot make a surface for " + path.string() + ": " + SDL_GetError();
        return false;
    }
    Uint8* bytes = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            const RGB p = c.px[static_cast<size_t>(y * c.w + x)];
            Uint8* q = bytes + y * s->pitch + x * 3;
            q[0] = p.r, q[1] = p.g, q[2] = p.b;
        }
    const fs::path part = path.string() + ".part";
    const bool saved = SDL_SaveBMP(s, part.string().c_str()) == 0;
    if (!saved) error = "cannot write " + path.string() + ": " + SDL_GetError();
    SDL_FreeSurface(s);
    std::error_code ec;
    if (saved) {
        fs::rename(part, path, ec);
        if (!ec) return true;
        error = "cannot write " + path.string() + ": " + ec.message();
    }
    fs::remove(part, ec);
    return false;
}

// Missing means nothing at all stands there: a file, a folder or even a broken link of
// the user's keeps its place.
bool missing(const fs::path& path, std::string& error)
{
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (st.type() == fs::file_type::not_found) return true;
    if (ec) error = "cannot look at " + path.string() + ": " + ec.message();
    return false;
}

struct PICTURE {
    fs::path path;                   // where it goes
    int      w, h;                   // pixels
    uint32_t seed;                   // its own seed: a picture does not depend on the others
    void (*draw)(CANVAS&, RNG&);     // painter; the canvas starts as key
};

std::vector<PICTURE> all_pictures(const fs::path& data)
{
    std::vector<PICTURE> list;
    for (int i = 0; i < BG_COUNT; ++i)
        list.push_back(
            {data / "background" / (std::to_string(i) + ".bmp"), BG_W, BG_H, 3000u + i, BACKGROUNDS[i].draw});
    for (const ART& t : TILES)
        list.push_back({data / "map" / std::to_string(t.id) / "0.bmp", 32, 32, 1000u + t.id, t.draw});
    for (const ART& m : MOBS)
        list.push_back({data / "character" / std::to_string(m.id) / "0.bmp", 32, 32, 2000u + m.id, m.draw});
    list.push_back({data / "ico" / "ico.bmp", 32, 32, 4000u, draw_icon});
    return list;
}

int cmd_pictures(const fs::path& data)
{
    int drawn = 0;
    for (const PICTURE& p : all_pictures(data)) {
        std::string error;
        if (!missing(p.path, error)) {
            if (!error.empty()) return fail(error);
            continue;
        }
        std::error_code ec;
        fs::create_directories(p.path.parent_path(), ec);
        if (ec) return fail("cannot make the folder " + p.path.parent_path().string() + ": " + ec.message());
        CANVAS c(p.w, p.h, KEY);
        RNG r(p.seed);
        p.draw(c, r);
        if (!save_bmp(c, p.path, error)) return fail(error);
        ++drawn;
    }
    if (drawn > 0)
        std::printf("tirna-mkdata: drew %d missing picture%s in %s\n", drawn, drawn == 1 ? "" : "s",
                    data.string().c_str());
    return 0;
}

//-----------------------------------------------------------------------------
// Demo world: a few painted maps around the start, drawn as text with one glyph per tile
//-----------------------------------------------------------------------------

struct GLYPH {
    char c;     // as written in the map rows below
    int  tile;  // tile id
};

constexpr GLYPH LEGEND[] = {
    {'.', T_EMPTY},      {'G', T_GRASS},       {'D', T_DIRT},       {'S', T_SAND},       {'Z', T_SANDSTONE},
    {'N', T_SNOW},       {'I', T_ICE},         {'g', T_GRAVEL},     {'C', T_COBBLE},     {'R', T_CAVE_ROCK},
    {'m', T_MOSSY_STONE}, {'o', T_GOLD_ORE},   {'e', T_GEM_ORE},    {'W', T_WATER},      {'~', T_WATER_TOP},
    {'L', T_LAVA},       {'v', T_LAVA_TOP},    {'B', T_BRICK},      {'K', T_STONE_BRICK}, {'k', T_BATTLEMENT},
    {'P', T_PLANKS},     {'O', T_LOG_WALL},    {'r', T_ROOF_RED},   {'s', T_ROOF_SLATE}, {'t', T_THATCH},
    {'d', T_DOOR},       {'w', T_WINDOW},      {'b', T_BOOKSHELF},  {'c', T_CHEST},      {'x', T_CRATE},
    {'u', T_BARREL},     {'H', T_LADDER},      {'f', T_FENCE},      {'=', T_PLATFORM},   {'_', T_LEDGE},
    {'-', T_BRIDGE},     {'!', T_SIGN},        {'j', T_TORCH},      {'A', T_SPIKES},     {'$', T_COIN},
    {'*', T_GEM},        {'+', T_HEART},       {'#', T_BUSH},       {'@', T_LEAVES},     {'|', T_TRUNK},
    {'y', T_FLOWER_RED}, {'a', T_FLOWER_DAISY}, {',', T_TALL_GRASS}, {'h', T_MUSHROOMS}, {'T', T_CACTUS},
    {'V', T_VINE},       {'Y', T_REEDS},       {'%', T_CLOUD},      {'U', T_STUMP},
};

struct DEMOMAP {
    int         mapid;           // 16 × column + row of the world grid
    int         bg;              // background picture
    const char* rows[MAP_ROWS];  // MAP_COLS glyphs each, top row first
};

const DEMOMAP DEMO_MAPS[] = {
    {0, BG_SKY, {  // the start: a meadow with a pond and two trees
        "....................",
        "...............$$...",
        "..............%%%%..",
        "..@@@...............",
        ".@@@@@..........@@@.",
        ".@@@@@.........@@@@@",
        "..@|@....+.....@@@@@",
        "...|....==......@|@.",
        "...|.............|..",
        "y,a|.#.Y.....Y.h.|!a",
        "GGGGGGGG~~~~~GGGGGGG",
        "DDDDDDDDWWWWWDDDDDDD",
        "DDDDDDDDDWWWDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD"}},
    {1, BG_CAVE, {  // under the meadow: a cave with a lava pit
        "RRRRRRRRRRRRRRRRRRRR",
        "RRRR....RRRRR....RRR",
        "RR.V.....V..R......R",
        "R..V.j.............R",
        "R..................R",
        "R.===H........j....R",
        "R....H........$.$..R",
        "R....H.......______R",
        "R....H.............R",
        "Rh.c.H......AA..*..R",
        "RRoRRRR.....RRRRRRRR",
        "RRRRRRRvvvvvRRReRRRR",
        "RRRRRRRLLLLLRRRRRRRR",
        "RRRRoRRRRRRRRRRRReRR",
        "RRRRRRRRRRRRRRRRRRRR"}},
    {16, BG_HILLS, {  // east of the meadow: a village
        "....................",
        "....................",
        "....................",
        "...rrr..............",
        "..rrrrr.......ttt...",
        ".rrrrrrr.....ttttt..",
        ".KKKKKKK....ttttttt.",
        ".KwKKKwK....OOOOOOO.",
        ".KKKKKKK....OOOOOOO.",
        ".KKKdKKKux!fOOdOOOOy",
        "GGGGGGGGGGGGGGGGGGGG",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "CCCCCCCCCCCCCCCCCCCC"}},
    {17, BG_NIGHT, {  // south of the village: a castle in the snow
        "....................",
        "....................",
        "..kkk..........kkk..",
        "..KwK..........KwK..",
        "..KKKkkkkkkkkkkKKK..",
        "..KKKKKKKKKKKKKKKK..",
        "..KKKKKKwKKwKKKKKK..",
        "..KKKKKKKKKKKKKKKK..",
        ".jKKKKKKKKKKKKKKKKj.",
        "..KKKKKKKddKKKKKKK..",
        "NNNNNNNNNCCNNNNNNNNN",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "CCCCCCCCCCCCCCCCCCCC"}},
    {32, BG_DESERT, {  // east of the village: a desert with an oasis and a ruin
        "....................",
        "....................",
        "....................",
        "..............$.....",
        "..............*.....",
        "..............Z.....",
        ".............ZZZ....",
        "............ZZZZZ...",
        "...........ZZZZZZZ..",
        "..T.Y....Y.ZZZdZZZ.T",
        "SSSSS~~~~SSSSSSSSSSS",
        "SSSSSSWWSSSSSSSSSSSS",
        "ZZZZZZZZZZZZZZZZZZZZ",
        "ZZZZZZZZZZZZZZZZZZZZ",
        "ZZZZZZZZZZZZZZZZZZZZ"}},
};

struct DEMOMOB {
    int mapid;     // map it stands on
    int id;        // mob type
    int col, row;  // tile cell of its box; the mob file holds map pixels
};

const DEMOMOB DEMO_MOBS[] = {
    {0, M_SLIME, 6, 9},     {0, M_FROG, 14, 9},     {0, M_BEE, 10, 5},     {0, M_MUSHROOM, 16, 9},
    {1, M_SKELETON, 15, 9}, {1, M_BAT, 10, 3},      {1, M_SPIDER, 2, 2},   {1, M_GHOST, 8, 6},
    {16, M_WIZARD, 6, 9},   {16, M_KNIGHT, 19, 9},  {16, M_BEE, 9, 4},
    {17, M_KNIGHT, 7, 9},   {17, M_SKELETON, 14, 9}, {17, M_WIZARD, 9, 3}, {17, M_BAT, 12, 1},
    {17, M_GHOST, 18, 6},
    {32, M_IMP, 16, 4},     {32, M_SPIDER, 7, 9},   {32, M_FROG, 6, 9},
};

int glyph_tile(char ch)
{
    for (const GLYPH& g : LEGEND)
        if (g.c == ch) return g.tile;
    return -1;
}

// Paints the demo maps and places their mobs; every other map stays empty.
bool build_demo(MEMORY& mem, std::string& error)
{
    for (const DEMOMAP& d : DEMO_MAPS) {
        mem.map[d.mapid].bg = d.bg;
        for (int y = 0; y < MAP_ROWS; ++y) {
            const std::string row = d.rows[y];
            if (static_cast<int>(row.size()) != MAP_COLS) {
                error = "demo map " + std::to_string(d.mapid) + " row " + std::to_string(y) + " is not " +
                        std::to_string(MAP_COLS) + " wide";
                return false;
            }
            for (int x = 0; x < MAP_COLS; ++x) {
                const int t = glyph_tile(row[static_cast<size_t>(x)]);
                if (t < 0) {
                    error = std::string("demo map ") + std::to_string(d.mapid) + " uses the unknown glyph '" +
                            row[static_cast<size_t>(x)] + "'";
                    return false;
                }
                mem.map[d.mapid].tile[x][y] = t;
            }
        }
    }
    for (const DEMOMOB& m : DEMO_MOBS) mem.mobs[m.mapid].push_back(MOBDATA{m.id, m.col * 32, m.row * 32});
    return true;
}

int cmd_demo_world(const fs::path& data)
{
    const fs::path maps = data / "level" / "0", mobs = data / "level" / "0M";
    std::string error;
    if (!missing(maps, error)) return error.empty() ? 0 : fail(error);
    const bool write_mobs = missing(mobs, error);
    if (!error.empty()) return fail(error);

    std::error_code ec;
    fs::create_directories(maps.parent_path(), ec);
    if (ec) return fail("cannot make the folder " + maps.parent_path().string() + ": " + ec.message());
    MEMORY* mem = new MEMORY;  // far too large for the stack
    const bool built = build_demo(*mem, error);
    // The map file goes last: it is what marks the demo world as done, so a run cut short
    // after the mob file still writes the maps next time.
    const bool mobs_ok = !built || !write_mobs || mem->save_mobs(mobs.string());
    const bool maps_ok = built && mobs_ok && mem->save_map(maps.string());
    delete mem;
    if (!built) return fail(error);
    if (!mobs_ok) return fail("the demo world was not written: cannot write " + mobs.string());
    if (!maps_ok) return fail("the demo world was not written: cannot write " + maps.string());
    std::printf("tirna-mkdata: wrote the demo world to %s%s\n", maps.string().c_str(),
                write_mobs ? " and its mobs" : " (the mob file already there was kept)");
    return 0;
}

//-----------------------------------------------------------------------------
// Contact sheet: every picture on one page, plain and keyed over a background, and the
// demo maps as the editor would draw them with the keyed set
//-----------------------------------------------------------------------------

// A picture read back from disk; a grey-and-red check marks one that could not be read.
CANVAS load_bmp(const fs::path& path, int w, int h)
{
    CANVAS c(w, h, rgb(128, 128, 128));
    SDL_Surface* raw = SDL_LoadBMP(path.string().c_str());
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!s) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (((x / 4) + (y / 4)) % 2) c.put(x, y, rgb(200, 40, 40));
        return c;
    }
    CANVAS out(s->w, s->h, KEY);
    const Uint8* bytes = static_cast<const Uint8*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* q = bytes + y * s->pitch + x * 3;
            out.put(x, y, RGB{q[0], q[1], q[2]});
        }
    SDL_FreeSurface(s);
    return out;
}

// Nearest-neighbour copy of `src` into the dw × dh box at (dx, dy); with `keyed`, key
// pixels leave what is beneath.
void blit(CANVAS& dst, const CANVAS& src, int dx, int dy, int dw, int dh, bool keyed)
{
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const RGB p = src.at(x * src.w / dw, y * src.h / dh);
            if (keyed && same(p, KEY)) continue;
            dst.put(dx + x, dy + y, p);
        }
}

// The w × h part of a background at (sx, sy), blown up `scale` times at (dx, dy).
void blit_part(CANVAS& dst, const CANVAS& bg, int sx, int sy, int dx, int dy, int w, int h, int scale)
{
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x) dst.put(dx + x, dy + y, bg.at(sx + x / scale, sy + y / scale));
}

void number(CANVAS& c, int x, int y, int n, int scale, RGB col)
{
    static const unsigned short font[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9,
                                            0x79CF, 0x79EF, 0x7292, 0x7BEF, 0x7BCF};
    const std::string text = std::to_string(n);
    for (char ch : text) {
        const unsigned short g = font[ch - '0'];
        for (int row = 0; row < 5; ++row)
            for (int i = 0; i < 3; ++i)
                if (g & (1u << (14 - row * 3 - i)))
                    rect(c, x + i * scale, y + row * scale, scale, scale, col);
        x += 4 * scale;
    }
}

int cmd_sheet(const fs::path& data, const fs::path& out)
{
    std::vector<CANVAS> bgs;
    for (int i = 0; i < BG_COUNT; ++i)
        bgs.push_back(load_bmp(data / "background" / (std::to_string(i) + ".bmp"), BG_W, BG_H));
    std::vector<CANVAS> tiles, mobs;
    for (const ART& t : TILES)
        tiles.push_back(load_bmp(data / "map" / std::to_string(t.id) / "0.bmp", 32, 32));
    for (const ART& m : MOBS)
        mobs.push_back(load_bmp(data / "character" / std::to_string(m.id) / "0.bmp", 32, 32));
    const CANVAS icon = load_bmp(data / "ico" / "ico.bmp", 32, 32);

    const RGB paper{40, 40, 48}, label{230, 230, 150};
    const int W = 1310, tiles_y = 150, mobs_y = tiles_y + 12 * 112 + 10, maps_y = mobs_y + 2 * 150 + 10;
    CANVAS sheet(W, maps_y + 3 * 490 + 10, paper);

    for (int i = 0; i < BG_COUNT; ++i) {
        blit(sheet, bgs[static_cast<size_t>(i)], 10 + i * 170, 22, 160, 120, false);
        number(sheet, 10 + i * 170, 10, i, 2, label);
    }
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        const int x = 10 + (i % 5) * 212, y = tiles_y + (i / 5) * 112;
        number(sheet, x, y, i + 1, 2, label);
        blit(sheet, tiles[static_cast<size_t>(i)], x, y + 12, 96, 96, false);
        const CANVAS& bg = bgs[static_cast<size_t>((i / 5) % BG_COUNT)];
        blit_part(sheet, bg, (i % 5) * 128 + 40, 300, x + 100, y + 12, 32, 32, 3);
        blit(sheet, tiles[static_cast<size_t>(i)], x + 100, y + 12, 96, 96, true);
    }
    for (int k = 0; k <= static_cast<int>(mobs.size()); ++k) {  // the last cell is the icon
        const int x = 10 + (k % 6) * 176, y = mobs_y + (k / 6) * 150;
        const CANVAS& pic = k < static_cast<int>(mobs.size()) ? mobs[static_cast<size_t>(k)] : icon;
        if (k < static_cast<int>(mobs.size())) number(sheet, x, y, k, 2, label);
        blit_part(sheet, bgs[static_cast<size_t>(k % BG_COUNT)], 300, 380, x, y + 12, 32, 32, 4);
        blit(sheet, pic, x, y + 12, 128, 128, true);
        blit(sheet, pic, x + 134, y + 12, 32, 32, false);
    }
    MEMORY* mem = new MEMORY;
    std::string error;
    const bool built = build_demo(*mem, error);
    for (int i = 0; built && i < static_cast<int>(sizeof(DEMO_MAPS) / sizeof(DEMO_MAPS[0])); ++i) {
        const DEMOMAP& d = DEMO_MAPS[i];
        CANVAS view(BG_W, BG_H, KEY);
        blit(view, bgs[static_cast<size_t>(d.bg)], 0, 0, BG_W, BG_H, false);
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) {
                const int t = mem->map[d.mapid].tile[x][y];
                if (t > 0) blit(view, tiles[static_cast<size_t>(t - 1)], x * 32, y * 32, 32, 32, true);
            }
        for (const MOBDATA& m : mem->mobs[d.mapid])
            blit(view, mobs[static_cast<size_t>(m.id)], m.x, m.y, 32, 32, true);
        blit(sheet, view, 10 + (i % 2) * 650, maps_y + (i / 2) * 490, BG_W, BG_H, false);
    }
    delete mem;
    if (!built) return fail(error);
    if (!save_bmp(sheet, out, error)) return fail(error);
    return 0;
}

//-----------------------------------------------------------------------------
// Command line
//-----------------------------------------------------------------------------

int usage()
{
    std::fprintf(stderr,
                 "usage: tirna-mkdata pictures DATA_DIR\n"
                 "       tirna-mkdata demo-world DATA_DIR\n"
                 "       tirna-mkdata sheet DATA_DIR OUT.bmp\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    if (cmd == "pictures" && argc == 3) return cmd_pictures(argv[2]);
    if (cmd == "demo-world" && argc == 3) return cmd_demo_world(argv[2]);
    if (cmd == "sheet" && argc == 4) return cmd_sheet(argv[2], argv[3]);
    return usage();
}
