// The shell and the support utilities: text of numbers, the picture listing, the debug
// log, the modifier tests, start-up and shutdown, the window scale and the entry's choice.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "editor.h"
#include "frame_wait.h"
#include "hud.h"
#include "key_table.h"
#include "map.h"
#include "memory.h"
#include "prog.h"
#include "renderer_choice.h"
#include "support.h"

using namespace testsupport;

//-----------------------------------------------------------------------------
// NTS
//-----------------------------------------------------------------------------

TEST(NTS, PlainDecimalOfTheExtremes)
{
    const struct { int n; const char* text; } cases[] = {
        {0, "0"}, {9, "9"}, {10, "10"}, {255, "255"}, {-1, "-1"},
        {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(NTS(c.n), c.text) << "NTS(" << c.n << ")";
}

//-----------------------------------------------------------------------------
// Folder listing
//-----------------------------------------------------------------------------

TEST(FolderListing, CountsPicturesOnlyWhateverTheirCaseAndSkipsFolders)
{
    ScratchDir dir;
    for (const char* f : {"bg/0.bmp", "bg/1.BMP", "bg/two.Bmp", "bg/.bmp", "bg/notes.txt", "bg/x.bmp.txt", "bg/bmp"})
        write_text(f, "x");
    fs::create_directories("bg/old.bmp");  // a folder named like a picture
    fs::create_directories("bg/sub");
    write_text("bg/sub/3.bmp", "x");       // pictures of sub-folders are not the folder's

    struct { const char* folder; std::vector<std::string> want; } cases[] = {
        {"bg", {".bmp", "0.bmp", "1.BMP", "two.Bmp"}},
        {"bg/", {".bmp", "0.bmp", "1.BMP", "two.Bmp"}},  // the trailing separator the loader passes
        {"missing", {}},
        {"bg/notes.txt", {}},  // not a folder at all
    };
    for (const auto& c : cases) {
        std::vector<std::string> got = get_all_files_names_within_folder(c.folder);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want) << "folder " << c.folder;
    }
}

//-----------------------------------------------------------------------------
// Debug log
//-----------------------------------------------------------------------------

// The log is a text file of the platform's: its lines end in the platform's line end.
TEST(DebugLog, AppendsLinesAfterWhatTheFileHeld)
{
    ScratchDir dir;
    const std::string end = platform::NATIVE_LINE_END;
    write_text("debug.txt", "earlier run\n");
    DEBUG log;
    log.debug("a");
    EXPECT_EQ(read_text("debug.txt"), "earlier run\na" + end) << "each line is on disk at once";
    log.debug("b");
    EXPECT_EQ(read_text("debug.txt"), "earlier run\na" + end + "b" + end);
    EXPECT_FALSE(log.file.is_open());
}

TEST(DebugLog, AnUnwritableLogIsIgnored)
{
    ScratchDir dir;
    fs::create_directories("debug.txt");  // cannot be opened as a file
    DEBUG log;
    log.debug("lost");
    log.debug("lost too");
    EXPECT_TRUE(fs::is_directory("debug.txt"));
    fs::remove("debug.txt");  // a failed open leaves the stream usable for the next line
    log.debug("kept");
    EXPECT_EQ(read_text("debug.txt"), std::string("kept") + platform::NATIVE_LINE_END);
}

//-----------------------------------------------------------------------------
// Modifier tests
//-----------------------------------------------------------------------------

// One rule for every key of the table: the lock states never count, "one Ctrl" is one of
// the two keys and nothing else, and Ctrl or Alt held is what the palette and the overview
// let through.
TEST(Modifiers, EachRuleTakesExactlyItsHeldKeysWithLockStatesIgnored)
{
    // N none, S shift, C ctrl, A alt, X ctrl+shift, O ctrl with or without shift,
    // P no Ctrl, Alt or system key, W with Ctrl or Alt
    const struct { Uint16 mod; const char* passes; } cases[] = {
        {KMOD_NONE, "NP"},
        {KMOD_NUM, "NP"},
        {KMOD_NUM | KMOD_CAPS | KMOD_SCROLL, "NP"},
        {KMOD_LCTRL, "COW"},
        {KMOD_RCTRL, "COW"},
        {KMOD_LCTRL | KMOD_NUM, "COW"},
        {KMOD_RCTRL | KMOD_CAPS, "COW"},
        {KMOD_LCTRL | KMOD_NUM | KMOD_CAPS | KMOD_SCROLL, "COW"},
        {KMOD_LCTRL | KMOD_RCTRL, "W"},
        {KMOD_LCTRL | KMOD_LSHIFT, "XOW"},
        {KMOD_RCTRL | KMOD_RSHIFT | KMOD_CAPS, "XOW"},
        {KMOD_LCTRL | KMOD_LSHIFT | KMOD_RSHIFT, "W"},
        {KMOD_LCTRL | KMOD_LALT, "W"},
        {KMOD_LCTRL | KMOD_LGUI, "W"},
        {KMOD_LCTRL | KMOD_MODE, "W"},
        {KMOD_LALT, "AW"},
        {KMOD_RALT, "AW"},
        {KMOD_LALT | KMOD_CAPS, "AW"},
        {KMOD_LALT | KMOD_RALT, "W"},
        {KMOD_LALT | KMOD_LSHIFT, "W"},
        {KMOD_LSHIFT, "SP"},
        {KMOD_RSHIFT | KMOD_NUM, "SP"},
        {KMOD_LSHIFT | KMOD_RSHIFT, "P"},
        {KMOD_MODE, "P"},
        {KMOD_LGUI, ""},
    };
    const struct { char letter; MODS rule; } rules[] = {
        {'N', MODS::NONE}, {'S', MODS::SHIFT}, {'C', MODS::CTRL}, {'A', MODS::ALT},
        {'X', MODS::CTRL_SHIFT}, {'O', MODS::CTRL_SHIFT_OPT}, {'P', MODS::NO_COMMAND},
    };
    for (const auto& c : cases) {
        std::string got;
        for (const auto& r : rules)
            if (mods_match(r.rule, c.mod)) got += r.letter;
        if (with_command(c.mod)) got += 'W';
        EXPECT_TRUE(mods_match(MODS::ANY, c.mod));
        EXPECT_EQ(got, c.passes) << "mod 0x" << std::hex << c.mod;
    }
}

//-----------------------------------------------------------------------------
// Start-up, shutdown, window scale
//-----------------------------------------------------------------------------

// Restores an environment variable when the test ends.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        const char* old = SDL_getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        platform::set_env(name, value);
    }
    ~EnvVar()
    {
        platform::set_env(name_, had_ ? old_.c_str() : nullptr);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(Shell, StartUpWiresTheObjectGraph)
{
    ScratchDir dir;  // no data at all: every loader must cope
    PROG* prog = new PROG;
    ASSERT_TRUE(prog->Init());
    EXPECT_EQ(prog->win_w, 1000);
    EXPECT_EQ(prog->win_h, 600);
    EXPECT_EQ(prog->panel_w, 200);
    EXPECT_EQ(prog->scale, 1);
    EXPECT_FALSE(prog->quit);
    EXPECT_EQ(prog->grab, 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(prog->window, &w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 600);
    EXPECT_STREQ(SDL_GetWindowTitle(prog->window), "Tirna Tools");
    EXPECT_FALSE(SDL_GetWindowFlags(prog->window) & SDL_WINDOW_RESIZABLE);
    SDL_BlendMode blend;
    SDL_GetRenderDrawBlendMode(prog->renderer, &blend);
    EXPECT_EQ(blend, SDL_BLENDMODE_BLEND) << "the cursor highlight blends by its alpha";

    PRGDATA* data = prog->data;
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->renderer, prog->renderer);
    EXPECT_EQ(data->debug, prog->debug);
    EXPECT_EQ(data->mode, 0);
    const std::string names[4] = {"Map", "Mob", "View", "NULL"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data->mode_name[i], names[i]);
    ASSERT_NE(data->mem, nullptr);
    EXPECT_NE(data->mem->actions, nullptr);
    EXPECT_NE(data->mem->tex, nullptr);
    ASSERT_NE(data->gmap, nullptr);
    EXPECT_EQ(data->gmap->mapid, 0);
    EXPECT_EQ(data->gmap->mem, data->mem);
    EXPECT_EQ(prog->hud->data, data);
    EXPECT_EQ(prog->editor->data, data);
    EXPECT_EQ(prog->editor->mapid, &data->gmap->mapid) << "the tools act on the map shown";

    prog->Close();
    EXPECT_EQ(prog->renderer, nullptr);
    EXPECT_EQ(prog->window, nullptr);
    delete prog;
}

// Every SDL error raised while the callback is installed.
static std::vector<std::string> sdl_errors;
static void collect_errors(void*, int category, SDL_LogPriority, const char* message)
{
    if (category == SDL_LOG_CATEGORY_ERROR) sdl_errors.push_back(message);
}

TEST(Shell, ShutdownReleasesEveryTextureWhileTheRendererStillExists)
{
    ScratchDir dir;
    write_bmp("data/background/0.bmp", 8, 8, {10, 20, 30, 255});
    write_bmp("data/map/1/0.bmp", 8, 8, {40, 50, 60, 255});
    write_bmp("data/character/0/0.bmp", 8, 8, {70, 80, 90, 255});
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (fs::exists(font)) {
        fs::create_directories("data/font");
        fs::copy_file(font, "data/font/0.ttf");
    }
    PROG* prog = new PROG;
    ASSERT_TRUE(prog->Init());
    prog->Show();  // the panel's lines are textures too

    SDL_LogOutputFunction old_fn;
    void* old_data;
    SDL_LogGetOutputFunction(&old_fn, &old_data);
    sdl_errors.clear();
    SDL_LogSetPriority(SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_DEBUG);
    SDL_LogSetOutputFunction(collect_errors, nullptr);
    prog->Close();
    SDL_LogSetOutputFunction(old_fn, old_data);
    SDL_LogResetPriorities();
    delete prog;

    std::string all;
    for (const auto& e : sdl_errors) all += e + "\n";
    EXPECT_TRUE(sdl_errors.empty()) << "SDL refused part of the shutdown:\n" << all;
}

TEST(Shell, FailedStartNamesWhatFailedAndClosesCleanly)
{
    ScratchDir dir;
    EnvVar video("SDL_VIDEODRIVER", "no-such-driver");
    PROG* prog = new PROG;
    testing::internal::CaptureStderr();
    const bool started = prog->Init();
    const std::string err = testing::internal::GetCapturedStderr();
    prog->Close();  // must release the half-made graph without crashing
    delete prog;

    EXPECT_FALSE(started);
    EXPECT_NE(err.find("SDL_Init"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// With no display SDL would take its offscreen driver and the editor would run unseen.
TEST(Shell, WithoutADisplayItSaysSoAndDoesNotStart)
{
    ScratchDir dir;
    EnvVar video("SDL_VIDEODRIVER", nullptr);
    EnvVar x11("DISPLAY", nullptr);
    EnvVar wayland("WAYLAND_DISPLAY", nullptr);
    PROG* prog = new PROG;
    testing::internal::CaptureStderr();
    const bool started = prog->Init();
    const std::string err = testing::internal::GetCapturedStderr();
    prog->Close();
    delete prog;

    EXPECT_FALSE(started);
    std::istringstream lines(err);
    int ours = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("tirna-tools: ", 0) != 0) continue;  // a library's own words
        ++ours;
        EXPECT_NE(line.find("no display"), std::string::npos) << line;
    }
    EXPECT_EQ(ours, 1) << err;
}

TEST(Shell, WithoutAcceleratedRenderingItFallsBackAndSaysSo)
{
    ScratchDir dir;
    // No driver named, and no GL to be had: the accelerated renderer cannot be made.
    EnvVar driver("SDL_RENDER_DRIVER", nullptr);
    EnvVar egl("SDL_VIDEO_EGL_DRIVER", "no-such-egl.so");
    EnvVar gl("SDL_OPENGL_LIBRARY", "no-such-gl.so");
    EnvVar accel("SDL_FRAMEBUFFER_ACCELERATION", "0");
    PROG* prog = new PROG;
    ASSERT_TRUE(prog->Init());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(prog->renderer, &info);
    EXPECT_STREQ(info.name, "software");
    prog->Show();  // and it draws
    prog->Close();
    delete prog;
    const std::string log = read_text("debug.txt");
    EXPECT_NE(log.find(std::string("no accelerated renderer with vertical sync; drawing with software") +
                       platform::NATIVE_LINE_END),
              std::string::npos)
        << log;
}

TEST(RendererChoice, AGLRasterizerOnTheCPUGivesWayUnlessTheUserNamedADriver)
{
    const char* llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const struct {
        const char* renderer;
        const char* gl;
        const char* requested;
        RENDERER_CHOICE want;
    } cases[] = {
        {"opengl", llvmpipe, nullptr, RENDERER_SOFTWARE},
        {"opengles2", llvmpipe, nullptr, RENDERER_SOFTWARE},
        {"opengles", "softpipe", nullptr, RENDERER_SOFTWARE},
        {"OpenGL", "LLVMPIPE (LLVM 11.0.1, 128 bits)", nullptr, RENDERER_SOFTWARE},
        {"opengl", "Software Rasterizer", nullptr, RENDERER_SOFTWARE},
        {"opengl", "Mesa X11 swrast", nullptr, RENDERER_SOFTWARE},
        {"opengl", "Google SwiftShader", nullptr, RENDERER_SOFTWARE},
        {"opengl", "GDI Generic", nullptr, RENDERER_SOFTWARE},
        {"opengl", "Apple Software Renderer", nullptr, RENDERER_SOFTWARE},
        {"opengl", "zink (llvmpipe (LLVM 15.0.6, 256 bits))", nullptr, RENDERER_SOFTWARE},
        {"opengl", "virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", nullptr, RENDERER_SOFTWARE},
        {"opengl", llvmpipe, "", RENDERER_SOFTWARE},  // an empty setting names no driver
        // Real GPUs, a GPU of the host behind a virtual machine, and an unreadable string.
        {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, RENDERER_KEEP},
        {"opengl", "NVIDIA GeForce RTX 3060/PCIe/SSE2", nullptr, RENDERER_KEEP},
        {"opengles2", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", nullptr, RENDERER_KEEP},
        {"opengl", "SVGA3D; build: RELEASE;  LLVM;", nullptr, RENDERER_KEEP},
        {"opengl", "virgl (NVIDIA GeForce GTX 1080)", nullptr, RENDERER_KEEP},
        {"opengl", "", nullptr, RENDERER_KEEP},
        {"opengl", nullptr, nullptr, RENDERER_KEEP},
        // Not GL: nothing to judge.
        {"software", nullptr, nullptr, RENDERER_KEEP},
        {"direct3d11", nullptr, nullptr, RENDERER_KEEP},
        {"metal", llvmpipe, nullptr, RENDERER_KEEP},
        {nullptr, llvmpipe, nullptr, RENDERER_KEEP},
        // The user's driver stands, whatever it rasterizes with.
        {"opengl", llvmpipe, "opengl", RENDERER_KEEP},
        {"opengles2", llvmpipe, "opengles2", RENDERER_KEEP},
        {"opengl", llvmpipe, "vulkan", RENDERER_KEEP},  // named but absent: SDL's pick stands too
        {"software", nullptr, "software", RENDERER_KEEP},
    };
    for (const auto& c : cases) {
        const RENDERER_CHOICE got = choose_renderer(c.renderer, c.gl, c.requested);
        EXPECT_EQ(got, c.want) << "renderer " << (c.renderer ? c.renderer : "(none)") << ", GL_RENDERER "
                               << (c.gl ? c.gl : "(none)") << ", SDL_RENDER_DRIVER "
                               << (c.requested ? c.requested : "(unset)") << ": got " << got << ", expected "
                               << c.want;
    }
}

// The GL drivers of this process's mappings, by the names Mesa and the vendors give them.
static std::string gl_driver_mappings()
{
    std::string found;
    std::istringstream maps(read_text("/proc/self/maps"));
    for (std::string line; std::getline(maps, line);) {
        if (line.find("_dri.so") != std::string::npos || line.find("libLLVM") != std::string::npos ||
            line.find("libEGL_mesa") != std::string::npos || line.find("libGLX_mesa") != std::string::npos ||
            line.find("nvidia") != std::string::npos)
            if (found.find(line.substr(line.rfind(' ') + 1)) == std::string::npos)
                found += line.substr(line.rfind(' ') + 1) + "\n";
    }
    return found;
}

// The offscreen video driver offers GL where Mesa is installed: on a machine without a GPU,
// that is the case of every user without one.
TEST(Shell, OnAGLRasterizerOnTheCPUItDrawsWithTheSoftwareRendererAndLoadsNoGL)
{
    ScratchDir dir;
    EnvVar driver("SDL_RENDER_DRIVER", nullptr);
    // Left to the editor: its own setting must keep the window's framebuffer off GL.
    EnvVar accel("SDL_FRAMEBUFFER_ACCELERATION", nullptr);
    PROG* prog = new PROG;
    ASSERT_TRUE(prog->Init());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(prog->renderer, &info);
    const std::string name = info.name ? info.name : "";
    prog->Show();
    const std::string mapped = gl_driver_mappings();
    prog->Close();
    delete prog;
    const std::string log = read_text("debug.txt");
    if (log.rfind("renderer: ", 0) != 0) {
        if (log.empty()) GTEST_SKIP() << "the first choice here is a GPU's renderer, " << name;
        GTEST_SKIP() << "no accelerated renderer here: " << log;
    }

    EXPECT_EQ(name, "software");
    const std::string first = log.substr(0, log.find('\n') + 1);
    EXPECT_NE(first.find(" rasterizes on the CPU; drawing with the software renderer into the window\n"),
              std::string::npos) << log;
    EXPECT_EQ(log.find("render", first.size()), std::string::npos) << "one line on the renderer:\n" << log;
    EXPECT_EQ(mapped, "") << "GL driver code mapped into the editor";
}

TEST(Shell, WindowScaleStepsThroughItsTableAndWraps)
{
    ScratchDir dir;
    PROG* prog = new PROG;
    ASSERT_TRUE(prog->Init());
    const struct { int scale, w, h, panel; } rows[] = {
        {2, 1200, 720, 240}, {3, 1800, 1080, 360}, {0, 800, 480, 160}, {1, 1000, 600, 200}, {2, 1200, 720, 240},
    };
    for (const auto& r : rows) {
        prog->ModifyWinScale();
        EXPECT_EQ(prog->scale, r.scale);
        EXPECT_EQ(prog->win_w, r.w) << "scale " << r.scale;
        EXPECT_EQ(prog->win_h, r.h) << "scale " << r.scale;
        EXPECT_EQ(prog->panel_w, r.panel) << "scale " << r.scale;
        int w = 0, h = 0;
        SDL_GetWindowSize(prog->window, &w, &h);
        EXPECT_EQ(w, r.w) << "scale " << r.scale;
        EXPECT_EQ(h, r.h) << "scale " << r.scale;
    }
    // The map view is relaid out only by the window-size event, never by the rescale.
    EXPECT_EQ(prog->data->gmap->bg_rect.w, 800);
    prog->Close();
    delete prog;
}

//-----------------------------------------------------------------------------
// Frame wait
//-----------------------------------------------------------------------------

// The loop sleeps only with nothing to do: an event queued since the frame's poll (one
// the frame pushed, or one the window system held back) runs the next frame at once and
// stays queued for it; with nothing queued the wait ends at its deadline.
TEST(FrameWait, AQueuedEventEndsTheWaitAtOnceAndStaysForTheFrame)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    constexpr int LONG_MS = 20000;  // a wait that slept through the event would take this long
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    const Uint64 t0 = SDL_GetTicks64();
    wait_for_events(nullptr, LONG_MS);
    EXPECT_LT(SDL_GetTicks64() - t0, static_cast<Uint64>(LONG_MS)) << "the wait slept with an event queued";
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1)
        << "the wait took the frame's event";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    wait_for_events(nullptr, 1);  // nothing queued: back at the deadline
    wait_for_events(nullptr, 0);  // no time to sleep: back at once
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

//-----------------------------------------------------------------------------
// Entry
//-----------------------------------------------------------------------------

TEST(Entry, AnyArgumentRunsTheScramblerInsteadOfTheEditor)
{
    const struct { std::vector<std::string> args; bool level_folder; int status; } cases[] = {
        {{"tirna-tools", "x"}, true, 0},
        {{"tirna-tools", "--editor", "two"}, true, 0},
        {{"tirna-tools", ""}, true, 0},
        {{"tirna-tools", "x"}, false, 1},  // nowhere to write: a failure, not a success
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        if (c.level_folder) fs::create_directories("data/level");
        std::vector<char*> argv;
        for (const auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        testing::internal::CaptureStderr();
        const int status = SDL_main(static_cast<int>(argv.size()), argv.data());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.args.size() - 1 << " argument(s), level folder " << c.level_folder;
        EXPECT_EQ(fs::exists("data/level/0.corrupt"), c.level_folder);
        EXPECT_FALSE(SDL_WasInit(0)) << "the scrambler starts no SDL subsystem";
    }
}
