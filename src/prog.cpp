// prog — see the header. The renderer choice, the message boxes, the recovery copy and
// the support utilities live in units of their own (renderer_choice, message_box,
// recovery_copy, prog_support).
//
// Index
//   Start-up
//   Frame loop and drawing
//   Input dispatch
//   Telling the user
//   Window scale and shutdown
#include "prog.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "edit_tools.h"
#include "editor.h"
#include "frame_wait.h"
#include "heap_settings.h"
#include "hud.h"
#include "key_table.h"
#include "level_save.h"
#include "map.h"
#include "memory.h"
#include "tools.h"
#include "overview.h"
#include "outside_changes.h"
#include "partial_read_box.h"
#include "renderer_choice.h"
#include "world_folder.h"

//-----------------------------------------------------------------------------
// Start-up
//-----------------------------------------------------------------------------

static void report_start_failure(const char* what)
{
    std::fprintf(stderr, "tirna-tools: %s failed: %s\n", what, SDL_GetError());
}

bool PROG::Init()
{
    fix_heap_thresholds();
    panel_w = START_PANEL_W;
    win_w = START_WIN_W;
    win_h = START_WIN_H;
    scale = 1;

    RENDERER_SEEN first_choice;
    const bool probed = first_choice_before_start(first_choice);

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        report_start_failure("SDL_Init(SDL_INIT_VIDEO)");
        return false;
    }
    // With no display to reach, SDL falls back to a driver that shows nothing, and the
    // editor would run unseen, at a full core, until killed. Those drivers are for whoever
    // asks for them by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!SDL_getenv("SDL_VIDEODRIVER") && driver &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "tirna-tools: no display to open the window on (SDL found only its %s driver); "
                             "is DISPLAY set?\n", driver);
        return false;
    }
    if (!open_world_folder(show_box, declined)) return false;  // where there is no world: make one, or quit
    window = SDL_CreateWindow(APP_NAME, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, win_w, win_h,
                              SDL_WINDOW_SHOWN);
    if (!window) {
        report_start_failure("SDL_CreateWindow");
        return false;
    }
    std::string renderer_note;
    renderer = create_renderer(window, probed ? &first_choice : nullptr, renderer_note);
    if (!renderer) {
        report_start_failure("SDL_CreateRenderer (every driver, software included)");
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);

    const std::string icon_file = icon_path();
    SDL_Surface* icon = IMG_Load(icon_file.c_str());
    const std::string icon_error = icon ? "" : SDL_GetError();
    if (icon) {
        SDL_SetColorKey(icon, SDL_TRUE, SDL_MapRGB(icon->format, KEY_R, KEY_G, KEY_B));
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }

    data = new PRGDATA;
    data->renderer = renderer;
    quit = false;
    grab = 0;
    mouse_x = 0;
    mouse_y = 0;
    data->mode = MODE_MAP;
    data->mode_name[0] = "Map";
    data->mode_name[1] = "Mob";
    data->mode_name[2] = "View";
    data->mode_name[3] = "NULL";

    debug = new DEBUG;
    data->debug = debug;
    if (!renderer_note.empty()) debug->debug(renderer_note);
    debug->debug("frames: drawn and presented only when what the window shows changed, or when it is exposed");
    if (!icon) debug->debug("window icon: cannot load " + icon_file + ": " + icon_error);
    if (!take_level_lock(*this)) return false;

    data->mem = new MEMORY;
    finish_killed_saves(*data->mem, debug);
    const std::vector<std::string> level_files = {map_file_path(data->mem->data_dir), mob_file_path(data->mem->data_dir)};
    const std::vector<FILE_STAT> before_read = stat_files(level_files);  // a save made during the read is not ours
    data->mem->init_mem(renderer, debug);
    recovery.saved = print_world(*data->mem);
    watch.watch(level_files, before_read);
    note_conflict_markers(*data->mem);
    if (!offer_partial_read(*this)) {  // a file read in part: told before any editing
        declined = true;
        return false;
    }

    data->gmap = new GMAP;
    data->gmap->init_gmap(renderer, data->mem, debug);
    data->gmap->mapid_refresh(DIR_NONE);

    hud = new HUD;
    hud->init_hud(data);

    editor = new EDITOR;
    editor->init_editor(data);

    tools = new TOOLS;
    tools->init_tools(data, editor);
    overview = new OVERVIEW;
    overview->init_overview(renderer, data->mem, data->gmap);

    if (const char* tick = SDL_getenv(RECOVERY_TICK_ENV)) {
        const unsigned long long ms = std::strtoull(tick, nullptr, 10);
        if (ms > 0) recovery.tick_ms = ms;
    }
    TellNotices();
    OfferRecovery();
    recovery.next_tick = SDL_GetTicks64() + recovery.tick_ms;
    return true;
}

//-----------------------------------------------------------------------------
// Frame loop and drawing
//-----------------------------------------------------------------------------

// How long the loop may sleep after a frame, ms (negative: until an event). A held
// button samples the pointer 60 times a second; a copy being written is looked at as
// often, so that its end is taken in at once; an overview still opening in parts (or
// reading the saved world back) keeps drawing; otherwise the next look at the recovery
// copy and at the files outside is the only deadline: the world's marks tell every
// change at the frame of the event that made it.
static int frame_wait_ms(const PROG& p)
{
    if (SDL_GetMouseState(nullptr, nullptr) != 0) return HELD_SAMPLE_MS;
    if (p.recovery.writer.busy()) return HELD_SAMPLE_MS;
    if (p.overview && p.overview->busy()) return HELD_SAMPLE_MS;
    const Uint64 now = SDL_GetTicks64();
    if (p.recovery.next_tick <= now) return 0;
    const Uint64 left = p.recovery.next_tick - now;
    return left > static_cast<Uint64>(SDL_MAX_SINT32) ? -1 : static_cast<int>(left);
}

// The tick comes after the drawing, so a frame is on screen before the copy is written;
// a way out that cannot keep the unsaved changes may send the user back into the loop.
// Between two frames the loop sleeps until something happens or a deadline comes.
void PROG::Main()
{
    do {
        while (!quit) {
            Frame();
            Tick();
            if (!quit) wait_for_events(window, frame_wait_ms(*this));
        }
    } while (!Leave());
}

void PROG::Frame()
{
    Input();
    hud->select = editor->select;
    Show();
}

// The parts of a frame's record, in the order written (see frame_state.h).
enum SHOWNPART { SHOWN_MAP, SHOWN_PANEL, SHOWN_OVERVIEW, SHOWN_TOOLS };

// What the overview shows, field by field (records with padding would compare their
// padding too).
static void overview_shown_state(PROG& p, SHOWNKEY& key)
{
    if (p.overview) {
        // The thumbnails brought up to date first, so that the record says what this frame
        // draws: drawing them later would leave the next frame's record differing by the
        // redraw itself, and present a frame twice for one change.
        if (p.overview->open) p.overview->refresh(map_area_w(p.win_w, p.panel_w), p.win_h);
        const OVERVIEW_SHOWN s = p.overview->drawn_state();
        key.add(s.open);
        if (s.open) {
            key.add(s.hovered);
            key.add(s.framed);
            key.add(s.current);
            key.add(s.redrawn);
            key.add(s.stale);
            key.add(s.unsaved);
            key.add(s.marks_read);
        }
    }
}

static void tools_shown_state(PROG& p, SHOWNKEY& key)
{
    if (p.tools) {
        const TOOLVIEW v = tools_view(p);
        const int fields[] = {v.palette, v.hover,   v.help,    v.mode,         v.select,   v.tileset,
                              static_cast<int>(v.drag), v.rect.x0, v.rect.y0, v.rect.x1, v.rect.y1,
                              v.grab_armed, v.pasting, v.fill_aim, v.mapid, v.cell_x, v.cell_y,
                              v.stamp_serial, v.area_w, v.area_h};
        key.add_range(fields, sizeof fields / sizeof fields[0]);
    }
}

// True when the tools draw nothing over the map in view v.
static bool tools_draw_nothing(const TOOLVIEW& v)
{
    return !v.palette && !v.help && v.drag == DRAG::NONE && !v.grab_armed && !v.pasting && !v.fill_aim;
}

// True when the window's back buffer still holds the last frame after a present, so that
// a frame may draw only what changed: the software renderer draws into the window's
// surface, which a present copies out and leaves as it is. Any other renderer's back
// buffer is undefined after a present.
static bool back_buffer_kept(SDL_Renderer* r)
{
    SDL_RendererInfo info{};
    return r && SDL_GetRendererInfo(r, &info) == 0 && info.name && SDL_strcmp(info.name, "software") == 0;
}

// At most this many rectangles of the map area are drawn and sent in a frame drawn in part:
// the map view's changed region and the highlight's old and new cells.
static constexpr int MAP_PARTS_MAX = 3;

// `r` among the map area's parts: joined with one it overlaps or touches when the two
// together cover no more than apart (the highlight moving to the next cell), else its
// own, so that a cell changed far from the pointer does not send all that lies between.
static void add_map_part(SDL_Rect (&parts)[MAP_PARTS_MAX], int& n, const SDL_Rect& r)
{
    if (r.w <= 0 || r.h <= 0) return;
    const auto area = [](const SDL_Rect& a) { return long{a.w} * a.h; };
    for (int i = 0; i < n; ++i) {
        SDL_Rect both{};
        SDL_UnionRect(&parts[i], &r, &both);
        if (area(both) <= area(parts[i]) + area(r)) {
            parts[i] = both;
            return;
        }
    }
    if (n < MAP_PARTS_MAX) parts[n++] = r;
}

// The frame drawn over the last one, which the window kept: the map area where the map
// view or the pointer's highlight changed, and the panel if it changed, each clipped to
// its region and drawn in the whole frame's order, so that every pixel is the one a whole
// frame would set. False, with nothing drawn, when the frame is to be drawn whole: anything
// but the map, the panel and the highlight changed, or anything the tools or the overview
// draw over them (the tools' drawings may depend on what lies under them). The parts drawn
// are FRAMEGATE::sent, the rectangles the present then sends.
static bool show_changed_parts(PROG& p)
{
    FRAMEGATE& gate = p.frame;
    if (gate.forced || !back_buffer_kept(p.renderer)) return false;
    if (p.overview && (p.overview->open || !gate.part_same(SHOWN_OVERVIEW))) return false;
    if (p.tools && !(tools_draw_nothing(p.tools->shown) && tools_draw_nothing(tools_view(p)))) return false;
    GMAP& view = *p.data->gmap;
    HUD& hud = *p.hud;
    SDL_Rect changed{};
    if (!view.changed_region(p.editor->mob, changed)) return false;
    SDL_Rect map_parts[MAP_PARTS_MAX];
    int map_count = 0;
    add_map_part(map_parts, map_count, changed);
    const bool panel_changed = !gate.part_same(SHOWN_PANEL);
    if (panel_changed) {
        // The highlight's old and new cells lie in the map area: drawn there as the map.
        add_map_part(map_parts, map_count, hud.shown_cursor);
        if (hud.pointer_on_grid()) add_map_part(map_parts, map_count, hud.cursor);
    }
    // Of the panel, only the lines and previews that changed: a painted cell changes its
    // tile's line and preview, not the other lines around them.
    SDL_Rect panel_parts[PANEL_PARTS_MAX];
    int panel_count = 0;
    if (panel_changed) {
        panel_count = hud.changed_parts(panel_parts);
        if (panel_count < 0) {
            panel_parts[0] = hud.border;
            panel_count = 1;
        }
    }
    static_assert(MAP_PARTS_MAX + PANEL_PARTS_MAX <= FRAMEGATE::SENT_MAX, "room for the map's parts and the panel's");
    gate.sent_count = 0;
    const bool checked = view.layer_checked;
    for (int i = 0; i < map_count; ++i) {
        gate.sent[gate.sent_count++] = map_parts[i];
        SDL_RenderSetClipRect(p.renderer, &map_parts[i]);
        view.layer_checked = checked;  // checked for the frame: not asked again under a clip
        view.render(p.editor->mob);
        hud.render();
        tools_render(p);
    }
    view.layer_checked = false;
    for (int i = 0; i < panel_count; ++i) {
        gate.sent[gate.sent_count++] = panel_parts[i];
        SDL_RenderSetClipRect(p.renderer, &panel_parts[i]);
        hud.render();
        tools_render(p);
    }
    SDL_RenderSetClipRect(p.renderer, nullptr);
    ++gate.partial;
    return true;
}

void PROG::Show()
{
    SHOWNKEY& shown = frame.begin();
    const bool overview_open = overview && overview->open;
    data->gmap->shown_state(shown, editor->mob);
    shown.end_part();
    hud->shown_state(shown);
    shown.end_part();
    overview_shown_state(*this, shown);
    shown.end_part();
    tools_shown_state(*this, shown);
    shown.end_part();
    if (!frame.must_draw()) return;

    // When the panel (laid out by its shown_state) covers all right of the map area, the
    // map view sets the rest, and clears the window itself only when it draws no kept
    // picture over the map area. The overview leaves a strip below its grid: cleared.
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
    const SDL_Rect& panel = hud->border;
    GMAP& view = *data->gmap;
    view.window_cleared = overview_open || !(panel.x <= view.bg_rect.w && panel.y <= 0 &&
                                             panel.x + panel.w >= out_w && panel.y + panel.h >= out_h);
    const bool in_part = show_changed_parts(*this);
    if (!in_part) {
        frame.sent_count = 0;
        if (view.window_cleared) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        if (!overview_open) view.render(editor->mob);
        hud->render();
        // The overview covers the whole map area, and the tools' pictures belong to the map.
        if (!overview || !overview->open) tools_render(*this);
        if (overview) overview->render(*this);
    }
    if (in_part) {
        // The software renderer draws into the window's surface, and its present sends
        // all of it: only the rectangles drawn are sent instead.
        SDL_RenderFlush(renderer);
        if (frame.sent_count > 0 && SDL_UpdateWindowSurfaceRects(window, frame.sent, frame.sent_count) != 0) {
            frame.sent_count = 0;
            SDL_RenderPresent(renderer);
        }
    } else {
        SDL_RenderPresent(renderer);
    }
    frame.presented();
    hud->presented();
}

//-----------------------------------------------------------------------------
// Input dispatch
//-----------------------------------------------------------------------------

// The frame's sample is where the pointer was before this frame's events; each event then
// sees the pointer where it was when that event came (a motion moves it, a button carries
// it), so a move and a click, or a move and `c`, in one batch act where the pointer went,
// and a key before a move where it was. A held brush acts at every motion, so it paints
// every cell the pointer crosses however many motions one frame takes in.
void PROG::Input()
{
    // SDL's own state already counts the mouse events queued: with some queued, the
    // pointer is where the last frame's events left it.
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEWHEEL) <= 0)
        SDL_GetMouseState(&mouse_x, &mouse_y);
    const int area_w = map_area_w(win_w, panel_w);
    editor->update_curpos(mouse_x, mouse_y, area_w, win_h);
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_MOUSEMOTION) {
            mouse_x = event.motion.x;
            mouse_y = event.motion.y;
            editor->update_curpos(mouse_x, mouse_y, area_w, win_h);
        } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            mouse_x = event.button.x;
            mouse_y = event.button.y;
        }
        Dispatch();
    }
    TellNotices();
}

// k and the wheel up step to the next choice, j and the wheel down to the previous one:
// the selected tile in Map mode; in Mob mode the type of the next mob, or of the
// selected one in select mode.
static void step_choice(PROG& p, bool next)
{
    if (p.data->mode == MODE_MAP) p.editor->change_select(!next);
    else p.editor->mob_change(next);
}

// The shell's rows of the key table (key_table.h), a key's or the wheel's; the tools have
// had the event first.
static void dispatch_row(PROG& p, const KEYROW* row)
{
    if (!row) return;
    MEMORY* mem = p.data->mem;
    GMAP* gmap = p.data->gmap;
    EDITOR* editor = p.editor;
    const int mapid = gmap->mapid;

    switch (row->action) {
    case KEYACTION::ESCAPE:
        p.quit = true;
        p.quit_asked = true;
        break;
    case KEYACTION::PICK:
        // The cell under this frame's sample, which is where the pointer was when the key
        // came; off the grid (over the panel, outside the window) there is no tile to pick.
        if (pointer_over_map(p.mouse_x, p.win_w, p.panel_w)) {
            const GRIDCELL cell = tile_under(p.mouse_x, p.mouse_y, tile_cell(map_area_w(p.win_w, p.panel_w), p.win_h));
            if (cell.on) editor->select = mem->map[mapid].tile[cell.x][cell.y];
        }
        break;
    case KEYACTION::NEXT_BG: mem->change_bg(false, mapid); break;
    case KEYACTION::PREV_BG: mem->change_bg(true, mapid); break;
    case KEYACTION::PLACE_OR_SELECT_DROP:
        editor->mob_edit = !editor->mob_edit;
        if (!editor->mob_edit) editor->mob = nullptr;
        break;
    case KEYACTION::PLACE_OR_SELECT_KEEP: editor->mob_edit = !editor->mob_edit; break;
    case KEYACTION::PREV_CHOICE: step_choice(p, false); break;
    case KEYACTION::NEXT_CHOICE: step_choice(p, true); break;
    case KEYACTION::MOUSE_GRAB:
        if (p.grab == 0) {
            p.grab = 1;
            SDL_SetWindowGrab(p.window, SDL_TRUE);
        } else if (p.grab == 1) {
            p.grab = 0;
            SDL_SetWindowGrab(p.window, SDL_FALSE);
        }
        break;
    case KEYACTION::MODE: p.data->mode = p.data->mode == MODE_MAP ? MODE_MOB : MODE_MAP; break;
    case KEYACTION::CLEAR: clear_map(*mem, mapid); break;
    case KEYACTION::REREAD: {
        if (!keep_before_reread(p)) break;  // the tile edits it would drop are kept, or the user keeps them here
        // The history undoes edits of the maps as they were; a reload that changed
        // nothing (the file could not be opened) leaves them, and it, as they were.
        // The maps alone are compared: the mob text is no part of a reread.
        const std::vector<MAPDATA> before(std::begin(mem->map), std::end(mem->map));
        const FILE_STAT before_read = stat_file(map_file_path(mem->data_dir));
        const bool read = mem->load_maps();
        bool same = !read;
        for (int m = 0; m < MAP_COUNT && same; ++m) same = same_map_data(before[static_cast<size_t>(m)], mem->map[m]);
        if (!same) mem->actions->reset();
        after_reload(p, read, before_read);
        break;
    }
    case KEYACTION::SAVE:
        if (clear_to_save(p)) after_save(p, mem->save_level(map_file_path(mem->data_dir), mob_file_path(mem->data_dir)));
        break;
    case KEYACTION::TILESET: mem->tileset = mem->tileset == TILESET_KEYED ? TILESET_OPAQUE : TILESET_KEYED; break;
    case KEYACTION::MOVE_UP: gmap->mapid_refresh(DIR_UP); break;
    case KEYACTION::MOVE_LEFT: gmap->mapid_refresh(DIR_LEFT); break;
    case KEYACTION::MOVE_DOWN: gmap->mapid_refresh(DIR_DOWN); break;
    case KEYACTION::MOVE_RIGHT: gmap->mapid_refresh(DIR_RIGHT); break;
    default: break;  // the tools' rows, and the overview's
    }
}

void PROG::Dispatch()
{
    // An open overview takes the input first; otherwise the tools do, and Tab reaches the
    // overview only when no tool took it.
    if (overview && overview->open) {
        if (overview->dispatch(*this)) return;
        if (tools_dispatch(*this, event)) return;  // releases, and the tools' shortcuts (redo)
    } else {
        if (tools_dispatch(*this, event)) return;
        if (overview && overview->dispatch(*this)) {
            if (overview->open) tools_end_gestures(*this);  // the map goes out of sight
            return;
        }
    }
    const bool map_mode = data->mode == MODE_MAP;
    switch (event.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_KEYDOWN: dispatch_row(*this, find_key(event.key.keysym.sym, event.key.keysym.mod, view_place(data->mode))); break;
    case SDL_MOUSEBUTTONDOWN: {
        const Uint8 button = event.button.button;
        if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) break;
        const bool right = button == SDL_BUTTON_RIGHT;
        if (map_mode) {
            // The brush acts at once where it was pressed, as at every motion after: a
            // press and release within one batch is a click that paints.
            editor->mouseclick(right, true);
            editor->update_curpos(mouse_x, mouse_y, map_area_w(win_w, panel_w), win_h);
        } else if (pointer_over_map(mouse_x, win_w, panel_w)) {
            if (editor->mob_edit) {
                if (right) editor->mob_move(mouse_x, mouse_y);
                else editor->mob_select(mouse_x, mouse_y);
            } else {
                if (right) editor->mob_delete(mouse_x, mouse_y);
                else editor->mob_place(mouse_x, mouse_y);
            }
        }
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        // Passed on in both modes: a button held across Alt+m and released in Mob mode
        // must still stop its brush, or tiles go on being painted with no button held.
        const Uint8 button = event.button.button;
        if (button == SDL_BUTTON_LEFT || button == SDL_BUTTON_RIGHT)
            editor->mouseclick(button == SDL_BUTTON_RIGHT, false);
        break;
    }
    case SDL_MOUSEWHEEL:
        // Only the sign counts: several notches in one event make one step.
        if (event.wheel.y != 0) dispatch_row(*this, find_wheel(event.wheel.y > 0 ? 1 : -1, view_place(data->mode)));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_asked = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            data->gmap->update_size(win_w, win_h, panel_w);
            hud->set_size(win_w, win_h, panel_w);
            frame.force();
            break;
        // Back from another program, which may have written the level files.
        case SDL_WINDOWEVENT_FOCUS_GAINED: look_outside(*this); break;
        // The window system lost or never had the window's pixels: they are drawn again.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: frame.force(); break;
        default: break;
        }
        break;
    default: break;
    }
}

//-----------------------------------------------------------------------------
// Telling the user
//-----------------------------------------------------------------------------

int PROG::Tell(const MESSAGE& message)
{
    const int answer = show_box ? show_box(window, message) : BOX_FAILED;
    // The box stood over the window, whose pixels under it may be gone.
    frame.force();
    return answer;
}

void PROG::TellNotices()
{
    if (!data || !data->mem) return;
    std::vector<std::string> notices;
    notices.swap(data->mem->notices);
    for (const std::string& n : notices) Tell(MESSAGE{SDL_MESSAGEBOX_WARNING, n, {}});
}

//-----------------------------------------------------------------------------
// Window scale and shutdown
//-----------------------------------------------------------------------------

bool window_fits_screen(SDL_Window* window, int w, int h)
{
    // Drawing into memory (SDL's offscreen and dummy drivers) there is no screen to leave.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) return true;
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    SDL_Rect usable{};
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return true;
    return w <= usable.w && h <= usable.h;
}

void PROG::ModifyWinScale(int step)
{
    static const int table[WIN_SCALE_ROWS][3] = {
        {800, 480, 160},
        {START_WIN_W, START_WIN_H, START_PANEL_W},
        {1200, 720, 240},
        {1800, 1080, 360},
    };
    if (step == 0) return;
    // The row `step` away, then on in the same direction past rows the screen cannot hold;
    // when none but the row shown fits, nothing changes.
    const int dir = step > 0 ? 1 : -1;
    int row = ((scale + step) % WIN_SCALE_ROWS + WIN_SCALE_ROWS) % WIN_SCALE_ROWS;
    for (int tries = 0; tries < WIN_SCALE_ROWS; ++tries) {
        if (row == scale) return;
        if (!fits_screen || fits_screen(window, table[row][0], table[row][1])) break;
        row = ((row + dir) % WIN_SCALE_ROWS + WIN_SCALE_ROWS) % WIN_SCALE_ROWS;
    }
    scale = row;
    win_w = table[scale][0];
    win_h = table[scale][1];
    panel_w = table[scale][2];
    SDL_SetWindowSize(window, win_w, win_h);
    // Centred on its display again: a grown window would otherwise run off the screen.
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void PROG::Close()
{
    // Runs after a failed Init too, so every step checks what was made.
    if (data && data->mem) FinishCopy();  // a copy under way is finished first
    delete overview;  // before the renderer, whose textures it holds
    overview = nullptr;
    if (tools) {
        tools->close_tools();
        delete tools;
        tools = nullptr;
    }
    if (data) {
        delete data->gmap;
        data->gmap = nullptr;
        if (data->mem) {
            data->mem->unload();
            delete data->mem;
            data->mem = nullptr;
        }
    }
    if (hud) {
        hud->close_hud();
        delete hud;
        hud = nullptr;
    }
    delete editor;
    editor = nullptr;
    delete debug;
    debug = nullptr;
    delete data;
    data = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    lock.release();
    SDL_Quit();
}
