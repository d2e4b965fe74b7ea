// Where there is no world: the offer at start (make one in the data home or here, or
// quit), the world it makes from the installed pictures, the working folder it leaves,
// and a world folder without pictures served by the installed ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data_paths.h"
#include "support.h"
#include "world_folder.h"

using namespace testsupport;

namespace {

enum HERE { NO_DATA, DATA_WITH_PICTURES, DATA_WITHOUT_PICTURES };

// An installed share folder of a few pictures and a font, as the install lays it out.
void write_share(const fs::path& share)
{
    write_bmp((share / "background/0.bmp").string(), 8, 6, {1, 2, 3, 255});
    write_bmp((share / "map/1/0.bmp").string(), 32, 32, {4, 5, 6, 255});
    write_bmp((share / "character/0/0.bmp").string(), 32, 32, {7, 8, 9, 255});
    write_bmp((share / "ico/ico.bmp").string(), 32, 32, {7, 8, 9, 255});
    write_text((share / "font/0.ttf").string(), "a font");
}

// An environment variable set (or unset, for null) for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (old) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvVar()
    {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    bool        had_ = false;
    std::string old_;
};

}  // namespace

TEST(WorldFolder, WhereThereIsNoWorldItOffersToMakeOneOrQuit)
{
    const struct {
        const char*  name;
        HERE         here;
        bool         home_world;   // the data home already holds a world
        bool         share;        // the program runs from an install
        bool         data_home;    // a data home can be named
        int          answer;       // the test's answer to the box
        WORLD_FOLDER want;
        bool         boxed;        // a box was shown
        const char*  buttons;      // the labels of the box's buttons
        bool         in_home;      // the working folder is now the data home's world folder
        bool         made_here;    // a world was made in ./data
        bool         served;       // the installed pictures serve ./data
    } cases[] = {
        {"no data/: made in the data home", NO_DATA, false, true, true, WORLD_IN_DATA_HOME, WORLD_FOLDER::READY,
         true, "Make it in my data folder|Make it here|Quit", true, false, false},
        {"no data/: the data home's world opened", NO_DATA, true, true, true, WORLD_IN_DATA_HOME,
         WORLD_FOLDER::READY, true, "Open it|Make it here|Quit", true, false, false},
        {"no data/: made here", NO_DATA, false, true, true, WORLD_HERE, WORLD_FOLDER::READY, true,
         "Make it in my data folder|Make it here|Quit", false, true, false},
        {"no data/: quit", NO_DATA, false, true, true, WORLD_QUIT, WORLD_FOLDER::QUIT, true,
         "Make it in my data folder|Make it here|Quit", false, false, false},
        {"no data/: the box closed", NO_DATA, false, true, true, BOX_CLOSED, WORLD_FOLDER::QUIT, true,
         "Make it in my data folder|Make it here|Quit", false, false, false},
        {"no data/: no box can be shown", NO_DATA, false, true, true, BOX_FAILED, WORLD_FOLDER::READY, true,
         "Make it in my data folder|Make it here|Quit", false, false, false},
        {"no data/, no data home", NO_DATA, false, true, false, WORLD_HERE, WORLD_FOLDER::READY, true,
         "Make it here|Quit", false, true, false},
        {"no data/, not installed", NO_DATA, false, false, true, WORLD_HERE, WORLD_FOLDER::READY, false, "",
         false, false, false},
        {"a world with pictures", DATA_WITH_PICTURES, false, true, true, WORLD_QUIT, WORLD_FOLDER::READY, false, "",
         false, false, false},
        {"a world without pictures", DATA_WITHOUT_PICTURES, false, true, true, BOX_OK, WORLD_FOLDER::READY, true,
         "", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path root = fs::current_path();
        write_share(root / "install/share/tirna-tools");
        const fs::path home = root / "home/.local/share/tirna-tools";
        fs::create_directories(root / "start");
        if (c.here != NO_DATA) fs::create_directories(root / "start/data/level");
        if (c.here == DATA_WITH_PICTURES) write_bmp((root / "start/data/map/1/0.bmp").string(), 32, 32, {0, 0, 0, 255});
        if (c.home_world) {
            write_text((home / "data/level/0M").string(), "pnj(1,0,10,20);\n");
            write_bmp((home / "data/map/1/0.bmp").string(), 32, 32, {0, 0, 0, 255});
        }
        fs::current_path(root / "start");

        std::vector<MESSAGE> shown;
        auto box = [&](SDL_Window*, const MESSAGE& m) {
            shown.push_back(m);
            return c.answer;
        };
        const WORLD_FOLDER got = open_world_folder(c.share ? (root / "install/share/tirna-tools").string() : "",
                                                   c.data_home ? home.string() : "", box);
        const fs::path now = fs::current_path();
        const bool served = tile_path(1) != "data/map/1/0.bmp";
        serve_pictures_from("", "");
        serve_font_from("", "");
        fs::current_path(root);

        EXPECT_EQ(got, c.want);
        ASSERT_EQ(shown.size(), c.boxed ? 1u : 0u);
        if (c.boxed) {
            std::string labels;
            for (const BOXBUTTON& b : shown[0].buttons) labels += (labels.empty() ? "" : "|") + b.text;
            EXPECT_EQ(labels, c.buttons);
            // It says where it looked.
            EXPECT_NE(shown[0].text.find((root / "start/data").string()), std::string::npos) << shown[0].text;
        }
        EXPECT_EQ(now == home, c.in_home) << now;
        if (!c.in_home) {
            EXPECT_EQ(now, root / "start");
        }
        EXPECT_EQ(fs::exists(root / "start/data/map/1/0.bmp"), c.made_here || c.here == DATA_WITH_PICTURES);
        if (c.made_here) {
            EXPECT_TRUE(fs::is_directory(root / "start/data/level"));
            EXPECT_TRUE(fs::exists(root / "start/data/font/0.ttf"));
            EXPECT_FALSE(fs::exists(root / "start/data/level/0")) << "an empty world: no level file yet";
        }
        if (c.in_home) {
            EXPECT_TRUE(fs::exists(home / "data/map/1/0.bmp")) << "the installed pictures copied (or kept)";
            EXPECT_EQ(c.home_world, fs::exists(home / "data/level/0M")) << "a world that was there is kept as it was";
        } else {
            EXPECT_FALSE(fs::exists(home / "data/map")) << "nothing made in the data home";
        }
        EXPECT_EQ(served, c.served);
    }
}

TEST(WorldFolder, TheDataHomeFollowsXdgDataHome)
{
    const struct { const char* xdg; const char* home; std::string want; } cases[] = {
        {"/x/data", "/home/ann", "/x/data/tirna-tools"},
        {nullptr, "/home/ann", "/home/ann/.local/share/tirna-tools"},
        {"relative", "/home/ann", "/home/ann/.local/share/tirna-tools"},  // not absolute: ignored
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(data_home_world_dir(), c.want) << (c.xdg ? c.xdg : "(none)") << ", " << (c.home ? c.home : "(none)");
    }
}
