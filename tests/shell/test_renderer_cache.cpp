// The kept renderer verdicts: one comes back for the display it was found on and for no
// other, with the time it was checked, the last few displays keep theirs side by side, a
// file this program did not write (or only half of) is no verdict, only an old verdict is
// checked again, a cache that cannot be written is told once, and it lives in the user's
// cache folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "renderer_cache.h"
#include "support.h"

using namespace testsupport;

namespace {

TEST(RendererCache, AVerdictComesBackForItsDisplayOnly)
{
    ScratchDir dir;
    const std::string path = "cache/tirna-tools/renderer";  // the folders are made
    const RENDERER_VERDICT kept{"x11=:0 wayland= sdl=2.26.5", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)",
                                1767225600};
    ASSERT_TRUE(write_renderer_verdict(path, kept));
    RENDERER_VERDICT got;
    ASSERT_TRUE(read_renderer_verdict(path, kept.display, got));
    EXPECT_EQ(got.name, kept.name);
    EXPECT_EQ(got.gl, kept.gl);
    EXPECT_EQ(got.checked, kept.checked);
    EXPECT_FALSE(read_renderer_verdict(path, "x11=:1 wayland= sdl=2.26.5", got)) << "another display";

    // A newer verdict replaces it whole; a software renderer has no GL string.
    ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{kept.display, "software", "", 1767229200}));
    ASSERT_TRUE(read_renderer_verdict(path, kept.display, got));
    EXPECT_EQ(got.name, "software");
    EXPECT_EQ(got.gl, "");
    EXPECT_EQ(got.checked, 1767229200);
    EXPECT_EQ(read_text(path), kept.display + "\nsoftware\n\n1767229200\n") << "no scratch file left behind, nothing else";
}

TEST(RendererCache, AFileThatIsNoWholeVerdictIsNone)
{
    ScratchDir dir;
    const std::string display = "x11=:0 wayland= sdl=2.26.5";
    const struct {
        const char* what;
        std::string text;
    } files[] = {
        {"empty", ""},
        {"the display only", display + "\n"},
        {"cut before the GL line", display + "\nopengl\n"},
        {"cut before the time (as three-line verdicts were)", display + "\nopengl\nllvmpipe\n"},
        {"no renderer name", display + "\n\nllvmpipe\n0\n"},
        {"a time that is no number", display + "\nopengl\nllvmpipe\nsoon\n"},
        {"a time before 1970", display + "\nopengl\nllvmpipe\n-5\n"},
        {"a time with more after it", display + "\nopengl\nllvmpipe\n12 o'clock\n"},
        {"a time past any clock", display + "\nopengl\nllvmpipe\n99999999999999999999\n"},
        {"a line far longer than any verdict", display + "\nopengl\n" + std::string(100000, 'x') + "\n0\n"},
        {"bytes of no text", std::string("\0\xff\x01\n\n\n", 6)},
    };
    for (const auto& f : files) {
        write_text("renderer", f.text);
        RENDERER_VERDICT got;
        EXPECT_FALSE(read_renderer_verdict("renderer", display, got)) << f.what;
    }
    // A verdict followed by 6 GB (sparse) is refused before a byte of it is held.
    write_text("renderer", display + "\nopengl\nllvmpipe\n0\n");
    ASSERT_TRUE(grow_file("renderer", uintmax_t{6} << 30));
    RENDERER_VERDICT got;
    EXPECT_FALSE(read_renderer_verdict("renderer", display, got)) << "a huge cache";
    EXPECT_FALSE(read_renderer_verdict("no-such-file", display, got));
    EXPECT_FALSE(read_renderer_verdict("", display, got)) << "no cache folder";
    EXPECT_FALSE(write_renderer_verdict("", RENDERER_VERDICT{display, "opengl", ""}));
    EXPECT_FALSE(write_renderer_verdict("renderer", RENDERER_VERDICT{display, "opengl\nsoftware", ""}))
        << "a line break would make another verdict of it";
    EXPECT_FALSE(write_renderer_verdict("renderer", RENDERER_VERDICT{display, "opengl", "", -1}))
        << "a time it could not read back";
    // Where no folder can be made (a file stands in its place), nothing is written.
    write_text("blocked", "a file");
    EXPECT_FALSE(write_renderer_verdict("blocked/renderer", RENDERER_VERDICT{display, "opengl", ""}));
}

TEST(RendererCache, ItLivesInTheUsersCacheFolder)
{
    EnvScope env;
    const struct {
        const char* cache;
        const char* home;
        std::string want;
    } cases[] = {
        {"/c", "/h", "/c/tirna-tools/renderer"},
        {"", "/h", "/h/.cache/tirna-tools/renderer"},
        {nullptr, "/h", "/h/.cache/tirna-tools/renderer"},
        {"cache", "/h", "/h/.cache/tirna-tools/renderer"},    // relative: ignored
        {"./c", "/h", "/h/.cache/tirna-tools/renderer"},
        {"../c", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        env.set("XDG_CACHE_HOME", c.cache);
        env.set("HOME", c.home);
        EXPECT_EQ(renderer_cache_path(), c.want) << (c.cache ? c.cache : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
}

// Each of these makes another driver or GPU answer, so a start with it set must not take
// the verdict of a start without it, nor of one with another value.
TEST(RendererCache, TheGlDriverAndVendorSelectorsAreInTheKey)
{
    EnvScope env;
    const char* selectors[] = {"DRI_PRIME", "__GLX_VENDOR_LIBRARY_NAME", "LIBGL_ALWAYS_SOFTWARE",
                               "MESA_LOADER_DRIVER_OVERRIDE"};
    for (const char* name : selectors) env.set(name, nullptr);
    const std::string plain = renderer_display_key();
    for (const char* name : selectors) {
        env.set(name, "1");
        const std::string one = renderer_display_key();
        env.set(name, "nvidia");
        const std::string other = renderer_display_key();
        env.set(name, nullptr);
        EXPECT_NE(one, plain) << name;
        EXPECT_NE(other, one) << name;
        EXPECT_EQ(renderer_display_key(), plain) << name << " unset again";
    }
}

// Starts that alternate between displays each find their own verdict; the oldest display
// goes when more than are kept have one.
TEST(RendererCache, SeveralDisplaysKeepTheirVerdicts)
{
    ScratchDir dir;
    const std::string path = "renderer";
    auto display = [](int i) { return "x11=:" + std::to_string(i) + " wayland= sdl=2.26.5"; };
    ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{display(0), "opengl", "llvmpipe"}));
    ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{display(1), "opengl", "Mesa Intel(R) UHD"}));
    ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{display(0), "software", ""}));
    RENDERER_VERDICT got;
    ASSERT_TRUE(read_renderer_verdict(path, display(0), got));
    EXPECT_EQ(got.name, "software") << "the newer verdict of a display replaces its older one";
    ASSERT_TRUE(read_renderer_verdict(path, display(1), got));
    EXPECT_EQ(got.gl, "Mesa Intel(R) UHD");
    EXPECT_EQ(read_text(path), display(0) + "\nsoftware\n\n0\n" + display(1) + "\nopengl\nMesa Intel(R) UHD\n0\n")
        << "newest first, each display once";

    for (int i = 2; i <= RENDERER_VERDICTS_KEPT; ++i)
        ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{display(i), "opengl", "gpu " + std::to_string(i)}));
    EXPECT_FALSE(read_renderer_verdict(path, display(1), got)) << "the least recent of one too many";
    for (int i = 2; i <= RENDERER_VERDICTS_KEPT; ++i) {
        ASSERT_TRUE(read_renderer_verdict(path, display(i), got)) << i;
        EXPECT_EQ(got.gl, "gpu " + std::to_string(i));
    }
    ASSERT_TRUE(read_renderer_verdict(path, display(0), got)) << "written after :1, so still kept";

    // A file that is no verdicts is replaced by the new one alone.
    write_text(path, display(5) + "\nopengl\n");
    ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{display(3), "opengl", "x"}));
    EXPECT_EQ(read_text(path), display(3) + "\nopengl\nx\n0\n");
}

// A start with a verdict checked within the hour takes it as it is; an older one, or one
// the clock has not reached (set back since), is checked again in the background.
TEST(RendererCache, OnlyAnOldVerdictIsCheckedAgain)
{
    const long long checked = 1767225600;
    const struct {
        const char* what;
        long long now;
        bool due;
    } cases[] = {
        {"just checked", checked, false},
        {"a second before the hour", checked + RENDERER_RECHECK_S - 1, false},
        {"the hour", checked + RENDERER_RECHECK_S, true},
        {"a week on", checked + 7 * 24 * 60 * 60, true},
        {"the clock set back", checked - 1, true},
    };
    for (const auto& c : cases) {
        const RENDERER_VERDICT v{"x11=:0 wayland= sdl=2.26.5", "software", "", checked};
        EXPECT_EQ(renderer_verdict_due(v, c.now), c.due) << c.what;
    }
    EXPECT_TRUE(renderer_verdict_due(RENDERER_VERDICT{"x11=:0", "opengl", "", 0}, checked))
        << "a verdict with no time of its own";
}

// Every start then probes again: the log says so once, however often it fails.
TEST(RendererCache, ACacheThatCannotBeWrittenIsToldOnce)
{
    ScratchDir dir;
    renderer_cache_failure_told() = false;
    write_text("blocked", "a file");
    const RENDERER_VERDICT v{"x11=:0 wayland= sdl=2.26.5", "opengl", ""};
    EXPECT_FALSE(write_renderer_verdict("blocked/renderer", v));
    EXPECT_FALSE(write_renderer_verdict("blocked/renderer", v));
    EXPECT_FALSE(write_renderer_verdict("", v));
    const std::string log = read_text("debug.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_NE(log.find("blocked/renderer"), std::string::npos) << log;
    EXPECT_TRUE(write_renderer_verdict("renderer", v));
    EXPECT_EQ(read_text("debug.txt"), log) << "a write that works says nothing";
    renderer_cache_failure_told() = false;
}

}  // namespace
