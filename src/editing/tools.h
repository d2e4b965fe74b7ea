// tools — the editing tools beyond the brush and the eraser: the tile palette, the bucket
// fill, rectangles (middle button), stamps (copy a rectangle, paste it on any map), whole-
// map copies, redo and the help overlay. It holds their state, takes their keys and
// buttons before the shell's tables do, and draws what they show over the map area.
//
// What the tools show is a TOOLVIEW, compared with == to what was last drawn, so a frame
// loop that presents only changed frames can ask tools_changed(). The world edits
// themselves are in edit_tools and history; this unit only decides when and where.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>

#include "edit_tools.h"
#include "stamp_slots.h"
#include "overlay_help.h"
#include "overlay_palette.h"

class PROG;
class PRGDATA;
class EDITOR;

constexpr int TOOLS_FONT_PT = 12;        // point size of the overlays' text
constexpr int TOOLS_SMALL_FONT_PT = 10;  // the help's, in a map area too low for its lines at TOOLS_FONT_PT

// The gesture a held button is making.
enum class DRAG {
    NONE,
    RECT_PAINT,  // middle button, or left after r: the rectangle gets the selected tile
    RECT_ERASE,  // the same with Shift held at the press: the rectangle is erased
    GRAB,        // left button after g: the rectangle is copied into the stamp
};

// What became of the stamp slots' file, read at the first digit key rather than at start.
enum class SLOTFILE {
    UNREAD,   // no digit key yet
    READ,     // read, or not there yet: the slots are the file's
    REFUSED,  // there but not slots: left as it is, and not written over
};

// What the tools draw over the map; equal views draw equal pixels.
struct TOOLVIEW {
    bool     palette      = false;  // the palette is open
    int      hover        = -1;     // palette: id under the pointer, -1 none
    bool     help         = false;  // the help is open
    int      mode         = 0;      // PRGDATA::mode, which the help lists
    int      select       = 0;      // selected tile, framed in the palette
    int      mob_type     = 0;      // Mob mode: the type framed in the mobs' palette
    int      tileset      = 0;      // the pictures the palette and the stamp show
    DRAG     drag         = DRAG::NONE;
    CELLRECT rect;                  // the dragged rectangle; meaningful with a drag
    bool     grab_armed   = false;  // g was pressed: the next left drag copies
    bool     rect_armed   = false;  // r was pressed: the next left drag paints or erases
    bool     pasting      = false;  // the stamp follows the pointer
    bool     empty_erases = true;   // TOOLS::paste's: the stamp's empty cells erase
    bool     carry_mobs   = true;   // TOOLS::paste's: the stamp's mobs go down with it
    bool     fill_aim     = false;  // f held: the region under the pointer is lit
    int      mapid        = 0;      // the map whose region is lit, when aiming a fill
    int      cell_x       = 0;      // pointer cell (the stamp's hanging cell, fill's start), when
    int      cell_y       = 0;      // pasting or aiming a fill
    int      stamp_serial = 0;      // counts the stamps copied: a new one draws anew
    int      area_w       = 0;      // the map area, window pixels
    int      area_h       = 0;
    int      note         = 0;      // TOOLS::note_serial while a note shows; 0 none

    bool operator==(const TOOLVIEW& o) const;
    bool operator!=(const TOOLVIEW& o) const { return !(*this == o); }
};

// An opaque overlay's picture over the map area, drawn again only when the view it was
// drawn from changes: an idle frame with the palette or the help open costs one copy.
struct KEPTPICTURE {
    SDL_Texture* tex   = nullptr;  // target of the map area's size; owned
    bool         keep  = true;     // false once the renderer could not draw into one
    bool         drawn = false;    // tex shows `view`
    TOOLVIEW     view;             // what tex was drawn from

    void release();
};

// Copies `pic` over the map area of view.area_w × view.area_h, after `paint` has drawn it
// again into the picture if `view` differs from what it shows (or straight into the
// window when the renderer cannot draw into a texture).
template <typename PAINT>
void draw_kept(SDL_Renderer* r, KEPTPICTURE& pic, const TOOLVIEW& view, PAINT paint);

class TOOLS {
public:
    PRGDATA*      data         = nullptr;  // shared context; borrowed
    EDITOR*       editor       = nullptr;  // the selected tile and mob; borrowed
    TTF_Font*     font         = nullptr;  // overlays' text; owned; null when it cannot be opened
    TTF_Font*     small_font   = nullptr;  // the same at TOOLS_SMALL_FONT_PT; owned; may be null
    bool          ttf_started  = false;    // init_tools started SDL_ttf (counted): close_tools ends it
    bool          palette_open = false;
    bool          help_open    = false;
    bool          grab_armed   = false;    // g: the next left-button drag selects cells to copy
    bool          rect_armed   = false;    // r: the next left-button drag paints a rectangle
    bool          rect_erase   = false;    // Shift+r armed it: the drag erases, as one with Shift held at its press
    Uint8         drag_button  = 0;        // the button whose release ends the drag
    SDL_Texture*  size_tex     = nullptr;  // the rectangle's "w × h" rendered; owned
    int           size_w       = 0;        // the size size_tex shows, cells
    int           size_h       = 0;
    bool          pasting      = false;    // v: left clicks put the stamp down
    bool          fill_aim     = false;    // f is held: its region is shown, filled when f is let go
    DRAG          drag         = DRAG::NONE;
    int           drag_x       = 0;        // cell where the drag began
    int           drag_y       = 0;
    STAMP         stamp;                   // the last area copied (g); empty until one is made
    STAMP         map_copy;                // the last whole map copied (Shift+g), kept apart from it
    int           stamp_serial = 0;        // bumped by every area copy, flip and turn
    PASTEOPTIONS  paste;                   // how the stamp goes down (h, n toggle them)
    STAMP         slots[STAMP_SLOTS];      // stamps kept under 1..9 (Ctrl+digit keeps, digit recalls)
    SLOTFILE      slot_file = SLOTFILE::UNREAD;  // the slots' file in the user's settings folder
    bool          started   = false;    // the first event was seen: the kept window scale is applied
    Uint16        mods         = 0;        // modifiers held, as the key events so far in the queue say
    bool          escape_spent = false;    // Escape closed a tool and is still held: its repeats do nothing
    bool          told         = false;    // the note line tells the user something
    std::string   note;                    // the note line's text while told
    int           note_serial  = 0;        // bumped by every note: a new one draws anew
    SDL_Texture*  note_tex     = nullptr;  // the note's text rendered; owned
    int           note_drawn   = 0;        // the note_serial note_tex shows
    TOOLVIEW      shown;                   // what was last drawn
    PALETTELABELS labels;                  // the palette's id labels
    HELPTEXT      help;                    // the help's rendered lines
    KEPTPICTURE   overlay;                 // the open palette's or help's picture

    void init_tools(PRGDATA* data, EDITOR* editor);
    void close_tools();  // releases the font and the kept textures; the renderer must still exist
};

// One queued event, asked before the shell's key and button tables: true when a tool
// took it (and the tables must not see it). Escape with a palette, help, copy, paste,
// aimed fill or rectangle drag open closes that instead of quitting. The tools' own keys
// ignore a held key's repeats, and so does Escape after it closed something.
bool tools_dispatch(PROG& p, const SDL_Event& event);
// What the tools would draw now, from the frame's pointer sample.
TOOLVIEW tools_view(const PROG& p);
// The note line at the map area's foot: why a key did nothing, what an undo changed out
// of sight. It stays until the user's next press. Shown whatever else is open.
void tools_note(PROG& p, const std::string& what);
// The note line's text now; empty when none shows.
const std::string& tools_note_text(const PROG& p);
// True when tools_view differs from what tools_render last drew.
bool tools_changed(const PROG& p);
// True while an opaque overlay (the palette or the help) covers the whole map area: the
// map view under it need not be drawn.
bool tools_cover_map(const PROG& p);
// Ends every gesture under way and closes the palette: the map goes out of sight (the world
// overview opens), and a drag, an aimed fill or a stamp must not go on acting on it.
void tools_end_gestures(PROG& p);
// Draws the previews and overlays over the map area; call after the map view and panel.
void tools_render(PROG& p);
// Draws only the note line, over what stands in the map area (the world overview).
void tools_draw_note(PROG& p);

//-----------------------------------------------------------------------------
// The kept picture's template
//-----------------------------------------------------------------------------

template <typename PAINT>
void draw_kept(SDL_Renderer* r, KEPTPICTURE& pic, const TOOLVIEW& view, PAINT paint)
{
    if (view.area_w < 1 || view.area_h < 1) return;
    int w = 0, h = 0;
    if (pic.tex && (SDL_QueryTexture(pic.tex, nullptr, nullptr, &w, &h) != 0 || w != view.area_w || h != view.area_h))
        pic.release();
    if (pic.keep && !pic.tex) {
        // The window's own format: the copy is then a plain copy of rows, not a conversion.
        SDL_Window* window = SDL_RenderGetWindow(r);
        Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        pic.tex = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, view.area_w, view.area_h);
        if (pic.tex) SDL_SetTextureBlendMode(pic.tex, SDL_BLENDMODE_NONE);  // opaque: copied, not blended
    }
    if (!pic.drawn || pic.view != view) {
        SDL_Texture* target = SDL_GetRenderTarget(r);
        if (!pic.tex || SDL_SetRenderTarget(r, pic.tex) != 0) {
            // Drawn straight into the window from now on, without asking again every frame.
            pic.release();
            pic.keep = false;
            paint();
            return;
        }
        paint();
        SDL_SetRenderTarget(r, target);
        pic.view = view;
        pic.drawn = true;
    }
    const SDL_Rect area{0, 0, view.area_w, view.area_h};
    SDL_RenderCopy(r, pic.tex, nullptr, &area);
}
