// overlay_palette — the tile palette's layout and drawing.
#include "overlay_palette.h"

#include <algorithm>
#include <string>

#include "memory.h"

static_assert(PALETTE_COLS * PALETTE_ROWS >= TILE_TYPES, "the palette grid holds every tile id");

static_assert(PALETTE_COLS >= MOB_TYPES, "one row holds every mob type");

// Rounds up, so a part-filled last row counts: 61 ids give 71 / 11 = 6 rows, 11 give 21 / 11 = 1.
static int rows_of(int count) { return (count + PALETTE_COLS - 1) / PALETTE_COLS; }

PALETTELAYOUT palette_layout(int area_w, int area_h, PALETTEKIND kind)
{
    PALETTELAYOUT l;
    l.count = kind == PALETTEKIND::MOBS ? MOB_TYPES : TILE_TYPES;
    // The mobs' row keeps the tiles' cell size: the same pictures at the same size.
    l.cell = std::max(0, std::min(area_w / PALETTE_COLS, area_h / PALETTE_ROWS));
    // What the whole cells leave over is split between both sides. An area of 800 × 480 gives
    // cells of min(72, 80) = 72 and x0 = 4; y0 is 24 for the tiles' six rows and 204 for the mobs'
    // one.
    l.x0 = (area_w - l.cell * PALETTE_COLS) / 2;
    l.y0 = (area_h - l.cell * rows_of(l.count)) / 2;
    return l;
}

// The inverse of palette_id_at; id 13 lies in column 2, row 1. The id is not checked against the
// count.
SDL_Rect palette_cell(const PALETTELAYOUT& l, int id)
{
    return SDL_Rect{l.x0 + (id % PALETTE_COLS) * l.cell, l.y0 + (id / PALETTE_COLS) * l.cell, l.cell, l.cell};
}

int palette_id_at(const PALETTELAYOUT& l, int x, int y)
{
    // Tested before dividing: a cell of 0 would divide by zero, and a pixel just left of or above
    // the grid would round towards zero into the first column or row.
    if (l.cell <= 0 || x < l.x0 || y < l.y0) return -1;
    const int col = (x - l.x0) / l.cell, row = (y - l.y0) / l.cell;
    // Without the column test, a pixel right of the grid would count as column 11 and name the
    // first id of the next row.
    if (col >= PALETTE_COLS || row >= rows_of(l.count)) return -1;
    const int id = row * PALETTE_COLS + col;
    // The tiles' last row is part empty: row 5, column 6 would be id 61, so it gives -1.
    return id < l.count ? id : -1;
}

void PALETTELABELS::free_labels()
{
    for (SDL_Texture*& t : tex) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (zero) SDL_DestroyTexture(zero);
    zero = nullptr;
    font = nullptr;
}

// Nested one-pixel outlines, each inside the last, so the frame stays within its cell. `box` is a
// copy, free to shrink.
static void frame(SDL_Renderer* r, SDL_Rect box, int width)
{
    for (int i = 0; i < width; ++i) {
        SDL_RenderDrawRect(r, &box);
        box.x += 1;
        box.y += 1;
        box.w -= 2;
        box.h -= 2;
    }
}

void palette_render(SDL_Renderer* r, const TEXBANK* bank, int tileset, int selected, int hover,
                    const PALETTELAYOUT& l, int area_w, int area_h, TTF_Font* font, PALETTELABELS& labels)
{
    SDL_SetRenderDrawColor(r, 20, 20, 30, 255);
    const SDL_Rect area{0, 0, area_w, area_h};
    SDL_RenderFillRect(r, &area);
    if (l.cell <= 0) return;
    // Labels depend on the font alone, so they outlast a change of tile set or palette.
    if (labels.font != font) labels.free_labels();
    labels.font = font;

    // The picture fills the cell less a margin and the label's strip below it.
    const int margin = std::max(1, l.cell / 12);
    const int label_h = font ? TTF_FontHeight(font) : 0;
    // A cell of 72 has a margin of 6; with a label 16 high the picture's side is 72 - 12 - 16 =
    // 44.
    const int side = std::max(1, std::min(l.cell - 2 * margin, l.cell - 2 * margin - label_h));
    const bool mobs = l.count == MOB_TYPES;
    for (int id = 0; id < l.count; ++id) {
        const SDL_Rect c = palette_cell(l, id);
        SDL_SetRenderDrawColor(r, 60, 60, 75, 255);
        const SDL_Rect well{c.x + (c.w - side) / 2, c.y + margin, side, side};
        SDL_RenderFillRect(r, &well);
        SDL_Texture* t = !bank ? nullptr : mobs ? bank->sprite(id) : bank->tile(tileset, id);
        if (t) SDL_RenderCopy(r, t, nullptr, &well);
        if (!mobs && id == 0) {
            // The empty tile is what the brush paints to erase: a cross says so, as its label does.
            SDL_SetRenderDrawColor(r, 230, 90, 90, 255);
            SDL_RenderDrawLine(r, well.x + 2, well.y + 2, well.x + well.w - 3, well.y + well.h - 3);
            SDL_RenderDrawLine(r, well.x + well.w - 3, well.y + 2, well.x + 2, well.y + well.h - 3);
        }
        // Both palettes share the labels of ids 1 to 10; id 0 needs two, as only the tiles' says
        // eraser. A label that failed to render stays null and is tried again at the next drawing.
        SDL_Texture*& label = mobs && id == 0 ? labels.zero : labels.tex[id];
        if (font && !label) {
            const std::string text = id == 0 && !mobs ? "0 eraser" : std::to_string(id);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{230, 230, 230, 255})) {
                label = SDL_CreateTextureFromSurface(r, s);
                SDL_FreeSurface(s);
            }
        }
        if (label) {
            int w = 0, h = 0;
            SDL_QueryTexture(label, nullptr, nullptr, &w, &h);
            const SDL_Rect at{c.x + (c.w - w) / 2, well.y + well.h, w, h};
            SDL_RenderCopy(r, label, nullptr, &at);
        }
        if (id == hover) {
            SDL_SetRenderDrawColor(r, 255, 255, 255, 60);
            SDL_RenderFillRect(r, &c);
        }
        // Drawn last in the cell, so that neither picture nor hover light covers the frame.
        if (id == selected) {
            SDL_SetRenderDrawColor(r, 255, 210, 0, 255);
            frame(r, c, std::max(2, l.cell / 24));
        }
    }
}
