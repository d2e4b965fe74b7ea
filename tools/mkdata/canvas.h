// canvas — the data tool's drawing surface, its fixed-seed random numbers and the
// drawing primitives every picture is made of. Nothing here opens a window or a file.
#pragma once

#include <cstdint>
#include <vector>

#include "palette.h"

namespace mkdata {

constexpr double PI = 3.14159265358979323846;

//-----------------------------------------------------------------------------
// Canvas
//-----------------------------------------------------------------------------

struct BOX {
    int x, y;  // top left, pixels
    int w, h;  // pixels
};

// A picture in memory. Drawing outside it does nothing, and reading outside gives key,
// unless a TILING scope is open on it: then drawing past an edge comes in at the other.
class CANVAS {
public:
    int              w = 0;  // pixels
    int              h = 0;  // pixels
    std::vector<RGB> px;     // row-major, w × h

    CANVAS(int w_, int h_, RGB fill) : w(w_), h(h_), px(static_cast<size_t>(w_ * h_), fill) {}

    RGB  at(int x, int y) const { return fold(x, y) ? px[static_cast<size_t>(y * w + x)] : KEY; }
    void put(int x, int y, RGB c)
    {
        if (fold(x, y)) px[static_cast<size_t>(y * w + x)] = c;
    }
    bool keyed(int x, int y) const { return same(at(x, y), KEY); }
    BOX  area() const { return {0, 0, w, h}; }

private:
    friend class TILING;
    bool wrap = false;  // set only by TILING

    bool fold(int& x, int& y) const
    {
        if (wrap) {
            x = ((x % w) + w) % w;
            y = ((y % h) + h) % h;
            return true;
        }
        return x >= 0 && y >= 0 && x < w && y < h;
    }
};

// While one lives, its canvas wraps at the edges, so a texture drawn on it repeats
// seamlessly; when it ends the canvas is as it was. Whoever draws a texture opens one
// for as long as the texture is drawn: `const TILING tiling(c);`.
class TILING {
public:
    explicit TILING(CANVAS& c) : c_(c), was_(c.wrap) { c.wrap = true; }
    ~TILING() { c_.wrap = was_; }
    TILING(const TILING&)            = delete;
    TILING& operator=(const TILING&) = delete;

private:
    CANVAS& c_;
    bool    was_;
};

//-----------------------------------------------------------------------------
// Random numbers: a small fixed-seed generator, so the pictures never change between runs
//-----------------------------------------------------------------------------

class RNG {
public:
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
    int  below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    int  range(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool percent(int p) { return below(100) < p; }

private:
    uint32_t s;  // xorshift32 state, never 0
};

// Smooth value noise in 0..1 for the large backgrounds.
struct NOISE {
    uint32_t seed;  // selects the lattice

    double lattice(int x, int y) const;
    double at(double x, double y) const;
    double fbm(double x, double y, int octaves) const;
};

// 4 × 4 ordered-dither threshold in 0..1: banded gradients with a retro checker between bands.
double bayer(int x, int y);

//-----------------------------------------------------------------------------
// Drawing primitives
//-----------------------------------------------------------------------------

// One kind of speck of a grain texture.
struct SPECK {
    RGB col;
    int pct;  // chance per pixel, 0..100
};

void rect(CANVAS& c, int x, int y, int w, int h, RGB col);
void frame(CANVAS& c, int x, int y, int w, int h, RGB col);
// Top and left edge in `light`, bottom and right in `dark`: a raised block.
void bevel(CANVAS& c, int x, int y, int w, int h, RGB light, RGB dark);
// A line `width` pixels thick (square brush, top-left anchored).
void line(CANVAS& c, int x0, int y0, int x1, int y1, RGB col, int width = 1);
// Pixel (x, y) is inside when its centre is: centres at .5, so cx = 16 is the middle of 32.
void ellipse(CANVAS& c, double cx, double cy, double rx, double ry, RGB col);
void disc(CANVAS& c, double cx, double cy, double r, RGB col);
void triangle(CANVAS& c, double x0, double y0, double x1, double y1, double x2, double y2, RGB col);
// Pixel texture: each pixel of `box` becomes `dark` or `light` by their chances.
void grain(CANVAS& c, RNG& r, BOX box, SPECK dark, SPECK light);
void replace(CANVAS& c, RGB from, RGB to);
// Light from the top left: the pixels of `base` on its upper-left rim become `light`,
// those on its lower-right rim `dark`. Turns flat shapes into rounded ones.
void rim(CANVAS& c, RGB base, RGB light, RGB dark);
void rim(CANVAS& c, const RAMP& ramp);  // base, light and dark of the ramp
// A one-pixel ink line around every figure: key pixels next to a drawn pixel become `ink`.
void outline(CANVAS& c, RGB ink);

}  // namespace mkdata
