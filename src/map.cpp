// map — the map view: moving through the world grid, the layout of the map area and
// the drawing of the current map.
//
// Index
//   Conversions: window and map pixels, the cell under a point
//   Set-up and layout
//   Moving through the world grid
//   Drawing: the pictures at their drawn size, tiles by picture, batched outlines, the
//     whole area; the kept layer (what it was drawn from, cells drawn again after an
//     edit, drawn whole otherwise); render() and the record of what it would draw
#include "map.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "frame_state.h"
#include "memory.h"
#include "shell_constants.h"

//-----------------------------------------------------------------------------
// Conversions: window and map pixels, the cell under a point
//-----------------------------------------------------------------------------

// A hand-edited mob file can hold any int, and the product of a large one does not fit an
// int (converting it would be undefined). Such a mob is far outside any window, so it is
// pinned at 2^24, where it stays off-screen and exact in SDL's float coordinates.
int map_to_window(int map_px, double scale)
{
    double px = map_px * scale;
    if (px > MOB_FAR) px = MOB_FAR;
    if (px < -MOB_FAR) px = -MOB_FAR;
    return static_cast<int>(px);
}

// Rounds toward minus infinity; b > 0.
static int floor_div(int a, int b)
{
    const int q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

GRIDCELL grid_cell(int x, int y, CELLSIZE cell, int cols, int rows)
{
    GRIDCELL c;
    if (cell.w < 1 || cell.h < 1) return c;
    c.x = floor_div(x, cell.w);
    c.y = floor_div(y, cell.h);
    c.trunc_x = x / cell.w;
    c.trunc_y = y / cell.h;
    c.on = c.x >= 0 && c.y >= 0 && c.x < cols && c.y < rows;
    return c;
}

namespace {

// The window box a mob is drawn in.
SDL_Rect mob_box(const GMAP& g, const MOBDATA& mob)
{
    return SDL_Rect{map_to_window(mob.x, g.scale), map_to_window(mob.y, g.scale), g.mob_rect.w, g.mob_rect.h};
}

// The map pixels v whose window coordinate map_to_window(v) lies in (-side, extent): a box
// `side` wide at v meets 0..extent - 1. The coordinate never falls as v grows, so the
// pixels form one range; its ends are found near v / factor and settled by the function
// itself, so that the range agrees with it to the pixel. An end beyond the pinned far
// coordinate takes in every int on that side.
void span_in_view(int side, int extent, double scale, int& lo, int& hi)
{
    const long long first = 1LL - side, last = extent - 1LL;  // window coordinates allowed
    lo = 0;
    hi = -1;
    if (first > last) return;
    auto at = [scale](long long v) { return map_to_window(static_cast<int>(v), scale); };
    auto near = [scale](long long window) {
        return std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, std::llround(window_to_map_exact(window, scale))));
    };
    long long l = INT_MIN, h = INT_MAX;
    if (first > -MOB_FAR) {
        l = std::max<long long>(INT_MIN, near(first) - 2);
        while (at(l) < first) ++l;
        while (l > INT_MIN && at(l - 1) >= first) --l;
    }
    if (last < MOB_FAR) {
        h = std::min<long long>(INT_MAX, near(last) + 2);
        while (at(h) > last) --h;
        while (h < INT_MAX && at(h + 1) <= last) ++h;
    }
    lo = static_cast<int>(l);
    hi = static_cast<int>(h);
}

}  // namespace

//-----------------------------------------------------------------------------
// Set-up and layout
//-----------------------------------------------------------------------------

static void release_layer(GMAP& g)
{
    if (g.layer) SDL_DestroyTexture(g.layer);
    g.layer = nullptr;
    g.layer_drawn = false;
}

GMAP::~GMAP()
{
    release_layer(*this);
    release_scaled(pics);
}

void GMAP::init_gmap(SDL_Renderer* renderer_, MEMORY* mem_, DEBUG* debug_)
{
    release_layer(*this);
    release_scaled(pics);
    SDL_RendererInfo info{};
    keep_layer = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
                 SDL_strcmp(info.name, "software") == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    renderer = renderer_;
    mem = mem_;
    debug = debug_;
    mapid = 0;
    bg_rect.x = 0;
    bg_rect.y = 0;
    mob_rect.x = 0;
    mob_rect.y = 0;
    // Room for the outlines of a busy map, so that only a map of more mobs than ever
    // shown before makes the list grow during a frame.
    outline_rects.reserve(1024);
    // The shell's sizes reach the view only through a size event: until then, the start's.
    update_size(START_WIN_W, START_WIN_H, START_PANEL_W);
}

void GMAP::update_size(int width, int height, int panel_width)
{
    const int area_w = width - panel_width;
    bg_rect.w = area_w;
    bg_rect.h = height;
    scale = area_w > 0 ? map_scale(area_w) : WINDOW_PER_MAP_PX;

    const CELLSIZE cell = tile_cell(area_w, height);
    const int tw = cell.w, th = cell.h;
    mob_rect.w = tw;
    mob_rect.h = th;

    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) tile_rect[x][y] = SDL_Rect{x * tw, y * th, tw, th};

    span_in_view(tw, area_w, scale, view.x_lo, view.x_hi);
    span_in_view(th, height, scale, view.y_lo, view.y_hi);
}

//-----------------------------------------------------------------------------
// Moving through the world grid
//-----------------------------------------------------------------------------

void GMAP::mapid_refresh(int direction)
{
    if (direction == DIR_NONE) return;

    const int row = grid_row(mapid);
    switch (direction) {
    case DIR_UP: mapid = row > 0 ? mapid - 1 : mapid + (GRID_SIDE - 1); break;
    case DIR_LEFT: mapid -= GRID_SIDE; break;
    case DIR_DOWN: mapid = row == GRID_SIDE - 1 ? mapid - (GRID_SIDE - 1) : mapid + 1; break;
    case DIR_RIGHT: mapid += GRID_SIDE; break;
    default: break;
    }

    // Up and down wrap inside the column above; left and right leave the grid by at
    // most one column, which one fold brings back: the world is a torus.
    if (mapid < 0)
        mapid += MAP_COUNT;
    else if (mapid > MAP_COUNT - 1)
        mapid -= MAP_COUNT;
}

//-----------------------------------------------------------------------------
// Drawing
//-----------------------------------------------------------------------------

namespace {

// The mob's box shows some of itself in the map area. A box wholly outside it is off the
// window or under the panel, which is drawn after the map.
bool mob_in_view(const GMAP& g, const MOBDATA& mob)
{
    return mob.x >= g.view.x_lo && mob.x <= g.view.x_hi && mob.y >= g.view.y_lo && mob.y <= g.view.y_hi;
}

// The pictures a drawing copies: the bank's own, or their copies at the drawn size.
SDL_Texture* tile_picture(GMAP& g, const TEXBANK& tex, int set, int id)
{
    SDL_Texture* p = tex.tile(set, id);
    return g.use_scaled && p ? scaled_slot(g.pics, TEXBANK::tile_slot(set, id), p) : p;
}

SDL_Texture* sprite_picture(GMAP& g, const TEXBANK& tex, int id)
{
    SDL_Texture* p = tex.sprite(id);
    return g.use_scaled && p ? scaled_slot(g.pics, TEXBANK::sprite_slot(id), p) : p;
}

SDL_Texture* background_picture(GMAP& g, const TEXBANK& tex, int b)
{
    SDL_Texture* p = tex.background(b);
    return g.use_scaled && p ? scaled_background(g.pics, b, p) : p;
}

// The map's cells sorted by tile id (a counting sort, grid order kept within an id), then
// copied one picture at a time. Only ids that can name a picture take part.
void draw_tiles(GMAP& g, const MAPDATA& m, const TEXBANK& tex, int tileset)
{
    int count[TILE_TYPES] = {};
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) {
            const int id = m.tile[x][y];
            if (id > 0 && id < TILE_TYPES) ++count[id];
        }
    int next[TILE_TYPES] = {};
    g.tile_first[0] = 0;
    for (int t = 0; t < TILE_TYPES; ++t) {
        next[t] = g.tile_first[t];
        g.tile_first[t + 1] = g.tile_first[t] + count[t];
    }
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) {
            const int id = m.tile[x][y];
            if (id > 0 && id < TILE_TYPES) g.tile_cells[next[id]++] = g.tile_rect[x][y];
        }
    for (int t = 1; t < TILE_TYPES; ++t) {
        SDL_Texture* picture = tile_picture(g, tex, tileset, t);
        if (!picture) continue;
        for (int i = g.tile_first[t]; i < g.tile_first[t + 1]; ++i)
            SDL_RenderCopy(g.renderer, picture, nullptr, &g.tile_cells[i]);
    }
}

// The coarse cells of outline_mark that the part of the box at mob_rect inside the map
// area touches. What lies outside the area is never seen, so overlaps there do not count.
CELLSPAN box_cells(const GMAP& g) { return box_cells(g.mob_rect, g.bg_rect); }

// True when an outline of the batch being gathered may lie under the box at mob_rect.
bool batch_under_box(const GMAP& g)
{
    const CELLSPAN s = box_cells(g);
    for (int r = s.r0; r <= s.r1; ++r)
        for (int c = s.c0; c <= s.c1; ++c)
            if (g.outline_mark[r * COARSE_COLS + c] == g.outline_batch) return true;
    return false;
}

void add_outline(GMAP& g)
{
    g.outline_rects.push_back(g.mob_rect);
    const CELLSPAN s = box_cells(g);
    for (int r = s.r0; r <= s.r1; ++r)
        for (int c = s.c0; c <= s.c1; ++c) g.outline_mark[r * COARSE_COLS + c] = g.outline_batch;
}

// The gathered outlines in one call, in the current draw colour; a new batch begins.
// The colours are opaque, which blending reproduces exactly a pixel at a time: drawn
// without it, a software renderer sets the pixels directly.
void draw_outlines(GMAP& g)
{
    if (g.outline_rects.empty()) return;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(g.renderer, &blend);
    SDL_SetRenderDrawBlendMode(g.renderer, SDL_BLENDMODE_NONE);
    SDL_RenderDrawRects(g.renderer, g.outline_rects.data(), static_cast<int>(g.outline_rects.size()));
    SDL_SetRenderDrawBlendMode(g.renderer, blend);
    g.outline_rects.clear();
    if (++g.outline_batch == 0) g.outline_batch = 1;  // 0 is every cell's first mark
}

// A mob in its box at its place; its outline joins the batch being gathered.
void draw_mob(GMAP& g, const TEXBANK* tex, const MOBDATA& mob)
{
    g.mob_rect.x = map_to_window(mob.x, g.scale);
    g.mob_rect.y = map_to_window(mob.y, g.scale);
    if (SDL_Texture* s = tex ? sprite_picture(g, *tex, mob.id) : nullptr) {
        if (batch_under_box(g)) draw_outlines(g);
        SDL_RenderCopy(g.renderer, s, nullptr, &g.mob_rect);
    }
    if (g.outlines) add_outline(g);
}

// Where the mobs drawn begin in the list: past it, MOB_DRAW_CAP of them at most are in view.
size_t first_drawn(const GMAP& g, const std::vector<MOBDATA>& list)
{
    size_t first = list.size();
    for (int shown = 0; first > 0 && shown < MOB_DRAW_CAP;)
        if (mob_in_view(g, list[--first])) ++shown;
    return first;
}

// Background, tiles and the mobs in view from list[first] on, in red. A mob of an unknown
// type has no sprite, but its outline is still drawn so the user can find it, select it
// and retype or delete it. Later mobs cover earlier ones, outlines included: a sprite that
// may cover a gathered outline has it drawn first.
void draw_area(GMAP& g, const MAPDATA& m, const TEXBANK* tex, const std::vector<MOBDATA>& list, size_t first)
{
    if (tex) {
        if (SDL_Texture* bg = background_picture(g, *tex, m.bg)) SDL_RenderCopy(g.renderer, bg, nullptr, &g.bg_rect);
        draw_tiles(g, m, *tex, g.mem->tileset);
    }
    SDL_SetRenderDrawColor(g.renderer, 255, 0, 0, 255);
    for (size_t i = first; i < list.size(); ++i)
        if (mob_in_view(g, list[i])) draw_mob(g, tex, list[i]);
    draw_outlines(g);
}

MAPVIEW view_now(const GMAP& g, const MAPDATA& m, const TEXBANK& tex)
{
    MAPVIEW v;
    std::copy(tex.slot, tex.slot + TEX_SLOTS, v.slots);
    v.bg = tex.background(m.bg);
    v.mapid = g.mapid;
    v.serial = g.mem->marks.map[g.mapid].serial;
    v.mob_serial = g.mem->marks.map[g.mapid].mob_serial;
    v.tileset = g.mem->tileset;
    v.area = g.bg_rect;
    v.cell_w = g.mob_rect.w;
    v.cell_h = g.mob_rect.h;
    SDL_GetRendererOutputSize(g.renderer, &v.out_w, &v.out_h);
    v.outlines = g.outlines;
    return v;
}

// Equal but for what the map's marks say changed: what a redraw of the marked cells can
// bring up to date.
bool same_but_marked(const MAPVIEW& a, const MAPVIEW& b)
{
    return std::equal(a.slots, a.slots + TEX_SLOTS, b.slots) && a.bg == b.bg && a.mapid == b.mapid &&
           a.tileset == b.tileset && SDL_RectEquals(&a.area, &b.area) && a.cell_w == b.cell_w &&
           a.cell_h == b.cell_h && a.out_w == b.out_w && a.out_h == b.out_h && a.outlines == b.outlines;
}

bool same_mob(const MOBDATA& a, const MOBDATA& b) { return a.id == b.id && a.x == b.x && a.y == b.y; }

// True when the renderer draws unscaled into its whole output, as the editor's window is
// drawn: the layer is made and copied in output pixels, so a caller that scales, clips to
// a viewport or draws into a texture of its own has the map drawn straight instead.
bool plain_output(SDL_Renderer* r)
{
    float sx = 0, sy = 0;
    SDL_RenderGetScale(r, &sx, &sy);
    int w = 0, h = 0;
    SDL_Rect vp{};
    SDL_RenderGetViewport(r, &vp);
    return sx == 1.0f && sy == 1.0f && !SDL_GetRenderTarget(r) && SDL_GetRendererOutputSize(r, &w, &h) == 0 &&
           vp.x == 0 && vp.y == 0 && vp.w == w && vp.h == h && !SDL_RenderIsClipEnabled(r);
}

// r grown to take in `more` as well; an empty rectangle adds nothing.
void add_to(SDL_Rect& r, const SDL_Rect& more)
{
    if (more.w <= 0 || more.h <= 0) return;
    if (r.w <= 0 || r.h <= 0) r = more;
    else SDL_UnionRect(&r, &more, &r);
}

// Coarse cell (c, r) of the kept layer drawn again, as the whole drawing would draw its
// pixels: the clear, the background, its tile (a tile cell has one) and, in list order,
// the mobs whose box meets it, each sprite with its outline over it. The drawing is
// clipped to the cell, and clipped copies of pictures at their drawn size land on the
// pixels of the whole drawing.
void redraw_cell(GMAP& g, const MAPDATA& m, const TEXBANK& tex, int c, int r)
{
    SDL_Renderer* rr = g.renderer;
    const int tw = g.mob_rect.w, th = g.mob_rect.h;
    const SDL_Rect cell = {c * tw, r * th, c < MAP_COLS ? tw : g.bg_rect.w - MAP_COLS * tw,
                           r < MAP_ROWS ? th : g.bg_rect.h - MAP_ROWS * th};
    if (cell.w < 1 || cell.h < 1) return;
    SDL_RenderSetClipRect(rr, &cell);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(rr, &blend);
    SDL_SetRenderDrawBlendMode(rr, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(rr, 0, 0, 0, 255);  // as the layer is cleared
    SDL_RenderFillRect(rr, &cell);
    SDL_SetRenderDrawBlendMode(rr, blend);
    if (SDL_Texture* bg = background_picture(g, tex, m.bg)) SDL_RenderCopy(rr, bg, nullptr, &g.bg_rect);
    if (c < MAP_COLS && r < MAP_ROWS)
        if (SDL_Texture* t = tile_picture(g, tex, g.mem->tileset, m.tile[c][r])) SDL_RenderCopy(rr, t, nullptr, &cell);

    SDL_SetRenderDrawColor(rr, 255, 0, 0, 255);
    const MOBINDEX& index = g.layer_index;
    const size_t k = static_cast<size_t>(r * COARSE_COLS + c);
    for (int i = index.first[k]; i < index.first[k + 1]; ++i) {
        const size_t at = static_cast<size_t>(index.items[static_cast<size_t>(i)]);
        const SDL_Rect& box = g.layer_boxes[at];
        if (SDL_Texture* sp = sprite_picture(g, tex, g.layer_mobs[at].id)) SDL_RenderCopy(rr, sp, nullptr, &box);
        if (g.outlines) {
            SDL_SetRenderDrawBlendMode(rr, SDL_BLENDMODE_NONE);
            SDL_RenderDrawRect(rr, &box);
            SDL_SetRenderDrawBlendMode(rr, blend);
        }
    }
    SDL_RenderSetClipRect(rr, nullptr);
    add_to(g.layer_changed, cell);
    ++g.cell_draws;
}

// Marks the coarse cells the box of a mob at `spot` meets; false when the box reaches out
// of the map area, where the layer also holds pixels that no cell redraw reaches.
bool box_dirties(const GMAP& g, const MOBSPOT& spot, bool* dirty)
{
    const SDL_Rect box = mob_box(g, MOBDATA{0, spot.x, spot.y});
    if (box.x + box.w > g.bg_rect.w || box.y + box.h > g.bg_rect.h) return false;
    const CELLSPAN s = box_cells(box, g.bg_rect);
    for (int r = s.r0; r <= s.r1; ++r)
        for (int c = s.c0; c <= s.c1; ++c) dirty[r * COARSE_COLS + c] = true;
    return true;
}

// The kept layer brought up to date cell by cell from the map's marks: the tile cells
// written since it was drawn, and those that the box of a mob placed, deleted, moved or
// retyped meets (a mob's place in the list moves no other mob's box, nor their order).
// False, with the layer to be drawn whole, when the mark says the whole map, when the mobs
// drawn are capped (a mob more on top pushes one out anywhere below), or when the layer
// cannot be drawn into.
bool redraw_marked_cells(GMAP& g, const MAPDATA& m, const TEXBANK& tex, const std::vector<MOBDATA>& list,
                         size_t first, const MAPMARK& mark)
{
    if (mark.whole) return false;
    bool dirty[COARSE_CELLS] = {};
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y)
            if (mark.cell[x][y]) dirty[y * COARSE_COLS + x] = true;
    if (mark.mob_serial != g.layer_view.mob_serial) {
        if (g.layer_mobs.size() >= static_cast<size_t>(MOB_DRAW_CAP)) return false;
        for (int i = 0; i < mark.spots; ++i)
            if (!box_dirties(g, mark.spot[i], dirty)) return false;
        std::vector<MOBDATA>& now = g.view_mobs;
        now.clear();
        for (size_t i = first; i < list.size(); ++i)
            if (mob_in_view(g, list[i])) now.push_back(list[i]);
        if (now.size() >= static_cast<size_t>(MOB_DRAW_CAP)) return false;
        g.layer_mobs.swap(now);
        g.layer_index.built = false;
    }

    SDL_Texture* target = SDL_GetRenderTarget(g.renderer);
    if (SDL_SetRenderTarget(g.renderer, g.layer) != 0) return false;
    if (!g.layer_index.built) {
        g.layer_boxes.clear();
        for (const MOBDATA& mob : g.layer_mobs)
            g.layer_boxes.push_back(mob_box(g, mob));
        build_mob_index(g.layer_index, g.layer_boxes, g.bg_rect);
    }
    for (int r = 0; r < COARSE_ROWS; ++r)
        for (int c = 0; c < COARSE_COLS; ++c)
            if (dirty[r * COARSE_COLS + c]) redraw_cell(g, m, tex, c, r);
    SDL_SetRenderTarget(g.renderer, target);
    return true;
}

// True when the layer shows the map area as it is now, brought up to date first if
// anything it shows changed. False when no layer is kept: the caller draws the area itself.
// The mob list is walked only for a redraw: a frame with nothing marked reads none of it.
bool layer_ready(GMAP& g, const MAPDATA& m, const TEXBANK* tex, const std::vector<MOBDATA>& list)
{
    if (!g.keep_layer || !tex || !plain_output(g.renderer)) return false;
    const MAPVIEW now = view_now(g, m, *tex);
    if (now.out_w < 1 || now.out_h < 1) return false;
    set_scaled_sizes(g.pics, g.renderer, g.mob_rect.w, g.mob_rect.h, g.bg_rect.w, g.bg_rect.h);
    MAPMARK& mark = g.mem->marks.map[g.mapid];
    if (g.layer_drawn && same_but_marked(now, g.layer_view)) {
        if (now.serial == g.layer_view.serial) return true;  // nothing marked since it was drawn
        if (redraw_marked_cells(g, m, *tex, list, first_drawn(g, list), mark)) {
            g.layer_view = now;
            forget_marked(mark);
            return true;
        }
    }

    int w = 0, h = 0;
    if (g.layer && (SDL_QueryTexture(g.layer, nullptr, nullptr, &w, &h) != 0 || w != now.out_w || h != now.out_h))
        release_layer(g);
    // The window's own format and size: the layer's pixels are blended and clipped
    // exactly as the window's would be.
    if (!g.layer) {
        SDL_Window* window = SDL_RenderGetWindow(g.renderer);
        Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        g.layer = SDL_CreateTexture(g.renderer, format, SDL_TEXTUREACCESS_TARGET, now.out_w, now.out_h);
    }
    SDL_Texture* target = SDL_GetRenderTarget(g.renderer);
    if (!g.layer || SDL_SetRenderTarget(g.renderer, g.layer) != 0) {
        // Drawn straight into the window from now on, without asking again every frame.
        release_layer(g);
        g.keep_layer = false;
        return false;
    }
    g.layer_drawn = false;
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);  // as the window is cleared before the map
    SDL_RenderClear(g.renderer);
    const size_t first = first_drawn(g, list);
    draw_area(g, m, tex, list, first);
    SDL_SetRenderTarget(g.renderer, target);
    g.layer_view = now;
    g.layer_mobs.clear();
    for (size_t i = first; i < list.size(); ++i)
        if (mob_in_view(g, list[i])) g.layer_mobs.push_back(list[i]);
    g.layer_index.built = false;
    g.layer_drawn = true;
    forget_marked(mark);
    g.layer_changed = SDL_Rect{0, 0, now.out_w, now.out_h};
    ++g.full_draws;
    return true;
}

// The part of the kept layer that render() copies to the window: the area and the strips
// right of and below it, where a mob box on its edge reaches; on an uncleared window only
// what the caller does not draw over, which must then be every pixel the clear would have
// set: `clears` says the window is to be cleared first.
SDL_Rect layer_copied(const GMAP& g, bool& clears)
{
    SDL_Rect drawn = {0, 0, std::min(g.bg_rect.w + g.mob_rect.w, g.layer_view.out_w),
                      std::min(g.bg_rect.h + g.mob_rect.h, g.layer_view.out_h)};
    clears = false;
    if (!g.window_cleared) {
        if (g.bg_rect.w < g.layer_view.out_w) drawn.w = std::max(g.bg_rect.w, 0);
        clears = drawn.h < g.layer_view.out_h || drawn.w < g.bg_rect.w;
    }
    return drawn;
}

}  // namespace

bool GMAP::changed_region(const MOBDATA* selected, SDL_Rect& region)
{
    region = SDL_Rect{};
    layer_checked = false;
    if (!mem || mapid < 0 || mapid >= MAP_COUNT || window_cleared) return false;
    const TEXBANK* tex = mem->tex;
    const std::vector<MOBDATA>& list = mem->mobs[mapid];
    const unsigned full_before = full_draws;
    use_scaled = keep_layer && tex && plain_output(renderer);
    const bool ready = layer_ready(*this, mem->map[mapid], tex, list);
    use_scaled = false;
    if (!ready || full_draws != full_before) return false;
    bool clears = false;
    const SDL_Rect drawn = layer_copied(*this, clears);
    if (clears) return false;
    layer_checked = true;

    region = layer_changed;
    const bool sel_on = selected && mob_in_view(*this, *selected);
    const bool was_on = shown_sel_on && mob_in_view(*this, shown_sel);
    if (sel_on != was_on || (sel_on && !(same_mob(*selected, shown_sel)))) {
        if (sel_on) add_to(region, mob_box(*this, *selected));
        if (was_on) add_to(region, mob_box(*this, shown_sel));
    }
    if (!SDL_IntersectRect(&region, &drawn, &region)) region = SDL_Rect{};
    return true;
}

void GMAP::render(MOBDATA* selected)
{
    if (!mem) return;
    // mapid is kept in range by mapid_refresh; a bad value set from outside must
    // still not index the world.
    if (mapid < 0 || mapid >= MAP_COUNT) return;

    // Every lookup goes through the bank's checked accessors: an id read from a file
    // that names no picture gives null and is not copied, like the empty tile.
    const TEXBANK* tex = mem->tex;
    const MAPDATA& m = mem->map[mapid];
    const std::vector<MOBDATA>& list = mem->mobs[mapid];

    // Into the kept layer, and over it, the pictures are copied at their drawn size. A
    // checked layer was found plain before the caller clipped the frame to its region.
    const bool checked = layer_checked;
    layer_checked = false;
    const bool plain = checked || plain_output(renderer);
    use_scaled = keep_layer && tex && plain;
    if (checked || layer_ready(*this, m, tex, list)) {
        bool clears = false;
        const SDL_Rect drawn = layer_copied(*this, clears);
        if (clears) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        if (drawn.w > 0 && drawn.h > 0) SDL_RenderCopy(renderer, layer, &drawn, &drawn);
        layer_changed = SDL_Rect{};
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    } else {
        if (!window_cleared) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        draw_area(*this, m, tex, list, first_drawn(*this, list));
    }

    // Last and on top, wherever it belongs: the view does not look for it in this map.
    // Only a frame of the window counts (a thumbnail draws scaled).
    if (plain) {
        shown_sel_on = selected != nullptr;
        if (selected) shown_sel = *selected;
    }
    if (selected) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 255, 255);
        if (mob_in_view(*this, *selected)) draw_mob(*this, tex, *selected);
        draw_outlines(*this);
    }

    use_scaled = false;
    mob_rect.x = 0;
    mob_rect.y = 0;
}

void GMAP::shown_state(SHOWNKEY& key, const MOBDATA* selected)
{
    // As render() draws: nothing without a world or a map.
    const bool drawn = mem && mapid >= 0 && mapid < MAP_COUNT;
    key.add(drawn);
    if (!drawn) return;
    const TEXBANK* tex = mem->tex;
    const MAPDATA& m = mem->map[mapid];
    key.add(tex != nullptr);
    if (tex) {
        key.add_bytes(tex->slot, sizeof tex->slot);
        key.add(tex->background(m.bg));
    }
    // The map's tiles, background and mobs as its marks count them: a change is marked by
    // whichever writer made it, so nothing of the map need be read here.
    key.add(mapid);
    key.add(mem->marks.map[mapid].serial);
    key.add(mem->tileset);
    key.add(bg_rect);
    key.add(mob_rect.w);
    key.add(mob_rect.h);
    key.add(outlines);
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    key.add(out_w);
    key.add(out_h);
    const bool selected_shown = selected && mob_in_view(*this, *selected);
    key.add(selected_shown);
    if (selected_shown) key.add(*selected);
}
