// renderer_cache — what the first-choice renderer turned out to be on a display, kept in
// the user's cache folder, so that a start on the same display need not make a renderer
// in a child process and wait for it before the window opens.
//
// The file holds the verdicts of the last few displays, newest first, four lines each:
// the display it was found on, the renderer's name, its GL_RENDERER string and when the
// first choice was last made there (seconds since 1970, the system clock). A display
// with no verdict there, or a file that is not wholly verdicts this program wrote, gives
// no verdict. Writing goes through a scratch file renamed over the old one, so a reader
// never sees half of it. A verdict may be stale (a driver updated since): it then picks
// the wrong renderer for one start, and the check in the background corrects the file.
#pragma once

#include <string>

constexpr int RENDERER_VERDICTS_KEPT = 8;          // displays whose verdicts the file keeps
constexpr long long RENDERER_RECHECK_S = 60 * 60;  // a verdict older than this, s, is checked again

struct RENDERER_VERDICT {
    std::string display;  // renderer_display_key() it was found on
    std::string name;     // the renderer's name: "opengl", "software", ...
    std::string gl;       // its GL_RENDERER; empty when not GL
    long long checked = 0;  // when the first choice was last made on `display`, s since 1970; >= 0
};

// Whether `v` is to be checked again at a start at `now` (s since 1970): it is older than
// RENDERER_RECHECK_S, or from the future (the clock was set back).
bool renderer_verdict_due(const RENDERER_VERDICT& v, long long now);

// $XDG_CACHE_HOME/tirna-tools/renderer when that is an absolute path, else
// $HOME/.cache/tirna-tools/renderer; empty when neither can be used.
std::string renderer_cache_path();
// The display as the environment names it, with SDL's version and the settings that pick
// a GL driver or vendor: "x11=:0 wayland= sdl=2.26.5 DRI_PRIME=1".
std::string renderer_display_key();
// The verdict kept for `display`; false when there is none.
bool read_renderer_verdict(const std::string& path, const std::string& display, RENDERER_VERDICT& out);
// Keeps `v` first, over an older verdict of its display, and the other displays' after it
// up to RENDERER_VERDICTS_KEPT; false when it could not be written (the folder is made as
// needed). The first failure of a run is told in one line of the debug log.
bool write_renderer_verdict(const std::string& path, const RENDERER_VERDICT& v);
// Whether that line was given in this run; a test may set it back.
bool& renderer_cache_failure_told();
