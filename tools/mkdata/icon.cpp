#include "icon.h"

#include "tiles.h"

namespace mkdata {

void draw_icon(CANVAS& c, RNG& r)
{
    CANVAS block(TILE_PX, TILE_PX, KEY);
    TILES[T_GRASS - 1].draw(block, r);
    for (int y = 0; y < 20; ++y)  // the block, shrunk a little, with rounded corners
        for (int x = 0; x < 22; ++x) c.put(x + 2, y + 11, block.at(x * 32 / 22, y * 32 / 20));
    c.put(2, 11, KEY), c.put(23, 11, KEY), c.put(2, 30, KEY), c.put(23, 30, KEY);
    line(c, 8, 27, 21, 10, INK, 4);  // handle, inked so it stands out from the soil
    line(c, 9, 28, 22, 11, HAMMER_HANDLE, 2);
    line(c, 10, 28, 23, 11, WOOD.base);
    // The head: a block across the handle's end, its upper face lit.
    const double hx = 23.5, hy = 10, px = 0.79, py = 0.61, dx = 0.61, dy = -0.79;
    const auto corner = [&](double a, double b, double& x, double& y) {
        x = hx + a * px + b * dx, y = hy + a * py + b * dy;
    };
    double ax, ay, bx, by, cx, cy, ex, ey;
    corner(-7.5, -3.5, ax, ay), corner(7.5, -3.5, bx, by), corner(7.5, 3.5, cx, cy),
        corner(-7.5, 3.5, ex, ey);
    triangle(c, ax, ay, bx, by, cx, cy, IRON.base), triangle(c, ax, ay, cx, cy, ex, ey, IRON.base);
    corner(-7.5, 1, ax, ay), corner(7.5, 1, bx, by);
    triangle(c, ax, ay, bx, by, cx, cy, IRON.light), triangle(c, ax, ay, cx, cy, ex, ey, IRON.light);
    line(c, static_cast<int>(ex + 1), static_cast<int>(ey + 1), static_cast<int>(cx), static_cast<int>(cy),
         WHITE);
    outline(c, INK);
}

}  // namespace mkdata
