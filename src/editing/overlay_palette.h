// overlay_palette — the palettes: every tile id 0..60 of the current tile set (Map mode),
// or the 11 mob types' pictures (Mob mode), in a grid of square cells over the map area,
// each with its id below it (tile 0 named the eraser), the selected one framed and the one
// under the pointer lit. The layout is plain arithmetic, tested
// without a window; the id labels are rendered once and kept.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include "memory.h"

constexpr int PALETTE_COLS = 11;  // cells per row; 11 × 6 = 66 places for the 61 ids
constexpr int PALETTE_ROWS = 6;   // rows of cells

// Which palette: the tiles' or the mob types'.
enum class PALETTEKIND { TILES, MOBS };

struct PALETTELAYOUT {
    int cell  = 0;           // side of a cell, window pixels; 0: the area is too small for a palette
    int x0    = 0;           // left edge of the grid, window pixels
    int y0    = 0;           // top edge of the grid, window pixels
    int count = TILE_TYPES;  // ids in the grid: TILE_TYPES or MOB_TYPES
};

// The grid centred in a map area of area_w × area_h window pixels: the tiles' 11 × 6, or
// the mob types' one row of 11.
PALETTELAYOUT palette_layout(int area_w, int area_h, PALETTEKIND kind = PALETTEKIND::TILES);
// Cell of id `id`, row by row from the top-left.
SDL_Rect palette_cell(const PALETTELAYOUT& l, int id);
// The id whose cell holds window pixel (x, y); -1 for none.
int palette_id_at(const PALETTELAYOUT& l, int x, int y);

// The 61 id labels, rendered from `font` when first drawn; owned.
struct PALETTELABELS {
    TTF_Font*    font = nullptr;  // the font they were rendered with; borrowed
    SDL_Texture* tex[TILE_TYPES] = {};  // label of id i ("0 eraser" for the empty tile); null until rendered
    SDL_Texture* zero = nullptr;        // a plain "0", for mob type 0; null until rendered
    void free_labels();
};

// The tiles of `tileset`, or with a layout of MOB_TYPES the mob types' pictures.
void palette_render(SDL_Renderer* r, const TEXBANK* bank, int tileset, int selected, int hover,
                    const PALETTELAYOUT& l, int area_w, int area_h, TTF_Font* font, PALETTELABELS& labels);
