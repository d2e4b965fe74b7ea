// overview — all 256 maps at a glance: the map area shows the world grid of thumbnails
// (thumbnail.h), each map drawn as the map view draws it; the pointer tells what a map
// holds, a click or Enter opens a map, Tab or Escape goes back to the map view.
//
// Every thumbnail is kept in a texture with what it was drawn from: the count of its map's
// changes (MAPMARK::serial, which every writer of the world adds to), the tile set,
// pictures and layout. Only the maps whose count moved are drawn again, so that any edit,
// by whatever tool, shows in the next frame and nothing else costs a redraw; a frame
// compares 256 counts, however many mobs the world holds. The grid with its marks is kept
// in one picture of the map area, composed again only when a thumbnail or a mark changed;
// an idle frame copies it and draws the frame and the pointer's box.
//
// A map with unsaved changes is one whose tiles, background or mobs differ from the world
// as last read or saved (MEMORY::saved): its tiles kept, its mob lists fingerprinted,
// once each time that text is set; a long text is read on a thread of its own, the marks
// staying as they were until it is read, so that a save of a huge world stalls no frame.
// A map is compared with it again only when its count moved.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <bitset>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "memory.h"
#include "overlay_help.h"
#include "thumbnail.h"

class GMAP;
class PROG;

// The state of the overview as it is drawn: two equal states draw equal pixels (with an
// equal world, panel font and window), so a frame whose state is the last drawn one's
// need not be drawn again.
struct OVERVIEW_SHOWN {
    bool                   open    = false;  // the map area shows the overview
    int                    hovered = -1;     // map under the pointer, -1 when none
    int                    framed  = 0;      // map in the frame, 0..255
    int                    current = 0;      // the map view's current map
    Uint64                 redrawn = 0;      // thumbnails drawn so far, a count that only grows
    std::bitset<MAP_COUNT> stale;            // maps whose thumbnail no longer shows them
    std::bitset<MAP_COUNT> unsaved;          // maps marked as holding unsaved changes
    bool                   marks_read = true;  // the marks were found against MEMORY::saved as it is

    bool operator==(const OVERVIEW_SHOWN& o) const
    {
        return open == o.open && hovered == o.hovered && framed == o.framed && current == o.current &&
               redrawn == o.redrawn && stale == o.stale && unsaved == o.unsaved && marks_read == o.marks_read;
    }
    bool operator!=(const OVERVIEW_SHOWN& o) const { return !(*this == o); }
};

// Mobs a frame draws into thumbnails, beyond those of the current, hovered and framed maps:
// at least one map's, whatever its length. A world of millions of mobs opens in parts, the
// maps in sight first and the rest over the next frames (each 20,000 mobs at most, as the
// map view draws them), instead of stalling the opening frame.
constexpr size_t THUMB_MOB_BUDGET = 100000;

// A fingerprint of a mob list: equal lists give equal prints; different lists differ but
// by a chance of one in 2^64.
Uint64 mob_print(const std::vector<MOBDATA>& mobs);

// The world of MEMORY::saved as the unsaved marks compare with it.
struct SAVED_PRINTS {
    Uint64  serial = 0;            // MEMORY::saved.serial it was read at
    MAPDATA maps[MAP_COUNT] = {};  // tiles and backgrounds
    Uint64  mobs[MAP_COUNT] = {};  // mob_print of the mob lists
};
// `text` read back; touches nothing else, so it may run on a thread of its own.
std::unique_ptr<SAVED_PRINTS> read_saved_prints(const LEVELTEXT& text, Uint64 serial);
// Bytes of saved text read back within the frame that finds it new; a longer one is read
// beside the frames.
constexpr size_t SAVED_READ_AT_ONCE = size_t{1} << 20;

// One map's thumbnail and what it was drawn from.
struct THUMB {
    SDL_Texture* tex     = nullptr;  // size.w × size.h, MAP_PICTURE_FORMAT; owned
    bool         drawn   = false;    // tex shows the fields below
    Uint64       serial  = 0;        // MAPMARK::serial of the map drawn
    SDL_Texture* bg      = nullptr;  // the background picture drawn
    int          tileset = 0;        // the tile set drawn
};

class OVERVIEW {
public:
    SDL_Renderer* renderer = nullptr;  // the window's renderer; borrowed
    MEMORY*       mem      = nullptr;  // the world; borrowed
    GMAP*         gmap     = nullptr;  // the map view: its drawing and its current map; borrowed
    bool          open     = false;    // the map area shows the overview
    int           framed   = 0;        // map in the frame, 0..255; the current map at opening
    int           hovered  = -1;       // map under the pointer, -1 when none
    int           area_w   = 0;        // map area, window pixels
    int           area_h   = 0;        // map area, window pixels
    THUMBSIZE     size     = {};       // one thumbnail, pixels: the map area / 16
    THUMB         thumbs[MAP_COUNT];   // by mapid
    Uint64        redrawn  = 0;        // thumbnails drawn so far: the tests' count of redraws
    // What every thumbnail shares: drawn with these pictures, this outline setting and at
    // this layout of the map view. A change of any draws them all again.
    SDL_Texture*  slots[TEX_SLOTS] = {};
    bool          outlines = true;     // GMAP::outlines drawn
    SDL_Rect      layout   = {};       // GMAP::bg_rect drawn
    size_t        examined   = 0;      // mobs the last check() fingerprinted: a frame's work
    bool          checked    = false;  // state() made a check() that no refresh has used yet
    // The unsaved marks: the world of MEMORY::saved, read back each time that text is set.
    std::unique_ptr<SAVED_PRINTS> saved;    // as last read back; null before the first
    std::future<std::unique_ptr<SAVED_PRINTS>> reading;  // a long text being read; valid while it is
    std::bitset<MAP_COUNT> unsaved;         // map m differs from `saved`, as last checked
    Uint64        unsaved_at[MAP_COUNT] = {};  // MAPMARK::serial map m was checked at
    std::bitset<MAP_COUNT> unsaved_known;   // unsaved_at[m] holds: a check at that count stands
    // Tab or Escape, held since it opened or closed the overview: its repeats are swallowed
    // until it is let go, so a held Escape never quits and a held Tab never flickers.
    SDL_Keycode   held_key = SDLK_UNKNOWN;
    // The grid of thumbnails, lines and marks as the map area shows it.
    SDL_Texture*   picture       = nullptr;  // area_w × area_h; owned
    bool           picture_drawn = false;    // picture shows picture_of
    OVERVIEW_SHOWN picture_of;               // redrawn and unsaved of what picture shows
    // The box of the hovered map's figures, in the panel's font.
    SDL_Texture*  info      = nullptr;  // the rendered lines; owned
    std::string   info_text;            // what info shows; empty without it
    TTF_Font*     info_font = nullptr;  // the font info was rendered with; borrowed from the panel
    // The framed map's number and place, shown wherever the pointer is.
    SDL_Texture*  frame_label      = nullptr;  // the rendered line; owned
    std::string   frame_label_text;            // what frame_label shows
    TTF_Font*     frame_label_font = nullptr;  // the font it was rendered with; borrowed
    bool          help_open = false;           // F1: the overview's keys over it; any key closes
    HELPTEXT      help;                        // the help's rendered lines
    OVERVIEW_SHOWN shown;               // the state of the last frame drawn

    OVERVIEW() = default;
    ~OVERVIEW();  // releases the textures (the renderer must still exist); waits for a reading
    OVERVIEW(const OVERVIEW&) = delete;
    OVERVIEW& operator=(const OVERVIEW&) = delete;

    void init_overview(SDL_Renderer* renderer, MEMORY* mem, GMAP* gmap);
    void close_overview();  // releases every texture; init_overview may follow

    // Opening at the map view's current map, the frame on it; closing back to the map view.
    // open_map makes `mapid` the current map, as the arrow keys do, and closes.
    void show(int pointer_x, int pointer_y);
    void hide();
    void open_map(int mapid);
    // The map area the overview fills, window pixels; the thumbnails' size follows.
    void set_area(int w, int h);
    // The arrow keys' move of the frame: a DIRECTION, wrapping as in the map view.
    void move_frame(int direction);
    // The map under a pointer at (x, y) of the window, -1 off the grid.
    int  map_at(int x, int y) const;

    // Acts on an event of the shell's dispatch while the overview is open, and on Tab to
    // open it. True when it took the event: the shell's own tables are then skipped.
    bool dispatch(PROG& p);

    // Which maps are unsaved: those whose count moved since they were last looked at are
    // compared with `saved`; after a new MEMORY::saved, every map, once.
    void check();
    // The map area's size and the world as they are now: which thumbnails are stale,
    // which maps are unsaved. Costs a check().
    OVERVIEW_SHOWN state();
    // True when a frame drawn now would differ from the last one drawn.
    bool changed() { return state() != shown; }
    // What a frame drawn now shows, once refresh has run: the state without comparing the
    // world again (nothing is stale but a thumbnail that could not be made, and the marks
    // were just found against MEMORY::saved).
    OVERVIEW_SHOWN drawn_state() const;
    // Draws the open overview over the map area (after the panel, whose pointer highlight
    // it covers), the stale thumbnails drawn again first; does nothing while closed.
    void render(PROG& p);

    // True while a thumbnail waits to be drawn (the opening of a big world, in parts) or
    // the saved world is being read back: the frame loop must go on drawing frames until
    // it is false.
    bool busy() const;

    // The pieces of render, callable on their own: a check() (the one of the frame's
    // state(), when there was one since the last refresh), then thumbnails of maps that
    // changed drawn again (every one after a change of the area, pictures or tile set), those
    // in sight first and the others within THUMB_MOB_BUDGET a frame; the grid picture
    // composed again if a thumbnail or mark changed.
    void refresh(int area_w, int area_h);
    void compose();
};
