#include "prog.h"

#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <locale>
#include <sstream>

#include "editor.h"
#include "hud.h"
#include "map.h"
#include "memory.h"

//-----------------------------------------------------------------------------
// Support utilities
//-----------------------------------------------------------------------------

std::string NTS(int n)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << n;
    return out.str();
}

static bool ends_in_bmp(const std::string& name)
{
    static const char suffix[] = ".bmp";
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    for (size_t i = 0; i < 4; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

std::vector<std::string> get_all_files_names_within_folder(std::string folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!ends_in_bmp(name)) continue;
        // is_directory follows links, as the Windows search reports a linked folder as one.
        std::error_code status_ec;
        if (fs::is_directory(it->path(), status_ec)) continue;
        names.push_back(name);
    }
    return names;
}

void DEBUG::debug(std::string line)
{
    file.open("debug.txt", std::ios::out | std::ios::app);
    if (!file.is_open()) {
        file.clear();
        return;
    }
    file << line << '\n';
    file.flush();
    file.close();
    file.clear();
}

//-----------------------------------------------------------------------------
// Modifier tests
//-----------------------------------------------------------------------------

static Uint16 held_modifiers(Uint16 mod)
{
    return static_cast<Uint16>(mod & ~(KMOD_NUM | KMOD_CAPS | KMOD_SCROLL));
}

bool ctrl_only(Uint16 mod)
{
    const Uint16 held = held_modifiers(mod);
    return held == KMOD_LCTRL || held == KMOD_RCTRL;
}

bool alt_only(Uint16 mod)
{
    const Uint16 held = held_modifiers(mod);
    return held == KMOD_LALT || held == KMOD_RALT;
}

//-----------------------------------------------------------------------------
// Start-up
//-----------------------------------------------------------------------------

static void report_start_failure(const char* what)
{
    std::fprintf(stderr, "tirna-tools: %s failed: %s\n", what, SDL_GetError());
}

// Accelerated with vertical sync first; a virtual machine or a remote session may offer
// neither, so then any driver SDL has, and the software renderer last. `fallback` tells
// whether the first choice failed.
static SDL_Renderer* create_renderer(SDL_Window* window, bool& fallback)
{
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    fallback = r == nullptr;
    for (int i = 0, n = SDL_GetNumRenderDrivers(); !r && i < n; ++i) r = SDL_CreateRenderer(window, i, 0);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return r;
}

bool PROG::Init()
{
    panel_w = START_PANEL_W;
    win_w = START_WIN_W;
    win_h = START_WIN_H;
    scale = 1;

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
    window = SDL_CreateWindow("Tirna Tools", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, win_w, win_h,
                              SDL_WINDOW_SHOWN);
    if (!window) {
        report_start_failure("SDL_CreateWindow");
        return false;
    }
    bool fallback = false;
    renderer = create_renderer(window, fallback);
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
    if (fallback) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        debug->debug(std::string("no accelerated renderer with vertical sync; drawing with ") +
                     (info.name ? info.name : "?"));
    }
    if (!icon) debug->debug("window icon: cannot load " + icon_file + ": " + icon_error);

    data->mem = new MEMORY;
    data->mem->init_mem(renderer, debug);

    data->gmap = new GMAP;
    data->gmap->init_gmap(renderer, data->mem, debug);
    data->gmap->mapid_refresh(DIR_NONE);

    hud = new HUD;
    hud->init_hud(data);

    editor = new EDITOR;
    editor->init_editor(data);
    return true;
}

//-----------------------------------------------------------------------------
// Frame loop and drawing
//-----------------------------------------------------------------------------

void PROG::Main()
{
    while (!quit) {
        Input();
        hud->select = editor->select;
        Show();
        SDL_Delay(16);
    }
}

void PROG::Show()
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    data->gmap->render(editor->mob);
    hud->render();
    SDL_RenderPresent(renderer);
}

//-----------------------------------------------------------------------------
// Input dispatch
//-----------------------------------------------------------------------------

void PROG::Input()
{
    SDL_GetMouseState(&mouse_x, &mouse_y);
    editor->update_curpos(mouse_x, mouse_y, win_w - panel_w, win_h);
    while (SDL_PollEvent(&event)) Dispatch();
}

// Undo writes the newest record back on the map it names, whichever map is shown.
static void undo(MEMORY* mem)
{
    ACTIONMEM* actions = mem->actions;
    if (actions->count <= 0) return;
    const ACTIONNODE* top = actions->top;
    mem->map[top->mapid].tile[top->x][top->y] = top->tile;
    actions->topused();
}

// k and the wheel up step to the next choice, j and the wheel down to the previous one:
// the selected tile in Map mode; in Mob mode the type of the next mob, or of the
// selected one in select mode.
static void step_choice(PROG& p, bool next)
{
    if (p.data->mode == MODE_MAP) p.editor->change_select(!next);
    else p.editor->mob_change(next);
}

static void dispatch_key(PROG& p, const SDL_Keysym& key)
{
    MEMORY* mem = p.data->mem;
    GMAP* gmap = p.data->gmap;
    EDITOR* editor = p.editor;
    const bool map_mode = p.data->mode == MODE_MAP;
    const bool over_map = p.mouse_x < p.win_w - p.panel_w;
    const bool ctrl = ctrl_only(key.mod);
    const bool alt = alt_only(key.mod);
    const int mapid = gmap->mapid;

    switch (key.sym) {
    case SDLK_ESCAPE: p.quit = true; break;
    case SDLK_c:
        // The panel's cell may lie off the grid (pointer over the panel or outside the
        // window when it last polled): then there is no tile to pick.
        if (over_map && p.hud->pointer_on_grid()) editor->select = mem->map[mapid].tile[p.hud->cur_x][p.hud->cur_y];
        break;
    case SDLK_i:
        if (map_mode) {
            mem->change_bg(false, mapid);
        } else {
            editor->mob_edit = !editor->mob_edit;
            if (!editor->mob_edit) editor->mob = nullptr;
        }
        break;
    case SDLK_j: step_choice(p, false); break;
    case SDLK_k: step_choice(p, true); break;
    case SDLK_l:
        if (!ctrl) break;
        if (p.grab == 0) {
            p.grab = 1;
            SDL_SetWindowGrab(p.window, SDL_TRUE);
        } else if (p.grab == 1) {
            p.grab = 0;
            SDL_SetWindowGrab(p.window, SDL_FALSE);
        }
        break;
    case SDLK_m:
        if (!alt) break;
        p.data->mode = p.data->mode == MODE_MAP ? MODE_MOB : MODE_MAP;
        break;
    case SDLK_o:
        if (ctrl) mem->clear(mapid);
        break;
    case SDLK_r:
        if (!ctrl) break;
        mem->actions->reset();
        mem->load_maps();
        break;
    case SDLK_s:
        if (!ctrl) break;
        mem->save_level(map_file_path(mem->data_dir), mob_file_path(mem->data_dir));
        break;
    case SDLK_t:
        if (ctrl) mem->tileset = mem->tileset == 1 ? 0 : 1;
        break;
    case SDLK_u:
        if (map_mode) mem->change_bg(true, mapid);
        else editor->mob_edit = !editor->mob_edit;
        break;
    case SDLK_z:
        if (ctrl) undo(mem);
        break;
    case SDLK_UP: gmap->mapid_refresh(DIR_UP); break;
    case SDLK_LEFT: gmap->mapid_refresh(DIR_LEFT); break;
    case SDLK_DOWN: gmap->mapid_refresh(DIR_DOWN); break;
    case SDLK_RIGHT: gmap->mapid_refresh(DIR_RIGHT); break;
    default: break;
    }
}

void PROG::Dispatch()
{
    const bool map_mode = data->mode == MODE_MAP;
    switch (event.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_KEYDOWN: dispatch_key(*this, event.key.keysym); break;
    case SDL_MOUSEBUTTONDOWN: {
        const Uint8 button = event.button.button;
        if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) break;
        const bool right = button == SDL_BUTTON_RIGHT;
        if (map_mode) {
            editor->mouseclick(right, true);
        } else if (mouse_x < win_w - panel_w) {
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
        if (event.wheel.y != 0) step_choice(*this, event.wheel.y > 0);
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            data->gmap->update_size(win_w, win_h, panel_w);
            hud->set_size(win_w, win_h, panel_w);
        }
        break;
    default: break;
    }
}

//-----------------------------------------------------------------------------
// Window scale and shutdown
//-----------------------------------------------------------------------------

void PROG::ModifyWinScale()
{
    static const int table[4][3] = {
        {800, 480, 160},
        {START_WIN_W, START_WIN_H, START_PANEL_W},
        {1200, 720, 240},
        {1800, 1080, 360},
    };
    scale += 1;
    if (scale > 3) scale = 0;
    win_w = table[scale][0];
    win_h = table[scale][1];
    panel_w = table[scale][2];
    SDL_SetWindowSize(window, win_w, win_h);
}

void PROG::Close()
{
    // Runs after a failed Init too, so every step checks what was made.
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
    SDL_Quit();
}
