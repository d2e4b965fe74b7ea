// edit_tools — fill, rectangles, stamps and whole-map copies, each one history step.
#include "edit_tools.h"

#include <algorithm>

#include "history.h"

static bool on_map(int x, int y) { return x >= 0 && x < MAP_COLS && y >= 0 && y < MAP_ROWS; }
static bool map_exists(int mapid) { return mapid >= 0 && mapid < MAP_COUNT; }

// Takes the two corners in any order. Clamping means the result always has at least one cell:
// columns -5 and -2 both become 0, so an area wholly off the map turns into cells on its edge.
CELLRECT cell_rect(int ax, int ay, int bx, int by)
{
    auto col = [](int v) { return std::clamp(v, 0, MAP_COLS - 1); };
    auto row = [](int v) { return std::clamp(v, 0, MAP_ROWS - 1); };
    CELLRECT r;
    r.x0 = col(std::min(ax, bx));
    r.x1 = col(std::max(ax, bx));
    r.y0 = row(std::min(ay, by));
    r.y1 = row(std::max(ay, by));
    return r;
}

// Marks the cells joined to (x, y) by their sides that hold the same tile; a diagonal touch does
// not join. `in` is cleared first, so off the map it comes back all false.
bool fill_region(const MAPDATA& map, int x, int y, bool (&in)[MAP_COLS][MAP_ROWS])
{
    for (auto& column : in)
        for (bool& b : column) b = false;
    if (!on_map(x, y)) return false;
    const int id = map.tile[x][y];
    // Each cell is marked as it is pushed, so the stack never holds more than the map.
    int stack[MAP_COLS * MAP_ROWS][2];
    int n = 0;
    in[x][y] = true;
    stack[n][0] = x;
    stack[n][1] = y;
    ++n;
    static const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (n > 0) {
        --n;
        // Copied out before the neighbours are looked at, because the first push writes over this
        // slot.
        const int cx = stack[n][0], cy = stack[n][1];
        for (const auto& d : step) {
            const int nx = cx + d[0], ny = cy + d[1];
            if (!on_map(nx, ny) || in[nx][ny] || map.tile[nx][ny] != id) continue;
            in[nx][ny] = true;
            stack[n][0] = nx;
            stack[n][1] = ny;
            ++n;
        }
    }
    return true;
}

int fill_at(MEMORY& mem, int mapid, int x, int y, int tile)
{
    if (!map_exists(mapid) || !on_map(x, y) || mem.map[mapid].tile[x][y] == tile) return 0;
    bool in[MAP_COLS][MAP_ROWS];
    // The whole region is found before the first cell changes, so the search compares the map's
    // old tiles only.
    fill_region(mem.map[mapid], x, y, in);
    EDITSTEP step(mem);
    for (int cx = 0; cx < MAP_COLS; ++cx)
        for (int cy = 0; cy < MAP_ROWS; ++cy)
            if (in[cx][cy]) step.set(mapid, cx, cy, tile);
    const int n = step.cells();
    step.commit();
    return n;
}

int fill_rect(MEMORY& mem, int mapid, const CELLRECT& r, int tile)
{
    if (!map_exists(mapid)) return 0;
    EDITSTEP step(mem);
    // Cuts the rectangle to the map but does not order its corners: one with x0 above x1, or
    // wholly off the map, sets nothing. Callers with loose corners go through cell_rect first.
    for (int x = std::max(r.x0, 0); x <= std::min(r.x1, MAP_COLS - 1); ++x)
        for (int y = std::max(r.y0, 0); y <= std::min(r.y1, MAP_ROWS - 1); ++y) step.set(mapid, x, y, tile);
    const int n = step.cells();
    step.commit();
    return n;
}

int replace_tile(MEMORY& mem, int mapid, int from, int to)
{
    if (mapid != ALL_MAPS && !map_exists(mapid)) return 0;
    const int first = mapid == ALL_MAPS ? 0 : mapid, last = mapid == ALL_MAPS ? MAP_COUNT - 1 : mapid;
    // One step spans all the maps of the loop, so a replacement over ALL_MAPS is a single history
    // step, not one for each map.
    EDITSTEP step(mem);
    for (int m = first; m <= last; ++m)
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (mem.map[m].tile[x][y] == from) step.set(m, x, y, to);
    const int n = step.cells();
    step.commit();
    return n;
}

// Sets tiles only; the map's background and its mob list stay.
int clear_map(MEMORY& mem, int mapid) { return fill_rect(mem, mapid, cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1), 0); }

STAMP copy_stamp(const MEMORY& mem, int mapid, const CELLRECT& r, int hang_x, int hang_y)
{
    STAMP s;
    if (!map_exists(mapid)) return s;
    const CELLRECT c = cell_rect(r.x0, r.y0, r.x1, r.y1);
    s.w = c.w();
    s.h = c.h();
    s.tiles.reserve(static_cast<size_t>(s.w * s.h));
    // Column by column: cell (x, y) lies at x * h + y, the index the flips and the turn count on.
    for (int x = c.x0; x <= c.x1; ++x)
        for (int y = c.y0; y <= c.y1; ++y) s.tiles.push_back(mem.map[mapid].tile[x][y]);
    // The hang point is kept relative to the area and inside it: with x0 = 10 and x1 = 14, a
    // hang_x of 12 becomes 2 and one of 20 becomes 4.
    s.hang_x = std::clamp(hang_x, c.x0, c.x1) - c.x0;
    s.hang_y = std::clamp(hang_y, c.y0, c.y1) - c.y0;
    // A mob stands inside the area when its position (its box's top-left) does.
    const int px0 = c.x0 * TILE_PX, py0 = c.y0 * TILE_PX;
    const int px1 = (c.x1 + 1) * TILE_PX, py1 = (c.y1 + 1) * TILE_PX;
    // Positions become relative to the area's top-left pixel, which lets paste_stamp put them down
    // anywhere. The right and bottom bounds are exclusive, so a mob on the border of two areas
    // belongs to one of them.
    for (const MOBDATA& m : mem.mobs[mapid])
        if (m.x >= px0 && m.x < px1 && m.y >= py0 && m.y < py1) s.mobs.push_back(MOBDATA{m.id, m.x - px0, m.y - py0});
    return s;
}

STAMP copy_map(const MEMORY& mem, int mapid)
{
    STAMP s = copy_stamp(mem, mapid, cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1));
    if (s.empty()) return s;
    s.whole_map = true;
    s.bg = mem.map[mapid].bg;
    // Replaces the list copy_stamp gathered, which leaves out mobs positioned off the map; here
    // they are kept, with their positions unchanged.
    s.mobs = mem.mobs[mapid];
    return s;
}

void stamp_flip_x(STAMP& s)
{
    if (s.empty() || s.whole_map) return;
    // Stops at half the width, since going on would swap each pair back. With an odd width the
    // middle column stays where it is.
    for (int x = 0; x < s.w / 2; ++x)
        for (int y = 0; y < s.h; ++y)
            std::swap(s.tiles[static_cast<size_t>(x * s.h + y)], s.tiles[static_cast<size_t>((s.w - 1 - x) * s.h + y)]);
    s.hang_x = s.w - 1 - s.hang_x;
    // The position is the left edge of the mob's box, so the box width comes off too: a mob at 0
    // ends flush with the right edge. One whose box reaches past that edge gets a negative x.
    for (MOBDATA& m : s.mobs) m.x = s.w * TILE_PX - MOB_BOX - m.x;
}

void stamp_flip_y(STAMP& s)
{
    if (s.empty() || s.whole_map) return;
    for (int x = 0; x < s.w; ++x)
        for (int y = 0; y < s.h / 2; ++y)
            std::swap(s.tiles[static_cast<size_t>(x * s.h + y)], s.tiles[static_cast<size_t>(x * s.h + s.h - 1 - y)]);
    s.hang_y = s.h - 1 - s.hang_y;
    for (MOBDATA& m : s.mobs) m.y = s.h * TILE_PX - MOB_BOX - m.y;
}

void stamp_turn(STAMP& s)
{
    if (s.empty() || s.whole_map) return;
    // Clockwise: cell (x, y) of w × h goes to (h - 1 - y, x) of h × w.
    std::vector<int> turned(s.tiles.size());
    const int nw = s.h, nh = s.w;
    // The new column height is the old width, hence nh in the index. In a stamp of 2 × 3, cell (1,
    // 0) goes to (2, 1) of 3 × 2, index 2 * 2 + 1 = 5.
    for (int x = 0; x < s.w; ++x)
        for (int y = 0; y < s.h; ++y) turned[static_cast<size_t>((s.h - 1 - y) * nh + x)] = s.at(x, y);
    const int hx = s.h - 1 - s.hang_y, hy = s.hang_x;
    for (MOBDATA& m : s.mobs) {
        // Both values are worked out before either is stored, as each new coordinate comes from
        // the other old one.
        const int mx = s.h * TILE_PX - MOB_BOX - m.y, my = m.x;
        m.x = mx;
        m.y = my;
    }
    s.tiles.swap(turned);
    // The size changes last: s.at and the sums for the hang point and the mobs above need the old
    // width and height.
    s.w = nw;
    s.h = nh;
    s.hang_x = hx;
    s.hang_y = hy;
}

int paste_stamp(MEMORY& mem, int mapid, int x, int y, const STAMP& stamp, const PASTEOPTIONS& how)
{
    if (!map_exists(mapid) || stamp.empty()) return 0;
    EDITSTEP step(mem);
    int placed = 0;
    // A whole-map stamp puts down its tiles only here; its mobs and background go through
    // paste_map.
    if (how.mobs && !stamp.whole_map && !stamp.mobs.empty()) {
        std::vector<MOBDATA> added;
        for (const MOBDATA& m : stamp.mobs) {
            // Widened before multiplying, so a paste position far off the map cannot overflow and
            // wrap round to a place on it.
            const long long mx = static_cast<long long>(x) * TILE_PX + m.x, my = static_cast<long long>(y) * TILE_PX + m.y;
            if (mx >= 0 && mx < MAP_PX_W && my >= 0 && my < MAP_PX_H)
                added.push_back(MOBDATA{m.id, static_cast<int>(mx), static_cast<int>(my)});
        }
        if (!added.empty()) {
            // Comes before the insertion; called later, it would meet a list that already holds
            // the new mobs.
            step.keep_map(mapid);
            std::vector<MOBDATA>& list = mem.mobs[mapid];
            list.insert(list.end(), added.begin(), added.end());
            for (const MOBDATA& m : added) mark_mob(mem, mapid, m);
            placed = static_cast<int>(added.size());
        }
    }
    for (int sx = 0; sx < stamp.w; ++sx)
        for (int sy = 0; sy < stamp.h; ++sy) {
            const int id = stamp.at(sx, sy);
            // Empty cells are see-through by default, so what lies under a stamp's gaps survives;
            // with empty_erases they write 0.
            if (id == 0 && !how.empty_erases) continue;
            if (on_map(x + sx, y + sy)) step.set(mapid, x + sx, y + sy, id);
        }
    const int n = step.cells() + placed;
    // Changed cells and added mobs count together, 6 and 2 giving 8, but a step that does not
    // commit reports 0.
    return step.commit() ? n : 0;
}

bool paste_map(MEMORY& mem, int mapid, const STAMP& stamp, bool extras)
{
    // Only a full-size stamp marked whole_map is taken; a selection that happens to cover the map
    // is refused.
    if (!map_exists(mapid) || !stamp.whole_map || stamp.w != MAP_COLS || stamp.h != MAP_ROWS) return false;
    EDITSTEP step(mem);
    if (extras) {
        // As in paste_stamp, ahead of the changes. The background and mobs are replaced outright,
        // not added to, and without `extras` both stay.
        step.keep_map(mapid);
        mem.map[mapid].bg = stamp.bg;
        mem.mobs[mapid] = stamp.mobs;
        mark_map(mem, mapid);
    }
    // Empty cells are written too, so nothing of the old tiles shows through.
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) step.set(mapid, x, y, stamp.at(x, y));
    return step.commit();
}
