// renderer_choice — which renderer the editor draws with: accelerated with vertical sync
// first, unless that is a GL driver rasterizing on the CPU, which gives way to SDL's
// software renderer; on Linux the first choice is probed in a child process before SDL
// starts here, and the verdict kept per display (renderer_cache.h), checked again in the
// background once it is old.
#pragma once

#include <SDL.h>

#include <string>

// A GL renderer string that names a rasterizer running on the CPU (llvmpipe, softpipe,
// swrast, SwiftShader, ...), which drivers still report as accelerated. Case is ignored;
// null or empty is not one.
bool is_software_rasterizer(const char* gl_renderer);

// What start-up does with the renderer SDL made for "accelerated with vertical sync".
enum RENDERER_CHOICE {
    RENDERER_KEEP     = 0,  // use it
    RENDERER_SOFTWARE = 1,  // replace it with SDL's software renderer on the window's framebuffer
};

// renderer: the made renderer's name ("opengl", "opengles2", "direct3d", ...); gl_renderer:
// its GL_RENDERER string when it draws with GL, else null; requested: the SDL_RENDER_DRIVER
// setting, null or empty when unset. A driver the user named is always kept; otherwise a
// GL renderer on a software rasterizer gives way to the software renderer, which draws
// the same frames without a rasterizer's threads, shader compiler and memory.
RENDERER_CHOICE choose_renderer(const char* renderer, const char* gl_renderer, const char* requested);

// What a renderer is: SDL's name of its driver and, for a GL one, GL_RENDERER.
struct RENDERER_SEEN {
    std::string name;  // "opengl", "software", ...; empty when no renderer was made
    std::string gl;    // GL_RENDERER; empty when not GL or not readable
};

// What the first choice is on this display, found before SDL starts in this process.
// False when the user named a driver (it is made as asked), off Linux, or when neither a
// kept verdict nor a probe can tell.
bool first_choice_before_start(RENDERER_SEEN& out);

// The window's renderer, or null when no driver, software included, could make one.
// `probed`, when not null, is what the first choice gave first_choice_before_start;
// `note`, when not empty, is the debug-log line that says which way it went and why.
SDL_Renderer* create_renderer(SDL_Window* window, const RENDERER_SEEN* probed, std::string& note);
