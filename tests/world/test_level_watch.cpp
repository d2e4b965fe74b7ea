// What another program did to a level file, as the watch tells it: a stat on every look,
// the bytes read only when the stat moved, one outside version told once. And what a
// recovery copy was made from: its base's text, and what a restore over a newer save
// takes from each side, map by map.
#include <gtest/gtest.h>

#include <utime.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "copy_base.h"
#include "file_identity.h"
#include "level_watch.h"
#include "memory.h"
#include "support.h"

using namespace testsupport;

namespace {

const std::string FILE_A = "data/level/0";
const std::string FILE_B = "data/level/0M";

// The modification time of `path` set to `seconds` since the epoch.
void set_mtime(const std::string& path, long seconds)
{
    struct utimbuf t{seconds, seconds};
    ASSERT_EQ(utime(path.c_str(), &t), 0);
}

// Returns once the file system's clock has moved past the change time of `path`, so that a
// write from here on gives it another one (the clock steps a few ms at a time). Waits at
// most two seconds.
void past_change_time(const std::string& path)
{
    const FILE_STAT file = stat_file(path);
    ASSERT_TRUE(file.present);
    for (int i = 0; i < 2000; ++i) {
        write_text(path + ".clock", "");
        const FILE_STAT probe = stat_file(path + ".clock");
        ASSERT_TRUE(probe.present);
        if (probe.ctime_ns != file.ctime_ns) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fs::remove(path + ".clock");
}

// A watch over two files, counting the hashes it takes.
struct Counted {
    LEVEL_WATCH watch;
    int         hashes = 0;

    Counted()
    {
        watch.hasher = [this](const std::string& p) {
            ++hashes;
            return hash_file(p);
        };
        watch.watch({FILE_A, FILE_B});
    }
};

}  // namespace

TEST(LevelWatch, AFileIsChangedOnlyWhenItsBytesDifferAndTheBytesAreReadOnlyWhenTheStatMoved)
{
    // What another program does to file A (file B stays), whether the watch calls it a
    // change, and how many files the look had to read.
    const struct {
        const char*           name;
        std::function<void()> act;
        bool                  changed;
        int                   hashed;
    } cases[] = {
        {"nothing", [] {}, false, 0},
        {"touched", [] { set_mtime(FILE_A, 2000000000); }, false, 1},
        {"written again with the same bytes, under a new inode",
         [] {
             write_text(FILE_A + ".new", "abc\n");
             fs::rename(FILE_A + ".new", FILE_A);
         },
         false, 1},
        {"a byte more, with the old modification time",
         [] {
             write_text(FILE_A, "abcd\n");
             set_mtime(FILE_A, 1000000000);
         },
         true, 1},
        {"rewritten in place, the same size, the modification time put back",
         [] {
             past_change_time(FILE_A);
             write_text(FILE_A, "abd\n");
             set_mtime(FILE_A, 1000000000);
         },
         true, 1},
        {"replaced by a rename with other bytes",
         [] {
             write_text(FILE_A + ".new", "xyz\n");
             fs::rename(FILE_A + ".new", FILE_A);
         },
         true, 1},
        {"removed: nothing there a save could write over", [] { fs::remove(FILE_A); }, false, 0},
        {"a folder now", [] {
             fs::remove(FILE_A);
             fs::create_directories(FILE_A + "/inside");
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_text(FILE_A, "abc\n");
        write_text(FILE_B, "pnj(1,0,0,0);\n");
        set_mtime(FILE_A, 1000000000);
        Counted w;
        w.hashes = 0;
        c.act();
        const std::vector<int> changed = w.watch.changed();
        EXPECT_EQ(changed, c.changed ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(w.hashes, c.hashed);
        w.hashes = 0;
        EXPECT_EQ(w.watch.changed(), changed) << "a second look says the same";
        EXPECT_EQ(w.hashes, 0) << "and reads nothing again: the stat is the one it hashed";
    }
}

TEST(LevelWatch, AFileThatAppearsIsAChangeAndANoteMakesTheFilesOursAgain)
{
    ScratchDir dir;
    fs::create_directories("data/level");
    write_text(FILE_B, "");
    Counted w;
    EXPECT_TRUE(w.watch.changed().empty());
    write_text(FILE_A, "7\n");
    EXPECT_EQ(w.watch.changed(), std::vector<int>{0}) << "a map file written where there was none";
    w.watch.note(0);
    EXPECT_TRUE(w.watch.changed().empty()) << "read or saved: ours";
}

TEST(LevelWatch, AnOutsideVersionIsToldOnceAndANewOneAgain)
{
    ScratchDir dir;
    write_text(FILE_A, "abc\n");
    write_text(FILE_B, "b\n");
    Counted w;
    write_text(FILE_B, "theirs, the first\n");
    EXPECT_EQ(w.watch.untold(w.watch.changed()), std::vector<int>{1});
    EXPECT_TRUE(w.watch.untold(w.watch.changed()).empty()) << "the same version is not told twice";
    EXPECT_EQ(w.watch.changed(), std::vector<int>{1}) << "yet it is still not ours: a save must ask";

    write_text(FILE_B + ".new", "theirs, the second, longer\n");
    fs::rename(FILE_B + ".new", FILE_B);
    EXPECT_EQ(w.watch.untold(w.watch.changed()), std::vector<int>{1}) << "a new version is told";

    write_text(FILE_B + ".new", "b\n");
    fs::rename(FILE_B + ".new", FILE_B);
    EXPECT_TRUE(w.watch.changed().empty()) << "put back as the editor had it: no change to tell";
}

TEST(LevelWatch, TheHashOfAFileIsThatOfItsBytesWhateverItsSize)
{
    ScratchDir dir;
    // Past the reader's block, and one byte apart at the very end.
    std::string big(3 * 1024 * 1024 + 5, 'x');
    write_text("a", big);
    write_text("b", big);
    big.back() = 'y';
    write_text("c", big);
    write_text("empty", "");
    EXPECT_EQ(hash_file("a"), hash_file("b"));
    EXPECT_NE(hash_file("a"), hash_file("c"));
    EXPECT_NE(hash_file("empty"), hash_file("a"));
    EXPECT_NE(hash_bytes("\0", 1), hash_bytes("", 0)) << "a zero byte counts";
    EXPECT_EQ(identify("missing").stat.present, false);
    EXPECT_EQ(identify("a").hash, hash_file("a"));
    for (const char* name : {"a", "c", "empty"})
        EXPECT_EQ(hash_as_file(read_text(name)), hash_file(name)) << name << ": the bytes hash as their file does";
}

// The hashes that files on disk hold keep their values: journals, recovery-copy bases and
// export manifests written before still read.
TEST(LevelWatch, TheHashFormsWrittenToDiskNeverChange)
{
    std::string block_and_3((1 << 20) + 3, '\0');
    for (size_t i = 0; i < block_and_3.size(); ++i) block_and_3[i] = static_cast<char>(i * 7 + 1);
    struct CASE {
        const char* name;
        std::string bytes;
        uint64_t    blocks, words, fnv;
    };
    const CASE cases[] = {
        {"empty", "", 0x0000000000000000ull, 0x2e72b4643dec7bfbull, 0xcbf29ce484222325ull},
        {"a", "a", 0x6810831cfc31c7f0ull, 0xed14a559262b8f43ull, 0xaf63dc4c8601ec8cull},
        {"short line", "0 1 2\n", 0xe237bd831ec42317ull, 0xf2ecf57e7dad47c8ull, 0xc521e8e283db2130ull},
        {"journal head", "tirna level save\ntag 12-3\n", 0xe201488d42c29c6aull, 0xf657340aa4976900ull,
         0x58f1781b72c22a6dull},
        {"a block and 3", block_and_3, 0x5eba8a3e19e381aaull, 0x61edd916bc1a0a1cull, 0x25baf8e440d00879ull},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(hash_in(HASH_FORM::BLOCKS_64, c.bytes), c.blocks) << c.name;
        EXPECT_EQ(hash_in(HASH_FORM::WORDS_64, c.bytes), c.words) << c.name;
        EXPECT_EQ(hash_in(HASH_FORM::FNV1A_64, c.bytes), c.fnv) << c.name;
    }
    EXPECT_EQ(JOURNAL_HASH, HASH_FORM::WORDS_64);
    EXPECT_EQ(COPY_BASE_HASH, HASH_FORM::BLOCKS_64);
    EXPECT_EQ(MANIFEST_HASH, HASH_FORM::FNV1A_64);
}

//-----------------------------------------------------------------------------
// The copy's base
//-----------------------------------------------------------------------------

TEST(CopyBase, ItsTextReadsBackAndAnythingElseIsNotTrusted)
{
    COPY_BASE base;
    base.present[0] = true;
    base.hash[0] = 0x0123456789abcdefull;
    for (int m = 0; m < MAP_COUNT; ++m) {
        base.print.maps[m] = static_cast<uint64_t>(m) * 977;
        base.print.mobs[m] = ~static_cast<uint64_t>(m);
    }
    const std::string text = copy_base_text(base);
    COPY_BASE back;
    ASSERT_TRUE(parse_copy_base(text, back));
    EXPECT_TRUE(back.present[0]);
    EXPECT_FALSE(back.present[1]) << "an absent mob file stays absent";
    EXPECT_EQ(back.hash[0], base.hash[0]);
    EXPECT_TRUE(back.print == base.print);

    const size_t last_line = text.rfind('\n', text.size() - 2) + 1;
    const std::string damaged[] = {
        "",
        "x" + text,
        text.substr(0, last_line),                          // the last map's line lost
        text.substr(0, text.size() - 2) + "g\n",            // not a hex digit
        text + "map 256 0000000000000000 0000000000000000\n",  // a line more
    };
    for (const std::string& d : damaged) {
        COPY_BASE b;
        b.hash[0] = 42;
        EXPECT_FALSE(parse_copy_base(d, b)) << d.substr(0, 60);
        EXPECT_EQ(b.hash[0], 42u) << "a refused text leaves the base as it was";
    }
}

TEST(CopyBase, ARestoreOverANewerSaveTakesEachMapFromTheSideThatChangedIt)
{
    // Map by map: what the copy did to the base, what the newer save did, and where the
    // map comes from after the restore.
    enum class FROM { BASE, COPY, SAVE };
    const struct {
        int         map;
        const char* what;
        bool        copy_tile, copy_mob, save_tile, save_mob;
        FROM        from;
    } cases[] = {
        {0, "untouched by both", false, false, false, false, FROM::BASE},
        {1, "a tile in the copy", true, false, false, false, FROM::COPY},
        {2, "a mob in the copy", false, true, false, false, FROM::COPY},
        {3, "a tile in the save", false, false, true, false, FROM::SAVE},
        {4, "a mob in the save", false, false, false, true, FROM::SAVE},
        {5, "the copy's tile, the save's mob: a conflict", true, false, false, true, FROM::COPY},
        {6, "a tile in both, differently: a conflict", true, false, true, false, FROM::COPY},
    };
    auto base = std::make_unique<MEMORY>();
    for (int m = 0; m < MAP_COUNT; ++m) base->mobs[m].push_back({1, m, m});
    auto copy = std::make_unique<MEMORY>(), now = std::make_unique<MEMORY>();
    for (int m = 0; m < MAP_COUNT; ++m) {
        copy->map[m] = now->map[m] = base->map[m];
        copy->mobs[m] = now->mobs[m] = base->mobs[m];
    }
    for (const auto& c : cases) {
        if (c.copy_tile) copy->map[c.map].tile[1][1] = 7;
        if (c.copy_mob) copy->mobs[c.map].push_back({2, 10, 10});
        if (c.save_tile) now->map[c.map].tile[1][1] = 8;
        if (c.save_mob) now->mobs[c.map][0].x = 99;
    }
    // The same change made on both sides is no conflict and needs nothing.
    copy->map[7].bg = now->map[7].bg = 3;

    const RESTORE_PLAN plan = plan_restore(print_world(*base), print_world(*copy), print_world(*now));
    EXPECT_EQ(plan.from_copy, (std::vector<int>{1, 2}));
    EXPECT_EQ(plan.kept, (std::vector<int>{3, 4}));
    EXPECT_EQ(plan.conflicts, (std::vector<int>{5, 6}));

    auto expected_copy = std::make_unique<MEMORY>();
    for (int m = 0; m < MAP_COUNT; ++m) {
        expected_copy->map[m] = copy->map[m];
        expected_copy->mobs[m] = copy->mobs[m];
    }
    apply_restore(plan, *copy, *now);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MEMORY& want = c.from == FROM::COPY ? *expected_copy : c.from == FROM::SAVE ? *now : *base;
        EXPECT_EQ(print_map(now->map[c.map]), print_map(want.map[c.map]));
        EXPECT_EQ(print_mobs(now->mobs[c.map]), print_mobs(want.mobs[c.map]));
    }
    EXPECT_EQ(now->map[7].bg, 3);
}

TEST(CopyBase, MapListsShortenRuns)
{
    const struct {
        std::vector<int> maps;
        const char*      text;
    } cases[] = {
        {{3}, "map 3"},
        {{4, 5}, "maps 4, 5"},
        {{0, 1, 2, 17}, "maps 0\u20132, 17"},
        {{9, 11, 12, 13, 255}, "maps 9, 11\u201313, 255"},
    };
    for (const auto& c : cases) EXPECT_EQ(map_list(c.maps), c.text);
}
