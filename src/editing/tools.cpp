// tools — the tools' keys and buttons, their state and what they draw.
//
// Index
//   Modifiers and cells
//   Events: telling the user, modifiers in queue order, keys, buttons
//   View and drawing
#include "tools.h"

#include <algorithm>
#include <string>

#include "editor.h"
#include "history.h"
#include "hud.h"
#include "key_table.h"
#include "map.h"
#include "prog.h"
#include "user_config.h"

bool TOOLVIEW::operator==(const TOOLVIEW& o) const
{
    return palette == o.palette && hover == o.hover && help == o.help && mode == o.mode && select == o.select &&
           mob_type == o.mob_type &&
           tileset == o.tileset && drag == o.drag && (drag == DRAG::NONE || rect == o.rect) &&
           grab_armed == o.grab_armed && rect_armed == o.rect_armed && pasting == o.pasting &&
           empty_erases == o.empty_erases && carry_mobs == o.carry_mobs && fill_aim == o.fill_aim &&
           (!fill_aim || mapid == o.mapid) &&
           (!(pasting || fill_aim) || (cell_x == o.cell_x && cell_y == o.cell_y)) && stamp_serial == o.stamp_serial &&
           area_w == o.area_w && area_h == o.area_h && note == o.note;
}

void TOOLS::init_tools(PRGDATA* d, EDITOR* e)
{
    data = d;
    editor = e;
    ttf_started = TTF_Init() == 0;
    const std::string path = font_path(d && d->mem ? d->mem->data_dir : DATA_DIR);
    font = TTF_OpenFont(path.c_str(), TOOLS_FONT_PT);
    small_font = TTF_OpenFont(path.c_str(), TOOLS_SMALL_FONT_PT);
    palette_open = help_open = grab_armed = rect_armed = pasting = fill_aim = false;
    drag = DRAG::NONE;
    drag_button = 0;
    stamp = STAMP{};
    map_copy = STAMP{};
    stamp_serial = 0;
    paste = PASTEOPTIONS{};
    for (STAMP& slot : slots) slot = STAMP{};
    slot_file = SLOTFILE::UNREAD;
    started = false;
    mods = SDL_GetModState();
    escape_spent = told = false;
    note.clear();
    note_serial = note_drawn = 0;
    shown = TOOLVIEW{};
}

void TOOLS::close_tools()
{
    overlay.release();
    if (note_tex) SDL_DestroyTexture(note_tex);
    note_tex = nullptr;
    note_drawn = 0;
    if (size_tex) SDL_DestroyTexture(size_tex);
    size_tex = nullptr;
    size_w = size_h = 0;
    labels.free_labels();
    help.free_text();
    if (font) TTF_CloseFont(font);
    font = nullptr;
    if (small_font) TTF_CloseFont(small_font);
    small_font = nullptr;
    if (ttf_started) TTF_Quit();
    ttf_started = false;
}

//-----------------------------------------------------------------------------
// Modifiers and cells
//-----------------------------------------------------------------------------

// Shift alone among the modifiers tracked in queue order: a press then drags an erasing
// rectangle.
static bool shift_only(Uint16 mod) { return mods_match(MODS::SHIFT, mod); }

static int area_w(const PROG& p) { return map_area_w(p.win_w, p.panel_w); }

// Mob mode's palette holds the mob types, Map mode's the tiles.
static PALETTEKIND palette_kind(int mode) { return mode == MODE_MOB ? PALETTEKIND::MOBS : PALETTEKIND::TILES; }

// The cell under window pixel (x, y) of the map area: on the map exactly where the brush
// paints.
static GRIDCELL cell_at(const PROG& p, int x, int y) { return tile_under(x, y, tile_cell(area_w(p), p.win_h)); }

static void end_gestures(TOOLS& t)
{
    t.fill_aim = false;
    t.grab_armed = false;
    t.rect_armed = false;
    t.pasting = false;
    t.drag = DRAG::NONE;
    t.drag_button = 0;
}

//-----------------------------------------------------------------------------
// Events
//-----------------------------------------------------------------------------

static int current_map(const PROG& p) { return p.data->gmap->mapid; }

static void turn_stamp(TOOLS& t, void (*how)(STAMP&))
{
    how(t.stamp);
    t.stamp_serial += 1;
}

static void take_stamp(TOOLS& t, STAMP s)
{
    if (s.empty()) return;
    t.stamp = std::move(s);
    t.stamp_serial += 1;
}


// Why a key did nothing, or what an undo changed out of sight, goes into the note line at
// the map area's foot: the panel's lines are all taken, a box would stop the user's hands
// for something they only need to read once, and a window title is not seen in full
// screen or without a window manager.
static void tell(PROG& p, TOOLS& t, const char* what)
{
    t.note = what;
    t.note_serial += 1;
    t.told = true;
    p.frame.force();  // the note is not part of the frame's record: the frame is drawn
}

// The user's next press has read what the note said.
static void untell(PROG& p, TOOLS& t)
{
    if (!t.told) return;
    t.told = false;
    t.note.clear();
    p.frame.force();
}

void tools_note(PROG& p, const std::string& what)
{
    if (p.tools) tell(p, *p.tools, what.c_str());
}

const std::string& tools_note_text(const PROG& p)
{
    static const std::string none;
    return p.tools && p.tools->told ? p.tools->note : none;
}

// Map m's place in the grid, as the panel names it.
static std::string map_place(int mapid)
{
    return "map " + std::to_string(mapid) + " (X " + std::to_string(mapid / GRID_SIDE) + ", Y " +
           std::to_string(mapid % GRID_SIDE) + ")";
}

// An undo or a redo, told when the step lay on another map than the one shown: nothing on
// screen would otherwise say that anything changed.
static void step_back_or_on(PROG& p, TOOLS& t, bool back)
{
    bool mobs_changed = false;
    STEPPLACE where;
    const bool done = back ? history_undo(*p.data->mem, &mobs_changed, &where)
                           : history_redo(*p.data->mem, &mobs_changed, &where);
    if (!done) return;
    if (mobs_changed) p.editor->mob = nullptr;
    if (where.mapid == current_map(p) && !where.maps) return;
    std::string what = std::string(back ? "undone" : "redone") + " on " + map_place(where.mapid) + ": ";
    what += where.cells == 1 ? "cell " : counted(where.cells, "cell") + " from ";
    what += std::to_string(where.x) + ", " + std::to_string(where.y);
    if (where.maps) what += ", and on other maps";
    tell(p, t, what.c_str());
}

static const char* mob_edit_name(MOBEDITKIND k)
{
    switch (k) {
    case MOBEDITKIND::PLACE: return "a placed mob";
    case MOBEDITKIND::DELETE: return "a deleted mob";
    case MOBEDITKIND::MOVE: return "a moved mob";
    case MOBEDITKIND::RETYPE: return "a mob's type";
    }
    return "a mob edit";
}

// Alt+z and Alt+y: the mob edits' own history. The selection goes, as the list it pointed
// into changed; an edit on another map than the one shown, or one whose mob went another
// way since, is told.
static void mob_back_or_on(PROG& p, TOOLS& t, bool back)
{
    MOBHISTORY& h = p.editor->mob_history;
    const MOBSTEP step = back ? h.undo(*p.data->mem) : h.redo(*p.data->mem);
    if (!step.done && !step.lost) {
        tell(p, t, back ? "no mob edit to undo" : "no mob edit to redo");
        return;
    }
    p.editor->mob = nullptr;
    const std::string what = std::string(mob_edit_name(step.kind)) + (back ? " undone" : " redone");
    if (step.lost) {
        tell(p, t, (std::string(mob_edit_name(step.kind)) + (back ? " not undone" : " not redone") +
                    ": its mob changed since in another way; that edit is dropped").c_str());
        return;
    }
    if (step.mapid == current_map(p)) return;
    // Named as the tiles' notes name a cell, with the mob's own place in map pixels.
    tell(p, t, (what + " on " + map_place(step.mapid) + ": cell " + std::to_string(step.x / TILE_PX) + ", " +
                std::to_string(step.y / TILE_PX) + " (map pixels " + std::to_string(step.x) + ", " +
                std::to_string(step.y) + ")").c_str());
}

// The window-scale row chosen last, kept beside the user's settings: "row N", N 0..3.
static const char WINDOW_FILE[] = "window";
constexpr size_t WINDOW_FILE_MAX = 64;  // bytes: a longer file is not this one

// The row the file keeps, or -1 when there is none that can be read.
static int kept_scale_row(std::string& reason)
{
    std::string text;
    if (read_user_file(user_config_path(WINDOW_FILE), WINDOW_FILE_MAX, text, reason) != USERFILE::READ) return -1;
    if (text.size() == 6 && text.compare(0, 4, "row ") == 0 && text[4] >= '0' && text[4] < '0' + WIN_SCALE_ROWS &&
        text[5] == '\n')
        return text[4] - '0';
    reason = user_config_path(WINDOW_FILE) + ": not \"row 0\" .. \"row " + std::to_string(WIN_SCALE_ROWS - 1) + "\"";
    return -1;
}

// The window `step` rows on. The panel font steps once at each window-size event; here its
// step is set one short of the row, so that the event's step lands on the row's own font
// (the pairing Ctrl+= alone gives from the start row) however the row was reached.
static void change_scale(PROG& p, int step)
{
    const int was = p.scale;
    p.ModifyWinScale(step);
    if (p.scale == was) return;
    if (p.hud) p.hud->fnt_step = (p.scale + WIN_SCALE_ROWS - 1) % WIN_SCALE_ROWS;
    p.frame.force();  // whatever the window system sends, the next frame is drawn whole
}

// Ctrl+= and Ctrl+-: the window one scale row up or down, the row kept for the next start.
static void step_scale(PROG& p, TOOLS& t, int step)
{
    const int was = p.scale;
    change_scale(p, step);
    if (p.scale == was) {
        tell(p, t, "window scale: no other size fits this screen");
        return;
    }
    std::string reason;
    if (!write_user_file(user_config_path(WINDOW_FILE), "row " + std::to_string(p.scale) + "\n", reason)) {
        tell(p, t, ("window scale kept for this run only: " + reason).c_str());
        if (p.debug) p.debug->debug("window scale not kept: " + reason);
    }
}

// At the first event of a run (or its first frame, when no event came): the window at the
// row the last run chose, when it fits.
static void start(PROG& p, TOOLS& t)
{
    t.started = true;
    std::string reason;
    const int row = kept_scale_row(reason);
    if (row < 0) {
        if (!reason.empty() && p.debug) p.debug->debug("window scale: " + reason);
        return;
    }
    if (row != p.scale) change_scale(p, row - p.scale);
}

// The file of the stamp slots beside the user's settings.
static const char STAMP_SLOTS_FILE[] = "stamps";

// The slots read from their file, once per run, at the first digit key: a file that is not
// slots is told and left as it is, and this run's slots are not written over it.
static bool read_slots(PROG& p, TOOLS& t)
{
    if (t.slot_file != SLOTFILE::UNREAD) return false;
    const std::string path = user_config_path(STAMP_SLOTS_FILE);
    std::string text, reason;
    const USERFILE got = read_user_file(path, STAMP_SLOTS_FILE_MAX, text, reason);
    t.slot_file = SLOTFILE::READ;
    if (got == USERFILE::READ && !read_stamp_slots(text, t.slots, reason)) reason = path + ": " + reason;
    else if (got != USERFILE::REFUSED) return false;
    t.slot_file = SLOTFILE::REFUSED;
    tell(p, t, ("stamp slots not read, the file left as it is (" + reason + ")").c_str());
    if (p.debug) p.debug->debug("stamp slots not read: " + reason);
    return true;
}

// A digit recalls its slot into the stamp and starts pasting it; Ctrl+digit keeps the
// stamp there, in the file as well.
static void slot_key(PROG& p, TOOLS& t, int n, bool keep)
{
    const bool refused_now = read_slots(p, t);
    STAMP& slot = t.slots[n - 1];
    const std::string number = std::to_string(n);
    if (!keep) {
        if (slot.empty()) {
            if (!refused_now)
                    tell(p, t, ("slot " + number + " is empty: Ctrl+" + number + " keeps the stamp there").c_str());
            return;
        }
        take_stamp(t, slot);
        t.pasting = true;
        t.grab_armed = t.rect_armed = false;
        return;
    }
    if (t.stamp.empty()) {
        tell(p, t, "no stamp: g and a left-button drag copy cells");
        return;
    }
    slot = t.stamp;
    std::string reason;
    if (t.slot_file == SLOTFILE::REFUSED) {
        tell(p, t, ("stamp kept in slot " + number + " for this run: its file could not be read and is left as it is").c_str());
    } else if (!write_user_file(user_config_path(STAMP_SLOTS_FILE), stamp_slots_text(t.slots), reason)) {
        tell(p, t, ("stamp kept in slot " + number + " for this run only: " + reason).c_str());
        if (p.debug) p.debug->debug("stamp slots not written: " + reason);
    } else {
        tell(p, t, ("stamp kept in slot " + number).c_str());
    }
}

// The modifiers from each key event in queue order: SDL_GetModState() would already hold
// the keys pressed or let go later in this frame's queue.
static void track_mods(TOOLS& t, const SDL_KeyboardEvent& k)
{
    t.mods = k.keysym.mod;
    const Uint16 bit = k.keysym.sym == SDLK_LSHIFT ? Uint16{KMOD_LSHIFT}
                       : k.keysym.sym == SDLK_RSHIFT ? Uint16{KMOD_RSHIFT}
                                                     : Uint16{0};
    if (bit) t.mods = static_cast<Uint16>(k.type == SDL_KEYDOWN ? t.mods | bit : t.mods & ~bit);
}

// Each case is a row of the key table (key_table.h): the rows that are the tools' act here,
// and the others go on to the shell's dispatch.
static bool tools_key(PROG& p, TOOLS& t, const SDL_KeyboardEvent& e)
{
    MEMORY& mem = *p.data->mem;
    const SDL_Keysym& key = e.keysym;
    const bool repeat = e.repeat != 0;
    const KEYROW* row = find_key(key.sym, key.mod, view_place(p.data->mode));
    const KEYACTION action = row ? row->action : KEYACTION::NONE;
    if (action == KEYACTION::ESCAPE) {
        if (!repeat) t.escape_spent = false;
        else if (t.escape_spent) return true;  // held on after closing a tool: never a quit
    }
    if (t.help_open) {  // any key closes it, and does nothing else; a held key's repeat does nothing
        if (repeat) return true;
        t.help_open = false;
        t.escape_spent = action == KEYACTION::ESCAPE;
        return true;
    }
    // Nothing changes unseen under the palette; Tab replaces it by the overview rather than
    // acting under it.
    if (t.palette_open && !passes_palette(row, key.mod)) return true;
    switch (action) {
    case KEYACTION::HELP:
        if (repeat) return true;
        t.help_open = true;
        t.palette_open = false;
        return true;
    case KEYACTION::ESCAPE:
        if (t.palette_open) {
            t.palette_open = false;
            t.escape_spent = true;
            return true;
        }
        if (t.grab_armed || t.rect_armed || t.pasting || t.fill_aim || t.drag != DRAG::NONE) {
            end_gestures(t);
            t.escape_spent = true;
            return true;
        }
        return false;
    case KEYACTION::PALETTE:
        if (repeat) return true;
        t.palette_open = !t.palette_open;
        if (t.palette_open) {
            // A brush held into the palette would go on painting under it.
            p.editor->paint = false;
            p.editor->erase = false;
            end_gestures(t);
        }
        return true;
    case KEYACTION::FLIP_X:
    case KEYACTION::FLIP_Y:
    case KEYACTION::TURN:
        // Only while pasting (Ctrl+y and Ctrl+t are rows of their own).
        if (!t.pasting) return false;
        if (!repeat) turn_stamp(t, action == KEYACTION::FLIP_X ? stamp_flip_x : action == KEYACTION::FLIP_Y ? stamp_flip_y : stamp_turn);
        return true;
    case KEYACTION::EMPTY_ERASES:
    case KEYACTION::CARRY_MOBS: {
        // How the stamp goes down: h, whether its empty cells erase; n, whether its mobs go too.
        if (repeat) return true;
        const bool erases = action == KEYACTION::EMPTY_ERASES;
        bool& option = erases ? t.paste.empty_erases : t.paste.mobs;
        option = !option;
        if (erases)
            tell(p, t, option ? "stamp: its empty cells erase what is under them" : "stamp: its empty cells leave what is there");
        else
            tell(p, t, option ? "stamp: its mobs go down with it" : "stamp: its tiles only, no mobs");
        return true;
    }
    // Undo and redo of the tiles' history, and of the mobs' own: a step out of sight is told.
    case KEYACTION::UNDO: step_back_or_on(p, t, true); return true;
    case KEYACTION::REDO: step_back_or_on(p, t, false); return true;
    case KEYACTION::MOB_UNDO: mob_back_or_on(p, t, true); return true;
    case KEYACTION::MOB_REDO: mob_back_or_on(p, t, false); return true;
    case KEYACTION::FILL:
        // Aimed while held, filled when let go (tools_key_up): the user sees the region first.
        // Only the press aims: a repeat would aim again a fill that Escape ended.
        if (!repeat) t.fill_aim = true;
        return true;
    case KEYACTION::COPY_MAP:
        if (repeat) return true;
        if (STAMP whole = copy_map(mem, current_map(p)); !whole.empty()) t.map_copy = std::move(whole);
        return true;
    case KEYACTION::GRAB:
        if (repeat) return true;
        t.grab_armed = !t.grab_armed;
        t.rect_armed = false;
        t.pasting = false;
        return true;
    case KEYACTION::PASTE_MAP_TILES:
        if (repeat) return true;
        if (t.map_copy.empty()) tell(p, t, "no map copied: Shift+g copies the map shown");
        else paste_map(mem, current_map(p), t.map_copy, false);
        return true;
    case KEYACTION::PASTE:
        if (repeat) return true;
        if (t.stamp.empty()) {
            tell(p, t, "no stamp: g and a left-button drag copy cells");
        } else {
            t.pasting = !t.pasting;
            t.grab_armed = false;
            t.rect_armed = false;
        }
        return true;
    case KEYACTION::RECT:
    case KEYACTION::RECT_ERASE:
        // r arms a rectangle for the left button, which every mouse has; r again gives up.
        if (repeat) return true;
        if (t.drag == DRAG::NONE) {
            t.rect_armed = !t.rect_armed;
            t.rect_erase = action == KEYACTION::RECT_ERASE;
            t.grab_armed = false;
            t.pasting = false;
        }
        return true;
    case KEYACTION::REPLACE:
    case KEYACTION::REPLACE_WORLD: {
        // Replace: the tile under the pointer, everywhere on this map (Shift: the world).
        if (repeat) return true;
        const GRIDCELL c = cell_at(p, p.mouse_x, p.mouse_y);
        if (!c.on) {
            tell(p, t, "replace: point at a cell holding the tile to replace");
            return true;
        }
        const bool world = action == KEYACTION::REPLACE_WORLD;
        const int from = mem.map[current_map(p)].tile[c.x][c.y], to = p.editor->select;
        const int n = from == to ? 0 : replace_tile(mem, world ? ALL_MAPS : current_map(p), from, to);
        const std::string what = "replaced " + counted(n, "cell") + " of tile " + std::to_string(from) +
                                 " with tile " + std::to_string(to) + (world ? " in the whole world" : " on this map");
        tell(p, t, what.c_str());
        return true;
    }
    case KEYACTION::SCALE_UP:
    case KEYACTION::SCALE_DOWN:
        if (!repeat) step_scale(p, t, action == KEYACTION::SCALE_DOWN ? -1 : 1);
        return true;
    case KEYACTION::SLOT_KEEP:
    case KEYACTION::SLOT_TAKE:
        if (!repeat) slot_key(p, t, static_cast<int>(key.sym - SDLK_0), action == KEYACTION::SLOT_KEEP);
        return true;
    case KEYACTION::MODE:
        // The mode changes after this, in the shell's dispatch; a copy or paste of Map mode
        // must not wait for the next left click of Mob mode.
        end_gestures(t);
        return false;
    case KEYACTION::PASTE_MAP_WHOLE:
        if (repeat) return true;
        if (t.map_copy.empty()) tell(p, t, "no map copied: Shift+g copies the map shown");
        else if (paste_map(mem, current_map(p), t.map_copy, true)) p.editor->mob = nullptr;
        return true;
    default: return false;
    }
}

static bool tools_key_up(PROG& p, TOOLS& t, const SDL_Keysym& key)
{
    if (key.sym == SDLK_ESCAPE) t.escape_spent = false;
    if (key.sym != SDLK_f || !t.fill_aim) return false;
    t.fill_aim = false;
    const GRIDCELL c = cell_at(p, p.mouse_x, p.mouse_y);
    if (c.on) fill_at(*p.data->mem, current_map(p), c.x, c.y, p.editor->select);
    return true;
}

static bool tools_button(PROG& p, TOOLS& t, const SDL_MouseButtonEvent& b, bool down)
{
    MEMORY& mem = *p.data->mem;
    const GRIDCELL c = cell_at(p, b.x, b.y);
    if (down && t.help_open) {
        t.help_open = false;
        return true;
    }
    if (t.palette_open) {
        if (!down) return b.button == SDL_BUTTON_MIDDLE;
        if (b.button == SDL_BUTTON_LEFT) {
            const bool mobs = p.data->mode == MODE_MOB;
            const int id = palette_id_at(palette_layout(area_w(p), p.win_h, palette_kind(p.data->mode)), b.x, b.y);
            if (id >= 0) {
                if (mobs) p.editor->mob_pick(id);
                else p.editor->select = id;
                t.palette_open = false;
            }
        }
        return true;
    }
    if (!down) {
        if (b.button == t.drag_button && (t.drag == DRAG::RECT_PAINT || t.drag == DRAG::RECT_ERASE)) {
            const CELLRECT r = cell_rect(t.drag_x, t.drag_y, c.x, c.y);
            fill_rect(mem, current_map(p), r, t.drag == DRAG::RECT_ERASE ? 0 : p.editor->select);
            t.drag = DRAG::NONE;
            t.drag_button = 0;
        }
        if (b.button == SDL_BUTTON_LEFT && t.drag == DRAG::GRAB) {
            // The stamp hangs from the cell where the drag began, so that it goes down where
            // it was taken when the pointer comes back there, and over any edge of the map.
            take_stamp(t, copy_stamp(mem, current_map(p), cell_rect(t.drag_x, t.drag_y, c.x, c.y), t.drag_x, t.drag_y));
            t.drag = DRAG::NONE;
            t.grab_armed = false;
        }
        // The left and right releases go on to the tables all the same: they stop the
        // brush and the eraser, whatever started them.
        return b.button == SDL_BUTTON_MIDDLE;
    }
    if (p.data->mode != MODE_MAP) return b.button == SDL_BUTTON_MIDDLE;
    if (b.button == SDL_BUTTON_MIDDLE) {
        if (c.on && t.drag == DRAG::NONE) {
            t.drag = shift_only(t.mods) ? DRAG::RECT_ERASE : DRAG::RECT_PAINT;
            t.drag_button = SDL_BUTTON_MIDDLE;
            t.drag_x = c.x;
            t.drag_y = c.y;
        }
        return true;
    }
    if (!t.grab_armed && !t.pasting && !t.rect_armed) return false;
    if (b.button == SDL_BUTTON_RIGHT) {
        end_gestures(t);
        return true;
    }
    if (b.button != SDL_BUTTON_LEFT) return false;
    if (!c.on) return true;
    if (t.drag != DRAG::NONE) return true;  // a middle drag under way: this left press waits
    if (t.rect_armed) {
        t.rect_armed = false;
        t.drag = t.rect_erase || shift_only(t.mods) ? DRAG::RECT_ERASE : DRAG::RECT_PAINT;
        t.drag_button = SDL_BUTTON_LEFT;
        t.drag_x = c.x;
        t.drag_y = c.y;
    } else if (t.grab_armed) {
        t.drag = DRAG::GRAB;
        t.drag_button = SDL_BUTTON_LEFT;
        t.drag_x = c.x;
        t.drag_y = c.y;
    } else {
        const int m = current_map(p);
        const size_t mobs_before = mem.mobs[m].size();
        paste_stamp(mem, m, c.x - t.stamp.hang_x, c.y - t.stamp.hang_y, t.stamp, t.paste);
        // The stamp's mobs belong to the paste's step alone (Ctrl+z), never to Alt+z.
        if (mem.mobs[m].size() != mobs_before) p.editor->mob = nullptr;  // the list may have moved
    }
    return true;
}

static bool dispatch(PROG& p, TOOLS& t, const SDL_Event& event)
{
    if (!t.started) start(p, t);
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) track_mods(t, event.key);
    if ((event.type == SDL_KEYDOWN && event.key.repeat == 0) || event.type == SDL_MOUSEBUTTONDOWN) untell(p, t);
    switch (event.type) {
    case SDL_KEYDOWN: return tools_key(p, t, event.key);
    case SDL_MOUSEBUTTONDOWN: return tools_button(p, t, event.button, true);
    case SDL_MOUSEBUTTONUP: return tools_button(p, t, event.button, false);
    case SDL_KEYUP: return tools_key_up(p, t, event.key.keysym);
    case SDL_MOUSEWHEEL:
        // Over the help, a turn of the wheel closes it as a click does, and steps nothing.
        if (!t.help_open) return false;
        t.help_open = false;
        return true;
    case SDL_WINDOWEVENT:
        // A key let go in another window never comes back here as released.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) t.fill_aim = false;
        return false;
    default: return false;
    }
}

// The parts of the tools' view that the shell's record of a frame does not list: a change
// in them has the next frame drawn all the same.
static bool unrecorded_same(const TOOLVIEW& a, const TOOLVIEW& b)
{
    return a.rect_armed == b.rect_armed && a.mob_type == b.mob_type && a.empty_erases == b.empty_erases && a.carry_mobs == b.carry_mobs;
}

bool tools_dispatch(PROG& p, const SDL_Event& event)
{
    if (!p.tools || !p.data || !p.data->mem || !p.data->gmap || !p.editor || !p.hud) return false;
    const TOOLVIEW before = tools_view(p);
    const bool took = dispatch(p, *p.tools, event);
    if (!unrecorded_same(before, tools_view(p))) p.frame.force();
    return took;
}

//-----------------------------------------------------------------------------
// View and drawing
//-----------------------------------------------------------------------------

TOOLVIEW tools_view(const PROG& p)
{
    TOOLVIEW v;
    if (!p.tools || !p.data || !p.editor) return v;
    const TOOLS& t = *p.tools;
    v.area_w = area_w(p);
    v.area_h = p.win_h;
    v.mode = p.data->mode;
    v.select = p.editor->select;
    v.tileset = p.data->mem ? p.data->mem->tileset : 0;
    v.help = t.help_open;
    v.palette = t.palette_open;
    const EDITOR& ed = *p.editor;
    v.mob_type = ed.mob_edit && ed.mob ? ed.mob->id : ed.mob_id;
    if (v.palette) v.hover = palette_id_at(palette_layout(v.area_w, v.area_h, palette_kind(v.mode)), p.mouse_x, p.mouse_y);
    v.grab_armed = t.grab_armed;
    v.rect_armed = t.rect_armed;
    v.pasting = t.pasting && v.mode == MODE_MAP;
    v.empty_erases = t.paste.empty_erases;
    v.carry_mobs = t.paste.mobs;
    v.stamp_serial = t.stamp_serial;
    v.note = t.told ? t.note_serial : 0;
    const GRIDCELL c = cell_at(p, p.mouse_x, p.mouse_y);
    v.drag = t.drag;
    if (v.drag != DRAG::NONE) v.rect = cell_rect(t.drag_x, t.drag_y, c.x, c.y);
    v.fill_aim = t.fill_aim;
    if (v.fill_aim) v.mapid = p.data->gmap ? p.data->gmap->mapid : 0;
    if (v.pasting || v.fill_aim) {
        v.cell_x = c.on ? c.x : -MAP_COLS - 1;  // off the map: no preview
        v.cell_y = c.on ? c.y : -MAP_ROWS - 1;
    }
    return v;
}

bool tools_changed(const PROG& p) { return p.tools && tools_view(p) != p.tools->shown; }

void tools_end_gestures(PROG& p)
{
    if (!p.tools) return;
    end_gestures(*p.tools);
    p.tools->palette_open = false;
}

bool tools_cover_map(const PROG& p) { return p.tools && (p.tools->palette_open || p.tools->help_open); }

static SDL_Rect cells_rect(const CELLSIZE& s, int x0, int y0, int w, int h)
{
    return SDL_Rect{x0 * s.w, y0 * s.h, w * s.w, h * s.h};
}

// Translucent: the map stays readable under a preview until it is put down.
constexpr Uint8 PREVIEW_ALPHA = 150;

// A bank picture copied translucent into `cell`; without one, a dark wash. The bank's
// pictures are shared with the map view: lent, and given back as they were.
static void copy_translucent(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect& cell)
{
    if (!tex) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, PREVIEW_ALPHA / 2);
        SDL_RenderFillRect(r, &cell);
        return;
    }
    Uint8 alpha = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureAlphaMod(tex, &alpha);
    SDL_GetTextureBlendMode(tex, &mode);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(tex, PREVIEW_ALPHA);
    SDL_RenderCopy(r, tex, nullptr, &cell);
    SDL_SetTextureAlphaMod(tex, alpha);
    SDL_SetTextureBlendMode(tex, mode);
}

// The outline colours: a white line between two black ones shows on any background, dark,
// pale or striped.
constexpr SDL_Color OUTLINE_DARK{0, 0, 0, 255};
constexpr SDL_Color OUTLINE_LIGHT{255, 255, 255, 255};

// A box outlined on its edge (white), with a black line just outside and just inside.
static void outline(SDL_Renderer* r, const SDL_Rect& box)
{
    const SDL_Rect lines[3] = {{box.x - 1, box.y - 1, box.w + 2, box.h + 2}, box, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}};
    for (int i = 0; i < 3; ++i) {
        const SDL_Color c = i == 1 ? OUTLINE_LIGHT : OUTLINE_DARK;
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        if (lines[i].w > 0 && lines[i].h > 0) SDL_RenderDrawRect(r, &lines[i]);
    }
}

// The edges of the marked cells that face an unmarked cell or the map's edge, drawn white
// with a black line inside, so that a lit region shows on any background.
static void outline_region(SDL_Renderer* r, const bool (&in)[MAP_COLS][MAP_ROWS], const CELLSIZE& s)
{
    auto marked = [&](int x, int y) { return x >= 0 && x < MAP_COLS && y >= 0 && y < MAP_ROWS && in[x][y]; };
    for (int pass = 0; pass < 2; ++pass) {
        const SDL_Color c = pass == 0 ? OUTLINE_LIGHT : OUTLINE_DARK;
        const int d = pass;  // the black line one pixel inside the white
        SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) {
                if (!in[x][y]) continue;
                const int x0 = x * s.w, y0 = y * s.h, x1 = x0 + s.w - 1, y1 = y0 + s.h - 1;
                if (!marked(x - 1, y)) SDL_RenderDrawLine(r, x0 + d, y0, x0 + d, y1);
                if (!marked(x + 1, y)) SDL_RenderDrawLine(r, x1 - d, y0, x1 - d, y1);
                if (!marked(x, y - 1)) SDL_RenderDrawLine(r, x0, y0 + d, x1, y0 + d);
                if (!marked(x, y + 1)) SDL_RenderDrawLine(r, x0, y1 - d, x1, y1 - d);
            }
    }
}

// The rectangle's size in cells, "w × h", on a dark label at the box's bottom-right
// corner, below it where there is room, else inside.
static void draw_size(SDL_Renderer* r, TOOLS& t, const SDL_Rect& box, int w, int h, int area_w, int area_h)
{
    if (!t.font) return;
    if (!t.size_tex || t.size_w != w || t.size_h != h) {
        if (t.size_tex) SDL_DestroyTexture(t.size_tex);
        t.size_tex = nullptr;
        const std::string text = std::to_string(w) + " \u00d7 " + std::to_string(h);
        if (SDL_Surface* sf = TTF_RenderUTF8_Blended(t.font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
            t.size_tex = SDL_CreateTextureFromSurface(r, sf);
            SDL_FreeSurface(sf);
        }
        t.size_w = w;
        t.size_h = h;
    }
    int tw = 0, th = 0;
    if (!t.size_tex || SDL_QueryTexture(t.size_tex, nullptr, nullptr, &tw, &th) != 0) return;
    constexpr int PAD = 3;  // pixels around the text
    SDL_Rect label{box.x + box.w - tw - 2 * PAD, box.y + box.h + 2, tw + 2 * PAD, th + 2 * PAD};
    if (label.y + label.h > area_h) label.y = box.y + box.h - label.h - 2;
    label.x = std::clamp(label.x, 0, std::max(0, area_w - label.w));
    label.y = std::max(label.y, 0);
    SDL_SetRenderDrawColor(r, 20, 20, 30, 255);
    SDL_RenderFillRect(r, &label);
    const SDL_Rect text{label.x + PAD, label.y + PAD, tw, th};
    SDL_RenderCopy(r, t.size_tex, nullptr, &text);
}

// The stamp as it would go down: hung from the pointer's cell, what falls off the map left
// out. Its empty cells are a dark wash where they erase, and show the map where they leave
// it; its mobs stand translucent where they would be placed.
static void draw_stamp(SDL_Renderer* r, const TEXBANK* bank, const TOOLVIEW& v, const STAMP& stamp, const CELLSIZE& s,
                       double scale)
{
    if (stamp.empty() || v.cell_x < 0 || v.cell_y < 0) return;
    const int x0 = v.cell_x - stamp.hang_x, y0 = v.cell_y - stamp.hang_y;
    for (int sx = 0; sx < stamp.w; ++sx) {
        for (int sy = 0; sy < stamp.h; ++sy) {
            const int x = x0 + sx, y = y0 + sy, id = stamp.at(sx, sy);
            if (x < 0 || y < 0 || x >= MAP_COLS || y >= MAP_ROWS || (id == 0 && !v.empty_erases)) continue;
            copy_translucent(r, bank && id ? bank->tile(v.tileset, id) : nullptr, cells_rect(s, x, y, 1, 1));
        }
    }
    if (v.carry_mobs)
        for (const MOBDATA& m : stamp.mobs) {
            const long long mx = static_cast<long long>(x0) * TILE_PX + m.x, my = static_cast<long long>(y0) * TILE_PX + m.y;
            if (mx < 0 || mx >= MAP_PX_W || my < 0 || my >= MAP_PX_H) continue;
            const SDL_Rect box{map_to_window(static_cast<int>(mx), scale), map_to_window(static_cast<int>(my), scale), s.w, s.h};
            copy_translucent(r, bank ? bank->sprite(m.id) : nullptr, box);
        }
    const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    const int cx1 = std::min(x0 + stamp.w, MAP_COLS), cy1 = std::min(y0 + stamp.h, MAP_ROWS);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    outline(r, cells_rect(s, cx0, cy0, cx1 - cx0, cy1 - cy0));
}

// The part of a view the palette and help show; the rest is drawn every frame.
static TOOLVIEW overlay_of(const TOOLVIEW& v)
{
    TOOLVIEW o;
    o.palette = v.palette;
    o.hover = v.hover;
    o.help = v.help;
    o.mode = v.mode;
    o.select = v.select;
    o.mob_type = v.mob_type;
    o.tileset = v.tileset;
    o.area_w = v.area_w;
    o.area_h = v.area_h;
    return o;
}

// The help's font: the overlays' own, or the smaller one when its lines would not fit the
// map area's height (Map mode's at 800 × 480).
static TTF_Font* help_font(const TOOLS& t, int mode, int area_h)
{
    if (!t.font || !t.small_font) return t.font;
    const int lines = static_cast<int>(help_lines(mode).size());
    return lines * TTF_FontLineSkip(t.font) + 2 * HELP_MARGIN <= area_h ? t.font : t.small_font;
}

// Both overlays are opaque over the whole map area, so their picture is copied without
// blending. The help is drawn last: it stands over the palette.
static void paint_overlay(PROG& p, TOOLS& t, const TOOLVIEW& o)
{
    SDL_Renderer* r = p.renderer;
    if (o.palette)
        palette_render(r, p.data->mem->tex, o.tileset, o.mode == MODE_MOB ? o.mob_type : o.select, o.hover,
                       palette_layout(o.area_w, o.area_h, palette_kind(o.mode)), o.area_w,
                       o.area_h, t.font, t.labels);
    if (o.help) help_render(r, help_font(t, o.mode, o.area_h), o.mode, o.area_w, o.area_h, t.help);
}

// The note line: white text on an opaque dark strip at the map area's bottom-left corner,
// where it covers the least of the map, over everything the tools draw.
static void draw_note(SDL_Renderer* r, TOOLS& t, const TOOLVIEW& v)
{
    if (!v.note || t.note.empty()) return;
    if (t.note_drawn != v.note) {
        if (t.note_tex) SDL_DestroyTexture(t.note_tex);
        t.note_tex = nullptr;
        SDL_Surface* s = t.font ? TTF_RenderUTF8_Blended(t.font, t.note.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
        if (s) {
            t.note_tex = SDL_CreateTextureFromSurface(r, s);
            SDL_FreeSurface(s);
        }
        t.note_drawn = v.note;
    }
    // Without a font the strip still stands there, so that something shows a note came.
    int w = 0, h = TOOLS_FONT_PT + 4;
    if (t.note_tex && SDL_QueryTexture(t.note_tex, nullptr, nullptr, &w, &h) != 0) w = 0;
    constexpr int PAD = 4;  // pixels around the text
    const int strip_w = std::min(std::max(w, h) + 2 * PAD, v.area_w), strip_h = h + 2 * PAD;
    const SDL_Rect strip{0, v.area_h - strip_h, strip_w, strip_h};
    SDL_SetRenderDrawColor(r, 20, 20, 30, 255);
    SDL_RenderFillRect(r, &strip);
    SDL_SetRenderDrawColor(r, 255, 200, 60, 255);  // an amber rule above: a note, not the map
    SDL_RenderDrawLine(r, strip.x, strip.y, strip.x + strip.w - 1, strip.y);
    if (w <= 0) return;
    const SDL_Rect text{PAD, strip.y + PAD, std::min(w, v.area_w - 2 * PAD), h};
    const SDL_Rect part{0, 0, text.w, h};
    SDL_RenderCopy(r, t.note_tex, &part, &text);
}

void KEPTPICTURE::release()
{
    if (tex) SDL_DestroyTexture(tex);
    tex = nullptr;
    drawn = false;
}

void tools_render(PROG& p)
{
    if (!p.tools || !p.data || !p.data->mem) return;
    TOOLS& t = *p.tools;
    if (!t.started) start(p, t);  // a first frame without any event: the next one is laid out anew
    SDL_Renderer* r = p.renderer;
    const TOOLVIEW v = tools_view(p);
    const CELLSIZE s = tile_cell(v.area_w, v.area_h);
    const TEXBANK* bank = p.data->mem->tex;

    if (v.drag != DRAG::NONE && s.w > 0 && s.h > 0) {
        const SDL_Rect box = cells_rect(s, v.rect.x0, v.rect.y0, v.rect.w(), v.rect.h());
        if (v.drag == DRAG::RECT_PAINT && v.select != 0) {
            // What the release will paint, cell by cell, with the map readable under it.
            SDL_Texture* tex = bank ? bank->tile(v.tileset, v.select) : nullptr;
            for (int x = v.rect.x0; x <= v.rect.x1; ++x)
                for (int y = v.rect.y0; y <= v.rect.y1; ++y) copy_translucent(r, tex, cells_rect(s, x, y, 1, 1));
        } else {
            const SDL_Color fill = v.drag == DRAG::RECT_ERASE || v.drag == DRAG::RECT_PAINT ? SDL_Color{255, 60, 60, 70}
                                                                                           : SDL_Color{0, 220, 255, 50};
            SDL_SetRenderDrawColor(r, fill.r, fill.g, fill.b, fill.a);
            SDL_RenderFillRect(r, &box);
        }
        outline(r, box);
        draw_size(r, t, box, v.rect.w(), v.rect.h(), v.area_w, v.area_h);
    }
    if (v.rect_armed && v.drag == DRAG::NONE) {
        // Armed but not yet dragging: the map area's frame says the next drag paints.
        SDL_SetRenderDrawColor(r, 255, 200, 60, 255);
        SDL_Rect frame{0, 0, v.area_w, v.area_h};
        for (int i = 0; i < 3; ++i, frame.x++, frame.y++, frame.w -= 2, frame.h -= 2) SDL_RenderDrawRect(r, &frame);
    }
    if (v.grab_armed && v.drag == DRAG::NONE) {
        // Armed but not yet dragging: the map area's frame says the next drag copies.
        SDL_SetRenderDrawColor(r, 0, 220, 255, 255);
        SDL_Rect frame{0, 0, v.area_w, v.area_h};
        for (int i = 0; i < 3; ++i, frame.x++, frame.y++, frame.w -= 2, frame.h -= 2) SDL_RenderDrawRect(r, &frame);
    }
    if (v.fill_aim && s.w > 0 && s.h > 0 && v.cell_x >= 0 && v.mapid >= 0 && v.mapid < MAP_COUNT) {
        bool in[MAP_COLS][MAP_ROWS];
        fill_region(p.data->mem->map[v.mapid], v.cell_x, v.cell_y, in);
        SDL_SetRenderDrawColor(r, 255, 255, 255, 90);
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (in[x][y]) {
                    const SDL_Rect cell = cells_rect(s, x, y, 1, 1);
                    SDL_RenderFillRect(r, &cell);
                }
        outline_region(r, in, s);
    }
    if (v.pasting && s.w > 0 && s.h > 0) draw_stamp(r, bank, v, t.stamp, s, p.data->gmap ? p.data->gmap->scale : WINDOW_PER_MAP_PX);
    if (v.palette || v.help) {
        const TOOLVIEW o = overlay_of(v);
        draw_kept(r, t.overlay, o, [&] { paint_overlay(p, t, o); });
    }
    draw_note(r, t, v);
    t.shown = v;
}

void tools_draw_note(PROG& p)
{
    if (p.tools && p.renderer) draw_note(p.renderer, *p.tools, tools_view(p));
}
