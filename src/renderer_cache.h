// renderer_cache — what the first-choice renderer turned out to be on a display, kept in
// the user's cache folder, so that a start on the same display need not make a renderer
// in a child process and wait for it before the window opens.
//
// The file holds one verdict: the display it was found on, the renderer's name and its
// GL_RENDERER string, a line each. A verdict of another display, or a file that cannot be
// read, is no verdict. Writing goes through a scratch file renamed over the old one, so a
// reader never sees half of it.
#pragma once

#include <string>

struct RENDERER_VERDICT {
    std::string display;  // renderer_display_key() it was found on
    std::string name;     // the renderer's name: "opengl", "software", ...
    std::string gl;       // its GL_RENDERER; empty when not GL
};

// $XDG_CACHE_HOME/tirna-tools/renderer, else $HOME/.cache/tirna-tools/renderer; empty
// when neither is set.
std::string renderer_cache_path();
// The display as the environment names it, with SDL's version and the settings that pick
// a GL driver: "x11=:0 wayland= sdl=2.26.5 LIBGL_ALWAYS_SOFTWARE=1".
std::string renderer_display_key();
// The verdict kept for `display`; false when there is none.
bool read_renderer_verdict(const std::string& path, const std::string& display, RENDERER_VERDICT& out);
// Keeps `v`; false when it could not be written (the folder is made as needed).
bool write_renderer_verdict(const std::string& path, const RENDERER_VERDICT& v);
