// The kept renderer verdict: it comes back for the display it was found on and for no
// other, a file this program did not write (or only half of) is no verdict, and it lives
// in the user's cache folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "renderer_cache.h"
#include "support.h"

using namespace testsupport;

namespace {

TEST(RendererCache, AVerdictComesBackForItsDisplayOnly)
{
    ScratchDir dir;
    const std::string path = "cache/tirna-tools/renderer";  // the folders are made
    const RENDERER_VERDICT kept{"x11=:0 wayland= sdl=2.26.5", "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)"};
    ASSERT_TRUE(write_renderer_verdict(path, kept));
    RENDERER_VERDICT got;
    ASSERT_TRUE(read_renderer_verdict(path, kept.display, got));
    EXPECT_EQ(got.name, kept.name);
    EXPECT_EQ(got.gl, kept.gl);
    EXPECT_FALSE(read_renderer_verdict(path, "x11=:1 wayland= sdl=2.26.5", got)) << "another display";

    // A newer verdict replaces it whole; a software renderer has no GL string.
    ASSERT_TRUE(write_renderer_verdict(path, RENDERER_VERDICT{kept.display, "software", ""}));
    ASSERT_TRUE(read_renderer_verdict(path, kept.display, got));
    EXPECT_EQ(got.name, "software");
    EXPECT_EQ(got.gl, "");
    EXPECT_EQ(read_text(path), kept.display + "\nsoftware\n\n") << "no scratch file left behind, nothing else";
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
        {"no renderer name", display + "\n\nllvmpipe\n"},
        {"a line far longer than any verdict", display + "\nopengl\n" + std::string(100000, 'x') + "\n"},
        {"bytes of no text", std::string("\0\xff\x01\n\n\n", 6)},
    };
    for (const auto& f : files) {
        write_text("renderer", f.text);
        RENDERER_VERDICT got;
        EXPECT_FALSE(read_renderer_verdict("renderer", display, got)) << f.what;
    }
    RENDERER_VERDICT got;
    EXPECT_FALSE(read_renderer_verdict("no-such-file", display, got));
    EXPECT_FALSE(read_renderer_verdict("", display, got)) << "no cache folder";
    EXPECT_FALSE(write_renderer_verdict("", RENDERER_VERDICT{display, "opengl", ""}));
    EXPECT_FALSE(write_renderer_verdict("renderer", RENDERER_VERDICT{display, "opengl\nsoftware", ""}))
        << "a line break would make another verdict of it";
    // Where no folder can be made (a file stands in its place), nothing is written.
    write_text("blocked", "a file");
    EXPECT_FALSE(write_renderer_verdict("blocked/renderer", RENDERER_VERDICT{display, "opengl", ""}));
}

TEST(RendererCache, ItLivesInTheUsersCacheFolder)
{
    const char* names[] = {"XDG_CACHE_HOME", "HOME"};
    std::string old[2];
    bool had[2] = {};
    for (int i = 0; i < 2; ++i)
        if (const char* v = std::getenv(names[i])) {
            had[i] = true;
            old[i] = v;
        }
    const struct {
        const char* cache;
        const char* home;
        std::string want;
    } cases[] = {
        {"/c", "/h", "/c/tirna-tools/renderer"},
        {"", "/h", "/h/.cache/tirna-tools/renderer"},
        {nullptr, "/h", "/h/.cache/tirna-tools/renderer"},
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.cache, c.home};
        for (int i = 0; i < 2; ++i)
            if (values[i]) setenv(names[i], values[i], 1);
            else unsetenv(names[i]);
        EXPECT_EQ(renderer_cache_path(), c.want) << (c.cache ? c.cache : "(unset)") << ", " << (c.home ? c.home : "(unset)");
    }
    for (int i = 0; i < 2; ++i)
        if (had[i]) setenv(names[i], old[i].c_str(), 1);
        else unsetenv(names[i]);
}

}  // namespace
