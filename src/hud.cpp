// hud — the side panel: its font, where the pointer is, the eight text lines, drawing.
//
// Index
//   Font
//   Pointer and layout
//   Text lines
//   Drawing
#include "hud.h"

#include <cmath>

#include "frame_state.h"
#include "map.h"
#include "memory.h"
#include "prog_support.h"
#include "shared_context.h"

//-----------------------------------------------------------------------------
// Font
//-----------------------------------------------------------------------------

// A missing font must not stop the editor: the panel goes on without text. The user
// hears of it once, not on every reopen.
static void open_font(HUD& hud, int size)
{
    hud.fnt_open_size = size;
    const std::string path = font_path(hud.data && hud.data->mem ? hud.data->mem->data_dir : DATA_DIR);
    hud.font = TTF_OpenFont(path.c_str(), size);
    if (hud.font || hud.font_missing_logged) return;
    hud.font_missing_logged = true;
    if (hud.data && hud.data->debug)
        hud.data->debug->debug("panel font: cannot open " + path + " (" + TTF_GetError() +
                               "): the panel is drawn without text");
}

void HUD::init_hud(PRGDATA* d)
{
    TTF_Init();
    // data first: a font that cannot be opened is logged through it.
    data = d;
    renderer = d ? d->renderer : nullptr;
    open_font(*this, PANEL_FONT_PT);

    panel_w = START_PANEL_W;
    win_w = START_WIN_W;
    win_h = START_WIN_H;
    fnt_step = 1;
    fnt_size = 14;
    cur_x = 0;
    cur_y = 0;
    mouse_x = 0;
    mouse_y = 0;
    select = 0;
    prescale = true;
    color = SDL_Color{255, 255, 255, 255};
    set_cursor_size();
    layout();
    init_texts();
}

void HUD::resetFNT()
{
    fnt_step += 1;
    if (fnt_step > 3) fnt_step = 0;
    if (font) TTF_CloseFont(font);
    font = nullptr;
    open_font(*this, static_cast<int>((std::pow(2.0, fnt_step) - 1.0) * 2.0 + 13.0));
}

void HUD::set_size(int w, int h, int panel)
{
    panel_w = panel;
    win_w = w;
    win_h = h;
    resetFNT();
    set_cursor_size();
}

void HUD::set_cursor_size()
{
    const CELLSIZE cell = tile_cell(map_area_w(win_w, panel_w), win_h);
    cursor.w = cell.w;
    cursor.h = cell.h;
}

//-----------------------------------------------------------------------------
// Pointer and layout
//-----------------------------------------------------------------------------

void HUD::locate_pointer(int x, int y)
{
    mouse_x = x;
    mouse_y = y;
    const int tw = cursor.w, th = cursor.h;
    // Floored: a pointer one pixel left of the window is in column -1, not in column 0.
    const GRIDCELL cell = tile_under(mouse_x, mouse_y, CELLSIZE{tw, th});
    cur_x = cell.x;
    cur_y = cell.y;
    if (tw < 1 || th < 1) {
        cursor.x = 0;
        cursor.y = 0;
        return;
    }
    cursor.x = cur_x * tw;
    cursor.y = cur_y * th;
}

static bool map_exists(const PRGDATA* data)
{
    return data && data->mem && data->gmap && data->gmap->mapid >= 0 && data->gmap->mapid < MAP_COUNT;
}

bool HUD::pointer_on_grid() const
{
    if (cursor.w < 1 || cursor.h < 1) return false;
    if (!pointer_over_map(mouse_x, win_w, panel_w)) return false;
    if (cur_x < 0 || cur_x >= MAP_COLS || cur_y < 0 || cur_y >= MAP_ROWS) return false;
    return map_exists(data);
}

void HUD::layout()
{
    const int W = win_w, H = win_h, P = panel_w;
    const int pw = (5 * cursor.w) / 2, ph = (5 * cursor.h) / 2;
    border = SDL_Rect{W - P, 0, P, H};
    inner = SDL_Rect{W - P + 4, 4, P - 8, H - 8};
    cur_rect = SDL_Rect{W - pw - 3, H - ph - 3, pw, ph};
    sel_rect = SDL_Rect{W - pw - 3, ph + 100, pw, ph};
}

//-----------------------------------------------------------------------------
// Text lines
//-----------------------------------------------------------------------------

void HUD::init_texts()
{
    for (TEXT& t : texts) {
        t.tex = nullptr;
        t.shown.clear();
        t.shown_size = 0;
    }
    update_texts();
}

static void release_line(TEXT& t)
{
    if (t.tex) SDL_DestroyTexture(t.tex);
    t.tex = nullptr;
    t.shown.clear();
    t.shown_size = 0;
}

void HUD::compose_texts()
{
    const int W = win_w, H = win_h, P = panel_w, F = fnt_size;
    const int m = data && data->gmap ? data->gmap->mapid : 0;
    const int X = W - P + W / 125;
    MEMORY* mem = data ? data->mem : nullptr;
    const bool on_grid = pointer_on_grid();

    const std::string unknown = "?";
    // Top to bottom as the panel shows them; `line` is the slot in texts[].
    const struct {
        int         line;
        std::string str;
        int         x, y;  // top-left, window pixels
    } lines[8] = {
        {1, "Map " + NTS(m), X, W / 125},
        {4, "X:" + NTS(grid_column(m)) + " Y:" + NTS(grid_row(m)), X, (12 * W) / 1000 + F},
        {0, "BG ID: " + (map_exists(data) ? NTS(mem->map[m].bg) : unknown), X, (16 * W) / 1000 + 2 * F},
        {6, "Select: " + NTS(select), W - P + 8, 10 * F + 40},
        {7, on_grid ? "L: " + NTS(map_file_line(m, cur_x, cur_y)) : "L: unknown", X, 33 * F + (12 * W) / 1000},
        {2, "ID:" + (on_grid ? NTS(mem->get_texID(m, cur_x, cur_y)) : unknown), X, H - 3 * F - 18},
        {3, "X:" + (on_grid ? NTS(cur_x) : unknown), X, H - 2 * F - 12},
        {5, "Y:" + (on_grid ? NTS(cur_y) : unknown), X, H - F - 6},
    };
    for (const auto& l : lines) {
        texts[l.line].str = l.str;
        texts[l.line].rect.x = l.x;
        texts[l.line].rect.y = l.y;
    }
}

void HUD::update_texts()
{
    compose_texts();
    for (TEXT& t : texts) {
        // A kept line still has the size it was measured at.
        if (font && t.tex && t.shown_size == fnt_open_size && t.shown == t.str) continue;
        // Without a font the line has no picture; the old one would show a text that is
        // no longer true.
        release_line(t);
        t.rect.w = 0;
        t.rect.h = 0;
        if (!font) continue;
        TTF_SizeText(font, t.str.c_str(), &t.rect.w, &t.rect.h);
        SDL_Surface* surface = TTF_RenderText_Solid(font, t.str.c_str(), color);
        t.tex = surface && renderer ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
        if (surface) SDL_FreeSurface(surface);
        if (t.tex) {
            t.shown = t.str;
            t.shown_size = fnt_open_size;
        }
    }
}

void HUD::delete_texts()
{
    for (TEXT& t : texts) release_line(t);
}

//-----------------------------------------------------------------------------
// Drawing
//-----------------------------------------------------------------------------

void HUD::rend_cursor()
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    locate_pointer(x, y);
    // Off the grid there is no cell to tint: over the panel the fills would cover it
    // anyway, and in a leftover strip or outside the window it would mark a cell that
    // does not exist.
    shown_cursor = SDL_Rect{};
    if (pointer_on_grid()) {
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 128);
        SDL_RenderFillRect(renderer, &cursor);
        shown_cursor = cursor;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
}

// The picture of tile `id` in the current set, or null when the id names none.
static SDL_Texture* tile_picture(const PRGDATA* data, int id)
{
    if (!data || !data->mem || !data->mem->tex) return nullptr;
    return data->mem->tex->tile(data->mem->tileset, id);
}

// A preview copies its picture unscaled from a copy scaled once, where that lands on the
// pixels a scaled copy would: the software renderer, drawing at its own scale into its
// output. Elsewhere (a GPU scales for nothing; a render scale would scale the copy again)
// the picture is scaled as it is drawn.
static bool previews_prescaled(SDL_Renderer* r)
{
    SDL_RendererInfo info{};
    float sx = 0, sy = 0;
    SDL_RenderGetScale(r, &sx, &sy);
    return r && SDL_GetRendererInfo(r, &info) == 0 && info.name && SDL_strcmp(info.name, "software") == 0 &&
           (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 && sx == 1.0f && sy == 1.0f && !SDL_GetRenderTarget(r);
}

static SDL_Texture* preview_picture(HUD& hud, int id, bool prescaled)
{
    SDL_Texture* p = tile_picture(hud.data, id);
    if (!p || !prescaled) return p;
    return scaled_slot(hud.previews, TEXBANK::tile_slot(hud.data->mem->tileset, id), p);
}

namespace {

// The pictures the previews copy now (their bank's, whichever copy is drawn).
SDL_Texture* hovered_picture(const HUD& hud)
{
    return hud.pointer_on_grid() ? tile_picture(hud.data, hud.data->mem->get_texID(hud.data->gmap->mapid, hud.cur_x, hud.cur_y))
                                 : nullptr;
}

void add_part(SDL_Rect (&parts)[PANEL_PARTS_MAX], int& n, SDL_Rect r)
{
    if (r.w <= 0 || r.h <= 0 || n >= PANEL_PARTS_MAX) return;
    parts[n++] = r;
}

}  // namespace

int HUD::changed_parts(SDL_Rect (&parts)[PANEL_PARTS_MAX])
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    locate_pointer(x, y);
    layout();
    const PANELSHOWN& was = on_screen;
    if (!was.valid || !SDL_RectEquals(&was.border, &border) || !SDL_RectEquals(&was.inner, &inner) ||
        !SDL_RectEquals(&was.cur_rect, &cur_rect) || !SDL_RectEquals(&was.sel_rect, &sel_rect) || was.font != font ||
        was.font_size != fnt_open_size)
        return -1;
    update_texts();
    int n = 0;
    if (hovered_picture(*this) != was.hovered) add_part(parts, n, cur_rect);
    if (tile_picture(data, select) != was.selected) add_part(parts, n, sel_rect);
    for (int i = 0; i < PANEL_LINES; ++i) {
        const TEXT& t = texts[i];
        if (t.str == was.text[i] && SDL_RectEquals(&t.rect, &was.line[i])) continue;
        SDL_Rect both = t.rect;
        if (was.line[i].w > 0 && was.line[i].h > 0) {
            if (both.w > 0 && both.h > 0) SDL_UnionRect(&both, &was.line[i], &both);
            else both = was.line[i];
        }
        add_part(parts, n, both);
    }
    return n;
}

void HUD::presented()
{
    PANELSHOWN& s = on_screen;
    s.valid = true;
    s.border = border;
    s.inner = inner;
    s.cur_rect = cur_rect;
    s.sel_rect = sel_rect;
    s.font = font;
    s.font_size = fnt_open_size;
    s.hovered = hovered_picture(*this);
    s.selected = tile_picture(data, select);
    for (int i = 0; i < PANEL_LINES; ++i) {
        s.line[i] = texts[i].rect;
        s.text[i] = texts[i].str;  // the room stays: a steady frame allocates nothing
    }
}

void HUD::render()
{
    rend_cursor();
    layout();
    const bool prescaled = prescale && previews_prescaled(renderer);
    if (prescaled) set_scaled_sizes(previews, renderer, cur_rect.w, cur_rect.h, 0, 0);

    // The fills are opaque, and blending at alpha 255 gives the fill colour itself: drawn
    // without blending, a software renderer fills them whole rather than pixel by pixel.
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    // Red is filled only where the grey does not cover it: the same pixels, for half of
    // the panel's writes.
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    if (inner.w > 0 && inner.h > 0) {
        const SDL_Rect margin[4] = {
            {border.x, border.y, border.w, inner.y - border.y},                                      // top
            {border.x, inner.y + inner.h, border.w, border.y + border.h - inner.y - inner.h},        // bottom
            {border.x, inner.y, inner.x - border.x, inner.h},                                        // left
            {inner.x + inner.w, inner.y, border.x + border.w - inner.x - inner.w, inner.h},          // right
        };
        SDL_RenderFillRects(renderer, margin, 4);
    } else {
        SDL_RenderFillRect(renderer, &border);
    }
    SDL_SetRenderDrawColor(renderer, 80, 80, 80, 255);
    SDL_RenderFillRect(renderer, &inner);
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);

    if (pointer_on_grid()) {
        SDL_Texture* hovered =
            preview_picture(*this, data->mem->get_texID(data->gmap->mapid, cur_x, cur_y), prescaled);
        if (hovered) SDL_RenderCopy(renderer, hovered, nullptr, &cur_rect);
    }
    SDL_Texture* selected = preview_picture(*this, select, prescaled);
    if (selected) SDL_RenderCopy(renderer, selected, nullptr, &sel_rect);
    SDL_RenderDrawRect(renderer, &cur_rect);
    SDL_RenderDrawRect(renderer, &sel_rect);

    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    update_texts();
    for (TEXT& t : texts)
        if (t.tex) SDL_RenderCopy(renderer, t.tex, nullptr, &t.rect);
}

void HUD::shown_state(SHOWNKEY& key)
{
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    locate_pointer(x, y);
    layout();
    compose_texts();
    const bool on_grid = pointer_on_grid();
    key.add(on_grid);
    if (on_grid) {
        key.add(cursor);
        key.add(tile_picture(data, data->mem->get_texID(data->gmap->mapid, cur_x, cur_y)));
    }
    key.add(tile_picture(data, select));
    key.add(border);
    key.add(inner);
    key.add(cur_rect);
    key.add(sel_rect);
    key.add(font);
    key.add(fnt_open_size);
    for (const TEXT& t : texts) {
        key.add(t.rect.x);
        key.add(t.rect.y);
        key.add_range(t.str.data(), t.str.size());
    }
}

void HUD::close_hud()
{
    delete_texts();
    release_scaled(previews);
    if (font) TTF_CloseFont(font);
    font = nullptr;
    TTF_Quit();
}
