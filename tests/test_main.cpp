// The unit tests' entry: headless SDL by default, whoever starts the binary (CTest, a
// developer, a debugger), unless the environment already says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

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
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
