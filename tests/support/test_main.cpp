// The unit tests' entry: headless SDL by default, whoever starts the binary (CTest, a
// developer, a debugger), unless the environment already says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform.h"
#include "scratch_folder.h"

namespace {

// `name` set to `value` unless the environment already says something.
void set_unless_said(const char* name, const char* value)
{
    if (!std::getenv(name)) platform::set_env(name, value);
}

}  // namespace

int main(int argc, char** argv)
{
    set_unless_said("SDL_VIDEODRIVER", "offscreen");
    set_unless_said("SDL_RENDER_DRIVER", "software");
    set_unless_said("SDL_AUDIODRIVER", "dummy");
    // Without framebuffer acceleration the offscreen driver loads no EGL, whose own
    // allocations LeakSanitizer would report in every test that opens a window.
    set_unless_said("SDL_FRAMEBUFFER_ACCELERATION", "0");
    // A message box that no test answers fails at once instead of waiting for a person on
    // whatever display the developer has.
    platform::set_env("DISPLAY", nullptr);
    platform::set_env("WAYLAND_DISPLAY", nullptr);
    // The user's cache, settings and data home are never a test's: they go to a scratch
    // folder of the run's own, removed at its end.
    const std::filesystem::path home = testsupport::make_scratch_folder();
    if (!home.empty())
        for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            platform::set_env(name, home.string().c_str());
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    if (!home.empty()) std::filesystem::remove_all(home, ignored);
    return status;
}
