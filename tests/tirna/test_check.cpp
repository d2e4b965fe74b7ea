// tirna check: small broken level files, each with the finding it must give, its line and
// the exit status; worlds the editor's own writers wrote are clean; the JSON form says the
// same as the text form; and no file of the fuzzers' corpora upsets the checker.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "check.h"
#include "command.h"
#include "level_file_texts.h"
#include "memory.h"
#include "support.h"
#include "tirna.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr int FIXTURE_BACKGROUNDS = 3;  // pictures 0..2 in the fixture's data folder

// Small pictures for every slot of the bank: the checker asks only whether they load.
void write_pictures(const std::string& data)
{
    for (int i = 0; i < FIXTURE_BACKGROUNDS; ++i) write_bmp(background_path(i, data), 8, 6, {0, 0, Uint8(60 * i), 255});
    for (int n = 1; n < TILE_TYPES; ++n) write_bmp(tile_path(n, data), TILE_PX, TILE_PX, {Uint8(n * 4), 200, 0, 255});
    for (int k = 0; k < MOB_TYPES; ++k) write_bmp(sprite_path(k, data), MOB_BOX, MOB_BOX, {200, Uint8(k * 20), 0, 255});
}

// Every kind of content the writers can give for values the game shows: all tile ids,
// all backgrounds, mobs of every type on the map's edges, several on one map.
std::unique_ptr<MEMORY> fixture_world()
{
    auto m = std::make_unique<MEMORY>();
    for (int id = 0; id < MAP_COUNT; ++id) {
        m->map[id].bg = id % FIXTURE_BACKGROUNDS;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) m->map[id].tile[x][y] = (id + x * 3 + y) % TILE_TYPES;
    }
    m->mobs[0] = {{0, 0, 0}, {10, 608, 448}};
    m->mobs[1] = {{4, -31, -31}, {5, 639, 479}};
    m->mobs[16] = {{7, 100, 200}};
    m->mobs[255] = {{3, 300, 200}};
    return m;
}

std::string text_of(const MEMORY& m, bool maps)
{
    std::ostringstream out;
    if (maps) m.write_maps(out);
    else m.write_mobs(out);
    return out.str();
}

// "code@line code@line ..." in the checker's order: what a case expects, in one string.
std::string codes_of(const CHECK_RESULT& r)
{
    std::string out;
    for (const FINDING& f : r.findings) out += (out.empty() ? "" : " ") + f.code + "@" + std::to_string(f.line);
    return out;
}

std::string all_lines(const CHECK_RESULT& r)
{
    std::string out;
    for (const FINDING& f : r.findings) out += "  " + finding_line(f) + "\n";
    return out;
}

// A scratch working folder with the fixture's pictures in data/.
class CheckFolder {
public:
    CheckFolder()
    {
        write_pictures("data");
        fs::create_directories(level_dir_path());
    }

    // Either file std::nullopt: there is none.
    // With `world`, it gets the world as the editor reads it.
    CHECK_RESULT check(const std::optional<std::string>& maps, const std::optional<std::string>& mobs,
                       MEMORY* world = nullptr)
    {
        for (const auto& [path, text] : {std::pair{map_file_path(), maps}, std::pair{mob_file_path(), mobs}}) {
            if (text) write_text(path, *text);
            else fs::remove(path);
        }
        return check_world(CHECK_INPUT{}, world);
    }

private:
    ScratchDir dir_;
};

const std::string& clean_maps()
{
    static const std::string text = text_of(*fixture_world(), true);
    return text;
}

const std::string& clean_mobs()
{
    static const std::string text = text_of(*fixture_world(), false);
    return text;
}

// The fixture with one value changed, as the writer writes it.
std::string maps_with(int mapid, int x, int y, int tile)
{
    auto m = fixture_world();
    m->map[mapid].tile[x][y] = tile;
    return text_of(*m, true);
}

std::string mobs_with(int mapid, MOBDATA mob)
{
    auto m = fixture_world();
    m->mobs[mapid].push_back(mob);
    return text_of(*m, false);
}

int status_of(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"tirna"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return tirna_main(static_cast<int>(argv.size()), argv.data());
}

// The command's standard output and its status.
std::string run_tirna(const std::vector<std::string>& args, int& status)
{
    testing::internal::CaptureStdout();
    status = status_of(args);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

//-----------------------------------------------------------------------------
// Broken files, one finding each
//-----------------------------------------------------------------------------

TEST(Check, EachBrokenFileGivesItsFindingOnItsLine)
{
    const std::string& M = clean_maps();
    const std::string& B = clean_mobs();
    const int all = MAP_COUNT * MAP_BLOCK_LINES;
    const std::string tile_line = std::to_string(map_file_line(4, 1, 3));
    const struct {
        const char*                name;
        std::optional<std::string> maps, mobs;  // nullopt: no such file
        std::string                want;        // code@line, in order
        int         status, strict_status;
    } cases[] = {
        {"the writers' own files", M, B, "", 0, 0},
        {"an empty mob file", M, "", "", 0, 0},
        // Map file
        {"tile id 75", maps_with(4, 1, 3, 75), B, "tile-range@" + tile_line, 1, 1},
        {"tile id -1", maps_with(4, 1, 3, -1), B, "tile-range@" + tile_line, 1, 1},
        {"tile id INT_MIN", maps_with(4, 1, 3, INT_MIN), B, "tile-range@" + tile_line, 1, 1},
        {"text for a tile", with_line(M, 5000, "abc"), B, "read-stop@5000", 1, 1},
        {"a number beyond 32 bits", with_line(M, 5000, "4294967296"), B, "read-stop@5000", 1, 1},
        {"three maps only", first_lines(M, 3 * 302), B, "short-file@906", 1, 1},
        {"cut inside a map", first_lines(M, 1000), B, "short-file@1000", 1, 1},
        {"an empty map file", "", B, "short-file@1", 1, 1},
        {"a separator of another kind", with_line(M, 302, "x"), B, "separator@302", 0, 1},
        // Map 1's separator is "12": the rest of the file is read one value late, so map 2's
        // separator line is read as a number.
        {"a number for a separator", with_line(M, 604, "12"), B, "out-of-step@604 read-stop@906", 1, 1},
        // A digit alone is taken whole for the separator: the maps after it read as written.
        {"a digit for a separator", with_line(M, 302, "5"), B, "separator@302", 0, 1},
        // A value too many: the digit is taken for the separator, and the real one is read
        // where map 1's background belongs.
        {"a value too many before a separator", with_line(M, 302, "5\n-"), B, "out-of-step@302 read-stop@303", 1, 1},
        // A digit for a separator, then a background that cannot be read: no value too many.
        {"a digit for a separator before a bad background", with_line(M, 302, "5\nx"), B,
         "separator@302 read-stop@303", 1, 1},
        {"a separator glued to text", with_line(M, 604, "-x"), B, "out-of-step@604 read-stop@604", 1, 1},
        {"the last separator glued to text", with_line(M, all, "-x"), B, "trailing-text@77312", 0, 1},
        {"text after the last map", M + "\nmore\n", B, "trailing-text@77314", 0, 1},
        {"CR LF line ends", replaced_all(M, "\n", "\r\n"), B, "", 0, 0},
        {"blanks for line breaks", replaced_all(M, "\n", " "), B, "layout@1", 0, 1},
        {"a leading zero", with_line(M, 3000, "0" + first_lines(M, 3000).substr(first_lines(M, 2999).size(), 2)), B,
         "layout@3000", 0, 1},
        {"background 7 with 3 pictures", with_line(M, map_file_bg_line(9), "7"), B, "bg-missing@2719", 1, 1},
        {"background -1", with_line(with_line(M, map_file_bg_line(9), "-1"), map_file_bg_line(12), "-1"), B,
         "bg-missing@2719", 1, 1},
        // Mob file
        {"a record cut short at the end", M, B + "pnj(9,0,5,", "mob-cut@7", 1, 1},
        {"text for a number", M, with_line(B, 2, "pnj(x,0,5,6);"), "mob-cut@2", 1, 1},
        {"map number 300", M, with_line(B, 3, "pnj(3,300,1,1);"), "mob-map@3", 1, 1},
        {"map number -1", M, with_line(B, 3, "pnj(3,-1,1,1);"), "mob-map@3", 1, 1},
        {"stray text", M, with_line(B, 4, "hello"), "stray-text@4", 0, 1},
        {"another keyword", M, with_line(B, 4, "mob(4,16,-31,-31);"), "stray-text@4", 0, 1},
        {"mob type 11", M, mobs_with(0, {11, 5, 5}), "mob-type@3", 1, 1},
        {"mob type -1", M, mobs_with(0, {-1, 5, 5}), "mob-type@3", 1, 1},
        {"a mob left of its map", M, mobs_with(0, {1, -32, 0}), "mob-outside@3", 1, 1},
        {"a mob below its map", M, mobs_with(0, {1, 0, 480}), "mob-outside@3", 1, 1},
        {"a mob right of its map", M, mobs_with(0, {1, 640, 10}), "mob-outside@3", 1, 1},
        {"a mob at INT_MIN", M, mobs_with(0, {1, INT_MIN, INT_MIN}), "mob-outside@3", 1, 1},
        {"a mob at INT_MAX", M, mobs_with(0, {1, INT_MAX, 0}), "mob-outside@3", 1, 1},
        {"records out of order", M, "pnj(7,1,100,200);\npnj(1,0,5,5);\n", "mob-order@2", 0, 1},
        {"blanks in a record", M, with_line(B, 3, "pnj( 7,1,100,200);"), "layout@3", 0, 1},
        {"a record over two lines", M, with_line(B, 3, "pnj(7,1,\n100,200);"), "layout@3", 0, 1},
        // Files that cannot be read at all
        {"no map file", std::nullopt, B, "file-missing@-1", 2, 2},
        {"no mob file", M, std::nullopt, "file-missing@-1", 2, 2},
    };
    CheckFolder folder;
    for (const auto& c : cases) {
        const CHECK_RESULT r = folder.check(c.maps, c.mobs);
        EXPECT_EQ(codes_of(r), c.want) << c.name << ":\n" << all_lines(r);
        EXPECT_EQ(r.status(false), c.status) << c.name;
        EXPECT_EQ(r.status(true), c.strict_status) << c.name << ", --strict";
    }
}

TEST(Check, ALevelFileThatIsAFolderCannotBeRead)
{
    CheckFolder folder;
    write_text(mob_file_path(), clean_mobs());
    fs::create_directories(map_file_path());
    const CHECK_RESULT r = check_world(CHECK_INPUT{});
    EXPECT_EQ(codes_of(r), "file-missing@-1") << all_lines(r);
    EXPECT_EQ(r.status(false), 2);
    EXPECT_NE(r.findings[0].message.find("folder"), std::string::npos) << r.findings[0].message;
}

// A level file that is not a plain file, or that fails as it is read, stops every command
// that reads the world at once with a line saying why; none of them waits on a fifo. Each
// run is a child with a deadline, so a command that blocks fails the test instead of
// hanging it.
TEST(CheckCommand, ALevelFileThatCannotBeReadStopsEveryCommandAtOnce)
{
    const struct {
        const char* name;
        bool        map_file;  // which file is replaced
        void (*make)(const std::string& path);
        const char* reason;    // in the line the command prints
    } kinds[] = {
        {"a fifo for the map file", true, [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "a fifo"},
        {"a fifo for the mob file", false, [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "a fifo"},
        {"a folder for the mob file", false, [](const std::string& p) { fs::create_directories(p); }, "a folder"},
        // Reading a process's memory from address 0 fails with EIO.
        {"a file that fails to read", true, [](const std::string& p) { fs::create_symlink("/proc/self/mem", p); },
         "Input/output error"},
    };
    const struct {
        std::vector<std::string> args;
        const char*              says;     // the line's start
        const char*              leaves;   // what the command must not have written; "" for none
    } commands[] = {
        {{"check"}, "error: the ", ""},
        {{"render", "out.png", "--map", "0"}, "tirna render: cannot read ", "out.png"},
        {{"export-tiled", "out"}, ": error: cannot be read: ", "out"},
    };
    for (const auto& k : kinds) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(k.name) + ", tirna " + c.args[0]);
            CheckFolder folder;
            write_text(map_file_path(), clean_maps());
            write_text(mob_file_path(), clean_mobs());
            const std::string file = k.map_file ? map_file_path() : mob_file_path();
            fs::remove(file);
            k.make(file);

            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const int out = open("said.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(out, 1);
                dup2(out, 2);
                std::vector<const char*> argv{"tirna"};
                for (const std::string& a : c.args) argv.push_back(a.c_str());
                const int status = tirna_main(static_cast<int>(argv.size()), argv.data());
                std::fflush(nullptr);
                _exit(status);
            }
            int status = -1;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (waitpid(child, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(child, SIGKILL);
                    waitpid(child, &status, 0);
                    FAIL() << "still running after 20 s: it waits on the file";
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 2);
            const std::string said = read_text("said.txt");
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_NE(said.find(file), std::string::npos) << said;
            EXPECT_NE(said.find(k.reason), std::string::npos) << said;
            if (c.args[0] == "check") {
                EXPECT_NE(said.find("cannot be read: "), std::string::npos) << said;
                EXPECT_NE(said.find("[file-missing]"), std::string::npos) << said;
            }
            if (*c.leaves) {
                EXPECT_FALSE(fs::exists(c.leaves));
            }
        }
    }
}

// The findings name the map, column and row, and say what the editor makes of the file.
TEST(Check, FindingsNameTheirPlace)
{
    CheckFolder folder;
    const CHECK_RESULT r = folder.check(maps_with(4, 1, 3, 75), clean_mobs());
    ASSERT_EQ(r.findings.size(), 1u) << all_lines(r);
    EXPECT_EQ(finding_line(r.findings[0]),
              "data/level/0:" + std::to_string(map_file_line(4, 1, 3)) +
                  ": error: tile id 75 outside 0..60 (map 4, column 1, row 3) [tile-range]");

    const CHECK_RESULT stop = folder.check(with_line(clean_maps(), map_file_line(16, 11, 1), "abc"), clean_mobs());
    ASSERT_EQ(stop.findings.size(), 1u) << all_lines(stop);
    const FINDING& f = stop.findings[0];
    EXPECT_EQ(f.map, 16);
    EXPECT_EQ(f.column, 11);
    EXPECT_EQ(f.row, 1);
    EXPECT_NE(f.message.find("'abc'"), std::string::npos) << f.message;
    EXPECT_NE(f.message.find(std::to_string(MAP_COUNT * MAP_BLOCK_LINES - map_file_line(16, 11, 1)) + " lines"),
              std::string::npos)
        << "how many lines the editor ignores: " << f.message;
    EXPECT_EQ(stop.maps, 16);

    const CHECK_RESULT mob = folder.check(clean_maps(), mobs_with(16, {12, 5, 5}));
    ASSERT_EQ(mob.findings.size(), 1u) << all_lines(mob);
    EXPECT_EQ(mob.findings[0].map, 16) << "the world's map, not the file's number";
    EXPECT_EQ(mob.findings[0].line, 4) << "after the fixture's records of map numbers 0 and 1";
}

// The layout warning quotes the line where the files part, wherever it lies: at the start,
// deep in a long file, in its last line.
TEST(Check, TheLayoutWarningQuotesTheLineWhereTheFilesPart)
{
    std::string mobs;  // 100 records, as the writer writes them
    for (int i = 0; i < 100; ++i)
        mobs += "pnj(" + std::to_string(i % 11) + "," + std::to_string(i / 10) + "," + std::to_string(i) + "," +
                std::to_string(i) + ");\n";
    const std::string& M = clean_maps();
    const std::string line = first_lines(M, 40000).substr(first_lines(M, 39999).size());
    const std::string deep = line.substr(0, line.size() - 1);  // without its line break
    const std::string tail = ": the editor reads the same, and its next save writes the file its own way [layout]";
    const struct {
        const char* what;
        std::string maps, mobs;
        std::string want;  // the one finding's line
    } cases[] = {
        {"a leading zero deep in the map file", with_line(M, 40000, "0" + deep), mobs,
         "data/level/0:40000: warning: '0" + deep + "' where the editor writes '" + deep + "'" + tail},
        {"one CR LF deep in the map file", with_line(M, 40000, deep + "\r"), mobs,
         "data/level/0:40000: warning: a CR LF line end in a file of LF line ends" + tail},
        {"no line break at the end of the map file", M.substr(0, M.size() - 1), mobs,
         "data/level/0:77312: warning: no line break at the end" + tail},
        {"blanks in record 60", M, with_line(mobs, 60, "pnj( 4,5,59,59);"),
         "data/level/0M:60: warning: 'pnj( 4,5,59,59);' where the editor writes 'pnj(4,5,59,59);'" + tail},
        {"a blank line after record 60", M, with_line(mobs, 60, "pnj(4,5,59,59);\n"),
         "data/level/0M:61: warning: '' where the editor writes 'pnj(5,6,60,60);'" + tail},
        {"no line break at the end of the mob file", M, mobs.substr(0, mobs.size() - 1),
         "data/level/0M:100: warning: no line break at the end" + tail},
        {"a blank line at the end of the mob file", M, mobs + "\n",
         "data/level/0M:101: warning: a line the editor does not write" + tail},
    };
    CheckFolder folder;
    for (const auto& c : cases) {
        const CHECK_RESULT r = folder.check(c.maps, c.mobs);
        ASSERT_EQ(r.findings.size(), 1u) << c.what << ":\n" << all_lines(r);
        EXPECT_EQ(finding_line(r.findings[0]), c.want) << c.what;
    }
}

// LF and CR LF are both line ends the editor writes (the one on Linux, the other on
// Windows): a file of either is no layout fault. A file that mixes them, or ends a line
// with a CR alone, reads the same but is not as any writer writes it: one warning at the
// first line that ends otherwise than most of the file. Every case reads to the same world.
TEST(Check, LineEndsOfEitherPlatformAreTheEditorsOwnAndAMixIsALayoutWarning)
{
    const std::string& M = clean_maps();
    const std::string& B = clean_mobs();
    const std::string M_crlf = replaced_all(M, "\n", "\r\n"), B_crlf = replaced_all(B, "\n", "\r\n");
    const auto cut_end = [](const std::string& text, size_t end) { return text.substr(0, text.size() - end); };
    const std::string tail = ": the editor reads the same, and its next save writes the file its own way [layout]";
    const int last = MAP_COUNT * MAP_BLOCK_LINES;
    const struct {
        const char* what;
        std::string maps, mobs;
        std::string want;  // every finding's line; empty for none
    } cases[] = {
        {"LF", M, B, ""},
        {"CR LF", M_crlf, B_crlf, ""},
        {"a CR LF map file and an LF mob file", M_crlf, B, ""},
        {"CR LF with no line break at the end", cut_end(M_crlf, 2), B_crlf,
         "data/level/0:" + std::to_string(last) + ": warning: no line break at the end" + tail},
        {"CR LF on the last line only", cut_end(M, 1) + "\r\n", B,
         "data/level/0:" + std::to_string(last) + ": warning: a CR LF line end in a file of LF line ends" + tail},
        {"LF on the last line of a CR LF file", cut_end(M_crlf, 2) + "\n", B_crlf,
         "data/level/0:" + std::to_string(last) + ": warning: an LF line end in a file of CR LF line ends" + tail},
        {"one LF line in a CR LF mob file", M_crlf, with_line(B_crlf, 3, "pnj(7,1,100,200);"),
         "data/level/0M:3: warning: an LF line end in a file of CR LF line ends" + tail},
        {"blanks in a record of a CR LF mob file", M_crlf, with_line(B_crlf, 3, "pnj( 7,1,100,200);\r"),
         "data/level/0M:3: warning: 'pnj( 7,1,100,200);' where the editor writes 'pnj(7,1,100,200);'" + tail},
        // No LF at all: the file is held to the line end this build writes.
        {"a lone CR for every line end", replaced_all(M, "\n", "\r"), B,
         std::string("data/level/0:1: warning: a CR alone where the editor ends the line with ") +
             (LEVEL_LINE_END == LINE_END_CRLF ? "CR LF" : "LF") + tail},
        {"CR CR LF, a file converted twice", M, replaced_all(B, "\n", "\r\r\n"),
         "data/level/0M:1: warning: a CR alone where the editor ends the line with CR LF" + tail},
    };
    const auto want_world = fixture_world();
    CheckFolder folder;
    for (const auto& c : cases) {
        auto world = std::make_unique<MEMORY>();
        const CHECK_RESULT r = folder.check(c.maps, c.mobs, world.get());
        std::string got;
        for (const FINDING& f : r.findings) got += (got.empty() ? "" : "\n") + finding_line(f);
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(r.status(false), 0) << c.what;
        EXPECT_TRUE(map_text(*world) == map_text(*want_world)) << c.what << ": the maps read otherwise";
        EXPECT_EQ(mob_text(*world), mob_text(*want_world)) << c.what;
    }
}

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

// One finding per missing picture the world uses, at its first use; an unused one is fine.
TEST(Check, MissingPicturesTheWorldUsesAtTheirFirstUse)
{
    CheckFolder folder;
    auto m = std::make_unique<MEMORY>();
    m->map[1].bg = 1;
    m->map[2].bg = 1;
    m->map[3].tile[2][5] = 7;
    m->map[9].tile[0][0] = 7;
    m->map[5].tile[1][1] = 8;
    m->mobs[16] = {{4, 10, 10}, {4, 20, 20}};
    m->mobs[17] = {{5, 10, 10}};
    for (const std::string& gone : {tile_path(7), tile_path(9), sprite_path(4), sprite_path(6), background_path(1)})
        fs::remove(gone);

    const CHECK_RESULT r = folder.check(text_of(*m, true), text_of(*m, false));
    const std::string want = "bg-missing@" + std::to_string(map_file_bg_line(1)) + " tile-missing@" +
                             std::to_string(map_file_line(3, 2, 5)) + " sprite-missing@1" +
                             " bg-numbering@-1";  // 2.bmp, beyond the 2 counted, stands for 1.bmp
    EXPECT_EQ(codes_of(r), want) << "tile 9 and sprite 6 are not used:\n" << all_lines(r);
    for (const FINDING& f : r.findings) {
        if (f.code == "bg-numbering") continue;
        EXPECT_EQ(f.severity, "error") << finding_line(f);
        if (f.code != "sprite-missing") {
            EXPECT_NE(f.message.find("2 "), std::string::npos) << "used twice: " << f.message;
        }
    }

    CHECK_INPUT without;
    without.pictures = false;
    EXPECT_EQ(codes_of(check_world(without)), "") << "pictures not asked for";
}

// The picture files themselves, by file, whether the world uses them or not: a tile or a
// sprite that is not 32 × 32, a background the bank does not load by its number, a picture
// that is there but cannot be read, with SDL's reason.
TEST(Check, PictureFilesThatTheEditorStretchesMiscountsOrCannotRead)
{
    const struct { const char* name; std::string file; int w, h; std::string want_file, code, says; } cases[] = {
        {"a tile of 64 × 64", tile_path(5), 64, 64, tile_path(5), "picture-size", "64 × 64, not 32 × 32"},
        {"a sprite of 16 × 32", sprite_path(2), 16, 32, sprite_path(2), "picture-size", "16 × 32"},
        {"a background of another name", background_dir_path() + "forest.bmp", 8, 6, background_dir_path() + "forest.bmp",
         "bg-numbering", "counts as background 3, which has no picture (3.bmp)"},
        {"a background numbered past the count", background_dir_path() + "7.bmp", 8, 6, background_dir_path() + "7.bmp",
         "bg-numbering", "not one of 0.bmp..3.bmp"},
        {"a truncated tile picture", tile_path(9), -1, -1,  // the headers and a few pixels of a good one
         tile_path(9), "picture-unreadable", "cannot be loaded: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CheckFolder folder;
        if (c.w > 0) {
            write_bmp(c.file, c.w, c.h, {10, 20, 30, 255});
        } else {
            const std::string whole = read_text(c.file);
            write_text(c.file, whole.substr(0, 60));  // the headers and a few pixels
        }
        const CHECK_RESULT r = folder.check(clean_maps(), clean_mobs());
        std::vector<FINDING> about_pictures;
        for (const FINDING& f : r.findings)
            if (f.file != map_file_path() && f.file != mob_file_path()) about_pictures.push_back(f);
        ASSERT_EQ(about_pictures.size(), 1u) << all_lines(r);
        const FINDING& f = about_pictures[0];
        EXPECT_EQ(f.file, c.want_file) << finding_line(f);
        EXPECT_EQ(f.code, c.code) << finding_line(f);
        EXPECT_EQ(f.severity, "warning") << finding_line(f);
        EXPECT_NE(f.message.find(c.says), std::string::npos) << "got\n" << finding_line(f) << "\nwanted " << c.says;
        if (c.code == "picture-unreadable") {
            // SDL's reason follows the colon; the world uses tile 9, so it is missing there too.
            EXPECT_GT(f.message.size(), f.message.find(c.says) + std::string(c.says).size() + 3) << f.message;
            EXPECT_NE(codes_of(r).find("tile-missing"), std::string::npos) << all_lines(r);
        }
        EXPECT_EQ(r.status(false), c.code == "picture-unreadable" ? EXIT_FINDINGS : EXIT_CLEAN) << all_lines(r);
        EXPECT_EQ(r.status(true), EXIT_FINDINGS) << "a warning counts with --strict";
    }
}

//-----------------------------------------------------------------------------
// What the editor itself writes is clean
//-----------------------------------------------------------------------------

TEST(Check, WorldsFromTheWritersAndTheScramblerAreClean)
{
    CheckFolder folder;
    std::mt19937 rng(3);
    for (int round = 0; round < 4; ++round) {
        auto m = std::make_unique<MEMORY>();
        for (MAPDATA& d : m->map) {
            d.bg = static_cast<int>(rng() % FIXTURE_BACKGROUNDS);
            for (auto& column : d.tile)
                for (int& t : column) t = rng() % 2 ? 0 : static_cast<int>(rng() % TILE_TYPES);
        }
        for (int i = 0; i < 500; ++i)
            m->mobs[rng() % MAP_COUNT].push_back(
                {static_cast<int>(rng() % MOB_TYPES), static_cast<int>(rng() % 671) - 31,
                 static_cast<int>(rng() % 511) - 31});
        ASSERT_TRUE(m->save_map(map_file_path()));
        ASSERT_TRUE(m->save_mobs(mob_file_path()));
        const CHECK_RESULT r = check_world(CHECK_INPUT{});
        EXPECT_EQ(codes_of(r), "") << "round " << round << ":\n" << all_lines(r);
        EXPECT_EQ(r.mobs, 500);
    }

    auto scrambler = std::make_unique<MEMORY>();
    ASSERT_TRUE(scrambler->mem_corrupt());
    CHECK_INPUT corrupt;
    corrupt.map_file = corrupt_file_path();
    const CHECK_RESULT r = check_world(corrupt);
    EXPECT_EQ(codes_of(r), "") << all_lines(r);
    EXPECT_EQ(r.findings.empty() ? "" : r.findings[0].file, "");
}

// A world exactly as the writers write it gives no finding by a shorter way than a world
// laid out otherwise; both must give the same figures of the same world.
TEST(Check, TheSameWorldGivesTheSameFiguresHoweverItIsLaidOut)
{
    CheckFolder folder;
    const auto world = fixture_world();
    int tiles = 0, mobs = 0;
    for (int m = 0; m < MAP_COUNT; ++m) {
        for (const auto& column : world->map[m].tile)
            for (int t : column) tiles += t != 0;
        mobs += static_cast<int>(world->mobs[m].size());
    }
    const auto crlf_first = [](std::string text) { return text.replace(text.find('\n'), 1, "\r\n"); };
    const struct {
        const char* what;
        std::string maps, mobs;
        const char* codes;
    } cases[] = {
        {"as written", clean_maps(), clean_mobs(), ""},
        {"a CR LF in the map file", crlf_first(clean_maps()), clean_mobs(), "layout@1"},
        {"a CR LF in the mob file", clean_maps(), crlf_first(clean_mobs()), "layout@1"},
    };
    for (const auto& c : cases) {
        const CHECK_RESULT r = folder.check(c.maps, c.mobs);
        EXPECT_EQ(codes_of(r), c.codes) << c.what << ":\n" << all_lines(r);
        EXPECT_TRUE(r.readable) << c.what;
        EXPECT_EQ(r.maps, MAP_COUNT) << c.what;
        EXPECT_EQ(r.tiles, tiles) << c.what;
        EXPECT_EQ(r.mobs, mobs) << c.what;
    }
}

//-----------------------------------------------------------------------------
// The command: text, JSON, statuses
//-----------------------------------------------------------------------------

TEST(CheckCommand, JsonSaysWhatTheTextSays)
{
    CheckFolder folder;
    write_text(map_file_path(), with_line(maps_with(4, 1, 3, 75), 302, "x"));
    write_text(mob_file_path(), with_line(clean_mobs(), 4, "hello \xff"));

    int text_status = 0, json_status = 0;
    const std::string text = run_tirna({"check"}, text_status);
    const std::string json = run_tirna({"check", "--format", "json"}, json_status);
    EXPECT_EQ(text_status, 1);
    EXPECT_EQ(json_status, 1);

    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const nlohmann::json parsed = nlohmann::json::parse(json);  // throws, failing the test, when invalid
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size() + 1, lines.size()) << "one line per finding and the summary:\n" << text;
    for (size_t i = 0; i < parsed.size(); ++i) {
        const nlohmann::json& j = parsed[i];
        FINDING f{j.at("file"),    j.at("line"), j.at("severity"), j.at("code"), j.at("message"),
                  j.at("map"),     j.at("column"), j.at("row")};
        // The one byte that is not UTF-8 is replaced in JSON; the rest must match.
        std::string want = lines[i];
        const size_t bad = want.find('\xff');
        if (bad != std::string::npos) want.replace(bad, 1, "\xef\xbf\xbd");
        EXPECT_EQ(finding_line(f), want) << "finding " << i;
    }
    int tiles = 0;
    auto world = fixture_world();
    world->map[4].tile[1][3] = 75;
    for (const MAPDATA& d : world->map)
        for (const auto& column : d.tile)
            for (int t : column) tiles += t != 0;
    EXPECT_EQ(lines.back(), "256 maps, " + std::to_string(tiles) + " non-empty tiles, 5 mobs: 1 error, 2 warnings")
        << "the stray text took the place of one of the 6 records";
}

TEST(CheckCommand, ExitStatuses)
{
    CheckFolder folder;
    write_text(map_file_path(), with_line(clean_maps(), 302, "x"));
    write_text(mob_file_path(), clean_mobs());
    fs::create_directories("other/level");
    write_text("other/level/0", maps_with(0, 0, 0, 99));
    const struct {
        std::vector<std::string> args;
        int                      status;
    } cases[] = {
        {{"check"}, 0},                                     // a warning
        {{"check", "--strict"}, 1},                         // the warning counts
        {{"check", "--map-file", "other/level/0"}, 1},      // another map file, with an error
        {{"check", "--data", "nowhere"}, 2},                // nothing to read
        {{"check", "--mob-file", "nowhere/0M"}, 2},         // one file missing
        {{"check", "--format", "xml"}, 2},                  // bad option value
        {{"check", "--frobnicate"}, 2},                     // unknown option
        {{"frobnicate"}, 2},                                // unknown command
        {{}, 2},                                            // no command
        {{"check", "--help"}, 0},
        {{"--help"}, 0},
        {{"--version"}, 0},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += " " + a;
        testing::internal::CaptureStderr();
        int status = 0;
        run_tirna(c.args, status);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << "tirna" << joined << "\n" << err;
        if (!err.empty()) {
            EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        }
    }
    EXPECT_FALSE(fs::exists("nowhere")) << "a check writes nothing";
}

//-----------------------------------------------------------------------------
// The fuzzers' corpora
//-----------------------------------------------------------------------------

// Every seed as the map file and as the mob file: the checker ends, gives a status, and
// the world it read, written again by the writers, has no finding about the files' form.
TEST(Check, EveryFuzzSeedChecksAndItsRewriteIsWellFormed)
{
    CheckFolder folder;
    const fs::path seeds = fs::path(TIRNA_SOURCE_DIR) / "tests" / "fuzz" / "seeds";
    int files = 0;
    for (const char* kind : {"maps", "mobs"}) {
        for (const fs::directory_entry& e : fs::directory_iterator(seeds / kind)) {
            ++files;
            const std::string seed = read_text(e.path().string());
            const bool maps = std::string(kind) == "maps";
            auto world = std::make_unique<MEMORY>();
            const CHECK_RESULT r = folder.check(maps ? seed : clean_maps(), maps ? clean_mobs() : seed);
            EXPECT_TRUE(r.status(false) == 0 || r.status(false) == 1) << e.path();
            check_world(CHECK_INPUT{}, world.get());

            const CHECK_RESULT again = folder.check(text_of(*world, true), text_of(*world, false));
            for (const FINDING& f : again.findings)
                EXPECT_TRUE(f.code == "tile-range" || f.code == "bg-missing" || f.code == "mob-type" ||
                            f.code == "mob-outside")
                    << e.path() << ", rewritten: " << finding_line(f);
        }
    }
    EXPECT_GT(files, 0) << "no seeds in " << seeds;
}
