// map — the map view: which of the 256 maps is current, the layout of the map area
// (the window left of the side panel) and the drawing of the current map every frame.
//
// The world is a torus: every arrow key moves one map and wraps at the grid's edges.
// Mob positions are map pixels, drawn at the map's own scale: the map area's width over a
// map's 640 pixels (GMAP::scale), so that a mob stands on the tile grid at every window
// scale; 1.25, WINDOW_PER_MAP_PX, in the window of the start.
// The layout's conversions are here for every tool: window and map pixels both ways, the
// cell under a point, whether the pointer is over the map area.
//
// A frame draws the tiles one picture at a time and the mob outlines in batches, so a
// driver switches texture once per picture, not once per cell; the order never changes a
// pixel (cells do not overlap, and a batch of outlines is drawn before any sprite that
// could cover one of them). The software renderer keeps the map area's picture between
// frames and copies it until what it shows changes: a change of tiles or of a few mobs
// redraws only the cells the world's writers marked (world_marks.h: the tiles written,
// the boxes of the mobs changed) and so nothing is compared to find them, with the mobs
// over them, which an index by cell names; anything else
// (tile set, background, another map, the layout) draws the picture anew. Into that picture the bank's pictures
// are copied at the size they are drawn at, scaled once per layout. Drawing allocates
// nothing once the largest map was shown.
#pragma once

#include <SDL.h>

#include <vector>

#include "memory.h"
#include "mob_index.h"
#include "scaled_pictures.h"

class DEBUG;
class SHOWNKEY;

constexpr double WINDOW_PER_MAP_PX = 1.25;     // window pixels per map pixel in the window of the start (800 / 640)
constexpr double MOB_FAR = 16777216.0;         // 2^24 window pixels: beyond any window, exact in SDL's floats

// Mobs drawn in one frame at most: the last ones of the map's list (those on top) whose
// box meets the map area. At 20,000 boxes of one tile cell the area is covered some 67
// times over, so what lies below them could show only through gaps they leave; a hand-made
// file of millions of mobs then costs a bounded frame instead of stalling the input.
constexpr int MOB_DRAW_CAP = 20000;

// The codes of mapid_refresh.
enum DIRECTION { DIR_NONE = 0, DIR_UP = 1, DIR_LEFT = 2, DIR_DOWN = 3, DIR_RIGHT = 4 };

struct CELLSIZE {
    int w;  // window pixels
    int h;  // window pixels
};

// One tile cell of a map area of area_w × area_h window pixels. Integer cells: the strip
// the divisions leave at the right and bottom shows only the background. The map view,
// the brush and the panel's cursor all find their cells with this.
inline CELLSIZE tile_cell(int area_w, int area_h) { return CELLSIZE{area_w / MAP_COLS, area_h / MAP_ROWS}; }

// The cell under a window point in a grid of cells laid from the window's top-left corner.
// Two roundings, because two fields keep different ones: the panel's cursor floors, so a
// point one pixel left of the grid is in column -1; the brush truncates, so it is in column
// 0 there, and only the point's sign tells it from one over the first column.
struct GRIDCELL {
    int  x       = -1;     // column: the point's x over the cell width, floored; any int
    int  y       = -1;     // row: the point's y over the cell height, floored; any int
    int  trunc_x = -1;     // column with the division truncated toward zero instead
    int  trunc_y = -1;     // row with the division truncated toward zero instead
    bool on      = false;  // the cell is one of the grid's cols × rows
};

// The cell of `cell` window pixels under (x, y) in a grid of cols × rows. A cell size
// below one pixel holds no point: every field keeps its default.
GRIDCELL grid_cell(int x, int y, CELLSIZE cell, int cols, int rows);

// The tile cell under a window point of the map area of `cell`-sized tiles: on the map
// implies over the map area, left of the panel.
inline GRIDCELL tile_under(int x, int y, CELLSIZE cell) { return grid_cell(x, y, cell, MAP_COLS, MAP_ROWS); }

// The map area's width: the window left of the side panel, pixels.
inline int map_area_w(int win_w, int panel_w) { return win_w - panel_w; }

// Whether a pointer at window column x is over the map area, left of the panel of a window
// win_w wide, rather than over the panel: the test of the modes' tools and the tile pick.
inline bool pointer_over_map(int x, int win_w, int panel_w) { return x < map_area_w(win_w, panel_w); }

// Window pixels per map pixel of a map area area_w window pixels wide: 1, 1.25, 1.5 and
// 2.25 at the four window scales, each exact in a double.
inline double map_scale(int area_w) { return area_w / static_cast<double>(MAP_PX_W); }

// Window coordinate of a mob's map coordinate: the product by `scale` (window pixels per
// map pixel, GMAP::scale) truncated toward zero, pinned at ±MOB_FAR for a product beyond
// any window.
int map_to_window(int map_px, double scale = WINDOW_PER_MAP_PX);

// Map coordinate of a window coordinate, before any rounding.
inline double window_to_map_exact(double window_px, double scale = WINDOW_PER_MAP_PX) { return window_px / scale; }

// Map coordinate of a window coordinate plus `offset` map pixels, truncated toward zero
// after the offset is added: the hit test's point with 0, the corner of a box centred on
// the pointer with minus half its side. Fits an int for every int and offset in ±2^28.
inline int window_to_map(int window_px, int offset = 0, double scale = WINDOW_PER_MAP_PX)
{
    return static_cast<int>(window_to_map_exact(window_px, scale) + offset);
}

// What a kept picture of the map area was drawn from. The bank's pictures never change
// once loaded, so equal views (and equal mob lists) draw equal pixels.
struct MAPVIEW {
    SDL_Texture* slots[TEX_SLOTS] = {};  // the bank's tile and sprite pictures
    SDL_Texture* bg       = nullptr;     // the background picture drawn
    int          mapid    = -1;          // the map drawn, 0..255; -1: none
    Uint64       serial   = 0;           // its MAPMARK::serial when drawn
    Uint64       mob_serial = 0;         // its MAPMARK::mob_serial when drawn
    int          tileset  = 0;           // the tile set drawn
    SDL_Rect     area     = {};          // bg_rect
    int          cell_w   = 0;           // mob_rect.w, window pixels
    int          cell_h   = 0;           // mob_rect.h, window pixels
    int          out_w    = 0;           // the renderer's output width, pixels
    int          out_h    = 0;           // the renderer's output height, pixels
    bool         outlines = true;        // GMAP::outlines
};

// The map-pixel positions (a mob's x and y) whose box meets the map area: x in
// x_lo..x_hi and y in y_lo..y_hi; a range with lo > hi is empty.
struct VIEWSPAN {
    int x_lo = 0, x_hi = -1;  // map pixels
    int y_lo = 0, y_hi = -1;  // map pixels
};

class GMAP {
public:
    SDL_Renderer* renderer = nullptr;      // the window's renderer; borrowed
    MEMORY*       mem      = nullptr;      // the world and its texture bank; borrowed
    DEBUG*        debug    = nullptr;      // the debug log; borrowed
    int           mapid    = 0;            // current map 0..255 (16 × column + row)
    SDL_Rect      bg_rect  = {};           // background destination: the whole map area
    double        scale    = WINDOW_PER_MAP_PX;  // window pixels per map pixel: map_scale of the area; set with the layout
    SDL_Rect      tile_rect[MAP_COLS][MAP_ROWS] = {};  // cell of tile [column][row], window pixels
    SDL_Rect      mob_rect = {};           // scratch box of one mob; x, y are 0 between frames
    bool          outlines = true;         // false: mobs without outlines, as the game shows them
    VIEWSPAN      view     = {};           // mob positions in view; set with the layout
    // True: the window was cleared before render(). False: render() sets every pixel of the
    // window that the caller does not draw over afterwards, which is all right of the map
    // area (the panel): the kept layer is copied over the clear's part, or the window is
    // cleared first when it cannot be.
    bool          window_cleared = true;

    // Scratch of render(), kept so that a frame allocates nothing.
    SDL_Rect      tile_cells[MAP_COLS * MAP_ROWS] = {};  // the map's drawn cells, grouped by tile id
    int           tile_first[TILE_TYPES + 1] = {};       // id t's cells: tile_cells[tile_first[t] .. tile_first[t + 1])
    std::vector<SDL_Rect> outline_rects;   // outlines gathered, not yet drawn; capacity kept between frames
    // Outline batch whose boxes last touched each coarse cell (the tile cells, and those of
    // the remainder strips), seen in the map area only: a sprite over a cell of the batch
    // being gathered has the batch drawn first.
    Uint32        outline_mark[(MAP_COLS + 1) * (MAP_ROWS + 1)] = {};
    Uint32        outline_batch = 1;       // number of the batch being gathered; never 0

    // The map area's picture (background, tiles, mobs; not the selected mob), kept by the
    // software renderer, for which copying it costs a fraction of drawing it. Other
    // renderers draw the map every frame.
    bool                 keep_layer  = false;    // set by init_gmap: a software renderer with target textures
    SDL_Texture*         layer       = nullptr;  // target of the renderer's output size; owned
    bool                 layer_drawn = false;    // layer shows layer_view and layer_mobs
    MAPVIEW              layer_view  = {};       // what layer was drawn from
    std::vector<MOBDATA> layer_mobs;             // the mobs it shows (in view, under the cap), in list order
    SCALEDPICS           pics;                   // the bank's pictures at the layer's sizes
    MOBINDEX             layer_index;            // layer_mobs by coarse cell; built at the first cell redraw
    std::vector<SDL_Rect> layer_boxes;           // scratch of the index: the boxes of layer_mobs
    std::vector<MOBDATA> view_mobs;              // scratch: the mobs in view now, after a mob change
    bool                 use_scaled  = false;    // the drawing in progress copies from pics
    unsigned             full_draws  = 0;        // times the layer was drawn whole: a seam for tests
    // Where the window's last frame is kept (see changed_region): what changed since render()
    // last copied the layer to the window.
    SDL_Rect             layer_changed = {};     // layer pixels drawn again since then; w 0: none
    bool                 layer_checked = false;  // the layer is up to date for this frame: render() need not look
    bool                 shown_sel_on  = false;  // render() drew a selected mob
    MOBDATA              shown_sel     = {};     // the selected mob it drew, when shown_sel_on
    unsigned             cell_draws  = 0;        // cells drawn again into a kept layer: a seam for tests

    GMAP() = default;
    ~GMAP();  // releases the layer; the renderer must still exist
    GMAP(const GMAP&) = delete;
    GMAP& operator=(const GMAP&) = delete;

    // Also releases a layer of an earlier renderer, which must still exist.
    void init_gmap(SDL_Renderer* renderer, MEMORY* mem, DEBUG* debug);
    // direction: a DIRECTION; DIR_NONE and other codes do nothing.
    void mapid_refresh(int direction);
    // Window width and height and panel width in pixels; integer cell sizes.
    void update_size(int width, int height, int panel_width);
    // Draws background, tiles, mobs (red outlines, unless `outlines` is false) and
    // `selected` (blue) if not null, wherever it belongs, last. Ids that name no picture
    // draw nothing; a mob of an unknown type still gets its outline. Mobs whose box lies
    // wholly outside the map area are not drawn, nor those below the MOB_DRAW_CAP topmost
    // of the rest; `selected` always is, when in view. Leaves mob_rect.x, .y at 0.
    void render(MOBDATA* selected);
    // For a frame drawn over the last one, which the window kept: brings the kept layer up
    // to date and sets `region` to the window pixels where render(selected) would now draw
    // differently from its last call (w 0: none), and marks the layer checked for this
    // frame's render(), which the caller then clips to the region. False when the frame is
    // to be drawn whole: no kept layer, the layer drawn whole, or a render() that clears.
    bool changed_region(const MOBDATA* selected, SDL_Rect& region);
    // The map view's record of what render(selected) would draw now (see frame_state.h).
    void shown_state(SHOWNKEY& key, const MOBDATA* selected);
};
