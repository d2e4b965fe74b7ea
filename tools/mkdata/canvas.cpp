/*
 * Paints pictures pixel by pixel: repeatable value noise and a dither threshold supply the
 * texture, filled shapes lay down flat colours, and a last group reworks what is already drawn.
 * That group finds its pixels by exact colour or by key, so the order of calls matters. A rim
 * should follow the flat fill but precede grain, because specks count as edges of the base colour.
 * Random numbers come only from the caller's RNG, and the noise depends on nothing but position
 * and seed.
 */
#include "canvas.h"

#include <cmath>
#include <cstdlib>

namespace mkdata {

//-----------------------------------------------------------------------------
// Noise and dither
//-----------------------------------------------------------------------------

double NOISE::lattice(int x, int y) const
{
    // Unsigned arithmetic wraps, so negative coordinates and large products are well defined and
    // repeat exactly.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    // The shifts carry high bits down, because only the low 16 bits are kept; the result runs from
    // 0 to 1, both included.
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFF) / 65535.0;
}

double NOISE::at(double x, double y) const
{
    // Floor, not a plain cast, keeps cells even below zero: -0.25 gives cell -1 and fraction 0.75.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    // The smoothed weight is flat at 0 and 1, which hides creases at cell borders: 0.25 becomes
    // 0.15625.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = lattice(xi, yi) + (lattice(xi + 1, yi) - lattice(xi, yi)) * sx;
    const double bot = lattice(xi, yi + 1) + (lattice(xi + 1, yi + 1) - lattice(xi, yi + 1)) * sx;
    return top + (bot - top) * sy;
}

double NOISE::fbm(double x, double y, int octaves) const
{
    // `norm` sums the weights, 0.875 for three octaves, so the quotient stays within 0 to 1. At
    // least one octave is needed, or this divides zero by zero.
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

double bayer(int x, int y)
{
    static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Masking with 3 repeats the table, also for negative coordinates. Thresholds run from 0.03125
    // to 0.96875; added to 2.5 before a floor, 8 cells in 16 give 3.
    return (m[y & 3][x & 3] + 0.5) / 16.0;
}

//-----------------------------------------------------------------------------
// Primitives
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

void bevel(CANVAS& c, int x, int y, int w, int h, RGB light, RGB dark)
{
    for (int i = x; i < x + w; ++i) c.put(i, y, light), c.put(i, y + h - 1, dark);
    // The corners are left to the rows above, so top right stays light and bottom left dark.
    for (int j = y + 1; j < y + h - 1; ++j) c.put(x, j, light), c.put(x + w - 1, j, dark);
}

void line(CANVAS& c, int x0, int y0, int x1, int y1, RGB col, int width)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // The pen's top left corner is on the line, so extra width grows right and down.
        rect(c, x0, y0, width, width, col);
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the error from before either step, which allows a diagonal move: (0,0) to
        // (4,2) starts with err 2, e2 4, and goes to (1,1).
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void ellipse(CANVAS& c, double cx, double cy, double rx, double ry, RGB col)
{
    for (int y = static_cast<int>(std::floor(cy - ry)); y <= static_cast<int>(std::ceil(cy + ry)); ++y)
        for (int x = static_cast<int>(std::floor(cx - rx)); x <= static_cast<int>(std::ceil(cx + rx)); ++x) {
            // Measured at pixel centres, so centre 10 with radius 2 covers 8 to 11 evenly.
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
            // Either winding order is accepted, and centres exactly on an edge count as inside.
            if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0)) c.put(x, y, col);
        }
}

void grain(CANVAS& c, RNG& r, BOX box, SPECK dark, SPECK light)
{
    for (int j = box.y; j < box.y + box.h; ++j)
        for (int i = box.x; i < box.x + box.w; ++i) {
            // One roll decides both: with 10 and 5 percent, 0-9 is dark, 10-14 light, and the rest
            // is untouched.
            const int roll = r.below(100);
            if (roll < dark.pct) c.put(i, j, dark.col);
            else if (roll < dark.pct + light.pct) c.put(i, j, light.col);
        }
}

void replace(CANVAS& c, RGB from, RGB to)
{
    for (RGB& p : c.px)
        if (same(p, from)) p = to;
}

void rim(CANVAS& c, RGB base, RGB light, RGB dark)
{
    // Neighbours are read from a copy; otherwise freshly painted rim would look like an edge and
    // spread inward.
    const CANVAS src = c;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            if (!same(src.at(x, y), base)) continue;
            const bool lit = !same(src.at(x - 1, y), base) || !same(src.at(x, y - 1), base);
            const bool shadowed = !same(src.at(x + 1, y), base) || !same(src.at(x, y + 1), base);
            // Shadow wins where both apply, so a one-pixel-wide stroke turns dark.
            if (shadowed) c.put(x, y, dark);
            else if (lit) c.put(x, y, light);
        }
}

void rim(CANVAS& c, const RAMP& ramp) { rim(c, ramp.base, ramp.light, ramp.dark); }

void outline(CANVAS& c, RGB ink)
{
    // The copy keeps new ink from counting as picture, which holds the outline to one pixel.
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

}  // namespace mkdata
