// renderer_choice — see the header.
//
// Index
//   The choice
//   The probe (where the system copies a process)
//   Making the renderer
#include "renderer_choice.h"

#include <SDL_opengl.h>

#include <chrono>

#include "platform.h"
#include "shell_constants.h"
#include "renderer_cache.h"

//-----------------------------------------------------------------------------
// The choice
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// The probe (where the system copies a process)
//-----------------------------------------------------------------------------

constexpr int PROBE_DEADLINE_MS = 10000;  // a child that has not answered by then is ended
constexpr Uint32 PROBE_LATER_MS = 2000;   // a verdict is checked again this long after the start

// In a child process: the first-choice renderer made on a hidden window. False when none
// could be made.
static bool ask_first_choice(RENDERER_SEEN& out)
{
    // What the driver says while it starts is for the renderer the editor makes, if it
    // keeps this one, not for a probe the user never asked for; our own code after it
    // keeps its standard error.
    SDL_Renderer* r = nullptr;
    {
        const platform::QUIET_ERRORS quiet;
        const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
        SDL_Window* w = started ? SDL_CreateWindow("renderer probe", 0, 0, START_WIN_W, START_WIN_H, SDL_WINDOW_HIDDEN)
                                : nullptr;
        r = w ? SDL_CreateRenderer(w, -1, FIRST_CHOICE) : nullptr;
    }
    if (r) out = seen(r);
    return r != nullptr;
}

// The first choice asked for in a child process, before SDL starts here: a GL driver that
// this process then turns down is never loaded into it, nor are its threads and memory,
// which stay for the life of the display connection. False when the child could not tell
// (no display, no renderer, no fork); the first choice is then made and judged here.
static bool probe_first_choice(RENDERER_SEEN& out)
{
    std::string answer;
    const auto ask = [] {
        RENDERER_SEEN s;
        return ask_first_choice(s) ? s.name + '\n' + s.gl : std::string();
    };
    if (!platform::answer_from_copy(ask, PROBE_DEADLINE_MS, answer)) return false;
    const size_t line = answer.find('\n');
    if (line == std::string::npos || line == 0) return false;
    out.name = answer.substr(0, line);
    out.gl = answer.substr(line + 1);
    return true;
}

// Now on the system clock, seconds since 1970: when a verdict was found.
static long long now_s()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The probe of a start that found a verdict due for a check (renderer_verdict_due): run
// by a grandchild that nobody waits for, so that the window opens at once, and kept for
// the next starts with the time of the check, whatever it found. It waits for the
// editor's own start to be over, as a GL driver starting beside it would slow the display
// server down for both. The child in between ends at once and is reaped here; the
// grandchild ends itself if the display does not answer.
static void check_verdict_in_background(const std::string& path, const RENDERER_VERDICT& kept)
{
    platform::run_apart(
        [&] {
            SDL_Delay(PROBE_LATER_MS);
            RENDERER_SEEN s;
            if (ask_first_choice(s)) write_renderer_verdict(path, RENDERER_VERDICT{kept.display, s.name, s.gl, now_s()});
        },
        static_cast<int>(PROBE_LATER_MS) + PROBE_DEADLINE_MS);
}

// What the first choice is on this display: the kept verdict, checked in the background
// when it is due, or else a probe whose answer is kept. False when neither can tell.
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
        if (renderer_verdict_due(kept, now_s())) check_verdict_in_background(path, kept);
        return true;
    }
    if (!probe_first_choice(out)) return false;
    write_renderer_verdict(path, RENDERER_VERDICT{display, out.name, out.gl, now_s()});
    return true;
}

bool first_choice_before_start(RENDERER_SEEN& out)
{
    // A driver the user named is made as asked: nothing to probe. Where no copy of the
    // process can ask (Windows), the first choice is made and judged in the editor itself.
    const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (platform::COPIES_PROCESSES && (!requested || !*requested)) return first_choice_on_display(out);
    return false;
}

//-----------------------------------------------------------------------------
// Making the renderer
//-----------------------------------------------------------------------------

// Accelerated with vertical sync first. A GL driver that rasterizes on the CPU claims to
// be accelerated too; then SDL's software renderer draws the same frames straight into
// the window's framebuffer, without the GL driver's threads and copies. SDL_CreateRenderer
// (rather than a software renderer on SDL_GetWindowSurface) keeps SDL in charge of the
// window surface, which it presents and replaces when the window changes size. A virtual
// machine or a remote session may offer no accelerated driver at all: then any driver SDL
// has, and the software renderer last. `probed`, when not null, is what the first choice
// gave a probe; `note`, when not empty, is the debug-log line that says which way it went
// and why.
SDL_Renderer* create_renderer(SDL_Window* window, const RENDERER_SEEN* probed, std::string& note)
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
