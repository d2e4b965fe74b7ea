// support — what the unit tests share: a scratch working folder (the editor reads and
// writes fixed paths relative to it), a cap on the size of written files, an offscreen
// window with the software renderer, fixture pictures of known colours, and pixel read-back.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#if __has_include(<sys/resource.h>)  // the file-size cap, where the system has one
#include <sys/resource.h>
#define TIRNA_TEST_FILE_SIZE_CAP 1
#endif

#include "platform.h"
#include "scratch_folder.h"

namespace testsupport {

namespace fs = std::filesystem;

// Sets (or, for null, unsets) environment variables for one scope, and puts back what
// they were.
class EnvScope {
public:
    void set(const char* name, const char* value)
    {
        if (saved_.find(name) == saved_.end()) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        platform::set_env(name, value);
    }
    ~EnvScope()
    {
        for (const auto& [name, old] : saved_) platform::set_env(name.c_str(), old ? old->c_str() : nullptr);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};


// A fresh folder made the working directory for the life of the object, then removed.
class ScratchDir {
public:
    ScratchDir()
    {
        path_ = make_scratch_folder();
        old_ = fs::current_path();
        if (path_.empty()) ADD_FAILURE() << "no scratch folder could be made";
        else fs::current_path(path_);
    }
    ~ScratchDir()
    {
        std::error_code ec;
        fs::current_path(old_, ec);
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    fs::path old_;
};

// `path` made `size` bytes long (at least 1), its new bytes zeros, sparse where the file
// system allows: resize_file of any size (MinGW's refuses one past 2 GB).
inline bool grow_file(const std::string& path, uintmax_t size)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(size - 1));
    f.put('\0');
    return static_cast<bool>(f);
}

// A fifo at `path`: true when made; false where the system makes none (Windows), where the
// case that needs one is left out. Any other failure fails the test.
inline bool make_fifo(const std::string& path)
{
    int err = 0;
    if (platform::make_fifo(path, 0600, err)) return true;
    if (!platform::is_unsupported(err)) ADD_FAILURE() << "no fifo at " << path << ": " << platform::system_words(err);
    return false;
}

inline void write_text(const std::string& path, const std::string& text)
{
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A w × h 24-bit BMP filled with one colour; `key_rect`, when given, is painted in the
// colour key 125, 25, 125 so a keyed texture shows through there.
inline void write_bmp(const std::string& path, int w, int h, SDL_Color fill,
                      const SDL_Rect* key_rect = nullptr)
{
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, fill.r, fill.g, fill.b));
    if (key_rect) SDL_FillRect(s, key_rect, SDL_MapRGB(s->format, 125, 25, 125));
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

#ifdef TIRNA_TEST_FILE_SIZE_CAP
// Caps the size of any file this process writes; writes beyond it fail with EFBIG. Where
// the system caps none (Windows), ON_THIS_SYSTEM is false and a case that needs the cap is
// left out.
class FileSizeCap {
public:
    static constexpr bool ON_THIS_SYSTEM = true;
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = old_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
};
#else
class FileSizeCap {
public:
    static constexpr bool ON_THIS_SYSTEM = false;
    explicit FileSizeCap(unsigned long long) {}
};
#endif

// An offscreen window and a software renderer, made for one test and released after it.
// The caller's environment (set by CTest) selects the offscreen video driver.
class Screen {
public:
    explicit Screen(int w = 1000, int h = 600)
    {
        if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // No GL behind the window surface: nothing of EGL's for LeakSanitizer to report.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("test", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        if (!window) {
            ADD_FAILURE() << "SDL_CreateWindow: " << SDL_GetError();
            return;
        }
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) ADD_FAILURE() << "SDL_CreateRenderer: " << SDL_GetError();
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~Screen()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void clear(SDL_Color c = {0, 0, 0, 255})
    {
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer);
    }

    // The drawn colour at (x, y), alpha forced to 255.
    SDL_Color pixel(int x, int y)
    {
        Uint32 value = 0;
        SDL_Rect r{x, y, 1, 1};
        SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
        return SDL_Color{Uint8(value >> 16), Uint8(value >> 8), Uint8(value), 255};
    }

    SDL_Window*   window   = nullptr;
    SDL_Renderer* renderer = nullptr;
};

inline std::string describe(SDL_Color c)
{
    std::ostringstream s;
    s << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    return s.str();
}

inline std::string describe(const SDL_Rect& r)
{
    std::ostringstream s;
    s << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
    return s.str();
}

inline bool same_rect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Colours equal within `tolerance` per channel (blends differ by ±1 between renderers).
inline ::testing::AssertionResult near_color(SDL_Color got, SDL_Color want, int tolerance = 1)
{
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe(got) << ", expected " << describe(want);
}

// Events as SDL's own queue delivers them to the input dispatch.
inline void push_event(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
// A key going down (with repeat: as SDL sends while it is held) or up.
inline void push_key_event(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    push_event(e);
}
inline void push_key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { push_key_event(SDL_KEYDOWN, sym, mod); }
inline void push_button(Uint8 which, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_GetMouseState(&e.button.x, &e.button.y);  // as SDL's own events carry the pointer
    push_event(e);
}

}  // namespace testsupport
