// tirna render: what a map picture shows for each option, every map of the world picture
// in its grid place, and refusals that leave no file behind.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "memory.h"
#include "support.h"
#include "tirna.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A PNG read back as 32-bit RGB.
class PICTURE {
public:
    explicit PICTURE(const std::string& path)
    {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw) {
            ADD_FAILURE() << "cannot load " << path << ": " << SDL_GetError();
            return;
        }
        s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGB888, 0);
        SDL_FreeSurface(raw);
    }
    ~PICTURE()
    {
        if (s_) SDL_FreeSurface(s_);
    }
    PICTURE(const PICTURE&) = delete;
    PICTURE& operator=(const PICTURE&) = delete;

    int w() const { return s_ ? s_->w : 0; }
    int h() const { return s_ ? s_->h : 0; }
    SDL_Color at(int x, int y) const
    {
        if (!s_ || x < 0 || y < 0 || x >= s_->w || y >= s_->h) return SDL_Color{1, 2, 3, 0};
        const Uint32 v = static_cast<const Uint32*>(s_->pixels)[y * (s_->pitch / 4) + x];
        return SDL_Color{Uint8(v >> 16), Uint8(v >> 8), Uint8(v), 255};
    }

private:
    SDL_Surface* s_ = nullptr;
};

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

int tirna(const std::vector<std::string>& args, std::string* err = nullptr)
{
    std::vector<const char*> argv{"tirna", "render"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    const int status = tirna_main(static_cast<int>(argv.size()), argv.data());
    const std::string e = testing::internal::GetCapturedStderr();
    if (err) *err = e;
    return status;
}

std::set<std::string> entries(const fs::path& folder)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) out.insert(e.path().string());
    return out;
}

// Map 5 holds one tile and one mob; every picture is one colour, the tile with a corner
// in the colour key.
constexpr SDL_Color BG = {0, 0, 200, 255}, TILE = {0, 200, 0, 255}, SPRITE = {200, 200, 0, 255},
                    KEY = {KEY_R, KEY_G, KEY_B, 255}, RED = {255, 0, 0, 255};

void write_option_world()
{
    write_bmp(background_path(0), 800, 600, BG);
    const SDL_Rect corner = {0, 0, 10, 10};
    write_bmp(tile_path(1), 40, 40, TILE, &corner);
    write_bmp(sprite_path(0), 40, 40, SPRITE);
    auto m = std::make_unique<MEMORY>();
    m->map[5].tile[2][3] = 1;           // window cell {80, 120, 40, 40}
    m->mobs[5].push_back({0, 100, 200});  // window box {125, 250, 40, 40}
    fs::create_directories(level_dir_path());
    ASSERT_TRUE(m->save_map(map_file_path()));
    ASSERT_TRUE(m->save_mobs(mob_file_path()));
}

}  // namespace

//-----------------------------------------------------------------------------
// One map
//-----------------------------------------------------------------------------

TEST(Render, MapPictureShowsWhatEachOptionAsksFor)
{
    ScratchDir dir;
    write_option_world();
    const struct {
        const char*              name;
        std::vector<std::string> options;
        int                      x, y;
        SDL_Color                want;
    } cases[] = {
        {"keyed: the background through the key", {"--map", "5"}, 85, 125, BG},
        {"keyed: the tile", {"--map", "5"}, 100, 140, TILE},
        {"the mob's outline", {"--map", "5"}, 125, 260, RED},
        {"the mob's sprite", {"--map", "5"}, 140, 260, SPRITE},
        {"opaque: the key colour", {"--map", "5", "--tileset", "opaque"}, 85, 125, KEY},
        {"opaque: the tile", {"--map", "5", "--tileset", "opaque"}, 100, 140, TILE},
        {"opaque in capitals", {"--map", "5", "--tileset", "OPAQUE"}, 85, 125, KEY},
        {"plain: no outline", {"--map", "5", "--plain"}, 125, 260, SPRITE},
        {"plain: the sprite", {"--map", "5", "--plain"}, 140, 260, SPRITE},
        {"another map: background only", {"--map", "6"}, 100, 140, BG},
        {"the last column of the area", {"--map", "5"}, 799, 599, BG},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"out.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string err;
        ASSERT_EQ(tirna(args, &err), 0) << c.name << ": " << err;
        EXPECT_EQ(err, "") << "no progress when standard error is no terminal";
        PICTURE p("out.png");
        EXPECT_EQ(p.w(), 800);
        EXPECT_EQ(p.h(), 600);
        EXPECT_TRUE(near_color(p.at(c.x, c.y), c.want, 0)) << c.name << " at (" << c.x << ", " << c.y << ")";
    }
}

// A picture that cannot be loaded shows as its placeholder where the map view draws it
// (a checker of its kind's colour and dark grey, squares a quarter of its side), never as
// nothing; the picture is still written, and the status says it is not what the game shows.
TEST(Render, MissingPicturesShowAsPlaceholdersAndFailTheStatus)
{
    const SDL_Color DARK = {PLACEHOLDER_DARK.r, PLACEHOLDER_DARK.g, PLACEHOLDER_DARK.b, 255};
    auto colour = [](PLACEHOLDER_COLOUR c) { return SDL_Color{c.r, c.g, c.b, 255}; };
    const struct {
        const char* name;
        std::string gone;
        int         x, y;    // inside the placeholder's top-left square: its kind's colour
        int         dx, dy;  // the square beside it: dark
        SDL_Color   light;
    } cases[] = {
        // the tile's cell {80, 120, 40, 40}: squares of 10
        {"a tile", tile_path(1), 84, 124, 10, 0, colour(PLACEHOLDER_TILE)},
        // the mob's box {125, 250, 40, 40}, inside its outline
        {"a mob", sprite_path(0), 130, 255, 10, 0, colour(PLACEHOLDER_SPRITE)},
        // the map area 800 × 600: squares of 200 × 150
        {"a background", background_path(0), 20, 20, 0, 150, colour(PLACEHOLDER_BG)},
        // map/ but no background/: index 0 is past the count, 0, with no file behind it
        {"no background folder", background_dir_path(), 20, 20, 0, 150, colour(PLACEHOLDER_BG)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_option_world();
        write_bmp(background_path(1), 8, 8, BG);  // background 0's placeholder still counts 0..1
        fs::remove_all(c.gone);
        const bool background = c.gone.rfind(background_dir_path(), 0) == 0;
        std::string err;
        EXPECT_EQ(tirna({"out.png", "--map", "5"}, &err), 1) << err;
        EXPECT_NE(err.find(background ? background_path(0) : c.gone), std::string::npos) << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        PICTURE p("out.png");
        const SDL_Color at = p.at(c.x, c.y), beside = p.at(c.x + c.dx, c.y + c.dy);
        EXPECT_TRUE(same(at, c.light)) << "got " << int(at.r) << "," << int(at.g) << "," << int(at.b);
        EXPECT_TRUE(same(beside, DARK)) << "got " << int(beside.r) << "," << int(beside.g) << "," << int(beside.b);

        // A map that does not show the picture draws as the game shows it.
        if (!background) {
            EXPECT_EQ(tirna({"out.png", "--map", "6"}), 0);
        }
        // The world shows every map.
        EXPECT_EQ(tirna({"world.png", "--world", "--scale", "0.05"}, &err), 1) << err;
    }
}

//-----------------------------------------------------------------------------
// The world
//-----------------------------------------------------------------------------

// Map m has background m of its own colour, so every cell of the picture tells which map
// was drawn into it.
TEST(Render, EveryMapOfTheWorldInItsGridPlace)
{
    ScratchDir dir;
    auto colour = [](int m) { return SDL_Color{Uint8(m), Uint8(255 - m), Uint8(m * 37 % 200 + 50), 255}; };
    for (int m = 0; m < MAP_COUNT; ++m) write_bmp(background_path(m), 16, 12, colour(m));
    fs::create_directories("data/font");
    fs::copy_file(TIRNA_FONT, font_path());
    auto world = std::make_unique<MEMORY>();
    for (int m = 0; m < MAP_COUNT; ++m) world->map[m].bg = m;
    fs::create_directories(level_dir_path());
    ASSERT_TRUE(world->save_map(map_file_path()));
    ASSERT_TRUE(world->save_mobs(mob_file_path()));

    const struct {
        const char* scale;
        int         map_w, map_h;
        bool        labels;
    } cases[] = {{"0.25", 200, 150, false}, {"0.1", 80, 60, true}};
    for (const auto& c : cases) {
        std::vector<std::string> args = {"world.png", "--world", "--scale", c.scale};
        if (c.labels) args.push_back("--labels");
        std::string err;
        ASSERT_EQ(tirna(args, &err), 0) << err;
        PICTURE p("world.png");
        ASSERT_EQ(p.w(), 16 * c.map_w) << "scale " << c.scale;
        ASSERT_EQ(p.h(), 16 * c.map_h) << "scale " << c.scale;
        for (int m = 0; m < MAP_COUNT; ++m) {
            const int x0 = m / 16 * c.map_w, y0 = m % 16 * c.map_h;  // column m / 16, row m % 16
            for (const auto& [x, y] : {std::pair{x0 + c.map_w / 2, y0 + c.map_h / 2},
                                       std::pair{x0 + c.map_w - 1, y0 + c.map_h - 1}, std::pair{x0 + 1, y0 + c.map_h - 1}})
                ASSERT_TRUE(near_color(p.at(x, y), colour(m), 0))
                    << "map " << m << " at (" << x << ", " << y << "), scale " << c.scale;
            if (m / 16 > 0) {
                EXPECT_TRUE(same(p.at(x0, y0 + c.map_h / 2), SDL_Color{0, 0, 0, 255})) << "grid line left of map " << m;
            }
            // A label's box stands in the corner when asked for, nowhere else.
            EXPECT_EQ(same(p.at(x0 + 4, y0 + 4), SDL_Color{0, 0, 0, 255}), c.labels) << "label of map " << m;
        }
    }
}

//-----------------------------------------------------------------------------
// Refusals
//-----------------------------------------------------------------------------

TEST(Render, RefusalsAndFailuresLeaveNoFile)
{
    ScratchDir dir;
    write_option_world();
    fs::create_directories("a_folder.png");
    const struct {
        std::vector<std::string> args;
        int                      status;
        const char*              says;  // part of the one line on standard error
    } cases[] = {
        {{"out.png", "--map", "256"}, 2, "256"},
        {{"out.png", "--map", "-1"}, 2, "-1"},
        {{"out.png", "--world", "--scale", "1.5"}, 2, "19200 x 14400"},
        {{"out.png", "--world", "--scale", "0"}, 2, "above 0"},
        {{"out.png", "--world", "--scale", "0.0001"}, 2, "smaller than one pixel"},
        {{"out.png", "--map", "3", "--world"}, 2, "excludes"},
        {{"out.png"}, 2, "--map N or --world"},
        {{"out.png", "--map", "3", "--scale", "0.5"}, 2, "--world"},
        {{"out.png", "--map", "3", "--tileset", "shiny"}, 2, "shiny"},
        {{"out.png", "--map", "3", "--data", "nowhere"}, 2, "nowhere/level/0"},
        {{"out.png", "--world", "--labels"}, 2, "font"},
        {{"no/such/folder/out.png", "--map", "3"}, 1, "no/such/folder/out.png"},
        {{"a_folder.png", "--map", "3"}, 1, "a_folder.png"},
        // PNG bytes go only to a name that says PNG
        {{"x.jpg", "--map", "3"}, 2, "must end in .png: x.jpg"},
        {{"png", "--world"}, 2, "must end in .png"},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += " " + a;
        const std::set<std::string> before = entries(".");
        std::string err;
        EXPECT_EQ(tirna(c.args, &err), c.status) << "render" << joined << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << "render" << joined << ": " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_EQ(entries("."), before) << "render" << joined << " left a file";
    }
}

// The picture reaches its name whole or not at all: a disk that fills part-way and a link
// planted at the name each leave what stood there as it was.
TEST(Render, AFailedWriteKeepsTheOldPictureAndALinkIsReplacedNotFollowed)
{
    ScratchDir dir;
    write_option_world();
    write_text("old.png", "the picture before");
    if (FileSizeCap::ON_THIS_SYSTEM) {
        FileSizeCap full(512);  // a map picture is a few kilobytes
        std::string err;
        EXPECT_EQ(tirna({"old.png", "--map", "5"}, &err), 1);
        EXPECT_NE(err.find("old.png"), std::string::npos) << err;
        EXPECT_NE(err.find("File too large"), std::string::npos) << "the system's reason: " << err;
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    }
    EXPECT_TRUE(read_text("old.png") == "the picture before") << "old.png was replaced";
    EXPECT_EQ(entries(".").count("./old.png"), 1u);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "left " << e.path();

    write_text("victim", "not a picture");
    fs::create_symlink("victim", "link.png");
    fs::create_symlink("nowhere/new.png", "dangling.png");
    for (const char* out : {"link.png", "dangling.png"}) {
        EXPECT_EQ(tirna({out, "--map", "5"}), 0) << out;
        EXPECT_FALSE(fs::is_symlink(out)) << out;
        EXPECT_EQ(PICTURE(out).w(), 800) << out;
    }
    EXPECT_EQ(read_text("victim"), "not a picture");
    EXPECT_FALSE(fs::exists("nowhere"));
}
