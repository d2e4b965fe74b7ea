// overlay_palette — the tile palette's layout and drawing.
#include "overlay_palette.h"

#include <algorithm>
#include <string>

#include "memory.h"

// Lays the tile ids out in a centred grid, finds the id under a pixel and draws the palette.
// Drawing and hit-testing both work from a PALETTELAYOUT, so a click matches the picture only when
// both use the layout of the same area. palette_render also fills the label textures on first use
// and drops them when the font changes.
static_assert(PALETTE_COLS * PALETTE_ROWS >= TILE_TYPES, "the palette grid holds every tile id");

PALETTELAYOUT palette_layout(int area_w, int area_h)
{
    PALETTELAYOUT l;
    // The tighter direction sets the side: 800 × 600 gives min(72, 100) = 72, with x0 = 4 and y0 =
    // 84.
    l.cell = std::max(0, std::min(area_w / PALETTE_COLS, area_h / PALETTE_ROWS));
    l.x0 = (area_w - l.cell * PALETTE_COLS) / 2;
    l.y0 = (area_h - l.cell * PALETTE_ROWS) / 2;
    return l;
}

SDL_Rect palette_cell(const PALETTELAYOUT& l, int id)
{
    return SDL_Rect{l.x0 + (id % PALETTE_COLS) * l.cell, l.y0 + (id / PALETTE_COLS) * l.cell, l.cell, l.cell};
}

int palette_id_at(const PALETTELAYOUT& l, int x, int y)
{
    // Division truncates toward zero, so without these tests a pixel just left of the grid would
    // count as column 0; a zero cell would divide by zero.
    if (l.cell <= 0 || x < l.x0 || y < l.y0) return -1;
    const int col = (x - l.x0) / l.cell, row = (y - l.y0) / l.cell;
    if (col >= PALETTE_COLS || row >= PALETTE_ROWS) return -1;
    const int id = row * PALETTE_COLS + col;
    // The last row has places for ids 55 to 65, but tiles end at 60.
    return id < TILE_TYPES ? id : -1;
}

void PALETTELABELS::free_labels()
{
    // By reference, so that each slot really becomes null and is rendered again.
    for (SDL_Texture*& t : tex) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    font = nullptr;
}

// Draws nested outlines inward, so the frame stays inside its cell.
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
    if (labels.font != font) labels.free_labels();
    labels.font = font;

    // The picture fills the cell less a margin and the label's strip below it.
    const int margin = std::max(1, l.cell / 12);
    const int label_h = font ? TTF_FontHeight(font) : 0;
    // A 72-pixel cell with a 15-pixel label has margin 6 and side 72 - 12 - 15 = 45.
    const int side = std::max(1, std::min(l.cell - 2 * margin, l.cell - 2 * margin - label_h));
    for (int id = 0; id < TILE_TYPES; ++id) {
        const SDL_Rect c = palette_cell(l, id);
        SDL_SetRenderDrawColor(r, 60, 60, 75, 255);
        const SDL_Rect well{c.x + (c.w - side) / 2, c.y + margin, side, side};
        SDL_RenderFillRect(r, &well);
        if (SDL_Texture* t = bank ? bank->tile(tileset, id) : nullptr) SDL_RenderCopy(r, t, nullptr, &well);
        // A label that failed stays null and is tried again at the next drawing.
        if (font && !labels.tex[id]) {
            const std::string text = std::to_string(id);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{230, 230, 230, 255})) {
                labels.tex[id] = SDL_CreateTextureFromSurface(r, s);
                SDL_FreeSurface(s);
            }
        }
        if (labels.tex[id]) {
            int w = 0, h = 0;
            SDL_QueryTexture(labels.tex[id], nullptr, nullptr, &w, &h);
            const SDL_Rect at{c.x + (c.w - w) / 2, well.y + well.h, w, h};
            SDL_RenderCopy(r, labels.tex[id], nullptr, &at);
        }
        if (id == hover) {
            SDL_SetRenderDrawColor(r, 255, 255, 255, 60);
            SDL_RenderFillRect(r, &c);
        }
        if (id == selected) {
            SDL_SetRenderDrawColor(r, 255, 210, 0, 255);
            frame(r, c, std::max(2, l.cell / 24));
        }
    }
}
