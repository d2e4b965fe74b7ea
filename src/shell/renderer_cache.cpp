// renderer_cache — reading and writing the kept renderer verdicts.
#include "renderer_cache.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>


#include "atomic_file.h"
#include "memory.h"
#include "prog_support.h"
#include "user_config.h"

namespace fs = std::filesystem;

constexpr size_t VERDICT_LINE_MAX = 512;  // a longer line is not one this program wrote
constexpr int VERDICT_LINES = 4;          // display, name, GL_RENDERER, checked

std::string renderer_cache_path()
{
    const std::string dir = user_folder(USER_FOLDER::CACHE);
    return dir.empty() ? "" : (fs::path(dir) / "renderer").string();
}

std::string renderer_display_key()
{
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    SDL_version v;
    SDL_GetVersion(&v);
    std::string key = "x11=" + env("DISPLAY") + " wayland=" + env("WAYLAND_DISPLAY") +
                      " sdl=" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    // What else picks the GL driver the first choice would load, or the GPU it runs on.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_OPENGL_LIBRARY", "SDL_VIDEO_EGL_DRIVER", "SDL_VIDEO_X11_FORCE_EGL",
                             "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE", "DRI_PRIME",
                             "__GLX_VENDOR_LIBRARY_NAME"})
        if (const char* value = std::getenv(name)) key += std::string(" ") + name + "=" + value;
    return key;
}

namespace {

// The time line: decimal digits only, as written; false for anything else or too long.
bool read_checked(const std::string& line, long long& out)
{
    const char* end = line.data() + line.size();
    const std::from_chars_result r = std::from_chars(line.data(), end, out);
    return !line.empty() && line[0] != '-' && r.ec == std::errc() && r.ptr == end;
}

// Every verdict of the file, newest first; false (and none) when it is not wholly
// verdicts: a cut, an empty name, an overlong line, more than are kept.
bool read_all(const std::string& path, std::vector<RENDERER_VERDICT>& out)
{
    out.clear();
    if (path.empty()) return false;
    // Read as a level file is: a fifo or a device at the name would hold the start forever.
    std::string text, reason;
    // No more than the verdicts kept, each of its lines at their longest.
    constexpr uint64_t BOUND = uint64_t{RENDERER_VERDICTS_KEPT} * VERDICT_LINES * (VERDICT_LINE_MAX + 1);
    if (!read_level_text(path, text, reason, nullptr, BOUND)) return false;
    std::istringstream in(text);
    RENDERER_VERDICT v;
    std::string checked;
    while (std::getline(in, v.display)) {
        if (!std::getline(in, v.name) || !std::getline(in, v.gl) || !std::getline(in, checked) || v.name.empty() ||
            !read_checked(checked, v.checked) || static_cast<int>(out.size()) == RENDERER_VERDICTS_KEPT) {
            out.clear();
            return false;
        }
        for (const std::string* line : {&v.display, &v.name, &v.gl})
            if (line->size() > VERDICT_LINE_MAX) {
                out.clear();
                return false;
            }
        out.push_back(v);
    }
    return !out.empty();
}

bool fits_a_line(const std::string& s) { return s.find('\n') == std::string::npos && s.size() <= VERDICT_LINE_MAX; }

bool write_all(const std::string& path, const std::vector<RENDERER_VERDICT>& all)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string text, reason;
    for (const RENDERER_VERDICT& v : all)
        text += v.display + '\n' + v.name + '\n' + v.gl + '\n' + std::to_string(v.checked) + '\n';
    return write_file_atomic(path, text, LINKS::REPLACE, reason);
}

// Each start without a kept verdict probes again; the user hears why once, not at every
// write of the run.
void tell_failure(const std::string& path)
{
    if (renderer_cache_failure_told()) return;
    renderer_cache_failure_told() = true;
    DEBUG log;
    log.debug("renderer verdict: cannot keep it in " + (path.empty() ? std::string("a cache folder (no HOME)") : path) +
              "; the first-choice renderer is probed at every start");
}

}  // namespace

bool& renderer_cache_failure_told()
{
    static bool told = false;
    return told;
}

bool renderer_verdict_due(const RENDERER_VERDICT& v, long long now)
{
    return now < v.checked || now - v.checked >= RENDERER_RECHECK_S;
}

bool read_renderer_verdict(const std::string& path, const std::string& display, RENDERER_VERDICT& out)
{
    std::vector<RENDERER_VERDICT> all;
    if (!read_all(path, all)) return false;
    for (const RENDERER_VERDICT& v : all)
        if (v.display == display) {
            out = v;
            return true;
        }
    return false;
}

bool write_renderer_verdict(const std::string& path, const RENDERER_VERDICT& v)
{
    if (path.empty() || !fits_a_line(v.display) || !fits_a_line(v.name) || !fits_a_line(v.gl) || v.name.empty() ||
        v.checked < 0) {
        tell_failure(path);
        return false;
    }
    std::vector<RENDERER_VERDICT> old;
    read_all(path, old);  // a file that is no verdicts is replaced
    std::vector<RENDERER_VERDICT> all{v};
    for (const RENDERER_VERDICT& o : old)
        if (o.display != v.display && static_cast<int>(all.size()) < RENDERER_VERDICTS_KEPT) all.push_back(o);
    if (write_all(path, all)) return true;
    tell_failure(path);
    return false;
}
