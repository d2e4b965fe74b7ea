// The reference reader in plain C of docs/level-format.md, run on files the editor's own
// writers wrote: what it reads is the world, value for value and mob for mob, in the
// map file's numbering; a file git turned into CR LF reads the same; what the writers
// never write is refused with its file and line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "memory.h"
#include "support.h"

using namespace testsupport;

namespace {

// The world as the C reader's test program prints it.
std::string dump(const MEMORY& m)
{
    // The text is compared whole with the C program's output, so the order here is part of the
    // test: maps by id, tiles column by column (x outside, y inside), mobs in the order their map
    // holds them.
    std::string out;
    for (int id = 0; id < MAP_COUNT; ++id) {
        out += "map " + std::to_string(id) + " column " + std::to_string(grid_column(id)) + " row " +
               std::to_string(grid_row(id)) + " bg " + std::to_string(m.map[id].bg) + "\ntiles";
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) out += " " + std::to_string(m.map[id].tile[x][y]);
        out += "\n";
        for (const MOBDATA& mob : m.mobs[id])
            out += "mob " + std::to_string(mob.id) + " " + std::to_string(mob.x) + " " + std::to_string(mob.y) + "\n";
    }
    return out;
}

// The status starts at -1, which no test expects, so a run that never finished can't pass for a
// read (0) or a refusal (1).
struct RUN {
    int         status = -1;
    std::string out, err;
};

// The paths go into the shell command unquoted, so they must hold no blanks or shell characters.
// Each call overwrites reader.out and reader.err; the texts are copied into the RUN, so an earlier
// result outlives a later call.
RUN read_with_c(const std::string& maps, const std::string& mobs)
{
    const std::string command = std::string("\"") + TIRNA_LEVEL_READER_C + "\" " + maps + " " + mobs +
                                " > reader.out 2> reader.err";
    const int raw = std::system(command.c_str());
    RUN r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_text("reader.out");
    r.err = read_text("reader.err");
    return r;
}

// Expects text with bare LF ends: a line already ending in CR LF would get a second CR.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

}  // namespace

TEST(LevelReaderC, ReadsWhatTheWritersWroteValueForValue)
{
    // The fixed seed gives the same number sequence on each run, so a failure can be repeated.
    std::mt19937 rng(32);
    auto random_world = [&] {
        auto m = std::make_unique<MEMORY>();
        for (MAPDATA& d : m->map) {
            d.bg = static_cast<int>(rng() % 7);
            for (auto& column : d.tile)
                for (int& t : column) t = rng() % 3 ? 0 : static_cast<int>(rng() % TILE_TYPES);
        }
        // 300 mobs over 256 maps put at least two on some map, so order within a map counts too.
        // Positions run from -40 to 659 in x and -40 to 499 in y, which brings in negative
        // numbers.
        for (int i = 0; i < 300; ++i)
            m->mobs[rng() % MAP_COUNT].push_back({static_cast<int>(rng() % MOB_TYPES), static_cast<int>(rng() % 700) - 40,
                                                  static_cast<int>(rng() % 540) - 40});
        return m;
    };
    const struct { const char* name; std::unique_ptr<MEMORY> world; } cases[] = {
        {"an empty world", std::make_unique<MEMORY>()},
        {"a random world", random_world()},
        {"values the editor keeps but shows no picture for", [] {
             auto m = std::make_unique<MEMORY>();
             m->map[0].bg = -1;
             // INT_MAX and INT_MIN are the ends of what a tile can hold; one more than INT_MAX is
             // refused in the last test below.
             m->map[255].tile[19][14] = INT_MAX;
             m->map[17].tile[0][0] = INT_MIN;
             // The two numberings part: column 1 row 0 is map 16, its mob file number 1.
             m->mobs[16] = {{10, -31, 479}, {0, INT_MIN, INT_MAX}};
             // With a mob here as well, a reader that took mob file numbers for map ids would
             // print map 16's two mobs under map 1 and fail the comparison.
             m->mobs[1] = {{3, 1, 2}};
             return m;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directories(level_dir_path());
        ASSERT_TRUE(c.world->save_level(map_file_path(), mob_file_path()));
        const RUN r = read_with_c(map_file_path(), mob_file_path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, dump(*c.world)) << "the C reader read another world";

        // As git on Windows may check them out.
        write_text("crlf0", crlf(read_text(map_file_path())));
        write_text("crlf0M", crlf(read_text(mob_file_path())));
        const RUN converted = read_with_c("crlf0", "crlf0M");
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out, r.out);
    }
}

// White space around a record's numbers and punctuation, as a hand edit leaves it: the
// C reader reads what the editor's reader reads.
TEST(LevelReaderC, TakesBlanksInsideARecordAsTheEditorDoes)
{
    const char* mobs[] = {"pnj(1, 0,2,3);\n", "pnj( 1 , 0 , 2 , 3 ) ;\n", "pnj(1,\t0,\r\n2,3);\n"};
    for (const char* text : mobs) {
        ScratchDir dir;
        fs::create_directories(level_dir_path());
        auto empty = std::make_unique<MEMORY>();
        ASSERT_TRUE(empty->save_map(map_file_path()));
        write_text(mob_file_path(), text);
        auto world = std::make_unique<MEMORY>();
        ASSERT_TRUE(world->load_maps());
        world->load_mobs();
        // Without this check, a record dropped by both readers would leave two equal empty worlds
        // and the test would pass.
        ASSERT_EQ(world->mobs[0].size(), 1u) << text;
        const RUN r = read_with_c(map_file_path(), mob_file_path());
        ASSERT_EQ(r.status, 0) << text << r.err;
        EXPECT_EQ(r.out, dump(*world)) << text;
    }
}

TEST(LevelReaderC, RefusesWhatTheWritersNeverWriteWithItsLine)
{
    auto m = std::make_unique<MEMORY>();
    m->mobs[0] = {{1, 2, 3}};
    ScratchDir dir;
    fs::create_directories(level_dir_path());
    ASSERT_TRUE(m->save_level(map_file_path(), mob_file_path()));
    const std::string maps = read_text(map_file_path());
    const struct { const char* name; std::string maps, mobs; std::string says; } cases[] = {
        {"a map file cut short", maps.substr(0, maps.size() / 2), "", "0x:"},
        {"a letter for a tile", "7\nx\n" + maps.substr(4), "", "0x:2: a number expected"},
        {"a separator that is not -", maps.substr(0, maps.find('-')) + "+" + maps.substr(maps.find('-') + 1), "",
         "0x:302: \"-\" expected"},
        {"text after the last map", maps + "more\n", "", "0x:77313: text after the 256th map"},
        {"a number beyond 32 bits", "2147483648\n" + maps.substr(2), "", "0x:1: a number beyond 32 bits"},
        {"a mob record cut short", maps, "pnj(1,0,2,3);\npnj(1,0,2", "0Mx:2: \",\" expected"},
        {"a map number outside 0..255", maps, "pnj(1,256,2,3);\n", "0Mx:1: a map number outside 0..255"},
    };
    for (const auto& c : cases) {
        write_text("0x", c.maps);
        write_text("0Mx", c.mobs);
        const RUN r = read_with_c("0x", "0Mx");
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": got " << r.err << "wanted " << c.says;
        // Holds for the mob file's faults too, where the map file is whole: the reader may print
        // nothing until both files have been accepted.
        EXPECT_EQ(r.out, "") << c.name;
    }
}
