// The read report of the two level-file readers: where each value stood, where reading
// stopped and why, and what the readers met that the writers never write. The reading
// itself must be the same with a report as without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "level_file_texts.h"
#include "memory.h"

using namespace testsupport;

namespace {

// A world whose every value is distinct from its neighbours', written by the writer.
const std::string& written_maps()
{
    // The text is built on the first call and shared by the tests that ask for it, so they must
    // copy it before changing it. The world itself is on the heap and is freed as soon as its text
    // exists.
    static const std::string text = [] {
        auto m = std::make_unique<MEMORY>();
        for (int id = 0; id < MAP_COUNT; ++id) {
            m->map[id].bg = id % 7;
            // A step in x or y moves the sum by one, so a reader that skips or repeats a tile
            // gives a different map. Map 2 at (3, 4), for example, holds 9 % TILE_TYPES.
            for (int x = 0; x < MAP_COLS; ++x)
                for (int y = 0; y < MAP_ROWS; ++y) m->map[id].tile[x][y] = (id + x + y) % TILE_TYPES;
        }
        return maps_text(*m);
    }();
    return text;
}

// The file with line `line` (from 1) replaced by `text`.
LEVEL_READ_REPORT read_maps_reported(const std::string& text, MEMORY* into = nullptr)
{
    // Stands in when the caller wants only the report. It is freed on return, so a test that
    // checks tiles must pass its own world as `into`.
    auto own = std::make_unique<MEMORY>();
    std::istringstream in(text);
    LEVEL_READ_REPORT r;
    (into ? into : own.get())->read_maps(in, &r);
    return r;
}

// Flattens the reported separators into one string, so that a single comparison checks their
// number, order, lines and glue marks. A "-" alone on its line is not reported, which is why an
// ordinary file gives an empty string.
std::string separators_of(const LEVEL_READ_REPORT& r)
{
    std::ostringstream out;
    for (const auto& s : r.separators) out << s.line << ":" << s.text << (s.glued ? "+" : "") << " ";
    return out.str();
}

}  // namespace

//-----------------------------------------------------------------------------
// Map file
//-----------------------------------------------------------------------------

TEST(MapReadReport, WhereReadingStoppedAndWhatItMet)
{
    const std::string& w = written_maps();
    // A map takes 302 lines: one background, 300 tiles and one separator. 256 maps make 77312
    // lines, the number spelled out in the separator strings below.
    const int all = MAP_COUNT * 302;
    const int tile = map_file_line(2, 3, 4);  // a line in map 2
    // stop_line is 0 when all maps were read. A bad tile leaves 1 + 3 * 15 + 4 = 50 values of its
    // map; "12ab" leaves 51, because 12 is taken as the tile and "ab" then fails as the next
    // value, still on the same line. A number out of range is not split this way: it fails whole.
    // When the file just ends, the stop text is empty and the stop line is the last line, or 1 for
    // an empty file.
    const struct {
        const char* name;
        std::string file;
        int         maps, map_values, stop_line;
        const char* stop_text;
        int         lines, after, trailing;
        const char* separators;  // line:char, + when glued to the next value
    } cases[] = {
        {"as written", w, 256, 0, 0, "", all, 0, 0, ""},
        {"CR LF line ends", replaced_all(w, "\n", "\r\n"), 256, 0, 0, "", all, 0, 0, ""},
        {"no line break at the end", w.substr(0, w.size() - 1), 256, 0, 0, "", all, 0, 0, ""},
        {"text for a tile", with_line(w, tile, "abc"), 2, 1 + 3 * 15 + 4, tile, "abc", all, all - tile, 0, ""},
        {"digits then text", with_line(w, tile, "12ab"), 2, 1 + 3 * 15 + 4 + 1, tile, "ab", all, all - tile, 0, ""},
        {"a number beyond 32 bits", with_line(w, tile, "-2147483649"), 2, 1 + 3 * 15 + 4, tile, "-2147483649", all,
         all - tile, 0, ""},
        {"only the first map", first_lines(w, 302), 1, 0, 302, "", 302, 0, 0, ""},
        {"cut in map 1", first_lines(w, 310), 1, 8, 310, "", 310, 0, 0, ""},
        {"empty", "", 0, 0, 1, "", 0, 0, 0, ""},
        {"a lone separator of another kind", with_line(w, 302, "x"), 256, 0, 0, "", all, 0, 0, "302:x "},
        {"a separator glued to more text", with_line(w, all, "x5"), 256, 0, 0, "", all, 0, all,
         "77312:x+ "},
        {"a separator glued to what follows", with_line(w, all, "-x"), 256, 0, 0, "", all, 0, all, "77312:-+ "},
        {"a digit for a separator", with_line(w, 302, "7"), 256, 0, 0, "", all, 0, 0, "302:7 "},
        {"text after the last map", w + "\n\nextra\n", 256, 0, 0, "", all + 3, 0, all + 3, ""},
    };
    for (const auto& c : cases) {
        const LEVEL_READ_REPORT r = read_maps_reported(c.file);
        const std::string in = std::string(c.name) + ": ";
        EXPECT_EQ(r.maps, c.maps) << in << "maps read whole";
        EXPECT_EQ(r.map_values, c.map_values) << in << "values of the map cut short";
        EXPECT_EQ(r.stop_line, c.stop_line) << in << "stop line";
        EXPECT_EQ(r.stop_text, c.stop_text) << in << "stop text";
        EXPECT_EQ(r.lines, c.lines) << in << "lines";
        EXPECT_EQ(r.lines_after_stop, c.after) << in << "lines after the stop";
        EXPECT_EQ(r.trailing_line, c.trailing) << in << "trailing text";
        EXPECT_EQ(separators_of(r), c.separators) << in << "separators";
        // Separators have an entry too, hence 302 for each whole map. With "abc" for the tile, 2 *
        // 302 + 50 = 654 entries are expected; the value that failed gets none.
        EXPECT_EQ(r.value_line.size(), static_cast<size_t>(c.maps * 302 + c.map_values)) << in << "values with a line";
    }
}

// A file without "-" lines: map 1's background gives its first digit to the separator,
// and so on to the end, the case that a report must name out of step.
TEST(MapReadReport, MissingSeparatorsAreGluedToTheNextMap)
{
    std::string file;
    for (int m = 0; m < MAP_COUNT; ++m) {
        // The background needs two digits, 10 to 99: the separator takes the first and the second
        // is left as the background. With a single digit the separator would use up the whole
        // value, and each later value would slip by one place.
        file += std::to_string(10 + m % 90) + "\n";
        for (int v = 0; v < 300; ++v) file += "1\n";
    }
    const LEVEL_READ_REPORT r = read_maps_reported(file);
    // One for each map but the last, which has no following background to take a digit from.
    ASSERT_EQ(r.separators.size(), 255u) << separators_of(r);
    EXPECT_EQ(r.separators[0].line, 302) << "map 1's background line";
    EXPECT_EQ(r.separators[0].map, 0);
    EXPECT_EQ(r.separators[0].text, '1');
    EXPECT_TRUE(r.separators[0].glued);
    EXPECT_EQ(r.maps, 255) << "the last map lacks its separator";
    EXPECT_EQ(r.stop_text, "") << "the file ended";
}

TEST(MapReadReport, EveryValueOfAWrittenFileStandsOnItsFormulaLine)
{
    for (const char* brk : {"\n", "\r\n"}) {
        const LEVEL_READ_REPORT r = read_maps_reported(replaced_all(written_maps(), "\n", brk));
        ASSERT_EQ(r.value_line.size(), static_cast<size_t>(MAP_COUNT * 302));
        for (int m = 0; m < MAP_COUNT; ++m) {
            // Entries follow file order: the background at offset 0 of a map, tiles from offset 1
            // with y running fastest, and the separator at offset 301. map_file_line counts from
            // the first tile, so the background is one line above it.
            ASSERT_EQ(r.value_line[m * 302], map_file_line(m, 0, 0) - 1) << "background of map " << m;
            for (int x = 0; x < MAP_COLS; ++x)
                for (int y = 0; y < MAP_ROWS; ++y)
                    ASSERT_EQ(r.value_line[m * 302 + 1 + x * MAP_ROWS + y], map_file_line(m, x, y))
                        << "map " << m << " (" << x << ", " << y << ")";
            ASSERT_EQ(r.value_line[m * 302 + 301], (m + 1) * 302) << "separator of map " << m;
        }
    }
    const LEVEL_READ_REPORT joined = read_maps_reported(replaced_all(written_maps(), "\n", " "));
    EXPECT_EQ(joined.value_line.back(), 1) << "one line holds every value";
    EXPECT_EQ(joined.lines, 1);
}

// A value that straddles the edge of a block the readers take at a time (16 KiB, 64 KiB):
// its digits, its line, and the text a report keeps of it when it fails, all as for a
// value inside a block, with LF and with CR LF line ends (a CR before the edge, its LF
// after it).
TEST(MapReadReport, AValueAcrossABlockEdge)
{
    // `next` is 1 only for "1234ab", where 1234 is stored first and "ab" stops the value after it.
    // The 50-digit case shows that the stop text keeps at most 40 characters.
    const struct {
        const char* name;
        const char* value;      // starts 3 bytes before the edge
        bool        read;       // read fine: the file is read to its end
        int         next;       // values read of its map past it, when the read stops
        const char* stop_text;  // when it stops
    } cases[] = {
        {"a number", "2147483647", true, 0, ""},
        {"a number beyond 32 bits", "-2147483649", false, 0, "-2147483649"},
        {"50 digits, cut to 40", "12345678901234567890123456789012345678901234567890", false, 0,
         "1234567890123456789012345678901234567890"},
        {"digits then text", "1234ab", false, 1, "ab"},
    };
    for (const char* brk : {"\n", "\r\n"}) {
        const std::string file = replaced_all(written_maps(), "\n", brk);
        for (const size_t edge : {size_t{16384}, size_t{65536}}) {
            for (const auto& c : cases) {
                // The tile line before the edge, blanks up to 3 bytes before it, then the value.
                int line = 1 + static_cast<int>(std::count(file.begin(), file.begin() + edge - 3, '\n'));
                while ((line - 1) % 302 == 0 || (line - 1) % 302 == 301) --line;
                // Byte offset of the first character of `line`. The blanks fill the distance from
                // there to edge - 3, which can't be negative because the line was only ever moved
                // up.
                size_t start = 0;
                for (int l = 1; l < line; ++l) start = file.find('\n', start) + 1;
                // The replacement text must bring its own CR in the CR LF round, or this one line
                // would end in a bare LF.
                const std::string text = with_line(file, line, std::string(edge - 3 - start, ' ') + c.value +
                                                                   (brk[0] == '\r' ? "\r" : ""));
                const std::string in = std::string(c.name) + " across " + std::to_string(edge) +
                                       (brk[0] == '\r' ? " (CR LF): " : ": ");
                // Guards the setup: if the value did not start exactly 3 bytes before the edge,
                // the checks below could pass without any value crossing it.
                ASSERT_EQ(text.compare(edge - 3, std::strlen(c.value), c.value), 0) << in << "where the value stands";

                auto m = std::make_unique<MEMORY>();
                const LEVEL_READ_REPORT r = read_maps_reported(text, m.get());
                const int map = (line - 1) / 302, v = (line - 1) % 302;
                EXPECT_EQ(r.lines, MAP_COUNT * 302) << in << "lines";
                if (c.read) {
                    EXPECT_EQ(r.maps, MAP_COUNT) << in;
                    EXPECT_EQ(r.stop_line, 0) << in;
                    ASSERT_EQ(r.value_line.size(), static_cast<size_t>(MAP_COUNT * 302)) << in;
                    EXPECT_EQ(r.value_line[static_cast<size_t>(line - 1)], line) << in << "its line";
                    EXPECT_EQ(r.value_line[static_cast<size_t>(line)], line + 1) << in << "the next value's line";
                    EXPECT_EQ(m->map[map].tile[(v - 1) / MAP_ROWS][(v - 1) % MAP_ROWS], std::atoi(c.value)) << in;
                } else {
                    EXPECT_EQ(r.maps, map) << in;
                    EXPECT_EQ(r.map_values, v + c.next) << in;
                    EXPECT_EQ(r.stop_line, line) << in;
                    EXPECT_EQ(r.stop_text, c.stop_text) << in;
                    EXPECT_EQ(r.lines_after_stop, MAP_COUNT * 302 - line) << in;
                }
            }
        }
    }
}

//-----------------------------------------------------------------------------
// Mob file
//-----------------------------------------------------------------------------

TEST(MobReadReport, RecordsDropsAndStrayText)
{
    const struct {
        const char* name;
        const char* file;
        const char* records;  // line:number>mapid#index
        const char* dropped;  // line:cut or line:map N
        const char* stray;    // line:text
        int         stop_line, lines, after, unread;
    } cases[] = {
        {"as written", "pnj(1,0,2,3);\npnj(4,16,5,6);\npnj(5,16,0,0);\n", "1:0>0#0 2:16>1#0 3:16>1#1 ", "", "", 0, 3,
         0, 0},
        {"CR LF, no line break at the end", "pnj(1,0,2,3);\r\npnj(4,1,5,6);", "1:0>0#0 2:1>16#0 ", "", "", 0, 2, 0, 0},
        {"a record over two lines", "pnj(1,\n0,2,3);\npnj(4,16,5,6);\n", "1:0>0#0 3:16>1#0 ", "", "", 0, 3, 0, 0},
        {"stray text on its own line and after a record", "hello\npnj(1,0,2,3); world\n", "2:0>0#0 ", "",
         "1:hello 2:world ", 0, 2, 0, 0},
        {"another keyword", "mob(1,0,2,3);", "1:0>0#0 ", "", "1:mob ", 0, 1, 0, 0},
        {"two semicolons", "pnj(1,0,2,3);;\n", "1:0>0#0 ", "", "1:; ", 0, 1, 0, 0},
        {"map numbers outside 0..255", "pnj(1,256,2,3);\npnj(4,-1,5,6);\npnj(7,1,8,9);\n", "3:1>16#0 ",
         "1:map 256 2:map -1 ", "", 0, 3, 0, 0},
        {"cut short by text", "pnj(1,0,2,3);\npnj(x,0,5,6);\npnj(7,0,8,9);\n\n", "1:0>0#0 ", "2:cut ", "", 2, 4, 2,
         1},
        {"cut short by the end", "pnj(1,0,2,3);\n\npnj(9,0,5,", "1:0>0#0 ", "3:cut ", "", 3, 3, 0, 0},
        {"cut short after the last number", "pnj(1,0,2,3);\npnj(9,0,5,6", "1:0>0#0 2:0>0#1 ", "", "", 0, 2, 0, 0},
        {"empty", "", "", "", "", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto m = std::make_unique<MEMORY>();
        std::istringstream in(c.file);
        LEVEL_READ_REPORT r;
        m->read_mobs(in, &r);
        std::ostringstream records, dropped, stray;
        for (const auto& e : r.records) records << e.line << ":" << e.number << ">" << e.mapid << "#" << e.index << " ";
        // `number` is printed just for the records dropped for their map number, as in "1:map
        // 256"; a cut one shows its line alone.
        for (const auto& e : r.dropped)
            dropped << e.line << ":"
                    << (e.why == LEVEL_READ_REPORT::DROP::CUT ? "cut" : "map " + std::to_string(e.number)) << " ";
        for (const auto& e : r.stray) stray << e.line << ":" << e.text << " ";
        const std::string in_case = std::string(c.name) + ": ";
        EXPECT_EQ(records.str(), c.records) << in_case << c.file;
        EXPECT_EQ(dropped.str(), c.dropped) << in_case << c.file;
        EXPECT_EQ(stray.str(), c.stray) << in_case << c.file;
        EXPECT_EQ(r.stop_line, c.stop_line) << in_case << "stop line";
        EXPECT_EQ(r.lines, c.lines) << in_case << "lines";
        EXPECT_EQ(r.lines_after_stop, c.after) << in_case << "lines after the stop";
        EXPECT_EQ(r.unread_records, c.unread) << in_case << "records never looked at";
    }
}

//-----------------------------------------------------------------------------
// Both: a report changes nothing of what is read
//-----------------------------------------------------------------------------

// Writer output broken at random places (bytes dropped, changed, doubled), read with and
// without a report into worlds that start out the same.
TEST(ReadReport, TheWorldReadIsTheSameWithOrWithoutAReport)
{
    // i * 7 % 260 runs from 0 to 259, so even the unbroken text has records to drop: i = 148 gives
    // map 256. The fourth number is negative from i = 1 on, which brings minus signs into the
    // text.
    std::string mob_text;
    for (int i = 0; i < 400; ++i)
        mob_text += "pnj(" + std::to_string(i % 13) + "," + std::to_string(i * 7 % 260) + "," + std::to_string(i) + "," +
                std::to_string(-i) + ");\n";
    const std::string& maps = written_maps();
    const std::string& mobs = mob_text;
    // The fixed seed gives the same sequence on each run, so the round number in a failure message
    // is enough to reproduce it.
    std::mt19937 rng(11);
    const char noise[] = "-+0159(),;x \n\r";
    for (int round = 0; round < 60; ++round) {
        for (const std::string* base : {&maps, &mobs}) {
            std::string text = *base;
            // One to five edits per round, each made on the result of the one before. They remove
            // at most 15 bytes in all, so the text never becomes empty and the remainder below is
            // never taken by zero.
            for (int k = 0; k < 1 + round % 5; ++k) {
                const size_t at = rng() % text.size();
                switch (rng() % 3) {
                case 0: text.erase(at, 1 + rng() % 3); break;
                // The - 1 leaves out the terminating zero of the array. The noise is made of
                // characters that carry meaning in one of the two formats, plus blanks, line
                // breaks and a stray letter.
                case 1: text[at] = noise[rng() % (sizeof noise - 1)]; break;
                default: text.insert(at, text.substr(at, 1 + rng() % 8)); break;
                }
            }
            auto plain = std::make_unique<MEMORY>();
            auto reported = std::make_unique<MEMORY>();
            // Each reader needs its own stream, because reading the first to its stop would leave
            // nothing comparable for the second.
            std::istringstream a(text), b(text);
            LEVEL_READ_REPORT r;
            if (base == &maps) {
                plain->read_maps(a);
                reported->read_maps(b, &r);
                ASSERT_EQ(maps_text(*plain), maps_text(*reported)) << "round " << round;
            } else {
                const int dropped_plain = plain->read_mobs(a);
                const int dropped_reported = reported->read_mobs(b, &r);
                ASSERT_EQ(dropped_plain, dropped_reported) << "round " << round;
                // The report must agree with the return value as well: one entry for each record
                // counted as dropped, whether it was cut or had a bad map number.
                ASSERT_EQ(static_cast<int>(r.dropped.size()), dropped_reported) << "round " << round;
                std::ostringstream p, q;
                plain->write_mobs(p);
                reported->write_mobs(q);
                ASSERT_EQ(p.str(), q.str()) << "round " << round;
                // Summed over the lists of all maps, since a record entry stands for one stored
                // mob. Text equality alone would not notice a report that lists too many or too
                // few of them.
                size_t stored = 0;
                for (const auto& list : reported->mobs) stored += list.size();
                ASSERT_EQ(r.records.size(), stored) << "round " << round;
            }
        }
    }
}
