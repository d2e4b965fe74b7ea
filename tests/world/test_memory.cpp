// The world model and the two level files: construction, background stepping and
// clearing, the exact formats in both directions and the tolerant readers. The writers
// that fail through these saves are tested with the checked writer (test_atomic_file.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "level_file_texts.h"
#include "memory.h"
#include "prog_support.h"
#include "support.h"
#include "wild_world.h"
#include "world_merge.h"

using namespace testsupport;

namespace {

//-----------------------------------------------------------------------------
// Helpers
//-----------------------------------------------------------------------------

std::unique_ptr<MEMORY> world() { return std::make_unique<MEMORY>(); }

void read_maps_from(MEMORY& m, const std::string& text)
{
    std::istringstream in(text);
    m.read_maps(in);
}

int read_mobs_from(MEMORY& m, const std::string& text)
{
    std::istringstream in(text);
    return m.read_mobs(in);
}

// The lines of a text in either line end, without their ends.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& brk = "\n")
{
    std::string out;
    for (const std::string& l : lines) out += l + brk;
    return out;
}

// "" when the maps are equal, else the first difference.
std::string map_difference(const MEMORY& got, const MEMORY& want)
{
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (got.map[m].bg != want.map[m].bg)
            return "map " + std::to_string(m) + " bg " + std::to_string(got.map[m].bg) + ", expected " +
                   std::to_string(want.map[m].bg);
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (got.map[m].tile[x][y] != want.map[m].tile[x][y])
                    return "map " + std::to_string(m) + " tile (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") " + std::to_string(got.map[m].tile[x][y]) + ", expected " +
                           std::to_string(want.map[m].tile[x][y]);
    }
    return "";
}

// The mob lists as "mapid:(id,x,y) ..." for the maps that have mobs, in list order.
std::string mob_listing(const MEMORY& m)
{
    std::ostringstream out;
    for (int id = 0; id < MAP_COUNT; ++id)
        for (const MOBDATA& mob : m.mobs[id]) out << id << ":(" << mob.id << "," << mob.x << "," << mob.y << ") ";
    return out.str();
}


}  // namespace

//-----------------------------------------------------------------------------
// World model
//-----------------------------------------------------------------------------

TEST(WorldModel, ConstructionGivesAnEmptyWorldWhateverTheMemoryHeld)
{
    // Placement over dirty memory: a heap block may hold anything before construction.
    void* raw = ::operator new(sizeof(MEMORY));
    std::memset(raw, 0xAB, sizeof(MEMORY));
    MEMORY* m = new (raw) MEMORY;
    EXPECT_EQ(map_difference(*m, *world()), "");
    for (int id = 0; id < MAP_COUNT; ++id) {
        ASSERT_EQ(m->map[id].bg, 0) << "map " << id;
        ASSERT_TRUE(m->mobs[id].empty()) << "map " << id;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) ASSERT_EQ(m->map[id].tile[x][y], 0) << "map " << id;
    }
    EXPECT_EQ(m->renderer, nullptr);
    EXPECT_EQ(m->debug, nullptr);
    EXPECT_EQ(m->tex, nullptr);
    EXPECT_EQ(m->actions, nullptr);
    EXPECT_EQ(m->bg_count, 0);
    EXPECT_EQ(m->tileset, 0);
    m->~MEMORY();
    ::operator delete(raw);
}

TEST(WorldModel, BackgroundStepsWrapAroundTheCount)
{
    const struct { int bg_count, bg; bool previous; int want; } cases[] = {
        {3, 2, false, 0}, {3, 0, true, 2}, {3, 0, false, 1}, {3, 1, true, 0},
        {0, 0, true, -1}, {0, 0, false, 0}, {0, -1, false, 0},
        {5, 7, false, 0}, {5, 7, true, 6},  // from a file written with more pictures
        {1, 0, false, 0}, {1, 0, true, 0},
        {3, INT_MAX, false, 0}, {3, INT_MIN, true, 2},  // hand-edited extremes step without overflow
    };
    auto m = world();
    for (const auto& c : cases) {
        m->bg_count = c.bg_count;
        m->map[9].bg = c.bg;
        m->change_bg(c.previous, 9);
        EXPECT_EQ(m->map[9].bg, c.want) << "bg_count " << c.bg_count << ", bg " << c.bg
                                        << (c.previous ? ", previous" : ", next");
        EXPECT_EQ(m->map[8].bg, 0) << "another map changed";
    }
}

TEST(WorldModel, ClearEmptiesTheTilesOfOneMapOnly)
{
    auto m = world();
    fill_wild(*m, 3);
    m->map[40].bg = 4;
    m->mobs[40] = {{1, 2, 3}, {4, 5, 6}};
    auto before = world();
    std::memcpy(before->map, m->map, sizeof m->map);
    ACTIONMEM history;
    history.create(nullptr);
    ACTION a;
    a.set(1, 2, 40, 9);
    history.stackup(a);
    m->actions = &history;

    m->clear(40);

    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) ASSERT_EQ(m->get_texID(40, x, y), 0) << "(" << x << ", " << y << ")";
    EXPECT_EQ(m->map[40].bg, 4);
    EXPECT_EQ(m->mobs[40].size(), 2u);
    EXPECT_EQ(history.count, 1);
    EXPECT_EQ(history.top->tile, 9);
    before->clear(40);
    EXPECT_EQ(map_difference(*m, *before), "") << "the other maps must stay";
    m->actions = nullptr;
    history.destroy();
}

// Without a window: the pictures are all missing, the level files are read, the history
// is made empty, and unload gives everything back (LeakSanitizer sees the rest).
TEST(WorldModel, InitMemReadsTheLevelFilesAndUnloadReleasesWhatItMade)
{
    ScratchDir dir;
    auto file_world = world();
    file_world->map[5].tile[2][3] = 17;
    file_world->map[200].bg = 2;
    file_world->mobs[1].push_back({3, -4, 50});
    write_text("data/level/0", maps_text(*file_world));
    write_text("data/level/0M", mobs_text(*file_world));

    DEBUG log;
    auto m = world();
    m->tileset = 1;
    m->init_mem(nullptr, &log);
    EXPECT_EQ(m->debug, &log);
    EXPECT_EQ(m->bg_count, 0);
    EXPECT_EQ(m->tileset, 0);
    ASSERT_NE(m->tex, nullptr);
    EXPECT_EQ(m->tex->bg.size(), 0u);
    EXPECT_EQ(map_difference(*m, *file_world), "");
    EXPECT_EQ(mob_listing(*m), "1:(3,-4,50) ");
    ASSERT_NE(m->actions, nullptr);
    EXPECT_TRUE(m->actions->is_empty());
    EXPECT_EQ(m->actions->capacity, 64);
    EXPECT_EQ(m->actions->debug, &log);
    const std::vector<std::string> log_lines = lines_of(read_text("debug.txt"));
    ASSERT_EQ(log_lines.size(), 1u) << read_text("debug.txt");
    EXPECT_NE(log_lines[0].find("71"), std::string::npos) << log_lines[0];
    EXPECT_NE(log_lines[0].find("data/map/1/0.bmp"), std::string::npos) << log_lines[0];

    m->actions->stackup(ACTION{1, 1, 1, 1});
    m->unload();
    EXPECT_EQ(m->tex, nullptr);
    EXPECT_EQ(m->actions, nullptr);
    EXPECT_EQ(m->renderer, nullptr);
    EXPECT_EQ(m->debug, &log) << "the log belongs to the shell";
}

//-----------------------------------------------------------------------------
// Map file format
//-----------------------------------------------------------------------------

TEST(MapFile, EmptyWorldIs256BlocksOf301ZerosAndADash)
{
    std::string block;
    for (int i = 0; i < 301; ++i) block += "0\n";
    block += "-\n";
    std::string want;
    for (int m = 0; m < MAP_COUNT; ++m) want += block;
    want = in_level_line_end(want);
    const std::string got = maps_text(*world());
    EXPECT_EQ(lines_of(got).size(), 256u * 302u);
    EXPECT_TRUE(got == want) << "the text differs from 256 blocks of 301 \"0\" and one \"-\"";
}

TEST(MapFile, EachValueStandsOnItsOwnLine)
{
    EXPECT_EQ(map_file_line(255, 19, 14), 256 * 302 - 1);
    const struct { int mapid, x, y; } cells[] = {
        {0, 0, 0}, {0, 0, 1}, {0, 0, 14}, {0, 1, 0}, {0, 19, 14}, {1, 0, 0}, {17, 3, 9}, {255, 19, 14},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE("map " + std::to_string(c.mapid) + " cell (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ")");
        auto m = world();
        m->map[c.mapid].tile[c.x][c.y] = -12;
        m->map[c.mapid].bg = 3;
        const std::vector<std::string> lines = lines_of(maps_text(*m));
        ASSERT_EQ(lines.size(), 256u * 302u);
        const int line = map_file_line(c.mapid, c.x, c.y);
        EXPECT_EQ(lines[line - 1], "-12") << "line " << line;
        EXPECT_EQ(lines[c.mapid * 302], "3") << "background line " << c.mapid * 302 + 1;
        EXPECT_EQ(lines[(c.mapid + 1) * 302 - 1], "-") << "separator line";
        int nonzero = 0;
        for (const std::string& l : lines) nonzero += l != "0" && l != "-";
        EXPECT_EQ(nonzero, 2);
    }
}

// Whatever a world holds (the extremes, negatives, ids that name no picture), what the
// writer produced reads back to the same world and writes the same bytes again.
TEST(LevelFiles, WrittenFilesRoundTripByteForByte)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto a = world();
        fill_wild(*a, seed);
        const std::string maps = maps_text(*a);
        const std::string mobs = mobs_text(*a);

        auto b = world();
        read_maps_from(*b, maps);
        EXPECT_EQ(read_mobs_from(*b, mobs), 0);
        EXPECT_EQ(map_difference(*b, *a), "");
        EXPECT_EQ(mob_listing(*b), mob_listing(*a));
        EXPECT_TRUE(maps_text(*b) == maps) << "map file bytes differ";
        EXPECT_EQ(mobs_text(*b), mobs);
    }
}

// A world written with CR LF line ends, as a Windows build writes it, is its LF twin with
// a CR before every LF; every reader of the editor's reads it to the same world (the
// stream readers, the editor's load from disk, the whole read of git's merge driver and
// the restore), and that world writes back the very bytes in the line end it came in.
TEST(LevelFiles, ACrLfWorldReadsAsItsLfTwinAndWritesBackInItsOwnLineEnd)
{
    ScratchDir dir;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto a = world();
        fill_wild(*a, seed);
        const std::string maps = map_text(*a, LINE_END_LF), mobs = mob_text(*a, LINE_END_LF);
        const std::string maps_crlf = map_text(*a, LINE_END_CRLF), mobs_crlf = mob_text(*a, LINE_END_CRLF);
        ASSERT_TRUE(maps_crlf == replaced_all(maps, "\n", "\r\n")) << "the CR LF map file is not the LF one's twin";
        ASSERT_EQ(mobs_crlf, replaced_all(mobs, "\n", "\r\n"));
        EXPECT_EQ(line_end_of(maps_crlf), LINE_END_CRLF);
        EXPECT_EQ(line_end_of(mobs), LINE_END_LF);

        auto streamed = world();
        read_maps_from(*streamed, maps_crlf);
        EXPECT_EQ(read_mobs_from(*streamed, mobs_crlf), 0);

        write_text("data/level/0", maps_crlf);
        write_text("data/level/0M", mobs_crlf);
        auto loaded = world();
        EXPECT_TRUE(loaded->load_maps());
        EXPECT_TRUE(loaded->load_mobs());
        EXPECT_TRUE(loaded->short_reads.empty()) << "a CR LF file read whole";

        auto whole = world();
        std::string reason;
        EXPECT_TRUE(read_level_whole_text(LEVEL_FILE::MAP, "0", maps_crlf, *whole, reason)) << reason;
        EXPECT_TRUE(read_level_whole_text(LEVEL_FILE::MOB, "0M", mobs_crlf, *whole, reason)) << reason;

        for (const MEMORY* b : {streamed.get(), loaded.get(), whole.get()}) {
            EXPECT_EQ(map_difference(*b, *a), "");
            EXPECT_EQ(mob_listing(*b), mob_listing(*a));
            EXPECT_TRUE(map_text(*b, line_end_of(maps_crlf)) == maps_crlf) << "map file bytes differ";
            EXPECT_EQ(mob_text(*b, line_end_of(mobs_crlf)), mobs_crlf);
            EXPECT_TRUE(map_text(*b) == map_text(*a)) << "the world's own save differs from its LF twin's";
        }
    }
}

TEST(LevelFiles, SaveAndLoadUseTheFixedPathsAndReplaceTheWholeFile)
{
    ScratchDir dir;
    auto a = world();
    fill_wild(*a, 77);
    write_text("data/level/0", std::string(600000, '9') + "\n");  // longer than the new file
    write_text("data/level/0M", "pnj(1,2,3,4);\n");
    ASSERT_TRUE(a->save_map("data/level/0"));
    ASSERT_TRUE(a->save_mobs("data/level/0M"));
    EXPECT_TRUE(read_text("data/level/0") == maps_text(*a));
    EXPECT_EQ(read_text("data/level/0M"), mobs_text(*a));
    EXPECT_FALSE(fs::exists("data/level/0.tmp"));
    EXPECT_FALSE(fs::exists("data/level/0M.tmp"));
    EXPECT_FALSE(fs::exists("debug.txt")) << "a save that worked logs nothing";

    auto b = world();
    b->load_maps();
    b->load_mobs();
    EXPECT_EQ(map_difference(*b, *a), "");
    EXPECT_EQ(mob_listing(*b), mob_listing(*a));
}

//-----------------------------------------------------------------------------
// Map file reader
//-----------------------------------------------------------------------------

namespace {

// Values in file order: value v is map v / 301, its background when v % 301 is 0, else
// tile v % 301 − 1 in column-major order.
int& value_at(MEMORY& m, int v)
{
    MAPDATA& d = m.map[v / 301];
    const int i = v % 301;
    return i == 0 ? d.bg : d.tile[(i - 1) / MAP_ROWS][(i - 1) % MAP_ROWS];
}

int line_of_value(int v) { return v / 301 * 302 + v % 301 + 1; }

}  // namespace

// The world in memory is an edited one; a file that cannot be read whole changes exactly
// the values read before the first unreadable one, and nothing after it.
TEST(MapReader, StoresExactlyTheValuesBeforeTheFirstUnreadableOne)
{
    auto file_world = world();
    std::mt19937 rng(5);
    for (int v = 0; v < MAP_COUNT * 301; ++v)
        value_at(*file_world, v) = v % 301 == 0 ? 10 + static_cast<int>(rng() % 90) : static_cast<int>(rng() % 61);
    const std::string text = maps_text(*file_world);
    const int all = MAP_COUNT * 301;
    const int bad = 2 * 301 + 1 + 3 * 15 + 4;  // map 2, tile (3, 4)
    std::vector<std::string> no_line_end = lines_of(text);

    const struct { const char* name; std::string file; int values_read; } cases[] = {
        {"as written", text, all},
        {"CR LF line ends", joined(lines_of(text), "\r\n"), all},
        {"blanks instead of line breaks", joined(lines_of(text), " "), all},
        {"tabs and runs of blanks", joined(lines_of(text), " \t \n\n"), all},
        {"no line break after the last line", text.substr(0, text.size() - 1), all},
        {"only the first map", joined(std::vector<std::string>(no_line_end.begin(), no_line_end.begin() + 302)), 301},
        {"cut off half-way", text.substr(0, text.find('\n', text.size() / 2)), -1},
        {"text for a tile", with_line(text, line_of_value(bad), "abc"), bad},
        {"text then digits", with_line(text, line_of_value(bad), "x12"), bad},
        {"digits then text", with_line(text, line_of_value(bad), std::to_string(value_at(*file_world, bad)) + "x"),
         bad + 1},
        {"a sign without digits", with_line(text, line_of_value(bad), "-"), bad},
        {"one beyond INT_MAX", with_line(text, line_of_value(bad), "2147483648"), bad},
        {"one below INT_MIN", with_line(text, line_of_value(bad), "-2147483649"), bad},
        {"beyond 64 bits", with_line(text, line_of_value(bad), "99999999999999999999999"), bad},
        {"text for a background", with_line(text, line_of_value(7 * 301), "bg"), 7 * 301},
        {"empty file", "", 0},
        {"only blanks", " \r\n\t\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto edited = world();
        for (int v = 0; v < all; ++v) value_at(*edited, v) = -1000 - v;
        read_maps_from(*edited, c.file);

        int read = c.values_read;
        if (read < 0) read = static_cast<int>(lines_of(c.file).size()) - static_cast<int>(lines_of(c.file).size()) / 302;
        auto want = world();
        for (int v = 0; v < all; ++v) value_at(*want, v) = v < read ? value_at(*file_world, v) : -1000 - v;
        EXPECT_EQ(map_difference(*edited, *want), "") << "expected the first " << read << " values from the file";
    }
}

TEST(MapReader, ReadsTheExtremesOfThe32BitRange)
{
    auto m = world();
    read_maps_from(*m, "-2147483648\n2147483647\n+7\n-0\n007\n");
    EXPECT_EQ(m->map[0].bg, INT_MIN);
    EXPECT_EQ(m->map[0].tile[0][0], INT_MAX);
    EXPECT_EQ(m->map[0].tile[0][1], 7);
    EXPECT_EQ(m->map[0].tile[0][2], 0);
    EXPECT_EQ(m->map[0].tile[0][3], 7);
}

// Files are read in pieces: a number (or its sign) split between two of them must read
// as one, wherever the split falls. Long runs of blanks put it at every place in turn.
TEST(MapReader, NumbersReadWholeWhereverTheFileIsCut)
{
    for (size_t pad = 16384 - 13; pad <= 16384 + 1; ++pad) {
        for (const char* number : {"-2147483648", "2147483647", "-2147483649", "12"}) {
            auto m = world();
            m->map[0].tile[0][0] = 99;
            read_maps_from(*m, "5" + std::string(pad - 1, ' ') + number + "\n-4\n");
            const long long want = std::stoll(number);
            const bool fits = want >= INT_MIN && want <= INT_MAX;
            EXPECT_EQ(m->map[0].tile[0][0], fits ? static_cast<int>(want) : 99) << number << " at offset " << pad;
            EXPECT_EQ(m->map[0].tile[0][1], fits ? -4 : 0) << number << " at offset " << pad;
        }
    }
}

// The separator is consumed whatever it is: without "-" lines the first digit of each
// following map's background stands in for it.
TEST(MapReader, WithoutSeparatorsFromMapOneOnTheBackgroundLosesItsFirstDigit)
{
    auto file_world = world();
    for (int m = 0; m < MAP_COUNT; ++m) {
        file_world->map[m].bg = 10 + m % 90;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) file_world->map[m].tile[x][y] = (m + x * 7 + y) % 61;
    }
    std::vector<std::string> lines;
    for (const std::string& l : lines_of(maps_text(*file_world)))
        if (l != "-") lines.push_back(l);
    auto m = world();
    read_maps_from(*m, joined(lines));

    auto want = world();
    std::memcpy(want->map, file_world->map, sizeof want->map);
    for (int id = 1; id < MAP_COUNT; ++id) want->map[id].bg %= 10;
    EXPECT_EQ(map_difference(*m, *want), "");
}

TEST(MapReader, MissingFileChangesNothing)
{
    ScratchDir dir;
    auto m = world();
    fill_wild(*m, 9);
    auto before = world();
    std::memcpy(before->map, m->map, sizeof m->map);
    m->load_maps();
    EXPECT_EQ(map_difference(*m, *before), "");
}

// What a load says it took whole is what a reread relies on to use the world's maps as
// the file's alone: only a file of all 256 maps says 256, whatever follows them.
TEST(MapReader, ALoadSaysHowManyMapsItTookWhole)
{
    auto full = world();
    fill_wild(*full, 4);
    const std::string whole = maps_text(*full);
    const struct {
        const char* name;
        bool        there;  // a map file stands there
        std::string file;
        int         maps_read;
    } cases[] = {
        {"every map", true, whole, MAP_COUNT},
        {"every map and text after them", true, whole + "junk\n", MAP_COUNT},
        {"cut inside map 3", true, first_lines(whole, 3 * MAP_BLOCK_LINES + 7), 3},
        {"cut right after map 254's separator", true, first_lines(whole, 255 * MAP_BLOCK_LINES), 255},
        {"a letter in map 0", true, with_line(whole, 2, "x"), 0},
        {"no file", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.there) write_text(map_file_path(), c.file);
        auto m = world();
        m->quiet = true;
        m->maps_read = 99;
        m->load_maps();
        EXPECT_EQ(m->maps_read, c.maps_read);
    }
}

//-----------------------------------------------------------------------------
// Mob file
//-----------------------------------------------------------------------------

TEST(MobFile, MapNumbersAreTransposedBothWays)
{
    // map number = 16 × row + column; mapid = 16 × column + row.
    const struct { int mapid, number; } cases[] = {
        {0, 0}, {1, 16}, {16, 1}, {17, 17}, {34, 34}, {255, 255}, {15, 240}, {240, 15}, {47, 242}, {242, 47},
    };
    for (const auto& c : cases) {
        auto m = world();
        m->mobs[c.mapid].push_back({4, 100, 200});
        const std::string want = "pnj(4," + std::to_string(c.number) + ",100,200);\n";
        EXPECT_EQ(mobs_text(*m), in_level_line_end(want)) << "mob on mapid " << c.mapid;

        auto back = world();
        EXPECT_EQ(read_mobs_from(*back, want), 0);
        EXPECT_EQ(mob_listing(*back), std::to_string(c.mapid) + ":(4,100,200) ") << "read " << want;
    }
}

TEST(MobFile, WriterListsByMapNumberThenInListOrder)
{
    auto m = world();
    m->mobs[16].push_back({1, 10, 20});  // placed first, map number 1
    m->mobs[1].push_back({2, -5, -7});   // map number 16
    m->mobs[1].push_back({0, 0, 0});
    m->mobs[0].push_back({10, 639, 479});
    EXPECT_EQ(mobs_text(*m), in_level_line_end("pnj(10,0,639,479);\n"
                                               "pnj(1,1,10,20);\n"
                                               "pnj(2,16,-5,-7);\n"
                                               "pnj(0,16,0,0);\n"));
    EXPECT_EQ(mobs_text(*world()), "") << "a world without mobs writes an empty file";
}

// A world of many mobs has its mob text built by several threads, each a run of records
// cut wherever the count falls: inside a list, at its edge, past empty lists. Whatever the
// cut, the text is the writer's own, byte for byte.
TEST(MobFile, ManyMobsWriteTheWritersOwnTextWhereverTheRunsAreCut)
{
    const size_t many = MEMORY::MOB_TEXT_SHARED_FROM + 7;
    const struct {
        const char* name;
        void (*place)(MEMORY& m, size_t i);
    } cases[] = {
        {"spread over every map", [](MEMORY& m, size_t i) {
             m.mobs[i % MAP_COUNT].push_back({static_cast<int>(i % MOB_TYPES), static_cast<int>(i % 640), 3});
         }},
        {"all on the mob file's last number, the lists before empty", [](MEMORY& m, size_t i) {
             m.mobs[mob_file_map(MAP_COUNT - 1)].push_back({1, static_cast<int>(i), -static_cast<int>(i)});
         }},
        {"all on its first number", [](MEMORY& m, size_t i) { m.mobs[0].push_back({2, 0, static_cast<int>(i)}); }},
        {"the longest numbers, on two maps far apart", [](MEMORY& m, size_t i) {
             m.mobs[i % 2 ? 17 : 200].push_back({i % 3 ? INT_MIN : INT_MAX, i % 2 ? INT_MIN : -1, i % 5 ? INT_MAX : INT_MIN});
         }},
        {"lists of one and none between long ones", [](MEMORY& m, size_t i) {
             const int mapid = static_cast<int>(i * 7919 % 9 == 0 ? i % MAP_COUNT : 40 + i % 3 * 100);
             m.mobs[mapid].push_back({9, static_cast<int>(i % 100000), 99});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = world();
        for (size_t i = 0; i < many; ++i) c.place(*m, i);
        const std::string built = m->level_text().mob;
        const std::string want = mob_text(*m);
        ASSERT_EQ(built.size(), want.size());
        EXPECT_TRUE(built == want) << "first difference at byte "
                                   << std::mismatch(built.begin(), built.end(), want.begin()).first - built.begin();
        std::ostringstream out;
        m->write_mobs(out);
        EXPECT_TRUE(out.str() == want) << "write_mobs";
    }
}

TEST(MobReader, TolerantInputsAndRecordsThatCannotBeStored)
{
    const struct { const char* name; const char* file; const char* listing; int dropped; } cases[] = {
        {"as written", "pnj(1,0,2,3);\npnj(4,16,5,6);\n", "0:(1,2,3) 1:(4,5,6) ", 0},
        {"CR LF line ends", "pnj(1,0,2,3);\r\npnj(4,16,5,6);\r\n", "0:(1,2,3) 1:(4,5,6) ", 0},
        {"two records on a line", "pnj(1,0,2,3);pnj(4,16,5,6);", "0:(1,2,3) 1:(4,5,6) ", 0},
        {"blanks between the pieces", " pnj ( 1 ,\n0 , 2 , 3 ) ;", "0:(1,2,3) ", 0},
        {"junk without \"(\" between records", "hello;\npnj(1,0,2,3);world!pnj(4,16,5,6);", "0:(1,2,3) 1:(4,5,6) ", 0},
        {"any keyword or none", "(1,0,2,3)abc(4,16,5,6)", "0:(1,2,3) 1:(4,5,6) ", 0},
        {"any separators", "pnj(1;0.2/3];", "0:(1,2,3) ", 0},
        {"negative positions", "pnj(3,255,-5,-2147483648);", "255:(3,-5,-2147483648) ", 0},
        {"last record without \");\"", "pnj(1,0,2,3);\npnj(4,16,5,6", "0:(1,2,3) 1:(4,5,6) ", 0},
        {"closing taken from the next record", "pnj(1,0,2,3(4,16,5,6);", "0:(1,2,3) ", 0},
        {"empty file", "", "", 0},
        {"junk only", "abc;;\n", "", 0},
        // A record cut short is dropped, never completed with an earlier record's values.
        {"cut after the map number", "pnj(1,0,2,3);\npnj(9,0", "0:(1,2,3) ", 1},
        {"cut after a separator", "pnj(1,0,2,3);\npnj(9,0,5,", "0:(1,2,3) ", 1},
        {"a lone \"(\" at the end", "pnj(1,0,2,3);(", "0:(1,2,3) ", 1},
        {"text for a number stops the reading", "pnj(1,0,2,3);pnj(x,0,5,6);pnj(7,0,8,9);", "0:(1,2,3) ", 1},
        {"an overflowing number stops the reading", "pnj(1,0,2,3);pnj(2147483648,0,5,6);pnj(7,0,8,9);",
         "0:(1,2,3) ", 1},
        // Out-of-range map numbers: the four numbers were read, so the next record counts.
        {"map numbers outside 0..255", "pnj(1,256,2,3);pnj(4,-1,5,6);pnj(7,1,8,9);pnj(5,-16,0,0);",
         "16:(7,8,9) ", 3},
    };
    for (const auto& c : cases) {
        auto m = world();
        const int dropped = read_mobs_from(*m, c.file);
        EXPECT_EQ(mob_listing(*m), c.listing) << c.name << ": " << c.file;
        EXPECT_EQ(dropped, c.dropped) << c.name << ": " << c.file;
    }
}

TEST(MobReader, LoadAppendsAndLogsOneLineForDroppedRecords)
{
    ScratchDir dir;
    DEBUG log;
    auto m = world();
    m->debug = &log;
    m->mobs[0].push_back({5, 5, 5});

    m->load_mobs();  // no file: nothing added, nothing logged
    EXPECT_EQ(mob_listing(*m), "0:(5,5,5) ");
    EXPECT_FALSE(fs::exists("debug.txt"));

    write_text("data/level/0M", "pnj(1,0,2,3);\n");
    m->load_mobs();
    EXPECT_EQ(mob_listing(*m), "0:(5,5,5) 0:(1,2,3) ");
    EXPECT_FALSE(fs::exists("debug.txt")) << "nothing dropped, nothing logged";

    write_text("data/level/0M", "pnj(1,300,2,3);\npnj(2,-4,0,0);\npnj(6,0,7,8);\npnj(1,0");
    m->load_mobs();
    EXPECT_EQ(mob_listing(*m), "0:(5,5,5) 0:(1,2,3) 0:(6,7,8) ");
    // The record cut short by the end is told on its own: the next save keeps the file first.
    const std::vector<std::string> log_lines = lines_of(read_text("debug.txt"));
    ASSERT_EQ(log_lines.size(), 2u);
    EXPECT_NE(log_lines[0].find("data/level/0M: the file ends at line 4 inside a mob record"), std::string::npos)
        << log_lines[0];
    EXPECT_NE(log_lines[1].find("data/level/0M"), std::string::npos) << log_lines[1];
    EXPECT_NE(log_lines[1].find(" 3 "), std::string::npos) << log_lines[1];
    ASSERT_EQ(m->short_reads.size(), 1u);
    EXPECT_EQ(m->short_reads[0].line, 4);

    // The next save keeps the file, cut record and all, and says what was not read.
    const std::string file = read_text("data/level/0M");
    ASSERT_TRUE(m->save_level(map_file_path(), mob_file_path())) << m->save_error;
    EXPECT_EQ(read_text("data/level/0M.orig"), file);
    ASSERT_EQ(m->notices.size(), 1u);
    EXPECT_NE(m->notices[0].find("data/level/0M: it ends at line 4 inside a mob record, which was not read."),
              std::string::npos)
        << m->notices[0];
}
