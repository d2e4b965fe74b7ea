// The unit tests' entry: headless SDL by default, whoever starts the binary (CTest, a
// developer, a debugger), unless the environment already says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Without framebuffer acceleration the offscreen driver loads no EGL, whose own
    // allocations LeakSanitizer would report in every test that opens a window.
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
    // A message box that no test answers fails at once instead of waiting for a person on
    // whatever display the developer has.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The user's cache, settings and data home are never a test's: they go to a scratch
    // folder of the run's own, removed at its end.
    std::string home = (std::filesystem::temp_directory_path() / "tirna-test-XXXXXX").string();
    const bool scratch = mkdtemp(home.data()) != nullptr;
    if (scratch)
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) setenv(name, home.c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    if (scratch) std::filesystem::remove_all(home, ignored);
    return status;
}
