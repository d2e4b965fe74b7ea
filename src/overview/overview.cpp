// overview — the world grid of thumbnails in the map area, and its input.
//
// Index
//   Set-up and release
//   Opening, closing and moving the frame
//   Input
//   Keeping the thumbnails and the unsaved marks
//   Drawing
#include "overview.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <sstream>

#include "copy_base.h"
#include "editor.h"
#include "hud.h"
#include "key_table.h"
#include "map.h"
#include "prog.h"
#include "tools.h"

namespace {

constexpr SDL_Color FRAME_COLOR   = {255, 220, 0, 255};    // the frame the arrow keys move
constexpr SDL_Color CURRENT_COLOR = {255, 255, 255, 255};  // the current map, when not framed
constexpr SDL_Color UNSAVED_COLOR = {255, 120, 0, 255};    // the mark of a map with unsaved changes
constexpr SDL_Color UNSAVED_RIM   = {0, 0, 0, 255};        // its outline
constexpr SDL_Color INFO_BACK     = {0, 0, 0, 255};        // behind the hovered map's figures
constexpr SDL_Color INFO_TEXT     = {255, 255, 255, 255};  // the panel's text colour
constexpr int       FRAME_WIDTH   = 2;  // pixels, inside the map's place
constexpr int       UNSAVED_SIDE  = 5;  // pixels of the square mark, in the top-right corner
constexpr int       INFO_PAD      = 4;  // pixels between the box's edge and its text

void destroy(SDL_Texture*& t)
{
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
}

bool same_map(const MAPDATA& a, const MAPDATA& b)
{
    const int* at = &a.tile[0][0];
    return a.bg == b.bg && std::equal(at, at + MAP_COLS * MAP_ROWS, &b.tile[0][0]);
}

int tiles_held(const MAPDATA& m)
{
    const int* t = &m.tile[0][0];
    return static_cast<int>(std::count_if(t, t + MAP_COLS * MAP_ROWS, [](int id) { return id != 0; }));
}

void set_color(SDL_Renderer* r, SDL_Color c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

// The pictures, outline setting and layout every thumbnail shares are those they were drawn with.
bool same_shared(const OVERVIEW& o)
{
    const TEXBANK* tex = o.mem->tex;
    static const SDL_Texture* const none[TEX_SLOTS] = {};
    const SDL_Texture* const* now = tex ? tex->slot : none;
    return std::equal(o.slots, o.slots + TEX_SLOTS, now) && o.outlines == o.gmap->outlines &&
           SDL_RectEquals(&o.layout, &o.gmap->bg_rect);
}

// Thumbnail m shows map m of the world as it is now (given the shared pictures and layout).
bool shows(const OVERVIEW& o, int m)
{
    const THUMB& t = o.thumbs[m];
    const TEXBANK* tex = o.mem->tex;
    return t.tex && t.drawn && t.serial == o.mem->marks.map[m].serial && t.tileset == o.mem->tileset &&
           t.bg == (tex ? tex->background(o.mem->map[m].bg) : nullptr);
}

// Whether map m is the saved one, found now. Returns the mobs fingerprinted.
size_t check_map(OVERVIEW& o, int m)
{
    const std::vector<MOBDATA>& list = o.mem->mobs[m];
    o.unsaved[m] = o.saved && (mob_print(list) != o.saved->mobs[m] || !same_map(o.mem->map[m], o.saved->maps[m]));
    o.unsaved_at[m] = o.mem->marks.map[m].serial;
    o.unsaved_known[m] = true;
    return list.size();
}

// The saved world up to date with MEMORY::saved, or being read: true when `saved` is
// new, so that every map is looked at again.
bool follow_saved(OVERVIEW& o)
{
    bool renewed = false;
    if (o.reading.valid() && o.reading.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        try {
            o.saved = o.reading.get();
            renewed = true;
        } catch (const std::exception&) {
            // Out of memory on the way: the marks stay as they were until the next save.
        }
    }
    const Uint64 serial = o.mem->saved.serial;
    if ((o.saved && o.saved->serial == serial) || o.reading.valid()) return renewed;
    if (o.mem->saved.map.size() + o.mem->saved.mob.size() > SAVED_READ_AT_ONCE) {
        try {
            o.reading = std::async(std::launch::async, read_saved_prints, LEVELTEXT(o.mem->saved), serial);
            return renewed;
        } catch (const std::exception&) {
            // No thread to be had: read here.
        }
    }
    o.saved = read_saved_prints(o.mem->saved, serial);
    return true;
}

}  // namespace

std::unique_ptr<SAVED_PRINTS> read_saved_prints(const LEVELTEXT& text, Uint64 serial)
{
    auto world = std::make_unique<MEMORY>();
    std::istringstream maps(text.map), mobs(text.mob);
    world->read_maps(maps);
    world->read_mobs(mobs);
    auto out = std::make_unique<SAVED_PRINTS>();
    out->serial = serial;
    std::copy(world->map, world->map + MAP_COUNT, out->maps);
    for (int m = 0; m < MAP_COUNT; ++m) out->mobs[m] = mob_print(world->mobs[m]);
    return out;
}

// A mob list is printed one way in the program: as the recovery copy's base prints it.
Uint64 mob_print(const std::vector<MOBDATA>& mobs) { return print_mobs(mobs); }

//-----------------------------------------------------------------------------
// Set-up and release
//-----------------------------------------------------------------------------

OVERVIEW::~OVERVIEW() { close_overview(); }

void OVERVIEW::init_overview(SDL_Renderer* renderer_, MEMORY* mem_, GMAP* gmap_)
{
    close_overview();
    renderer = renderer_;
    mem = mem_;
    gmap = gmap_;
    open = false;
    framed = 0;
    hovered = -1;
    redrawn = 0;
    examined = 0;
    unsaved_known.reset();
    if (reading.valid()) reading.wait();
    reading = {};
    saved.reset();
    unsaved.reset();
    held_key = SDLK_UNKNOWN;
    checked = false;
    shown = OVERVIEW_SHOWN{};
    set_area(START_WIN_W - START_PANEL_W, START_WIN_H);
}

void OVERVIEW::close_overview()
{
    for (THUMB& t : thumbs) {
        destroy(t.tex);
        t.drawn = false;
    }
    destroy(picture);
    picture_drawn = false;
    destroy(info);
    info_text.clear();
    info_font = nullptr;
    destroy(frame_label);
    frame_label_text.clear();
    frame_label_font = nullptr;
    help.free_text();
    help_open = false;
}

//-----------------------------------------------------------------------------
// Opening, closing and moving the frame
//-----------------------------------------------------------------------------

void OVERVIEW::set_area(int w, int h)
{
    area_w = w;
    area_h = h;
    const THUMBSIZE want = thumbnail_size(w, h);
    if (want.w == size.w && want.h == size.h) return;
    size = want;
    // Textures of the old size go; the next refresh makes and draws them anew.
    for (THUMB& t : thumbs) {
        destroy(t.tex);
        t.drawn = false;
    }
    destroy(picture);
    picture_drawn = false;
}

int OVERVIEW::map_at(int x, int y) const
{
    const GRIDCELL cell = grid_cell(x, y, CELLSIZE{size.w, size.h}, GRID_SIDE, GRID_SIDE);
    return cell.on ? grid_mapid(cell.x, cell.y) : -1;
}

void OVERVIEW::show(int pointer_x, int pointer_y)
{
    open = true;
    help_open = false;
    framed = gmap ? gmap->mapid : 0;
    hovered = map_at(pointer_x, pointer_y);
}

void OVERVIEW::hide()
{
    open = false;
    help_open = false;
}

void OVERVIEW::open_map(int mapid)
{
    if (mapid < 0 || mapid >= MAP_COUNT) return;
    if (gmap) gmap->mapid = mapid;
    hide();
}

void OVERVIEW::move_frame(int direction)
{
    // The map view's own step, on a scratch view: one rule of wrapping for both.
    GMAP step;
    step.mapid = framed;
    step.mapid_refresh(direction);
    framed = step.mapid;
}

//-----------------------------------------------------------------------------
// Input
//-----------------------------------------------------------------------------

// The overview's rows of the key table (key_table.h), and the map view's Tab that opens it.
bool OVERVIEW::dispatch(PROG& p)
{
    const SDL_Event& e = p.event;
    set_area(map_area_w(p.win_w, p.panel_w), p.win_h);
    if (held_key != SDLK_UNKNOWN) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == held_key && e.key.repeat != 0) return true;
        // Let go, or pressed anew (its release lost to another window): no longer held.
        if ((e.type == SDL_KEYUP || e.type == SDL_KEYDOWN) && e.key.keysym.sym == held_key) held_key = SDLK_UNKNOWN;
    }
    if (!open) {
        if (e.type != SDL_KEYDOWN || e.key.repeat != 0) return false;
        const KEYROW* row = find_key(e.key.keysym.sym, e.key.keysym.mod, view_place(p.data ? p.data->mode : MODE_MAP));
        if (!row || row->action != KEYACTION::OVERVIEW) return false;
        // A stroke held across the key would go on painting the map out of sight.
        if (p.editor) {
            p.editor->mouseclick(false, false);
            p.editor->mouseclick(true, false);
        }
        show(p.mouse_x, p.mouse_y);
        held_key = e.key.keysym.sym;
        return true;
    }
    if (help_open && (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEWHEEL)) {
        // Any key, click or wheel turn closes the help and does nothing else; a held key's
        // repeat does nothing. A closing Escape or Tab is held: it neither quits nor closes.
        if (e.type == SDL_KEYDOWN && e.key.repeat != 0) return true;
        help_open = false;
        if (e.type == SDL_KEYDOWN) held_key = e.key.keysym.sym;
        p.frame.force();
        return true;
    }
    switch (e.type) {
    case SDL_KEYDOWN: {
        const SDL_Keysym& key = e.key.keysym;
        const KEYROW* row = find_key(key.sym, key.mod, IN_OVERVIEW);
        switch (row ? row->action : KEYACTION::NONE) {
        case KEYACTION::OVERVIEW_HELP:
            if (e.key.repeat == 0) {
                help_open = true;
                p.frame.force();
            }
            return true;
        case KEYACTION::BACK:
            hide();
            held_key = key.sym;
            return true;
        case KEYACTION::FRAME_UP: move_frame(DIR_UP); return true;
        case KEYACTION::FRAME_LEFT: move_frame(DIR_LEFT); return true;
        case KEYACTION::FRAME_DOWN: move_frame(DIR_DOWN); return true;
        case KEYACTION::FRAME_RIGHT: move_frame(DIR_RIGHT); return true;
        case KEYACTION::OPEN_FRAMED: open_map(framed); return true;
        default:
            // The shortcuts, whatever else is held with Ctrl or Alt, keep their effect (save,
            // undo, redo, tile set, ...); every other key acts on the cell under the pointer or
            // the map in view, which is not shown, and so does nothing here.
            return !passes_overview(key.sym, key.mod);
        }
    }
    case SDL_MOUSEBUTTONDOWN:
        // Where the button went down: a click right after a move can come in the same frame
        // as the motion, after the frame's pointer sample was taken.
        if (e.button.button == SDL_BUTTON_LEFT) open_map(map_at(e.button.x, e.button.y));
        return true;
    case SDL_MOUSEWHEEL: return true;
    case SDL_MOUSEMOTION: hovered = map_at(e.motion.x, e.motion.y); return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) hovered = -1;
        return false;
    default: return false;  // the window's close, a released button: the shell's
    }
}

//-----------------------------------------------------------------------------
// Keeping the thumbnails and the unsaved marks
//-----------------------------------------------------------------------------

void OVERVIEW::check()
{
    examined = 0;
    if (!mem || !gmap) return;
    const bool renewed = follow_saved(*this);
    for (int m = 0; m < MAP_COUNT; ++m)
        if (renewed || !unsaved_known[m] || unsaved_at[m] != mem->marks.map[m].serial) examined += check_map(*this, m);
}

OVERVIEW_SHOWN OVERVIEW::state()
{
    OVERVIEW_SHOWN s;
    if (!open || !mem || !gmap) return s;
    check();
    checked = true;
    s.open = true;
    s.hovered = hovered;
    s.framed = framed;
    s.current = gmap->mapid;
    s.redrawn = redrawn;
    const bool shared = same_shared(*this);
    for (int m = 0; m < MAP_COUNT; ++m) s.stale[m] = !shared || !shows(*this, m);
    s.unsaved = unsaved;
    // A save or a reread changes the marks without changing a map.
    s.marks_read = saved && saved->serial == mem->saved.serial;
    return s;
}

void OVERVIEW::refresh(int w, int h)
{
    if (!renderer || !mem || !gmap) return;
    set_area(w, h);
    if (size.w < 1 || size.h < 1) return;

    if (!same_shared(*this)) {
        for (THUMB& t : thumbs) t.drawn = false;
        if (mem->tex) std::copy(mem->tex->slot, mem->tex->slot + TEX_SLOTS, slots);
        else std::fill(slots, slots + TEX_SLOTS, nullptr);
        outlines = gmap->outlines;
        layout = gmap->bg_rect;
    }
    // The frame's state() has looked already, unless refresh is called on its own.
    if (!checked) check();
    checked = false;

    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    bool targeted = false;
    // The maps in sight first, whatever they cost; then the others in grid order until the
    // frame's share of mobs is spent.
    const int in_sight[] = {gmap->mapid, framed, hovered};
    size_t spent = 0;
    for (int k = -3; k < MAP_COUNT; ++k) {
        const bool sight = k < 0;
        const int m = sight ? in_sight[k + 3] : k;
        if (m < 0 || m >= MAP_COUNT || (!sight && (m == in_sight[0] || m == in_sight[1] || m == in_sight[2])))
            continue;
        THUMB& t = thumbs[m];
        if (shows(*this, m)) continue;
        if (!sight && spent > THUMB_MOB_BUDGET) break;  // the rest in the next frames
        if (!t.tex) {
            t.tex = SDL_CreateTexture(renderer, MAP_PICTURE_FORMAT, SDL_TEXTUREACCESS_TARGET, size.w, size.h);
            if (!t.tex) continue;  // drawn black in the grid; tried again next frame
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);
        }
        if (SDL_SetRenderTarget(renderer, t.tex) != 0) continue;
        targeted = true;
        draw_thumbnail(*gmap, m, size);
        spent += std::min(mem->mobs[m].size(), static_cast<size_t>(MOB_DRAW_CAP));
        t.serial = mem->marks.map[m].serial;
        t.bg = mem->tex ? mem->tex->background(mem->map[m].bg) : nullptr;
        t.tileset = mem->tileset;
        t.drawn = true;
        ++redrawn;
    }
    if (targeted) SDL_SetRenderTarget(renderer, target);
}

bool OVERVIEW::busy() const
{
    if (!open || !mem) return false;
    if (reading.valid()) return true;
    for (int m = 0; m < MAP_COUNT; ++m)
        if (!shows(*this, m)) return true;
    return false;
}

//-----------------------------------------------------------------------------
// Drawing
//-----------------------------------------------------------------------------

void OVERVIEW::compose()
{
    if (!renderer || size.w < 1 || size.h < 1 || area_w < 1 || area_h < 1) return;
    if (picture_drawn && picture_of.redrawn == redrawn && picture_of.unsaved == unsaved) return;
    if (!picture) {
        // The window's own format, so that the copy of each frame converts nothing.
        SDL_Window* window = SDL_RenderGetWindow(renderer);
        Uint32 format = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = MAP_PICTURE_FORMAT;
        picture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, area_w, area_h);
        if (!picture) return;
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    if (SDL_SetRenderTarget(renderer, picture) != 0) return;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);  // opaque fills, set whole
    set_color(renderer, SDL_Color{0, 0, 0, 255});
    SDL_RenderClear(renderer);
    for (int m = 0; m < MAP_COUNT; ++m) {
        const SDL_Rect cell = thumbnail_cell(m, size);
        if (thumbs[m].tex && thumbs[m].drawn) SDL_RenderCopy(renderer, thumbs[m].tex, nullptr, &cell);
    }
    SDL_Rect lines[GRID_LINES];
    grid_lines(size, lines);
    set_color(renderer, GRID_LINE);
    SDL_RenderFillRects(renderer, lines, GRID_LINES);
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (!unsaved[m]) continue;
        // Outlined in black, so that it shows on an orange or red map (lava) as well.
        const SDL_Rect cell = thumbnail_cell(m, size);
        const SDL_Rect mark = {cell.x + cell.w - UNSAVED_SIDE - 2, cell.y + 2, UNSAVED_SIDE, UNSAVED_SIDE};
        const SDL_Rect rim = {mark.x - 1, mark.y - 1, mark.w + 2, mark.h + 2};
        set_color(renderer, UNSAVED_RIM);
        SDL_RenderFillRect(renderer, &rim);
        set_color(renderer, UNSAVED_COLOR);
        SDL_RenderFillRect(renderer, &mark);
    }
    SDL_SetRenderDrawBlendMode(renderer, blend);
    SDL_SetRenderTarget(renderer, target);
    picture_drawn = true;
    picture_of.redrawn = redrawn;
    picture_of.unsaved = unsaved;
}

namespace {

// A rectangle `width` pixels wide just inside `cell`.
void draw_frame(SDL_Renderer* r, SDL_Rect cell, int width, SDL_Color c)
{
    set_color(r, c);
    for (int i = 0; i < width && cell.w > 0 && cell.h > 0; ++i) {
        SDL_RenderDrawRect(r, &cell);
        cell = SDL_Rect{cell.x + 1, cell.y + 1, cell.w - 2, cell.h - 2};
    }
}

// "Map 136  X 8  Y 8", what it holds, and whether it holds unsaved changes.
std::string info_of(const OVERVIEW& o, int m)
{
    std::string text = "Map " + NTS(m) + "  X " + NTS(grid_column(m)) + "  Y " + NTS(grid_row(m)) + "\n" +
                       counted(tiles_held(o.mem->map[m]), "tile") + ", " +
                       counted(static_cast<int>(o.mem->mobs[m].size()), "mob");
    if (o.unsaved[m]) text += "\nunsaved changes";
    return text;
}

// The hovered map's figures in a box beside its place, inside the map area.
void draw_info(OVERVIEW& o, TTF_Font* font)
{
    if (o.hovered < 0 || !font) return;
    const std::string text = info_of(o, o.hovered);
    if (!o.info || text != o.info_text || font != o.info_font) {
        destroy(o.info);
        o.info_text.clear();
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), INFO_TEXT, 0);
        if (!s) return;
        o.info = SDL_CreateTextureFromSurface(o.renderer, s);
        SDL_FreeSurface(s);
        if (!o.info) return;
        o.info_text = text;
        o.info_font = font;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(o.info, nullptr, nullptr, &w, &h);
    const SDL_Rect cell = thumbnail_cell(o.hovered, o.size);
    SDL_Rect box = {cell.x + cell.w, cell.y + cell.h, w + 2 * INFO_PAD, h + 2 * INFO_PAD};
    // Right of and below the map, or left of and above it where the area ends.
    if (box.x + box.w > o.area_w) box.x = cell.x - box.w;
    if (box.y + box.h > o.area_h) box.y = cell.y - box.h;
    box.x = std::max(0, box.x);
    box.y = std::max(0, box.y);
    set_color(o.renderer, INFO_BACK);
    SDL_RenderFillRect(o.renderer, &box);
    const SDL_Rect at = {box.x + INFO_PAD, box.y + INFO_PAD, w, h};
    SDL_RenderCopy(o.renderer, o.info, nullptr, &at);
}

// The framed map's number and grid place on a line beside its frame, below it or, at the
// area's foot, above: it follows the arrows whatever the pointer hovers.
void draw_frame_label(OVERVIEW& o, TTF_Font* font)
{
    if (!font) return;
    const std::string text = "Map " + NTS(o.framed) + "  X " + NTS(grid_column(o.framed)) + "  Y " + NTS(grid_row(o.framed));
    if (!o.frame_label || text != o.frame_label_text || font != o.frame_label_font) {
        destroy(o.frame_label);
        o.frame_label_text.clear();
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), FRAME_COLOR);
        if (!s) return;
        o.frame_label = SDL_CreateTextureFromSurface(o.renderer, s);
        SDL_FreeSurface(s);
        if (!o.frame_label) return;
        o.frame_label_text = text;
        o.frame_label_font = font;
    }
    int w = 0, h = 0;
    SDL_QueryTexture(o.frame_label, nullptr, nullptr, &w, &h);
    const SDL_Rect cell = thumbnail_cell(o.framed, o.size);
    SDL_Rect box = {cell.x, cell.y + cell.h, w + 2 * INFO_PAD, h + 2 * INFO_PAD};
    if (box.y + box.h > o.area_h) box.y = cell.y - box.h;
    box.x = std::clamp(box.x, 0, std::max(0, o.area_w - box.w));
    box.y = std::max(0, box.y);
    set_color(o.renderer, INFO_BACK);
    SDL_RenderFillRect(o.renderer, &box);
    const SDL_Rect at = {box.x + INFO_PAD, box.y + INFO_PAD, w, h};
    SDL_RenderCopy(o.renderer, o.frame_label, nullptr, &at);
}

}  // namespace

void OVERVIEW::render(PROG& p)
{
    if (!open || !renderer || !gmap) {
        shown = OVERVIEW_SHOWN{};
        return;
    }
    refresh(map_area_w(p.win_w, p.panel_w), p.win_h);
    compose();
    if (picture && picture_drawn) {
        const SDL_Rect area = {0, 0, area_w, area_h};
        SDL_RenderCopy(renderer, picture, nullptr, &area);
    }
    const int current = gmap->mapid;
    if (size.w > 0 && size.h > 0) {
        if (current != framed) draw_frame(renderer, thumbnail_cell(current, size), 1, CURRENT_COLOR);
        draw_frame(renderer, thumbnail_cell(framed, size), FRAME_WIDTH, FRAME_COLOR);
    }
    TTF_Font* font = p.hud ? p.hud->font : nullptr;
    if (hovered != framed) draw_frame_label(*this, font);  // the hovered one's box names it already
    draw_info(*this, font);
    if (help_open) help_render(renderer, p.tools ? p.tools->font : font, HELP_OVERVIEW, area_w, area_h, help);
    tools_draw_note(p);  // an undo or a missing copy told here as in the map view
    shown = drawn_state();
}

OVERVIEW_SHOWN OVERVIEW::drawn_state() const
{
    OVERVIEW_SHOWN s;
    if (!open || !gmap) return s;
    s.open = true;
    s.hovered = hovered;
    s.framed = framed;
    s.current = gmap->mapid;
    s.redrawn = redrawn;
    s.unsaved = unsaved;
    s.marks_read = saved && saved->serial == mem->saved.serial;
    // stale: none, unless a thumbnail could not be made
    for (int m = 0; m < MAP_COUNT; ++m) s.stale[m] = !thumbs[m].tex || !thumbs[m].drawn;
    return s;
}
