#include "prog.h"

#include <SDL_image.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <locale>
#include <memory>
#include <sstream>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <sys/stat.h>

#include "edit_tools.h"
#include "editor.h"
#include "history.h"
#include "hud.h"
#include "level_save.h"
#include "map.h"
#include "memory.h"
#include "tools.h"
#include "overview.h"
#include "outside_changes.h"
#include "renderer_cache.h"

//-----------------------------------------------------------------------------
// Support utilities
//-----------------------------------------------------------------------------

std::string NTS(int n)
{
    // to_chars knows no locale, and the text fits a short string's own room: the panel
    // composes its numbers every frame without touching the heap.
    char digits[12];  // "-2147483648"
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
    return std::string(digits, end.ptr);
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

// glibc hands the free top of its heap back to the system once it passes the trim
// threshold, and moves both thresholds as it sees large blocks come and go; a frame that
// makes and frees a few large blocks then grows and trims the heap every frame. Fixed
// thresholds end that: blocks of HEAP_MMAP_BYTES and more are mapped on their own and
// returned when freed, and up to HEAP_KEEP_BYTES of free heap top is kept for reuse.
constexpr int HEAP_MMAP_BYTES = 32 << 20;  // glibc's own ceiling for the moving threshold
constexpr int HEAP_KEEP_BYTES = 64 << 20;  // twice that, as glibc pairs them

static void fix_heap_thresholds()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, HEAP_MMAP_BYTES);
    mallopt(M_TRIM_THRESHOLD, HEAP_KEEP_BYTES);
#endif
}

bool is_software_rasterizer(const char* gl_renderer)
{
    if (!gl_renderer) return false;
    // Mesa's llvmpipe, softpipe and classic swrast ("Software Rasterizer"), Google's
    // SwiftShader, the GDI fallback of Windows and Apple's software renderer. A layer over
    // one of them (zink, virgl) names it in parentheses.
    static const char* const names[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "swiftshader", "gdi generic", "apple software renderer",
    };
    std::string lower(gl_renderer);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* name : names)
        if (lower.find(name) != std::string::npos) return true;
    return false;
}

static bool draws_with_gl(const char* renderer)
{
    if (!renderer) return false;
    for (const char* gl : {"opengl", "opengles2", "opengles"})
        if (SDL_strcasecmp(renderer, gl) == 0) return true;
    return false;
}

RENDERER_CHOICE choose_renderer(const char* renderer, const char* gl_renderer, const char* requested)
{
    if (requested && *requested) return RENDERER_KEEP;
    return draws_with_gl(renderer) && is_software_rasterizer(gl_renderer) ? RENDERER_SOFTWARE : RENDERER_KEEP;
}

// GL_RENDERER of the current GL context; empty when there is none or it says nothing.
static std::string current_gl_renderer()
{
    if (!SDL_GL_GetCurrentContext()) return "";
    using GET_STRING = const GLubyte*(APIENTRY*)(GLenum);
    const auto get = reinterpret_cast<GET_STRING>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = get ? get(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

constexpr Uint32 FIRST_CHOICE = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;

// What a renderer is: SDL's name of its driver and, for a GL one, GL_RENDERER.
struct RENDERER_SEEN {
    std::string name;  // "opengl", "software", ...; empty when no renderer was made
    std::string gl;    // GL_RENDERER; empty when not GL or not readable
};

static RENDERER_SEEN seen(SDL_Renderer* r)
{
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    RENDERER_SEEN s;
    s.name = info.name ? info.name : "";
    // The GL string lives in the context: copied before the renderer can go.
    if (draws_with_gl(info.name)) s.gl = current_gl_renderer();
    return s;
}

#ifdef __linux__
constexpr int PROBE_DEADLINE_MS = 10000;  // a child that has not answered by then is ended
constexpr Uint32 PROBE_LATER_MS = 2000;   // a verdict is checked again this long after the start

// In a child process: the first-choice renderer made on a hidden window. False when none
// could be made.
static bool ask_first_choice(RENDERER_SEEN& out)
{
    // What the driver says while it starts is for the renderer the editor makes, if it
    // keeps this one, not for a probe the user never asked for; our own code after it
    // keeps its standard error.
    const int saved = dup(STDERR_FILENO);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && quiet >= 0) dup2(quiet, STDERR_FILENO);
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    SDL_Window* w = started ? SDL_CreateWindow("renderer probe", 0, 0, START_WIN_W, START_WIN_H, SDL_WINDOW_HIDDEN)
                            : nullptr;
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, FIRST_CHOICE) : nullptr;
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (quiet >= 0) close(quiet);
    if (r) out = seen(r);
    return r != nullptr;
}

// The first choice asked for in a child process, before SDL starts here: a GL driver that
// this process then turns down is never loaded into it, nor are its threads and memory,
// which stay for the life of the display connection. False when the child could not tell
// (no display, no renderer, no fork); the first choice is then made and judged here.
static bool probe_first_choice(RENDERER_SEEN& out)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        RENDERER_SEEN s;
        const std::string answer = ask_first_choice(s) ? s.name + '\n' + s.gl : "";
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = write(fds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // Nothing of the parent's (its buffers, its exit handlers) runs twice.
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    using clock = std::chrono::steady_clock;
    const clock::time_point end = clock::now() + std::chrono::milliseconds(PROBE_DEADLINE_MS);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - clock::now()).count();
        pollfd p{fds[0], POLLIN, 0};
        const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            kill(pid, SIGKILL);
            answer.clear();
            break;
        }
        char chunk[256];
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    const size_t line = answer.find('\n');
    if (line == std::string::npos || line == 0) return false;
    out.name = answer.substr(0, line);
    out.gl = answer.substr(line + 1);
    return true;
}

// The probe of a start that found a verdict kept for its display: run by a grandchild
// that nobody waits for, so that the window opens at once, and kept for the next start
// when the driver now says otherwise. It waits for the editor's own start to be over, as
// a GL driver starting beside it would slow the display server down for both. The child
// in between ends at once and is reaped here; the grandchild ends itself if the display
// does not answer.
static void check_verdict_in_background(const std::string& path, const RENDERER_VERDICT& kept)
{
    const pid_t pid = fork();
    if (pid < 0) return;
    if (pid == 0) {
        if (fork() == 0) {
            // Nothing of it reaches the editor's output, nor holds that open after the editor ends.
            const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
            for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                if (quiet >= 0) dup2(quiet, fd);
            SDL_Delay(PROBE_LATER_MS);
            alarm(static_cast<unsigned>(PROBE_DEADLINE_MS / 1000));
            RENDERER_SEEN s;
            if (ask_first_choice(s) && (s.name != kept.name || s.gl != kept.gl))
                write_renderer_verdict(path, RENDERER_VERDICT{kept.display, s.name, s.gl});
        }
        _exit(0);
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// What the first choice is on this display: the kept verdict, checked in the background,
// or else a probe whose answer is kept. False when neither can tell.
static bool first_choice_on_display(RENDERER_SEEN& out)
{
    // A driver that shows nothing has no display to keep a verdict for.
    const char* video = SDL_getenv("SDL_VIDEODRIVER");
    if (video && (SDL_strcmp(video, "offscreen") == 0 || SDL_strcmp(video, "dummy") == 0))
        return probe_first_choice(out);
    const std::string path = renderer_cache_path();
    const std::string display = renderer_display_key();
    RENDERER_VERDICT kept;
    if (read_renderer_verdict(path, display, kept)) {
        out.name = kept.name;
        out.gl = kept.gl;
        check_verdict_in_background(path, kept);
        return true;
    }
    if (!probe_first_choice(out)) return false;
    write_renderer_verdict(path, RENDERER_VERDICT{display, out.name, out.gl});
    return true;
}
#endif

// Accelerated with vertical sync first. A GL driver that rasterizes on the CPU claims to
// be accelerated too; then SDL's software renderer draws the same frames straight into
// the window's framebuffer, without the GL driver's threads and copies. SDL_CreateRenderer
// (rather than a software renderer on SDL_GetWindowSurface) keeps SDL in charge of the
// window surface, which it presents and replaces when the window changes size. A virtual
// machine or a remote session may offer no accelerated driver at all: then any driver SDL
// has, and the software renderer last. `probed`, when not null, is what the first choice
// gave a probe; `note`, when not empty, is the debug-log line that says which way it went
// and why.
static SDL_Renderer* create_renderer(SDL_Window* window, const RENDERER_SEEN* probed, std::string& note)
{
    const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* r = nullptr;
    std::string rasterizer;  // GL_RENDERER of a first choice turned down
    if (probed && choose_renderer(probed->name.c_str(), probed->gl.c_str(), requested) == RENDERER_SOFTWARE) {
        rasterizer = probed->gl;
    } else {
        r = SDL_CreateRenderer(window, -1, FIRST_CHOICE);
        if (r) {
            const RENDERER_SEEN first = seen(r);
            if (choose_renderer(first.name.c_str(), first.gl.c_str(), requested) == RENDERER_KEEP) return r;
            SDL_DestroyRenderer(r);
            r = nullptr;
            rasterizer = first.gl;
        }
    }
    if (!rasterizer.empty()) {
        // Read when the window's framebuffer is first made: "0" makes it plain memory
        // that is put on the window, not a texture of yet another GL renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (r) {
            note = "renderer: " + rasterizer + " rasterizes on the CPU; drawing with the software renderer into the window";
            return r;
        }
    }
    for (int i = 0, n = SDL_GetNumRenderDrivers(); !r && i < n; ++i) r = SDL_CreateRenderer(window, i, 0);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (r) note = "no accelerated renderer with vertical sync; drawing with " + seen(r).name;
    return r;
}

bool PROG::Init()
{
    fix_heap_thresholds();
    panel_w = START_PANEL_W;
    win_w = START_WIN_W;
    win_h = START_WIN_H;
    scale = 1;

    RENDERER_SEEN first_choice;
    bool probed = false;
#ifdef __linux__
    // A driver the user named is made as asked: nothing to probe.
    const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!requested || !*requested) probed = first_choice_on_display(first_choice);
#endif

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
    data->mem->init_mem(renderer, debug);
    recovery.saved = print_world(*data->mem);
    watch.watch({map_file_path(data->mem->data_dir), mob_file_path(data->mem->data_dir)});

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

// The tick comes after the drawing, so a frame is on screen before the copy is written;
// a way out that cannot keep the unsaved changes may send the user back into the loop.
void PROG::Main()
{
    do {
        while (!quit) {
            Input();
            hud->select = editor->select;
            Show();
            Tick();
            SDL_Delay(16);
        }
    } while (!Leave());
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
        if (p.overview->open) p.overview->refresh(p.win_w - p.panel_w, p.win_h);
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

// The frame drawn over the last one, which the window kept: the map area where the map
// view or the pointer's highlight changed, and the panel if it changed, each clipped to
// its region and drawn in the whole frame's order, so that every pixel is the one a whole
// frame would set. False, with nothing drawn, when the frame is to be drawn whole: anything
// but the map, the panel and the highlight changed, or anything the tools or the overview
// draw over them (the tools' drawings may depend on what lies under them).
static bool show_changed_parts(PROG& p)
{
    FRAMEGATE& gate = p.frame;
    if (gate.forced || !back_buffer_kept(p.renderer)) return false;
    if (p.overview && (p.overview->open || !gate.part_same(SHOWN_OVERVIEW))) return false;
    if (p.tools && !(tools_draw_nothing(p.tools->shown) && tools_draw_nothing(tools_view(p)))) return false;
    GMAP& view = *p.data->gmap;
    HUD& hud = *p.hud;
    SDL_Rect map_part{};
    if (!view.changed_region(p.editor->mob, map_part)) return false;
    const bool panel_changed = !gate.part_same(SHOWN_PANEL);
    if (panel_changed) {
        // The highlight's old and new cells lie in the map area: drawn there as the map.
        const SDL_Rect cells[2] = {hud.shown_cursor, hud.pointer_on_grid() ? hud.cursor : SDL_Rect{}};
        for (const SDL_Rect& c : cells) {
            if (c.w <= 0 || c.h <= 0) continue;
            if (map_part.w <= 0 || map_part.h <= 0) map_part = c;
            else SDL_UnionRect(&map_part, &c, &map_part);
        }
    }
    if (map_part.w > 0 && map_part.h > 0) {
        SDL_RenderSetClipRect(p.renderer, &map_part);
        view.render(p.editor->mob);  // the layer checked: not asked again
        hud.render();
        tools_render(p);
    }
    view.layer_checked = false;
    if (panel_changed) {
        SDL_RenderSetClipRect(p.renderer, &hud.border);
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
    if (!show_changed_parts(*this)) {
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
    SDL_RenderPresent(renderer);
    frame.presented();
}

//-----------------------------------------------------------------------------
// Input dispatch
//-----------------------------------------------------------------------------

void PROG::Input()
{
    SDL_GetMouseState(&mouse_x, &mouse_y);
    editor->update_curpos(mouse_x, mouse_y, win_w - panel_w, win_h);
    while (SDL_PollEvent(&event)) Dispatch();
    TellNotices();
}

// Undo puts the newest step back whole, on the map it names, whichever map is shown.
static void undo(PROG& p)
{
    bool mobs_changed = false;
    if (history_undo(*p.data->mem, &mobs_changed) && mobs_changed) p.editor->mob = nullptr;
}

// k and the wheel up step to the next choice, j and the wheel down to the previous one:
// the selected tile in Map mode; in Mob mode the type of the next mob, or of the
// selected one in select mode.
static void step_choice(PROG& p, bool next)
{
    if (p.data->mode == MODE_MAP) p.editor->change_select(!next);
    else p.editor->mob_change(next);
}

static void after_save(PROG& p, bool saved);
static void after_reload(PROG& p, bool read);

static void dispatch_key(PROG& p, const SDL_Keysym& key)
{
    MEMORY* mem = p.data->mem;
    GMAP* gmap = p.data->gmap;
    EDITOR* editor = p.editor;
    const bool map_mode = p.data->mode == MODE_MAP;
    const bool over_map = pointer_over_map(p.mouse_x, p.win_w, p.panel_w);
    const bool ctrl = ctrl_only(key.mod);
    const bool alt = alt_only(key.mod);
    const int mapid = gmap->mapid;

    switch (key.sym) {
    case SDLK_ESCAPE:
        p.quit = true;
        p.quit_asked = true;
        break;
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
        if (ctrl) clear_map(*mem, mapid);
        break;
    case SDLK_r: {
        if (!ctrl) break;
        // The history undoes edits of the maps as they were; a reload that changed
        // nothing (the file could not be opened) leaves them, and it, as they were.
        const std::string before = mem->level_text().map;
        const bool read = mem->load_maps();
        if (read || mem->level_text().map != before) mem->actions->reset();
        after_reload(p, read);
        break;
    }
    case SDLK_s:
        if (!ctrl) break;
        if (clear_to_save(p)) after_save(p, mem->save_level(map_file_path(mem->data_dir), mob_file_path(mem->data_dir)));
        break;
    case SDLK_t:
        if (ctrl) mem->tileset = mem->tileset == TILESET_KEYED ? TILESET_OPAQUE : TILESET_KEYED;
        break;
    case SDLK_u:
        if (map_mode) mem->change_bg(true, mapid);
        else editor->mob_edit = !editor->mob_edit;
        break;
    case SDLK_z:
        if (ctrl) undo(p);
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
    case SDL_KEYDOWN: dispatch_key(*this, event.key.keysym); break;
    case SDL_MOUSEBUTTONDOWN: {
        const Uint8 button = event.button.button;
        if (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT) break;
        const bool right = button == SDL_BUTTON_RIGHT;
        if (map_mode) {
            editor->mouseclick(right, true);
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
        if (event.wheel.y != 0) step_choice(*this, event.wheel.y > 0);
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

// A user who started the editor from a file manager never sees standard error or the
// debug log: whatever they must know is put in front of them, over the window.
int show_message_box(SDL_Window* window, const MESSAGE& message)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const BOXBUTTON& b : message.buttons) buttons.push_back({b.flags, b.id, b.text.c_str()});
    if (buttons.empty())
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_OK, "OK"});
    const SDL_MessageBoxData box{message.kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 window,
                                 APP_NAME,
                                 message.text.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    int answer = BOX_CLOSED;
    if (SDL_ShowMessageBox(&box, &answer) == 0) return answer;
    std::string line = message.text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "tirna-tools: %s (no message box: %s)\n", line.c_str(), SDL_GetError());
    return BOX_FAILED;
}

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
// Recovery copy
//-----------------------------------------------------------------------------

namespace {

// The answers of the boxes below.
enum { RESTORE = 1, DISCARD, LATER, BACK, QUIT_ANYWAY };

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

bool copy_on_disk(const MEMORY& mem)
{
    return exists(unsaved_map_file_path(mem.data_dir)) || exists(unsaved_mob_file_path(mem.data_dir));
}

// When the unsaved changes were made: the later modification time of the copy's files,
// in local time.
std::string copy_time(const MEMORY& mem)
{
    std::time_t latest = 0;
    for (const std::string& path : {unsaved_map_file_path(mem.data_dir), unsaved_mob_file_path(mem.data_dir)}) {
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && st.st_mtime > latest) latest = st.st_mtime;
    }
    const std::tm* local = latest ? std::localtime(&latest) : nullptr;
    char text[64];
    if (!local || std::strftime(text, sizeof text, "%Y-%m-%d at %H:%M", local) == 0) return "an unknown time";
    return text;
}

// Text mode, as the writers wrote it: on Windows the line ends come back as they went.
bool read_whole(const std::string& path, std::string& text, std::string& reason)
{
    std::error_code ec;
    if (exists(path) && !std::filesystem::is_regular_file(path, ec)) {
        reason = path + " is not a file";
        return false;
    }
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        reason = "cannot open " + path + ": " + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        reason = "cannot read " + path;
        return false;
    }
    text = bytes.str();
    return true;
}

// The copy is loaded only when both of its files read back whole. The readers are
// tolerant, so "whole" is checked the strict way: what was read, written again, gives
// back every byte of the file, as a file of the writers' does. A copy cut short, changed
// by hand or missing one of its files fails, with the reason.
bool read_copy(const MEMORY& mem, MEMORY& into, LEVELTEXT& text, std::string& reason)
{
    const std::string map_path = unsaved_map_file_path(mem.data_dir);
    const std::string mob_path = unsaved_mob_file_path(mem.data_dir);
    if (!read_whole(map_path, text.map, reason) || !read_whole(mob_path, text.mob, reason)) return false;
    std::istringstream maps(text.map), mobs(text.mob);
    into.read_maps(maps);
    into.read_mobs(mobs);
    const LEVELTEXT back = into.level_text();
    if (back.map != text.map) reason = map_path + " does not read back whole: it is cut short or was changed";
    else if (back.mob != text.mob) reason = mob_path + " does not read back whole: it is cut short or was changed";
    return reason.empty();
}

// What the copy is made over: the level files as this session last read or wrote them,
// and their world.
COPY_BASE base_of(const PROG& p)
{
    COPY_BASE base;
    for (int f = 0; f < 2 && f < static_cast<int>(p.watch.ours.size()); ++f) {
        base.present[f] = p.watch.ours[static_cast<size_t>(f)].stat.present;
        base.hash[f] = p.watch.ours[static_cast<size_t>(f)].hash;
    }
    base.print = p.recovery.saved;
    return base;
}

// On the frame, through the level files' own safe writer: for the ways out, which wait
// for it anyway.
bool write_copy(PROG& p, std::string& reason) { return write_copy_with_base(*p.data->mem, base_of(p), reason); }

// A write of the background writer has ended.
void took_copy(PROG& p, const COPY_WRITTEN& w)
{
    RECOVERY& r = p.recovery;
    if (w.ok) {
        r.copy = COPY::OURS;
        r.copied = w.print;
        r.copy_known = true;
        r.failing = false;
        return;
    }
    r.copy_known = false;  // what is on disk is not known
    const std::string line = "cannot save the recovery copy: " + w.reason;
    std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
    if (p.debug) p.debug->debug(line);
    if (r.failing) return;  // told once; the next write that works ends the failure
    r.failing = true;
    p.Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                   "The unsaved changes cannot be kept in a recovery copy:\n" + w.reason +
                       ".\n\nThe editor goes on trying while you edit; save with Ctrl+s to keep them.",
                   {}});
}

// Whoever touches the copy waits for a write under way first.
void settle(PROG& p)
{
    COPY_WRITTEN w;
    if (p.recovery.writer.wait(w)) took_copy(p, w);
}

// Only a copy of this run's, or one the user chose to discard, is removed, with its base.
void drop_copy(PROG& p)
{
    settle(p);
    for (const std::string& path : {unsaved_map_file_path(p.data->mem->data_dir),
                                    unsaved_mob_file_path(p.data->mem->data_dir),
                                    copy_base_path(p.data->mem->data_dir)}) {
        if (std::remove(path.c_str()) != 0 && errno != ENOENT && p.debug)
            p.debug->debug("cannot remove the recovery copy " + path + ": " + std::strerror(errno));
    }
    p.recovery.copy = COPY::NONE;
    p.recovery.copy_known = false;
    p.recovery.looked = false;
}

// Whether this run may write its copy: never over an earlier run's, neither one that
// could not be read nor one the user put off for later, until it is gone from disk.
bool slot_free(PROG& p, std::string& reason)
{
    if (p.recovery.copy != COPY::DAMAGED && p.recovery.copy != COPY::KEPT) return true;
    if (!copy_on_disk(*p.data->mem)) {
        p.recovery.copy = COPY::NONE;
        return true;
    }
    reason = std::string("a recovery copy of an earlier run, ") +
             (p.recovery.copy == COPY::DAMAGED ? "which cannot be read" : "kept for the next start") +
             ", stands where it would go (" + unsaved_map_file_path(p.data->mem->data_dir) + ")";
    return false;
}

// The world as the copy holds it, or the maps of `plan` from it; the history of edits
// made to the level files' world means nothing over it.
void restore(PROG& p, MEMORY& copy, const RESTORE_PLAN* plan)
{
    MEMORY* mem = p.data->mem;
    if (plan) {
        apply_restore(*plan, copy, *mem);
    } else {
        std::copy(std::begin(copy.map), std::end(copy.map), std::begin(mem->map));
        for (int m = 0; m < MAP_COUNT; ++m) mem->mobs[m].swap(copy.mobs[m]);
    }
    mem->actions->reset();
    p.editor->mob = nullptr;
}

// The copy's base, when it has one that reads whole.
bool read_base(const PROG& p, COPY_BASE& base)
{
    std::string text, reason;
    return read_whole(copy_base_path(p.data->mem->data_dir), text, reason) && parse_copy_base(text, base);
}

// The level files are no longer those the base names: they were saved after the copy was
// made.
bool files_newer(const PROG& p, const COPY_BASE& base)
{
    for (int f = 0; f < 2; ++f) {
        const FILE_ID& now = p.watch.ours[static_cast<size_t>(f)];
        if (now.stat.present != base.present[f] || (now.stat.present && now.hash != base.hash[f])) return true;
    }
    return false;
}

// When the newer of the two level files was written, "HH:MM".
std::string files_time(const PROG& p)
{
    const FILE_STAT* latest = nullptr;
    for (const FILE_ID& id : p.watch.ours)
        if (id.stat.present && (!latest || id.stat.mtime_ns > latest->mtime_ns)) latest = &id.stat;
    return latest ? local_hh_mm(*latest) : local_hh_mm(FILE_STAT{});
}

// The box's account of a restore over a newer save, map by map.
std::string plan_text(const RESTORE_PLAN& plan)
{
    std::string text;
    if (plan.from_copy.empty() && plan.conflicts.empty())
        text += "No map of the copy differs from that save where these changes were made:\n"
                "restoring brings nothing back.\n";
    if (!plan.from_copy.empty()) text += "Taken from the copy: " + map_list(plan.from_copy) + ".\n";
    if (!plan.kept.empty()) text += "Kept from the newer save: " + map_list(plan.kept) + ".\n";
    if (!plan.conflicts.empty())
        text += "Changed in both, differently: " + map_list(plan.conflicts) +
                ".\nRestore takes the copy's version of them; the next Ctrl+s writes it over the newer save's.\n";
    return text;
}

}  // namespace

void PROG::OfferRecovery()
{
    MEMORY* mem = data->mem;
    if (!copy_on_disk(*mem)) return;
    Show();  // the level files' world behind the box
    const std::string when = copy_time(*mem);
    auto copy = std::make_unique<MEMORY>();
    LEVELTEXT text;
    std::string reason;
    if (!read_copy(*mem, *copy, text, reason)) {
        recovery.copy = COPY::DAMAGED;
        recovery.failing = true;  // this box says so once; leaving with changes asks again
        debug->debug("recovery copy not loaded: " + reason + "; it is left as it is");
        Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                     "A recovery copy of unsaved changes from " + when + " was found, but it cannot be read whole:\n" +
                         reason + ".\n\nIt is not loaded and is left as it is; the editor starts from the level files.\n"
                         "While it is there, changes made now cannot be kept in a recovery copy: move it away to "
                         "have them kept.",
                     {}});
        return;
    }
    const WORLD_PRINT copy_print = print_world(*copy);
    COPY_BASE base;
    const bool based = read_base(*this, base);
    const bool newer = based && files_newer(*this, base);
    const RESTORE_PLAN plan = newer ? plan_restore(base.print, copy_print, recovery.saved) : RESTORE_PLAN{};
    const std::string intro = "Unsaved changes from " + when + " were kept in a recovery copy (" +
                              unsaved_map_file_path(mem->data_dir) + ", " + unsaved_mob_file_path(mem->data_dir) +
                              ").\n\n";
    const std::string later = "Later: start from the level files and keep the copy for the next start; until then, "
                              "changes made now are not kept in a recovery copy.";
    MESSAGE box;
    box.kind = SDL_MESSAGEBOX_INFORMATION;
    if (!newer) {
        box.text = intro +
                   "Restore: load them into the editor; the level files stay as they are until you save with Ctrl+s.\n"
                   "Discard: delete the copy.\n" + later;
        box.buttons = {{RESTORE, "Restore", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT},
                       {DISCARD, "Discard", 0},
                       {LATER, "Later", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
    } else {
        // Enter must not put an older world back over a save made since.
        box.kind = SDL_MESSAGEBOX_WARNING;
        box.text = intro + "The level files were saved at " + files_time(*this) +
                   " after these changes were made;\nrestoring puts the older world back over that save. Restore "
                   "takes only the maps these changes touched:\n" + plan_text(plan) +
                   "\nRestore: load those maps into the editor as unsaved changes; the level files stay as they are\n"
                   "until you save with Ctrl+s.\nDiscard: delete the copy.\n" + later;
        box.buttons = {{RESTORE, "Restore", 0},
                       {DISCARD, "Discard", 0},
                       {LATER, "Later", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT}};
    }
    const int answer = Tell(box);
    if (answer == RESTORE) {
        restore(*this, *copy, newer ? &plan : nullptr);
        recovery.copy = COPY::OURS;
        // Over a newer save the world is no longer the copy's, and a copy without a base
        // lacks what the next start needs: the next tick writes it again.
        recovery.copied = copy_print;
        recovery.copy_known = based && !newer;
        recovery.looked = false;
    } else if (answer == DISCARD) {
        drop_copy(*this);
    } else {
        recovery.copy = COPY::KEPT;  // Later, a closed box, or none shown
    }
}

void PROG::KeepRecoveryCopy()
{
    RECOVERY& r = recovery;
    if (r.writer.busy()) return;  // Tick takes in its end
    const WORLD_PRINT now = print_world(*data->mem);
    // Nothing changed since the last tick, which left the copy in step: nothing to do. A
    // failing copy is tried again on every tick.
    if (r.looked && !r.failing && now == r.ticked) return;
    r.ticked = now;
    r.looked = true;
    if (now == r.saved) {  // nothing unsaved, or undone back to the saved state
        if (r.copy == COPY::OURS) drop_copy(*this);
        r.failing = false;
        r.looked = true;
        return;
    }
    if (r.copy == COPY::OURS && r.copy_known && now == r.copied) return;  // nothing new since the last copy
    std::string reason;
    if (slot_free(*this, reason)) {
        r.writer.start(*data->mem, base_of(*this), now);
        return;
    }
    if (r.failing) return;
    r.failing = true;
    Tell(MESSAGE{SDL_MESSAGEBOX_WARNING,
                 "The unsaved changes cannot be kept in a recovery copy:\n" + reason +
                     ".\n\nThe editor goes on trying while you edit; save with Ctrl+s to keep them.",
                 {}});
}

void PROG::Tick()
{
    COPY_WRITTEN w;
    if (recovery.writer.ended(w)) took_copy(*this, w);
    if (SDL_GetTicks64() < recovery.next_tick) return;
    look_outside(*this);
    KeepRecoveryCopy();
    recovery.next_tick = SDL_GetTicks64() + recovery.tick_ms;
}

void PROG::FinishCopy() { settle(*this); }

bool PROG::Leave()
{
    settle(*this);
    MEMORY* mem = data->mem;
    const WORLD_PRINT now = print_world(*mem);
    if (now == recovery.saved) {
        if (recovery.copy == COPY::OURS) drop_copy(*this);
        return true;
    }
    if (recovery.copy == COPY::OURS && recovery.copy_known && now == recovery.copied) return true;
    std::string reason;
    if (slot_free(*this, reason) && write_copy(*this, reason)) {
        recovery.copy = COPY::OURS;
        recovery.copied = now;
        recovery.copy_known = true;
        return true;
    }
    recovery.copy_known = false;
    if (!quit_asked) {
        // A SIGTERM or SIGINT: whoever sent it (a logout, a service manager) will not
        // answer a box, and one that waited would keep the editor from ending.
        const std::string line = "quitting on a signal; the unsaved changes cannot be kept in a recovery copy: " + reason;
        std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
        if (debug) debug->debug(line);
        return true;
    }
    const int answer = Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                                    "The unsaved changes cannot be kept in a recovery copy:\n" + reason +
                                        ".\n\nGo back to the editor to save them with Ctrl+s, or quit and lose them.",
                                    {{BACK, "Back to the editor",
                                      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT},
                                     {QUIT_ANYWAY, "Quit", 0}}});
    // With no box to ask, quitting stays possible: the reason is on standard error.
    if (answer == QUIT_ANYWAY || answer == BOX_FAILED) return true;
    quit = false;
    quit_asked = false;
    return false;
}

bool PROG::SetAside(std::string& reason)
{
    settle(*this);
    const WORLD_PRINT now = print_world(*data->mem);
    if (now == recovery.saved) return true;  // nothing to keep
    const bool in_step = recovery.copy == COPY::OURS && recovery.copy_known && now == recovery.copied;
    if (!in_step && !(slot_free(*this, reason) && write_copy(*this, reason))) return false;
    // From here on the copy is an earlier state's, as one put off at start: offered at
    // the next start, never written over or removed by this session.
    recovery.copy = COPY::KEPT;
    recovery.copy_known = false;
    recovery.looked = false;
    recovery.failing = false;
    return true;
}

void PROG::ReloadLevel()
{
    settle(*this);
    MEMORY* mem = data->mem;
    for (int m = 0; m < MAP_COUNT; ++m) {
        mem->map[m] = MAPDATA{};
        mem->mobs[m].clear();
    }
    mem->load_maps();
    mem->load_mobs();
    mem->saved = mem->level_text();
    mem->actions->reset();
    editor->mob = nullptr;
    recovery.saved = print_world(*mem);
    recovery.looked = false;
    watch.note();
    if (recovery.copy == COPY::OURS) drop_copy(*this);  // what it kept was over the files as they were
}

// A save that worked: the level files hold the world, so a copy of this run's has done
// its work. One that failed leaves the world, the files and the copy as they were.
static void after_save(PROG& p, bool saved)
{
    MEMORY* mem = p.data->mem;
    if (saved) {
        settle(p);  // a copy still being written lands first, so that it goes with the rest
        mem->saved = mem->level_text();
        p.recovery.saved = print_world(*mem);
        p.recovery.looked = false;
        p.watch.note();
        if (p.recovery.copy == COPY::OURS) drop_copy(p);
        p.recovery.failing = false;
        return;
    }
    p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                   "The level could not be saved:\n" + mem->save_error + "\n\n" + mem->save_left +
                       "; the changes are still in the editor.",
                   {}});
}

// What the map file holds is now the saved state of the maps: the file read on its own
// into an empty world, not the world after the reload. A file cut short leaves the maps
// beyond its end as they were, and edits there stay unsaved. A reload that could not read
// the file says so; what it could not read keeps the edits.
static void after_reload(PROG& p, bool read)
{
    MEMORY* mem = p.data->mem;
    if (!read) {
        // The loader is silent about a missing file, which at start only means no level
        // yet; asked for by Ctrl+r, it is a failure like any other.
        if (!exists(map_file_path(mem->data_dir))) {
            const std::string line = "cannot read " + mem->load_error + "; the world keeps what it held";
            std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
            if (p.debug) p.debug->debug(line);
        }
        p.Tell(MESSAGE{SDL_MESSAGEBOX_ERROR,
                       "The map file could not be read again:\n" + mem->load_error +
                           "\n\nWhat could not be read keeps what the editor held, changes since the last save included.",
                       {}});
        return;
    }
    auto file = std::make_unique<MEMORY>();
    std::string reason;
    read_level_stream(map_file_path(mem->data_dir), [&file](std::istream& in) { file->read_maps(in); }, reason);
    mem->saved.map = file->level_text().map;
    for (int m = 0; m < MAP_COUNT; ++m) p.recovery.saved.maps[m] = print_map(file->map[m]);
    p.recovery.looked = false;
    p.watch.note(0);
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
    if (data && data->mem) settle(*this);  // a copy under way is finished first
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
