// overview — the world grid of thumbnails in the map area, and its input.
//
// Sections: set-up and release; opening, closing and moving the frame; input; keeping the
// thumbnails and the unsaved marks; drawing.
#include "overview.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "prog.h"

namespace {

constexpr SDL_Color FRAME_COLOR   = {255, 220, 0, 255};    // the frame the arrow keys move
constexpr SDL_Color CURRENT_COLOR = {255, 255, 255, 255};  // the current map, when not framed
constexpr SDL_Color UNSAVED_COLOR = {255, 120, 0, 255};    // the mark of a map with unsaved changes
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

bool same_mobs(const std::vector<MOBDATA>& a, const std::vector<MOBDATA>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MOBDATA& p, const MOBDATA& q) {
        return p.id == q.id && p.x == q.x && p.y == q.y;
    });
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

// Every thumbnail was drawn from the tiles and background its map holds now.
bool all_maps_drawn(const OVERVIEW& o)
{
    return std::memcmp(o.drawn_maps, o.mem->map, sizeof o.drawn_maps) == 0;
}

// Thumbnail m shows map m of the world as it is now (given the shared pictures and layout);
// maps_drawn: all_maps_drawn(o).
bool shows(const OVERVIEW& o, int m, bool maps_drawn)
{
    const THUMB& t = o.thumbs[m];
    const TEXBANK* tex = o.mem->tex;
    return t.drawn && t.tileset == o.mem->tileset && t.bg == (tex ? tex->background(o.mem->map[m].bg) : nullptr) &&
           (maps_drawn || same_map(o.drawn_maps[m], o.mem->map[m])) && same_mobs(t.mobs, o.mem->mobs[m]);
}

bool differs_from_saved(const OVERVIEW& o, int m)
{
    return !same_map(o.drawn_maps[m], o.saved_world->map[m]) || !same_mobs(o.thumbs[m].mobs, o.saved_world->mobs[m]);
}

}  // namespace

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
    saved_world = std::make_unique<MEMORY>();
    saved_text = LEVELTEXT{};
    unsaved.reset();
    shown = OVERVIEW_SHOWN{};
    set_area(START_WIN_W - START_PANEL_W, START_WIN_H);
}

void OVERVIEW::close_overview()
{
    for (THUMB& t : thumbs) {
        destroy(t.tex);
        t.drawn = false;
        t.mobs.clear();
        t.mobs.shrink_to_fit();
    }
    destroy(picture);
    picture_drawn = false;
    destroy(info);
    info_text.clear();
    info_font = nullptr;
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
    if (size.w < 1 || size.h < 1 || x < 0 || y < 0) return -1;
    const int column = x / size.w, row = y / size.h;
    if (column >= GRID_SIDE || row >= GRID_SIDE) return -1;
    return grid_mapid(column, row);
}

void OVERVIEW::show(int pointer_x, int pointer_y)
{
    open = true;
    framed = gmap ? gmap->mapid : 0;
    hovered = map_at(pointer_x, pointer_y);
}

void OVERVIEW::hide() { open = false; }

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

bool OVERVIEW::dispatch(PROG& p)
{
    const SDL_Event& e = p.event;
    const Uint16 held = e.type == SDL_KEYDOWN ? e.key.keysym.mod : 0;
    const bool plain = (held & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    set_area(p.win_w - p.panel_w, p.win_h);
    if (!open) {
        if (e.type != SDL_KEYDOWN || e.key.keysym.sym != SDLK_TAB || !plain) return false;
        // A stroke held across the key would go on painting the map out of sight.
        if (p.editor) {
            p.editor->mouseclick(false, false);
            p.editor->mouseclick(true, false);
        }
        show(p.mouse_x, p.mouse_y);
        return true;
    }
    switch (e.type) {
    case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
        case SDLK_TAB:
        case SDLK_ESCAPE: hide(); return true;
        case SDLK_UP: move_frame(DIR_UP); return true;
        case SDLK_LEFT: move_frame(DIR_LEFT); return true;
        case SDLK_DOWN: move_frame(DIR_DOWN); return true;
        case SDLK_RIGHT: move_frame(DIR_RIGHT); return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: open_map(framed); return true;
        default:
            // The shortcuts keep their effect (save, undo, tile set, ...); the plain keys
            // act on the cell under the pointer or the map in view, which is not shown.
            return !ctrl_only(held) && !alt_only(held);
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

OVERVIEW_SHOWN OVERVIEW::state()
{
    OVERVIEW_SHOWN s;
    if (!open || !mem || !gmap) return s;
    s.open = true;
    s.hovered = hovered;
    s.framed = framed;
    s.current = gmap->mapid;
    s.redrawn = redrawn;
    const bool shared = same_shared(*this), maps_drawn = all_maps_drawn(*this);
    for (int m = 0; m < MAP_COUNT; ++m) s.stale[m] = !shared || !thumbs[m].tex || !shows(*this, m, maps_drawn);
    s.unsaved = unsaved;
    // A save or a reread changes the marks without changing a map.
    s.marks_read = mem->saved == saved_text;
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

    const bool saved_changed = mem->saved != saved_text;
    if (saved_changed) {
        saved_text = mem->saved;
        for (std::vector<MOBDATA>& list : saved_world->mobs) list.clear();
        std::istringstream maps(saved_text.map), mobs(saved_text.mob);
        saved_world->read_maps(maps);
        saved_world->read_mobs(mobs);
    }

    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    bool targeted = false;
    const bool maps_drawn = all_maps_drawn(*this);
    for (int m = 0; m < MAP_COUNT; ++m) {
        THUMB& t = thumbs[m];
        if (t.tex && shows(*this, m, maps_drawn)) {
            if (saved_changed) unsaved[m] = differs_from_saved(*this, m);
            continue;
        }
        if (!t.tex) {
            t.tex = SDL_CreateTexture(renderer, MAP_PICTURE_FORMAT, SDL_TEXTUREACCESS_TARGET, size.w, size.h);
            if (!t.tex) continue;  // drawn black in the grid; tried again next frame
            SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);
        }
        if (SDL_SetRenderTarget(renderer, t.tex) != 0) continue;
        targeted = true;
        draw_thumbnail(*gmap, m, size);
        drawn_maps[m] = mem->map[m];
        t.mobs = mem->mobs[m];
        t.bg = mem->tex ? mem->tex->background(drawn_maps[m].bg) : nullptr;
        t.tileset = mem->tileset;
        t.drawn = true;
        ++redrawn;
        unsaved[m] = differs_from_saved(*this, m);
    }
    if (targeted) SDL_SetRenderTarget(renderer, target);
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
    set_color(renderer, UNSAVED_COLOR);
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (!unsaved[m]) continue;
        const SDL_Rect cell = thumbnail_cell(m, size);
        const SDL_Rect mark = {cell.x + cell.w - UNSAVED_SIDE - 1, cell.y + 2, UNSAVED_SIDE, UNSAVED_SIDE};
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
                       NTS(tiles_held(o.mem->map[m])) + " tiles, " +
                       NTS(static_cast<int>(o.mem->mobs[m].size())) + " mobs";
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

}  // namespace

void OVERVIEW::render(PROG& p)
{
    if (!open || !renderer || !gmap) {
        shown = OVERVIEW_SHOWN{};
        return;
    }
    refresh(p.win_w - p.panel_w, p.win_h);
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
    draw_info(*this, p.hud ? p.hud->font : nullptr);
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
    // stale: none, unless a thumbnail could not be made
    for (int m = 0; m < MAP_COUNT; ++m) s.stale[m] = !thumbs[m].tex || !thumbs[m].drawn;
    return s;
}
