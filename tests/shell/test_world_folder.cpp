// Where there is no world: the offer at start (make one in the data home or here, or
// quit), the world it makes from the installed pictures, the working folder it leaves,
// and a world folder without pictures served by the installed ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "data_paths.h"
#include "support.h"
#include "world_folder.h"

using namespace testsupport;

namespace {

enum HERE { NO_DATA, NOT_A_WORLD, DATA_WITH_PICTURES, DATA_ONLY_TILES, DATA_WITHOUT_PICTURES };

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
        platform::set_env(name, value);
    }
    ~EnvVar()
    {
        platform::set_env(name_, had_ ? old_.c_str() : nullptr);
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    bool        had_ = false;
    std::string old_;
};

// The folders of ./data read from the installed share folder, as "background|map|...".
std::string served_folders()
{
    const std::string own = DATA_DIR;
    const struct { const char* name; std::string path, wanted; } folders[] = {
        {BACKGROUND_DIR, background_dir_path(), own + "/" + BACKGROUND_DIR + "/"},
        {TILE_DIR, tile_path(1), own + "/" + TILE_DIR + "/1/0.bmp"},
        {SPRITE_DIR, sprite_path(0), own + "/" + SPRITE_DIR + "/0/0.bmp"},
        {ICON_DIR, icon_path(), own + "/" + ICON_DIR + "/ico.bmp"},
        {FONT_DIR, font_path(), own + "/" + FONT_DIR + "/0.ttf"},
    };
    std::string names;
    for (const auto& f : folders)
        if (f.path != f.wanted) names += (names.empty() ? "" : "|") + std::string(f.name);
    return names;
}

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
        int          boxes;        // how many boxes were shown
        const char*  buttons;      // the labels of the first box's buttons
        const char*  says;         // a part of the first box's text
        bool         in_home;      // the working folder is now the data home's world folder
        bool         made_here;    // a world was made in ./data
        const char*  served;       // the folders of ./data the installed ones serve
    } cases[] = {
        {"no data/: made in the data home", NO_DATA, false, true, true, WORLD_IN_DATA_HOME, WORLD_FOLDER::READY,
         1, "Make it there|Make it here|Quit", "It started in ~/start, and there is no ~/start/data", true, false, ""},
        {"no data/: the data home's world opened", NO_DATA, true, true, true, WORLD_IN_DATA_HOME,
         WORLD_FOLDER::READY, 1, "Open it|Make a new one here|Quit",
         "opens the world it made before, in ~/home/.local/share/tirna-tools/data.", true, false, ""},
        {"no data/: made here", NO_DATA, false, true, true, WORLD_HERE, WORLD_FOLDER::READY, 1,
         "Make it there|Make it here|Quit", "or in ~/start/data (Make it here)?", false, true, ""},
        {"no data/: quit", NO_DATA, false, true, true, WORLD_QUIT, WORLD_FOLDER::QUIT, 1,
         "Make it there|Make it here|Quit", "~/start", false, false, ""},
        {"no data/: the box closed", NO_DATA, false, true, true, BOX_CLOSED, WORLD_FOLDER::QUIT, 1,
         "Make it there|Make it here|Quit", "~/start", false, false, ""},
        {"no data/: no box can be shown", NO_DATA, false, true, true, BOX_FAILED, WORLD_FOLDER::READY, 1,
         "Make it there|Make it here|Quit", "~/start", false, false, ""},
        {"no data/, no data home", NO_DATA, false, true, false, WORLD_HERE, WORLD_FOLDER::READY, 1,
         "Make it here|Quit", "in ~/start/data?", false, true, ""},
        {"no data/, not installed", NO_DATA, false, false, true, WORLD_HERE, WORLD_FOLDER::READY, 0, "", "",
         false, false, ""},
        // A data/ of notes is no world, and nothing is made in it.
        {"a data/ that is no world: made in the data home", NOT_A_WORLD, false, true, true, WORLD_IN_DATA_HOME,
         WORLD_FOLDER::READY, 1, "Make it there|Quit", "~/start/data holds no level/, background/, map/ or character/",
         true, false, ""},
        {"a data/ that is no world: quit", NOT_A_WORLD, true, true, true, WORLD_QUIT, WORLD_FOLDER::QUIT, 1,
         "Open it|Quit", "so it is no world", false, false, ""},
        {"a world with its pictures", DATA_WITH_PICTURES, false, true, true, WORLD_QUIT, WORLD_FOLDER::READY, 0, "",
         "", false, false, "ico|font"},
        // Folder by folder: a world with only its own tiles is shown the installed
        // backgrounds and sprites, with one box saying so.
        {"a world with only its tiles", DATA_ONLY_TILES, false, true, true, BOX_OK, WORLD_FOLDER::READY, 1, "",
         "has no background/, character/ of its own", false, false, "background|character|ico|font"},
        {"a world without pictures", DATA_WITHOUT_PICTURES, false, true, true, BOX_OK, WORLD_FOLDER::READY, 1, "",
         "has no background/, map/, character/ of its own", false, false, "background|map|character|ico|font"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path root = fs::current_path();
        EnvVar home_var("HOME", root.string().c_str());  // paths below it are shown with "~"
        write_share(root / "install/share/tirna-tools");
        const fs::path home = root / "home/.local/share/tirna-tools";
        fs::create_directories(root / "start");
        if (c.here != NO_DATA && c.here != NOT_A_WORLD) fs::create_directories(root / "start/data/level");
        if (c.here == NOT_A_WORLD) write_text((root / "start/data/notes.csv").string(), "a,b\n");
        if (c.here == DATA_WITH_PICTURES || c.here == DATA_ONLY_TILES)
            write_bmp((root / "start/data/map/1/0.bmp").string(), 32, 32, {0, 0, 0, 255});
        if (c.here == DATA_WITH_PICTURES) {
            write_bmp((root / "start/data/background/0.bmp").string(), 8, 6, {0, 0, 0, 255});
            write_bmp((root / "start/data/character/0/0.bmp").string(), 32, 32, {0, 0, 0, 255});
        }
        if (c.home_world) {
            write_text((home / "data/level/0M").string(), "pnj(1,0,10,20);\n");
            write_share(home / "data");  // as it was made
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
        const std::string served = served_folders();
        serve_nothing();
        fs::current_path(root);

        EXPECT_EQ(got, c.want);
        ASSERT_EQ(shown.size(), static_cast<size_t>(c.boxes));
        if (c.boxes > 0) {
            std::string labels;
            for (const BOXBUTTON& b : shown[0].buttons) labels += (labels.empty() ? "" : "|") + b.text;
            EXPECT_EQ(labels, c.buttons);
            // It says where it looked, by the real paths, on lines a small screen shows.
            std::string flat = shown[0].text;
            for (char& ch : flat) ch = ch == '\n' ? ' ' : ch;
            EXPECT_NE(flat.find(c.says), std::string::npos) << shown[0].text;
            std::istringstream lines(shown[0].text);
            for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 70u) << l;
            if (!shown[0].buttons.empty()) {
                EXPECT_EQ(shown[0].buttons[0].flags, Uint32{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT}) << "Enter: the first";
            }
        }
        EXPECT_EQ(now == home, c.in_home) << now;
        if (!c.in_home) {
            EXPECT_EQ(now, root / "start");
        }
        EXPECT_EQ(fs::exists(root / "start/data/map/1/0.bmp"),
                  c.made_here || c.here == DATA_WITH_PICTURES || c.here == DATA_ONLY_TILES);
        if (c.made_here) {
            EXPECT_TRUE(fs::is_directory(root / "start/data/level"));
            EXPECT_TRUE(fs::exists(root / "start/data/font/0.ttf"));
            EXPECT_FALSE(fs::exists(root / "start/data/level/0")) << "an empty world: no level file yet";
        }
        if (c.here == NOT_A_WORLD) {
            EXPECT_EQ(read_text((root / "start/data/notes.csv").string()), "a,b\n");
            EXPECT_FALSE(fs::exists(root / "start/data/level")) << "nothing made in a data/ of notes";
        }
        if (c.in_home) {
            EXPECT_TRUE(fs::exists(home / "data/map/1/0.bmp")) << "the installed pictures copied (or kept)";
            EXPECT_EQ(c.home_world, fs::exists(home / "data/level/0M")) << "a world that was there is kept as it was";
        } else if (!c.home_world) {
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
