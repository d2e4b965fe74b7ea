// hud — the side panel right of the map: map number and grid position, background,
// selected tile, the tile under the pointer with its column, row and map-file line,
// two enlarged tile previews, and the half-transparent highlight of the hovered cell.
//
// The panel recomposes its eight lines every frame from the current map, the world, the
// selection and its own pointer sample; it keeps no copy of the world. A line is rendered
// from the font again only when its text or the font size changed since it was drawn.
// On the software renderer the previews copy tile pictures scaled once per layout to the
// preview size, not scaled at every draw; the pixels are the same either way.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "scaled_pictures.h"

class PRGDATA;
class SHOWNKEY;

constexpr int PANEL_FONT_PT = 14;  // point size the panel font opens at
constexpr int PANEL_LINES   = 8;   // text lines of the panel
// Rectangles a panel changed in part is sent as at most: its lines and its two previews.
constexpr int PANEL_PARTS_MAX = PANEL_LINES + 2;

struct TEXT {
    SDL_Texture* tex        = nullptr;  // the rendered line; owned; null until first rendered
    SDL_Rect     rect       = {};       // top-left in window pixels; w, h the rendered size
    std::string  str;                   // the line's text
    std::string  shown;                 // the text tex was rendered from; empty without tex
    int          shown_size = 0;        // font point size tex was rendered at; 0 without tex
};

// What the window's panel shows since the last present: the pieces a frame compares to
// draw and send only those that changed.
struct PANELSHOWN {
    bool         valid    = false;    // a present showed the panel whole; false: draw it whole
    SDL_Rect     border   = {};       // HUD::border, inner, cur_rect, sel_rect as shown
    SDL_Rect     inner    = {};
    SDL_Rect     cur_rect = {};
    SDL_Rect     sel_rect = {};
    TTF_Font*    font     = nullptr;  // HUD::font shown with
    int          font_size = 0;       // HUD::fnt_open_size shown with
    SDL_Texture* hovered  = nullptr;  // the picture in cur_rect; null: none
    SDL_Texture* selected = nullptr;  // the picture in sel_rect; null: none
    SDL_Rect     line[PANEL_LINES] = {};  // each line's rectangle, window pixels
    std::string  text[PANEL_LINES];       // and its text
};

class HUD {
public:
    SDL_Renderer* renderer = nullptr;  // from PRGDATA; borrowed
    TTF_Font*     font     = nullptr;  // font_path() of the world's data_dir; owned; null when it cannot be opened
    PRGDATA*      data     = nullptr;  // shared context: world and map view; borrowed
    SDL_Rect      border   = {};       // whole panel, filled red
    SDL_Rect      inner    = {};       // panel less a 4-pixel margin, filled grey
    SDL_Rect      cursor   = {};       // highlight cell; w, h = the tile cell size
    SDL_Rect      shown_cursor = {};   // highlight the last render() drew; w 0: none
    SDL_Rect      cur_rect = {};       // preview of the tile under the pointer
    SDL_Rect      sel_rect = {};       // preview of the selected tile
    SDL_Color     color    = {};       // colour of the text lines
    int           panel_w  = 0;        // panel width in pixels
    int           win_w    = 0;        // window width in pixels
    int           win_h    = 0;        // window height in pixels
    TEXT          texts[PANEL_LINES];  // the eight lines
    int           cur_x    = 0;        // tile column under the pointer (last poll)
    int           cur_y    = 0;        // tile row under the pointer (last poll)
    int           mouse_x  = 0;        // pointer x in window pixels (last poll)
    int           mouse_y  = 0;        // pointer y in window pixels (last poll)
    int           fnt_step = 0;        // font size step 0..3
    int           fnt_size = 0;        // line spacing of the layout, pixels; stays 14
    int           select   = 0;        // copy of the tile brush's selected tile id
    bool          font_missing_logged = false;  // the missing font is logged once per run
    int           fnt_open_size       = 0;      // point size the font was last opened (or tried) at
    SCALEDPICS    previews            = {};     // tile pictures at the preview size; copies owned, released by close_hud
    bool          prescale            = true;   // previews copy from `previews` where that gives the same pixels; false: scaled as drawn
    PANELSHOWN    on_screen;                    // what the window's panel shows since the last present

    void init_hud(PRGDATA* data);
    void set_size(int w, int h, int panel);
    void set_cursor_size();  // cursor.w, .h: the tile cell of the map area
    void resetFNT();
    void init_texts();
    void update_texts();  // composes the lines; renders those whose text or font size changed
    void delete_texts();  // releases every line's texture
    void render();
    void rend_cursor();
    void close_hud();
    // The panel's and the highlight's record of what render() would draw now, with the
    // pointer where it is (see frame_state.h). Composes the lines; renders none.
    void shown_state(SHOWNKEY& key);

    // The panel's pieces that differ from what the window shows (on_screen), for a frame
    // drawn in part: each line whose text or place changed (where it was and where it goes)
    // and each preview whose picture changed. Renders the lines that changed. Returns how
    // many rectangles it put in `parts`, or -1 when the panel is to be drawn whole (its
    // layout or font changed, or no present showed it yet).
    int changed_parts(SDL_Rect (&parts)[PANEL_PARTS_MAX]);
    // The frame was presented: the window's panel shows what render() draws now.
    void presented();

    // The pieces of render() and update_texts(), callable on their own so that the
    // arithmetic can be checked without a font or a pointer.

    // Steps 2-3 of rend_cursor for a pointer at (x, y): mouse_x/y, cur_x/y, cursor.x/y.
    // The cell is floor-divided, so a pointer left of or above the window has column or
    // row -1; with a tile size below 1 the cell is (-1, -1).
    void locate_pointer(int x, int y);
    // True when the pointer is over the map area and its cell lies inside the 20 x 15
    // grid of a map that exists: only then is a tile read for the lines or the preview.
    bool pointer_on_grid() const;
    // border, inner, cur_rect and sel_rect from win_w, win_h, panel_w and the tile size.
    void layout();
    // texts[i].str and texts[i].rect.x/y for this frame; renders nothing.
    void compose_texts();
};
