// Level files on disk: bad paths and contents through the real loaders (each under a
// deadline, with what the user is told and what the next save keeps), huge files read in
// little memory, and the safe writer's hard cases: links left where its temporary file
// goes, levels that are dangling links or belong to someone else, a missing level folder,
// and the two files replaced together or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "atomic_file.h"
#include "level_read.h"
#include "level_save.h"
#include "platform.h"
#include "memory.h"
#include "prog.h"
#include "support.h"

using namespace testsupport;

namespace {

//-----------------------------------------------------------------------------
// Helpers
//-----------------------------------------------------------------------------

constexpr double DEADLINE_S = 20;  // any single load or save; they take milliseconds

const std::string MAP = map_file_path();
const std::string MOB = mob_file_path();

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::string map_text_of(const MEMORY& m)
{
    std::ostringstream out;
    m.write_maps(out);
    return out.str();
}

std::string mob_text_of(const MEMORY& m)
{
    std::ostringstream out;
    m.write_mobs(out);
    return out.str();
}

// A world with something everywhere, so that a file of it differs from an empty world on
// every line.
std::unique_ptr<MEMORY> busy_world()
{
    auto m = std::make_unique<MEMORY>();
    for (int id = 0; id < MAP_COUNT; ++id) {
        m->map[id].bg = 1 + id % 3;
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) m->map[id].tile[x][y] = 1 + (id + x + y) % 60;
    }
    return m;
}

// Runs `fn` on a thread of its own and waits for it at most DEADLINE_S. A load stuck in
// the system (the open of a fifo) cannot be called back, so a hang ends the test binary
// with a line saying what hung; an exception fails the test with its text.
void within_deadline(const std::string& what, const std::function<void()>& fn)
{
    std::promise<std::string> done;
    std::future<std::string> result = done.get_future();
    std::thread worker([&fn, &done] {
        try {
            fn();
            done.set_value("");
        } catch (const std::exception& e) {
            done.set_value(std::string("threw: ") + e.what());
        } catch (...) {
            done.set_value("threw something");
        }
    });
    if (result.wait_for(std::chrono::duration<double>(DEADLINE_S)) != std::future_status::ready) {
        std::fprintf(stderr, "%s: still running after %.0f s\n", what.c_str(), DEADLINE_S);
        std::_Exit(1);
    }
    worker.join();
    const std::string failure = result.get();
    EXPECT_EQ(failure, "") << what;
}

// What a call told the user: its stderr lines without the program's prefix, which must be
// the lines it added to the debug log.
std::vector<std::string> told(const std::function<void()>& fn, const std::string& what)
{
    const size_t log_before = lines_of(read_text("debug.txt")).size();
    testing::internal::CaptureStderr();
    within_deadline(what, fn);
    const std::vector<std::string> err = lines_of(testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    for (const std::string& l : err)
        if (l.rfind("tirna-tools: ", 0) == 0) lines.push_back(l.substr(13));
    const std::vector<std::string> log = lines_of(read_text("debug.txt"));
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<long>(std::min(log_before, log.size())), log.end()),
              lines)
        << what << ": stderr and the debug log must say the same";
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out.empty() ? "  (nothing)\n" : out;
}

// Every piece in `want` stands in one of the lines.
::testing::AssertionResult says(const std::vector<std::string>& lines, const std::vector<std::string>& want)
{
    for (const std::string& piece : want) {
        bool found = false;
        for (const std::string& l : lines) found = found || contains(l, piece);
        if (!found) return ::testing::AssertionFailure() << "expected \"" << piece << "\" in:\n" << joined(lines);
    }
    if (want.empty() && !lines.empty())
        return ::testing::AssertionFailure() << "expected nothing, got:\n" << joined(lines);
    return ::testing::AssertionSuccess();
}

// What stands at a path, for "it is as it was": its kind, a link's text, a file's bytes.
std::string what_stands(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "nothing";
    if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
    if (S_ISDIR(st.st_mode)) return "folder";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISREG(st.st_mode)) return "file " + read_text(path);
    return "other";
}

// Bytes of a fast generator, so that a large file costs the test little time.
std::string random_bytes(size_t n, uint64_t seed)
{
    std::string out(n, '\0');
    for (size_t i = 0; i + 8 <= n; i += 8) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        std::memcpy(&out[i], &seed, 8);
    }
    return out;
}

// The mob file of `records` records, record `bad` (from 1) with a letter for its x.
std::string mob_file_with_bad_record(int records, int bad)
{
    std::string text;
    for (int i = 1; i <= records; ++i) {
        if (i == bad) text += "pnj(1,0,x,5);\n";
        else
            text += "pnj(" + std::to_string(i % 11) + "," + std::to_string(i % 256) + "," + std::to_string(i) + ",7);\n";
    }
    return text;
}

int mob_count(const MEMORY& m)
{
    int n = 0;
    for (const auto& list : m.mobs) n += static_cast<int>(list.size());
    return n;
}

}  // namespace

//-----------------------------------------------------------------------------
// Bad paths and contents through the loaders, and what the next save keeps
//-----------------------------------------------------------------------------

namespace {

enum class AFTER_SAVE {
    REPLACED,  // the save wrote the file; nothing of it was unread
    KEPT,      // the save wrote it after keeping the file as it was, byte for byte, as .orig
    REFUSED,   // the save refused: what stands there is as it was
};

struct BADFILE {
    const char*                      name;
    const std::string*               path;   // MAP or MOB
    std::function<void()>            make;   // puts it there
    bool                             loads;  // what the loader returns
    std::vector<std::string>         load_says;
    std::function<std::string(const MEMORY&)> world;  // "" when the world holds what it should
    AFTER_SAVE                       after;
    std::vector<std::string>         save_says;
    std::function<void()>            between = nullptr;  // done between the load and the save
};

std::string nothing_read(const MEMORY& m)
{
    return map_text_of(m) == map_text_of(MEMORY()) && mob_count(m) == 0 ? "" : "something was read";
}

}  // namespace

TEST(BadLevelFiles, NeverCrashNorHangAndTheNextSaveKeepsWhatWasNotRead)
{
    const std::string busy = map_text_of(*busy_world());
    std::vector<std::string> busy_lines = lines_of(busy);
    busy_lines[MAP_BLOCK_LINES] = std::string(1, '\0');  // map 1's background, line 303
    std::string nul_in_map_1;
    for (const std::string& l : busy_lines) nul_in_map_1 += l + "\n";
    const std::string random = random_bytes(8 << 20, 0x9E3779B97F4A7C15ull);

    auto map_0_only = [](const MEMORY& m) -> std::string {
        auto want = std::make_unique<MEMORY>();
        want->map[0] = busy_world()->map[0];
        return map_text_of(m) == map_text_of(*want) ? "" : "expected map 0 from the file and the rest as it was";
    };
    auto nine_mobs = [](const MEMORY& m) -> std::string {
        return mob_count(m) == 9 ? "" : std::to_string(mob_count(m)) + " mobs, expected the 9 before record 10";
    };
    auto file = [](const std::string& path, const std::string& text) {
        return [path, text] { write_text(path, text); };
    };

    const BADFILE cases[] = {
        {"a folder", &MAP, [] { fs::create_directories(MAP); }, false,
         {"cannot read data/level/0: it is a folder, not a file"}, nothing_read, AFTER_SAVE::REFUSED,
         {"cannot save data/level/0: it is a folder, not a file"}},
        {"a fifo", &MAP, [] { ASSERT_EQ(mkfifo(MAP.c_str(), 0644), 0); }, false,
         {"cannot read data/level/0: it is a fifo, not a file"}, nothing_read, AFTER_SAVE::REFUSED,
         {"cannot save data/level/0: it is a fifo"}},
        {"a fifo for the mob file", &MOB, [] { ASSERT_EQ(mkfifo(MOB.c_str(), 0644), 0); }, false,
         {"cannot read data/level/0M: it is a fifo, not a file"}, nothing_read, AFTER_SAVE::REFUSED,
         {"cannot save data/level/0M: it is a fifo"}},
        {"a link to itself", &MAP, [] { fs::create_symlink("0", MAP); }, false,
         {"cannot read data/level/0: Too many levels of symbolic links"}, nothing_read, AFTER_SAVE::REFUSED,
         {"cannot save data/level/0: too many levels of links"}},
        {"a read error", &MAP, [] { fs::create_symlink("/proc/self/mem", MAP); }, false,
         {"cannot read data/level/0 past line 1: Input/output error"}, nothing_read, AFTER_SAVE::REFUSED,
         {"cannot save data/level/0: cannot read it to keep a copy: Input/output error"}},
        {"an empty map file", &MAP, file(MAP, ""), true,
         {"data/level/0: the file ends at line 1 before map 0 is whole; maps 0 to 255 keep what they held"},
         nothing_read, AFTER_SAVE::REPLACED, {}},
        {"an empty mob file", &MOB, file(MOB, ""), true, {}, nothing_read, AFTER_SAVE::REPLACED, {}},
        {"a NUL in map 1", &MAP, file(MAP, nul_in_map_1), true,
         {"data/level/0: reading stopped at line 303, in map 1, at \"\\x00\"; the 77009 lines after it were not read"},
         map_0_only, AFTER_SAVE::KEPT,
         {"data/level/0: its reading stopped at line 303; what stood after it was not read. Before saving over "
          "it, the file was kept as it was, untouched, in data/level/0.orig."}},
        {"a bad field in mob record 10 of 20,000", &MOB, file(MOB, mob_file_with_bad_record(20000, 10)), true,
         {"data/level/0M: reading stopped at line 10, at \"x,5);\"; the 19990 lines after it, with 19990 mob "
          "records, were not read",
          "data/level/0M: 19991 mob records dropped"},
         nine_mobs, AFTER_SAVE::KEPT, {"data/level/0M: its reading stopped at line 10", "in data/level/0M.orig"}},
        {"8 MB of random bytes", &MAP, file(MAP, random), true,
         {"data/level/0: reading stopped at line ", ", in map 0"},
         nothing_read, AFTER_SAVE::KEPT, {"in data/level/0.orig"}},
        // Read short, then gone before the save: there is nothing left to keep.
        {"a file that vanishes", &MAP, file(MAP, nul_in_map_1), true, {"reading stopped at line 303"}, map_0_only,
         AFTER_SAVE::REPLACED, {}, [] { fs::remove(MAP); }},
        {"a link to a file that is not there", &MAP, [] { fs::create_symlink("gone", MAP); }, false, {}, nothing_read,
         AFTER_SAVE::REPLACED, {}},
    };
    for (const BADFILE& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directories(level_dir_path());
        c.make();
        const std::string before = c.after == AFTER_SAVE::KEPT ? read_text(*c.path) : "";
        const std::string stands = c.after == AFTER_SAVE::REFUSED ? what_stands(*c.path) : "";
        DEBUG log;
        auto m = std::make_unique<MEMORY>();
        m->debug = &log;

        bool loaded = !c.loads;
        const std::vector<std::string> load_lines =
            told([&] { loaded = c.path == &MAP ? m->load_maps() : m->load_mobs(); }, std::string(c.name) + ": load");
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(m->load_error.empty(), c.loads) << m->load_error;
        EXPECT_TRUE(says(load_lines, c.load_says)) << "loading";
        EXPECT_EQ(c.world(*m), "");

        if (c.between) c.between();
        bool saved = false;
        const std::vector<std::string> save_lines =
            told([&] { saved = m->save_level(MAP, MOB); }, std::string(c.name) + ": save");
        EXPECT_EQ(saved, c.after != AFTER_SAVE::REFUSED) << m->save_error;
        EXPECT_TRUE(says(save_lines, c.save_says)) << "saving";
        const std::string orig = kept_copy_path(*c.path, 1);
        switch (c.after) {
        case AFTER_SAVE::REFUSED:
            EXPECT_EQ(what_stands(*c.path), stands) << "what stood there changed";
            EXPECT_TRUE(m->notices.empty());
            break;
        case AFTER_SAVE::KEPT: {
            EXPECT_TRUE(read_text(orig) == before) << orig << " is not the file as it was";
            ASSERT_EQ(m->notices.size(), 1u);
            std::string notice = m->notices[0];  // its lines, as one line of the log
            std::replace(notice.begin(), notice.end(), '\n', ' ');
            EXPECT_TRUE(says({notice}, c.save_says));
            EXPECT_NE(std::find(save_lines.begin(), save_lines.end(), notice), save_lines.end())
                << "the notice is one of the lines told";
            [[fallthrough]];
        }
        case AFTER_SAVE::REPLACED:
            EXPECT_TRUE(read_text(MAP) == map_text_of(*m)) << "the map file is not the world";
            EXPECT_EQ(read_text(MOB), mob_text_of(*m));
            break;
        }
        if (c.after != AFTER_SAVE::KEPT) {
            EXPECT_FALSE(fs::exists(orig)) << "a copy kept with nothing unread";
        }

        // Once: a second save neither copies again nor tells again.
        const size_t notices = m->notices.size();
        if (saved) {
            const std::string kept = c.after == AFTER_SAVE::KEPT ? read_text(orig) : "";
            EXPECT_TRUE(says(told([&] { m->save_level(MAP, MOB); }, std::string(c.name) + ": second save"), {}));
            EXPECT_FALSE(fs::exists(kept_copy_path(*c.path, 2)));
            EXPECT_TRUE(read_text(orig) == kept) << "the copy changed";
            EXPECT_EQ(m->notices.size(), notices);
        }
    }
}

// Copies are numbered when an earlier one is there, which stays as it is; a file already
// kept with the same bytes is named again, never copied twice.
TEST(BadLevelFiles, AKeptCopyNeverReplacesAnEarlierOneNorRepeatsOne)
{
    ScratchDir dir;
    const std::string first = "pnj(1,0,2,3);\npnj(x);\npnj(4,0,5,6);\n";
    const std::string second = "pnj(1,0,2,3);\npnj(y);\n";
    write_text(kept_copy_path(MOB, 1), "an earlier session's copy\n");
    const struct {
        const std::string* file;  // the mob file before the load
        int                copy;  // the copy that holds it after the save
        bool               again;
    } rounds[] = {{&first, 2, false}, {&first, 2, true}, {&second, 3, false}, {&first, 2, true}};
    for (const auto& r : rounds) {
        SCOPED_TRACE("round kept in " + std::to_string(r.copy) + (r.again ? " again" : ""));
        DEBUG log;
        MEMORY m;
        m.debug = &log;
        write_text(MOB, *r.file);
        bool saved = false;
        told([&] { m.load_mobs(); saved = m.save_level(MAP, MOB); }, "load and save");
        ASSERT_TRUE(saved) << m.save_error;
        ASSERT_EQ(m.notices.size(), 1u);
        const std::string copy = "data/level/0M.orig." + std::to_string(r.copy) + ".";
        EXPECT_EQ(m.notices[0], "data/level/0M: its reading stopped at line 2; what stood after it was not read.\n" +
                                    std::string(r.again ? "Before saving over it: the file as it was is already kept, "
                                                          "untouched, in "
                                                        : "Before saving over it, the file was kept as it was, "
                                                          "untouched, in ") +
                                    copy);
        EXPECT_EQ(read_text(kept_copy_path(MOB, r.copy)), *r.file);
        EXPECT_FALSE(fs::exists(kept_copy_path(MOB, 4)));
        EXPECT_EQ(read_text(kept_copy_path(MOB, 1)), "an earlier session's copy\n");
        EXPECT_EQ(read_text(MOB), "pnj(1,0,2,3);\n");
    }
}

//-----------------------------------------------------------------------------
// Huge files: read in little memory and little time
//-----------------------------------------------------------------------------

namespace {

// The peak memory a load adds, in KB, measured in a child process so that nothing this
// process did before counts; −1 when the child failed or passed the deadline.
long load_peak_kb(bool mobs)
{
    int out[2];
    if (pipe(out) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        MEMORY m;
        if (mobs) m.load_mobs();
        else m.load_maps();
        getrusage(RUSAGE_SELF, &after);
        const long added = after.ru_maxrss - before.ru_maxrss;
        const bool written = write(out[1], &added, sizeof added) == static_cast<ssize_t>(sizeof added);
        _exit(written ? 0 : 1);
    }
    close(out[1]);
    long added = -1;
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(DEADLINE_S * 1000)) != 1 || read(out[0], &added, sizeof added) != sizeof added)
        added = -1;
    close(out[0]);
    if (added < 0) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? added : -1;
}

}  // namespace

// The whole-file read of a file opened its own way (the export's copy of a user's file):
// from where it stands, within its bound, and with no bound at all.
TEST(BadLevelFiles, AnOpenFileIsReadWholeFromWhereItStandsWithinItsBound)
{
    ScratchDir dir;
    const std::string bytes = std::string(70000, 'x') + "end";  // past one block of the stream
    write_text("file", bytes);
    struct CASE {
        const char* name;
        uint64_t    at, bound;
        bool        read;
        std::string want;
    };
    const CASE cases[] = {
        {"no bound", 0, UINT64_MAX, true, bytes},
        {"the bound is its size", 0, bytes.size(), true, bytes},
        {"from the middle", 69999, UINT64_MAX, true, "xend"},
        {"one byte past the bound", 0, bytes.size() - 1, false, ""},
    };
    for (const CASE& c : cases) {
        int err = 0;
        const int fd = platform::open_read("file", false, err);
        ASSERT_NE(fd, platform::NO_FILE) << c.name;
        ASSERT_EQ(platform::seek(fd, static_cast<long long>(c.at), SEEK_SET), static_cast<long long>(c.at)) << c.name;
        std::string got = "left over";
        LEVEL_READING result;
        EXPECT_EQ(read_open_bytes(fd, got, result, c.bound), c.read) << c.name << ": " << result.why;
        EXPECT_EQ(got, c.want) << c.name;
        if (!c.read) {
            EXPECT_NE(result.why.find("more than"), std::string::npos) << c.name << ": " << result.why;
        }
        platform::close(fd);
    }
}

TEST(BadLevelFiles, HugeFilesAreReadInLittleMemory)
{
    constexpr long BOUND_KB = 32 * 1024;  // the files are many times this
    ScratchDir dir;
    fs::create_directories(level_dir_path());
    {
        // 200 MB of random bytes, written a piece at a time.
        std::ofstream out("random.bin", std::ios::binary);
        for (uint64_t i = 0; i < 25; ++i) {
            const std::string piece = random_bytes(8 << 20, 0x2545F4914F6CDD1Dull + i);
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
    }
    std::string letters;  // text with no "(": every byte of it is skipped, never a record
    for (int i = 0; i < 1 << 20; ++i) letters += "abcdefghijklmnopqrstuvwxyz;,)\n  "[i % 32];
    {
        std::ofstream out("letters.txt", std::ios::binary);
        for (int i = 0; i < 32; ++i) out << letters;
    }
    const struct { const char* name; const char* file; bool mobs; } cases[] = {
        {"200 MB of random bytes as the map file", "random.bin", false},
        {"200 MB of random bytes as the mob file", "random.bin", true},
        {"32 MB of text without a record as the mob file", "letters.txt", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& path = c.mobs ? MOB : MAP;
        fs::remove(path);
        fs::create_symlink(fs::absolute(c.file), path);
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStderr();
        const long added = load_peak_kb(c.mobs);
        testing::internal::GetCapturedStderr();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(added, 0) << "the load crashed or passed the deadline";
        EXPECT_LT(added, BOUND_KB) << "KB added to the peak memory by the load";
        std::printf("  %s: %.2f s, %ld KB more at the peak\n", c.name, seconds, added);
    }
}

//-----------------------------------------------------------------------------
// The safe writer's hard cases
//-----------------------------------------------------------------------------

namespace {

struct WRITERCASE {
    const char*                  name;
    std::function<void()>        make;   // after the old level is in place
    bool                         saves;  // save_level returns true
    std::function<std::string()> check;  // "" when all is as it should be
};

// The save's temporary files and journal are gone, whatever the save did; `leave` may stay
// (the case put it), and so may a link, which is never a save's.
std::string no_temporary_left(const std::string& leave = "")
{
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(level_dir_path(), ec)) {
        const std::string name = e.path().filename().string();
        const bool ours = contains(name, TEMP_MARK) || contains(name, PAIR_MARK) ||
                          (name.size() > 4 && name.substr(name.size() - 4) == ".tmp");
        if (ours && e.path().string() != leave && !fs::is_symlink(e.path()))
            return "left behind: " + e.path().string();
    }
    return "";
}

}  // namespace

TEST(SafeWriter, LinksLeftoversOwnersAndFoldersKeepEveryFileTheUserHas)
{
    const std::string OLD_MAP = "the old map file\n", OLD_MOB = "pnj(1,0,2,3);\n";
    auto world = std::make_unique<MEMORY>();
    world->map[3].tile[4][5] = 9;
    world->mobs[2].push_back({4, 5, 6});
    const std::string map_text = map_text_of(*world), mob_text = mob_text_of(*world);
    auto saved_both = [&]() -> std::string {
        if (read_text(MAP) != map_text) return "the map file is not the world";
        if (read_text(MOB) != mob_text) return "the mob file is not the world";
        return no_temporary_left();
    };
    auto both_as_they_were = [&](const std::string& leave = "") -> std::string {
        if (what_stands(MAP) != "file " + OLD_MAP && !fs::is_symlink(MAP)) return "the map file changed";
        if (what_stands(MOB) != "file " + OLD_MOB) return "the mob file changed: " + what_stands(MOB);
        return no_temporary_left(leave);
    };
    const bool root = geteuid() == 0;

    const WRITERCASE cases[] = {
        {"a leftover temporary file that links elsewhere",
         [] {
             write_text("precious.txt", "precious\n");
             fs::create_symlink("../../precious.txt", MAP + ".tmp");
             fs::create_symlink("../../precious.txt", MOB + ".tmp");
         },
         true,
         [&]() -> std::string {
             if (read_text("precious.txt") != "precious\n") return "the linked file was written";
             if (fs::is_symlink(MAP) || fs::is_symlink(MOB)) return "a level became a link";
             return saved_both();
         }},
        {"a leftover temporary file of a killed save", [] { write_text(MAP + ".tmp", "half a map"); }, true,
         saved_both},
        {"a leftover temporary name that is a folder", [] { fs::create_directories(MOB + ".tmp/inside"); }, true,
         [&]() -> std::string {
             if (!fs::is_directory(MOB + ".tmp/inside")) return "the folder changed";
             if (read_text(MAP) != map_text || read_text(MOB) != mob_text) return "the level was not saved";
             return no_temporary_left(MOB + ".tmp");
         }},
        {"a level that links to a file not yet there",
         [] {
             fs::create_directories("real");
             fs::remove(MAP);
             fs::create_symlink("../../real/new", MAP);
         },
         true,
         [&]() -> std::string {
             if (!fs::is_symlink(MAP)) return "the link was replaced";
             if (read_text("real/new") != map_text) return "the linked file does not hold the map";
             return saved_both();
         }},
        {"a level that links into a folder not there",
         [] {
             fs::remove(MAP);
             fs::create_symlink("../../nowhere/new", MAP);
         },
         false,
         [&]() -> std::string {
             if (fs::read_symlink(MAP) != "../../nowhere/new") return "the link changed";
             return both_as_they_were();
         }},
        {"a mob file that cannot be replaced",
         [] {
             fs::remove(MOB);
             fs::create_directories(MOB + "/inside");
         },
         false,
         [&]() -> std::string {
             if (read_text(MAP) != OLD_MAP) return "the map file was replaced without the mob file";
             return fs::is_directory(MOB + "/inside") ? no_temporary_left() : "the folder changed";
         }},
        {"no level folder", [] { fs::remove_all(level_dir_path()); }, true, saved_both},
        {"a level owned by another user",
         [] {
             if (geteuid() != 0) return;
             for (const std::string& p : {MAP, MOB}) {
                 ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
                 ASSERT_EQ(chmod(p.c_str(), 0640), 0);
             }
         },
         true,
         [&]() -> std::string {
             for (const std::string& p : {MAP, MOB}) {
                 struct stat st;
                 stat(p.c_str(), &st);
                 if ((st.st_mode & 07777) != 0640) return p + ": its mode changed";
                 if (root && (st.st_uid != 65534 || st.st_gid != 65534))
                     return p + ": owner " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) +
                            ", expected 65534:65534";
             }
             return saved_both();
         }},
    };
    for (const WRITERCASE& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_text(MAP, OLD_MAP);
        write_text(MOB, OLD_MOB);
        c.make();
        DEBUG log;
        auto m = std::make_unique<MEMORY>();
        m->debug = &log;
        std::memcpy(m->map, world->map, sizeof m->map);
        m->mobs[2] = world->mobs[2];
        bool saved = false;
        const std::vector<std::string> lines = told([&] { saved = m->save_level(MAP, MOB); }, c.name);
        EXPECT_EQ(saved, c.saves) << m->save_error;
        EXPECT_EQ(m->save_error.empty(), c.saves);
        EXPECT_EQ(lines.size(), c.saves ? 0u : 1u) << joined(lines);
        EXPECT_EQ(c.check(), "");
    }
}

// The scrambler writes its one file with the same care: the case of a link left where its
// temporary file goes.
TEST(SafeWriter, TheScramblersFileDoesNotWriteThroughALeftoverLink)
{
    ScratchDir dir;
    fs::create_directories(level_dir_path());
    write_text("precious.txt", "precious\n");
    fs::create_symlink("../../precious.txt", corrupt_file_path() + ".tmp");
    MEMORY m;
    ASSERT_TRUE(m.mem_corrupt()) << m.save_error;
    EXPECT_EQ(read_text("precious.txt"), "precious\n");
    EXPECT_FALSE(fs::is_symlink(corrupt_file_path()));
    EXPECT_EQ(lines_of(read_text(corrupt_file_path())).size(), static_cast<size_t>(MAP_COUNT * MAP_BLOCK_LINES));
}
