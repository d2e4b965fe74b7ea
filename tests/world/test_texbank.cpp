// The asset bank: how many backgrounds there are and which picture fills which entry,
// both tile sets from one file with the key colour see-through only in the keyed one,
// the sprites, lookups that never leave the bank, missing pictures, and the release.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "memory.h"
#include "prog_support.h"
#include "support.h"

using namespace testsupport;

namespace {

const SDL_Color CLEAR = {0, 200, 0, 255};  // the screen behind every test picture
const SDL_Color KEY = {125, 25, 125, 255};

SDL_Color background_colour(int i) { return {Uint8(200 + i), 10, Uint8(20 * i), 255}; }
SDL_Color tile_colour(int n) { return {Uint8(4 * n), 50, Uint8(250 - 4 * n), 255}; }
SDL_Color sprite_colour(int k) { return {10, Uint8(100 + 10 * k), 240, 255}; }

// Every tile picture and sprite, 8 × 8; the left half of tile 7 and of sprite 3 in the key.
void make_tiles_and_sprites()
{
    const SDL_Rect left{0, 0, 4, 8};
    for (int n = 1; n <= 60; ++n)
        write_bmp("data/map/" + std::to_string(n) + "/0.bmp", 8, 8, tile_colour(n), n == 7 ? &left : nullptr);
    for (int k = 0; k <= 10; ++k)
        write_bmp("data/character/" + std::to_string(k) + "/0.bmp", 8, 8, sprite_colour(k), k == 3 ? &left : nullptr);
}

// The colour at the left and at the right half of `t` drawn over CLEAR at 0, 0, 40 × 40.
struct Halves {
    SDL_Color left, right;
};
Halves draw(Screen& screen, SDL_Texture* t)
{
    screen.clear(CLEAR);
    const SDL_Rect dst{0, 0, 40, 40};
    SDL_RenderCopy(screen.renderer, t, nullptr, &dst);
    return {screen.pixel(5, 20), screen.pixel(35, 20)};
}

std::vector<std::string> log_lines()
{
    std::vector<std::string> lines;
    std::istringstream in(read_text("debug.txt"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

}  // namespace

// Pictures are found by number; the listing only gives their count.
TEST(TextureBank, BackgroundCountComesFromTheListingAndPicturesByNumber)
{
    Screen screen(100, 100);
    const struct { const char* name; std::vector<std::string> files; const char* folder; int count;
                   std::vector<bool> filled; } cases[] = {
        {"three pictures", {"0.bmp", "1.bmp", "2.bmp"}, nullptr, 3, {true, true, true}},
        {"a gap at 1", {"0.bmp", "2.bmp"}, nullptr, 2, {true, false}},
        {"a folder named x.bmp", {"0.bmp"}, "x.bmp", 1, {true}},
        {"a picture of another name", {"0.bmp", "sky.bmp"}, nullptr, 2, {true, false}},
        {"another name and 1.bmp", {"0.bmp", "sky.bmp", "1.bmp"}, nullptr, 3, {true, true, false}},
        {"no picture", {}, "empty", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directories("data/background");
        for (const std::string& f : c.files) {
            const int i = std::isdigit(static_cast<unsigned char>(f[0])) ? f[0] - '0' : 9;
            write_bmp("data/background/" + f, 4, 4, background_colour(i));
        }
        if (c.folder) fs::create_directories(std::string("data/background/") + c.folder);

        auto m = std::make_unique<MEMORY>();
        m->renderer = screen.renderer;
        m->quiet = true;  // no tile or sprite here: their lines are another test's
        m->tex = new TEXBANK;
        m->load_texture();
        EXPECT_EQ(m->bg_count, c.count);
        ASSERT_EQ(m->tex->bg.size(), c.filled.size());
        for (size_t i = 0; i < c.filled.size(); ++i) {
            SDL_Texture* t = m->tex->background(static_cast<int>(i));
            ASSERT_NE(t, nullptr) << "entry " << i << ": a picture or its placeholder";
            EXPECT_EQ(!m->tex->background_missing(static_cast<int>(i)), c.filled[i]) << "entry " << i;
            if (c.filled[i]) {
                EXPECT_TRUE(near_color(draw(screen, t).right, background_colour(static_cast<int>(i)))) << "entry " << i;
            }
        }
        // An index with no file behind it: the bank's numberless placeholder, missing.
        ASSERT_NE(m->tex->bg_absent, nullptr);
        for (int b : {-1, c.count}) {
            EXPECT_EQ(m->tex->background(b), m->tex->bg_absent) << "background " << b;
            EXPECT_TRUE(m->tex->background_missing(b)) << "background " << b;
        }
        m->unload();
    }
}

TEST(TextureBank, EachTileFileGivesAnOpaqueAndAKeyedTexture)
{
    Screen screen(100, 100);
    ScratchDir dir;
    make_tiles_and_sprites();
    write_bmp("data/background/0.bmp", 4, 4, background_colour(0));
    DEBUG log;
    auto m = std::make_unique<MEMORY>();
    m->init_mem(screen.renderer, &log);
    ASSERT_NE(m->tex, nullptr);
    EXPECT_FALSE(fs::exists("debug.txt")) << "nothing is missing, nothing is logged";
    EXPECT_EQ(m->bg_count, 1);

    EXPECT_EQ(m->tex->slot[0], nullptr);
    EXPECT_EQ(m->tex->slot[61], nullptr);
    for (int n = 1; n <= 60; ++n) {
        ASSERT_NE(m->tex->slot[n], nullptr) << "opaque tile " << n;
        ASSERT_NE(m->tex->slot[61 + n], nullptr) << "keyed tile " << n;
        ASSERT_NE(m->tex->slot[n], m->tex->slot[61 + n]) << "tile " << n;
    }

    // Tile 7: key pixels show in the opaque set and let the screen through in the keyed one.
    Halves opaque = draw(screen, m->tex->tile(0, 7));
    EXPECT_TRUE(near_color(opaque.left, KEY));
    EXPECT_TRUE(near_color(opaque.right, tile_colour(7)));
    Halves keyed = draw(screen, m->tex->tile(1, 7));
    EXPECT_TRUE(near_color(keyed.left, CLEAR));
    EXPECT_TRUE(near_color(keyed.right, tile_colour(7)));
    EXPECT_EQ(m->tex->tile(1, 7), m->tex->slot[68]);
    // A tile without key pixels looks the same in both sets.
    for (int set : {0, 1}) {
        Halves h = draw(screen, m->tex->tile(set, 12));
        EXPECT_TRUE(near_color(h.left, tile_colour(12))) << "set " << set;
    }

    // Sprites are keyed whatever the tile set.
    EXPECT_EQ(m->tex->sprite(0), m->tex->slot[122]);
    EXPECT_EQ(m->tex->sprite(10), m->tex->slot[132]);
    Halves sprite = draw(screen, m->tex->sprite(3));
    EXPECT_TRUE(near_color(sprite.left, CLEAR));
    EXPECT_TRUE(near_color(sprite.right, sprite_colour(3)));

    m->unload();
    EXPECT_EQ(m->tex, nullptr);
    EXPECT_EQ(m->actions, nullptr);
}

TEST(TextureBank, LookupsOutsideTheBankGiveNothing)
{
    TEXBANK bank;
    SDL_Texture* marker = reinterpret_cast<SDL_Texture*>(&bank);  // never drawn, only compared
    for (SDL_Texture*& s : bank.slot) s = marker;
    bank.bg.assign(2, marker);
    const struct { const char* what; SDL_Texture* got; } cases[] = {
        {"tile(0, -1)", bank.tile(0, -1)}, {"tile(0, 61)", bank.tile(0, 61)},
        {"tile(1, 61)", bank.tile(1, 61)}, {"tile(2, 1)", bank.tile(2, 1)},
        {"tile(-1, 1)", bank.tile(-1, 1)}, {"tile(0, INT_MIN)", bank.tile(0, -2147483647 - 1)},
        {"sprite(-1)", bank.sprite(-1)},   {"sprite(11)", bank.sprite(11)},
        {"background(-1)", bank.background(-1)}, {"background(2)", bank.background(2)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, nullptr) << c.what;
    EXPECT_EQ(bank.tile(1, 60), marker);
    EXPECT_EQ(bank.sprite(10), marker);
    EXPECT_EQ(bank.background(1), marker);

    // With the placeholder of an index that has no picture file, every such index gets it
    // (up to BG_ABSENT_DRAWN_MAX) and is missing; the pictures there are stay themselves.
    SDL_Texture* absent = reinterpret_cast<SDL_Texture*>(&bank.bg);
    bank.bg_absent = absent;
    const struct { int b; SDL_Texture* want; bool missing; } bgs[] = {
        {-1, absent, true}, {0, marker, false}, {1, marker, false}, {2, absent, true},
        {BG_ABSENT_DRAWN_MAX, absent, true}, {BG_ABSENT_DRAWN_MAX + 1, nullptr, true},
    };
    for (const auto& c : bgs) {
        EXPECT_EQ(bank.background(c.b), c.want) << "background(" << c.b << ")";
        EXPECT_EQ(bank.background_missing(c.b), c.missing) << "background_missing(" << c.b << ")";
    }
    bank.bg_absent = nullptr;
}

// A picture that cannot be loaded gets a placeholder of its own kind: a checker of its
// kind's colour and dark grey with its number in the middle, never what the empty tile
// draws (nothing) nor another picture. Each is named on stderr with SDL's reason; the
// debug log has one line for them all.
TEST(TextureBank, MissingPicturesGetPlaceholdersAndAreNamedOnStderr)
{
    Screen screen(100, 100);
    // `missing`: of the 131 tiles and sprites and the 2 backgrounds. A picture of another
    // name keeps the count at 2 when 1.bmp goes.
    const struct { const char* name; std::vector<std::string> removed; const char* added; int missing;
                   const char* first; } cases[] = {
        {"tile 5", {"data/map/5/0.bmp"}, nullptr, 1, "data/map/5/0.bmp"},
        {"a background, a tile and a sprite", {"data/character/3/0.bmp", "data/map/60/0.bmp", "data/background/1.bmp"},
         "data/background/sky.bmp", 3, "data/background/1.bmp"},
        {"an unreadable tile", {}, "data/map/9/0.bmp", 1, "data/map/9/0.bmp"},
    };
    // The colour of the placeholder's top-left square and of the one right of it, drawn 40 × 40.
    auto looks_like = [&](SDL_Texture* t, PLACEHOLDER_COLOUR light) {
        draw(screen, t);  // 40 × 40: squares of 10 pixels
        const SDL_Color at_left = screen.pixel(2, 2), beside = screen.pixel(12, 2);
        return near_color(at_left, {light.r, light.g, light.b, 255}) &&
               near_color(beside, {PLACEHOLDER_DARK.r, PLACEHOLDER_DARK.g, PLACEHOLDER_DARK.b, 255});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        make_tiles_and_sprites();
        write_bmp("data/background/0.bmp", 4, 4, background_colour(0));
        write_bmp("data/background/1.bmp", 4, 4, background_colour(1));
        for (const std::string& f : c.removed) fs::remove(f);
        if (c.added) write_text(c.added, "not a picture");

        DEBUG log;
        auto m = std::make_unique<MEMORY>();
        testing::internal::CaptureStderr();
        m->init_mem(screen.renderer, &log);
        const std::string err = testing::internal::GetCapturedStderr();
        std::vector<std::string> gone = c.removed;
        if (c.removed.empty()) gone.push_back(c.added);
        for (const std::string& f : gone) {
            if (f == "data/map/5/0.bmp" || f == "data/map/9/0.bmp") {
                const int n = f == "data/map/5/0.bmp" ? 5 : 9;
                EXPECT_TRUE(m->tex->tile_missing(n));
                for (int set : {0, 1}) EXPECT_TRUE(looks_like(m->tex->tile(set, n), PLACEHOLDER_TILE)) << "set " << set;
                EXPECT_NE(m->tex->tile(0, n), m->tex->tile(1, n)) << "each slot owns its texture";
            }
            if (f == "data/map/60/0.bmp") {
                EXPECT_TRUE(looks_like(m->tex->tile(1, 60), PLACEHOLDER_TILE));
            }
            if (f == "data/character/3/0.bmp") {
                EXPECT_TRUE(m->tex->sprite_missing(3));
                EXPECT_TRUE(looks_like(m->tex->sprite(3), PLACEHOLDER_SPRITE));
            }
            if (f == "data/background/1.bmp") {
                EXPECT_EQ(m->bg_count, 2);
                EXPECT_TRUE(m->tex->background_missing(1));
                EXPECT_TRUE(looks_like(m->tex->background(1), PLACEHOLDER_BG));
            }
        }
        int placeholders = 0, filled = 0;  // slots and entries
        for (int i = 0; i < TEX_SLOTS; ++i) {
            placeholders += m->tex->placeholder[i];
            filled += m->tex->slot[i] != nullptr;
        }
        for (char p : m->tex->bg_placeholder) placeholders += p;
        EXPECT_EQ(filled, 131) << "every slot but the empty tile's holds a picture or a placeholder";
        EXPECT_EQ(placeholders, c.missing + 1) << "one tile in each case, whose two slots both hold one";
        EXPECT_FALSE(m->tex->tile_missing(0)) << "the empty tile is no missing picture";
        EXPECT_FALSE(looks_like(m->tex->tile(0, 12), PLACEHOLDER_TILE)) << "a tile that loaded is itself";
        ASSERT_EQ(m->tex->missing.size(), static_cast<size_t>(c.missing));
        EXPECT_EQ(m->tex->missing[0].path, c.first);

        // One line on stderr for each, naming the file and SDL's reason.
        std::vector<std::string> err_lines;
        std::istringstream err_in(err);
        for (std::string l; std::getline(err_in, l);) err_lines.push_back(l);
        ASSERT_EQ(err_lines.size(), static_cast<size_t>(c.missing)) << err;
        for (size_t i = 0; i < err_lines.size(); ++i) {
            EXPECT_NE(err_lines[i].find(m->tex->missing[i].path), std::string::npos) << err_lines[i];
            EXPECT_NE(err_lines[i].find("(" + m->tex->missing[i].reason + ")"), std::string::npos) << err_lines[i];
            EXPECT_FALSE(m->tex->missing[i].reason.empty()) << err_lines[i];
        }
        const std::vector<std::string> lines = log_lines();
        ASSERT_EQ(lines.size(), 1u) << read_text("debug.txt");
        EXPECT_NE(lines[0].find(std::to_string(c.missing) + " of 73"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.first), std::string::npos) << lines[0];
        m->unload();
    }
}

// A background index with no picture file behind it, as in a world with map/ but no
// background/ or a map whose index is past the count, is told at start like a picture
// that cannot be loaded: one line per index the maps use, naming the file and why.
TEST(TextureBank, BackgroundsWithoutAFileAreToldOncePerIndex)
{
    Screen screen(100, 100);
    const struct { const char* name; int pictures; std::vector<int> used; std::vector<std::string> told; } cases[] = {
        {"no background folder", 0, {0}, {"data/background/0.bmp"}},
        {"past the count, twice", 2, {0, 3, 1, 3, -1}, {"data/background/3.bmp", "data/background/-1.bmp"}},
        {"all there", 2, {0, 1}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        make_tiles_and_sprites();
        for (int i = 0; i < c.pictures; ++i) write_bmp(background_path(i), 4, 4, background_colour(i));
        auto world = std::make_unique<MEMORY>();
        for (size_t m = 0; m < c.used.size(); ++m) world->map[m].bg = c.used[m];
        fs::create_directories(level_dir_path());
        ASSERT_TRUE(world->save_map(map_file_path()));
        ASSERT_TRUE(world->save_mobs(mob_file_path()));

        DEBUG log;
        auto m = std::make_unique<MEMORY>();
        testing::internal::CaptureStderr();
        m->init_mem(screen.renderer, &log);
        const std::string err = testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        std::istringstream in(err);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), c.told.size()) << err;
        ASSERT_EQ(m->tex->missing.size(), c.told.size());
        for (size_t i = 0; i < c.told.size(); ++i) {
            EXPECT_EQ(m->tex->missing[i].path, c.told[i]);
            EXPECT_NE(lines[i].find(c.told[i] + " cannot be loaded ("), std::string::npos) << lines[i];
            EXPECT_NE(lines[i].find("drawn as a placeholder"), std::string::npos) << lines[i];
        }
        for (int b : c.used) EXPECT_NE(m->tex->background(b), nullptr) << "background " << b << " is drawn";
        m->unload();
    }
}

// At the editor's start a background is decoded when it is first drawn. What it draws then is what the picture
// draws loaded directly, pixel for pixel; one that opens but does not decode becomes the
// placeholder an absent file gets at start, and is told then, once, in the same words.
TEST(TextureBank, BackgroundsDecodedWhenFirstDrawnLookAndAreToldAsAtStart)
{
    Screen screen(MAP_PX_W, MAP_PX_H);
    // Every pixel of `t` drawn over CLEAR at the size of a map.
    auto pixels = [&](SDL_Texture* t) {
        screen.clear(CLEAR);
        SDL_RenderCopy(screen.renderer, t, nullptr, nullptr);
        std::vector<Uint32> px(static_cast<size_t>(MAP_PX_W) * MAP_PX_H);
        SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), MAP_PX_W * 4);
        return px;
    };
    auto started = [&](DEBUG& log, std::string& err) {
        auto m = std::make_unique<MEMORY>();
        testing::internal::CaptureStderr();
        m->init_mem(screen.renderer, &log);
        err = testing::internal::GetCapturedStderr();
        return m;
    };
    ScratchDir dir;
    make_tiles_and_sprites();
    const SDL_Rect corner{0, 0, 3, 5};
    write_bmp("data/background/0.bmp", 64, 48, background_colour(0), &corner);
    write_text("data/background/1.bmp", "not a picture");

    // The placeholder background 1 gets when its file is absent: found at start.
    std::vector<Uint32> placeholder_at_start;
    std::string absent_line;
    fs::rename("data/background/1.bmp", "data/background/sky.bmp");
    {
        DEBUG log;
        std::string err;
        auto m = started(log, err);
        ASSERT_TRUE(m->tex->background_missing(1));
        placeholder_at_start = pixels(m->tex->background(1));
        EXPECT_NE(err.find("data/background/1.bmp cannot be loaded ("), std::string::npos) << err;
        m->unload();
    }
    fs::rename("data/background/sky.bmp", "data/background/1.bmp");
    fs::remove("debug.txt");

    DEBUG log;
    std::string err;
    auto m = started(log, err);
    EXPECT_EQ(err, "") << "the start decodes no background that opens";
    EXPECT_FALSE(fs::exists("debug.txt"));
    ASSERT_EQ(m->bg_count, 2);

    SDL_Texture* direct = IMG_LoadTexture(screen.renderer, "data/background/0.bmp");
    ASSERT_NE(direct, nullptr);
    EXPECT_TRUE(pixels(m->tex->background(0)) == pixels(direct)) << "background 0 as the picture draws";
    SDL_DestroyTexture(direct);
    EXPECT_FALSE(m->tex->background_missing(0));

    testing::internal::CaptureStderr();
    const bool missing = m->tex->background_missing(1);
    SDL_Texture* late = m->tex->background(1);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(missing);
    EXPECT_TRUE(pixels(late) == placeholder_at_start) << "the placeholder it would have been at start";
    ASSERT_EQ(m->tex->missing.size(), 1u);
    EXPECT_EQ(m->tex->missing[0].path, "data/background/1.bmp");
    EXPECT_FALSE(m->tex->missing[0].reason.empty());
    EXPECT_EQ(told, "tirna-tools: picture data/background/1.bmp cannot be loaded (" + m->tex->missing[0].reason +
                        "): background 1 is drawn as a placeholder\n")
        << "told once, though asked twice";
    const std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 1u) << read_text("debug.txt");
    EXPECT_NE(lines[0].find("data/background/1.bmp cannot be loaded"), std::string::npos) << lines[0];
    m->unload();

    // Decoded at once (as `tirna check` loads the bank), the list is whole on return.
    auto at_once = std::make_unique<MEMORY>();
    at_once->renderer = screen.renderer;
    at_once->quiet = true;
    at_once->load_texture();
    ASSERT_EQ(at_once->tex->missing.size(), 1u);
    EXPECT_EQ(at_once->tex->missing[0].path, "data/background/1.bmp");
    at_once->unload();
}
