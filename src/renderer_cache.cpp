// renderer_cache — reading and writing the kept renderer verdict.
#include "renderer_cache.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

// Keeps one renderer verdict between runs as a three-line text file. The path and the display key
// are built from the environment; the reader and writer take them as plain arguments, and a stored
// verdict counts only while its first line equals the key asked for.
constexpr size_t VERDICT_LINE_MAX = 512;  // a longer line is not one this program wrote

std::string renderer_cache_path()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    fs::path root;
    if (cache && *cache) {
        root = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) return "";
        root = fs::path(home) / ".cache";
    }
    return (root / "tirna-tools" / "renderer").string();
}

std::string renderer_display_key()
{
    // An unset variable reads as empty text, so both name fields are present in every key.
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    // SDL_GetVersion reports the library loaded at run time, so changing SDL changes the key and
    // retires the old verdict.
    SDL_version v;
    SDL_GetVersion(&v);
    std::string key = "x11=" + env("DISPLAY") + " wayland=" + env("WAYLAND_DISPLAY") +
                      " sdl=" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    // What else picks the GL driver the first choice would load.
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_OPENGL_LIBRARY", "SDL_VIDEO_EGL_DRIVER", "SDL_VIDEO_X11_FORCE_EGL",
                             "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE"})
        if (const char* value = std::getenv(name)) key += std::string(" ") + name + "=" + value;
    return key;
}

bool read_renderer_verdict(const std::string& path, const std::string& display, RENDERER_VERDICT& out)
{
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    // Filled apart from out, which stays untouched on every false return.
    RENDERER_VERDICT v;
    if (!std::getline(in, v.display) || !std::getline(in, v.name) || !std::getline(in, v.gl)) return false;
    if (v.display != display || v.name.empty()) return false;
    for (const std::string* line : {&v.display, &v.name, &v.gl})
        if (line->size() > VERDICT_LINE_MAX) return false;
    out = v;
    return true;
}

bool write_renderer_verdict(const std::string& path, const RENDERER_VERDICT& v)
{
    if (path.empty()) return false;
    // A newline inside a field would shift the lines after it when read back.
    for (const std::string* line : {&v.display, &v.name, &v.gl})
        if (line->find('\n') != std::string::npos || line->size() > VERDICT_LINE_MAX) return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The process id keeps two running editors off one scratch file, and the shared folder keeps
    // the rename within one file system.
    const std::string scratch = path + "." + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out << v.display << '\n' << v.name << '\n' << v.gl << '\n';
        // A failed open or write also surfaces here, before the old verdict is replaced.
        if (!out.flush()) {
            out.close();
            fs::remove(scratch, ec);
            return false;
        }
    }
    // Success clears ec, so an earlier folder error does not count.
    fs::rename(scratch, path, ec);
    if (!ec) return true;
    fs::remove(scratch, ec);
    return false;
}
