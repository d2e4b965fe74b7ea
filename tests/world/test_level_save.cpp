// The pair save with other processes about: several processes saving one level at once
// leave only whole pairs; a failed save says what the files are now; a save killed between
// its renames is finished, or kept and told, at the next start; the temporary files of dead
// saves go and those of live ones stay.
//
// Every save here writes a marker into both files (map 0's background, the x of the one
// mob), so a pair on disk is one save's pair exactly when the two markers agree.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <sys/file.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "atomic_file.h"
#include "copy_base.h"
#include "copy_writer.h"
#include "level_save.h"
#include "memory.h"
#include "prog_support.h"
#include "support.h"

using namespace testsupport;

namespace {

const std::string MAP = map_file_path();
const std::string MOB = mob_file_path();

bool contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::unique_ptr<MEMORY> marked_world(int marker)
{
    auto m = std::make_unique<MEMORY>();
    m->quiet = true;
    m->map[0].bg = marker;
    m->map[5].tile[3][4] = 7;
    m->mobs[0].push_back({1, marker, 7});
    return m;
}

std::string map_text(int marker) { return marked_world(marker)->level_text().map; }
std::string mob_text(int marker) { return marked_world(marker)->level_text().mob; }

// The markers of the pair on disk: map 0's background and the first mob's x; −1 for a file
// that is missing or holds no marker.
struct PAIR {
    int map = -1, mob = -1;
};

PAIR on_disk()
{
    PAIR p;
    const std::string map = read_text(MAP), mob = read_text(MOB);
    if (!map.empty()) p.map = std::atoi(map.c_str());
    const size_t first = mob.find(',', mob.find(',') + 1);  // "pnj(1,0,<x>,7);"
    if (first != std::string::npos) p.mob = std::atoi(mob.c_str() + first + 1);
    return p;
}

bool save_marked(int marker, std::string* left = nullptr)
{
    auto m = marked_world(marker);
    const bool saved = m->save_level(MAP, MOB);
    if (left) *left = m->save_left;
    return saved;
}

// The names a save leaves for a later start: its temporary files and its journal.
std::vector<std::string> leftovers()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(level_dir_path(), ec)) {
        const std::string name = e.path().filename().string();
        if (contains(name, TEMP_MARK) || contains(name, PAIR_MARK) || contains(name, OLD_TEMP_MARK))
            names.push_back(name);
    }
    return names;
}

std::string first_named(const std::string& piece)
{
    for (const std::string& n : leftovers())
        if (contains(n, piece)) return level_dir_path() + "/" + n;
    return "";
}

// A child process's status, with a deadline, so that a hung child fails the test instead
// of hanging it.
int wait_child(pid_t child, int seconds = 60)
{
    for (int waited_ms = 0; waited_ms < seconds * 1000; waited_ms += 5) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        usleep(5000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

}  // namespace

//-----------------------------------------------------------------------------
// Processes saving at once
//-----------------------------------------------------------------------------

// Three processes save in a loop; the third has its file size capped on every other save,
// so that some of its saves fail while the others' go through. Each looks at the pair
// under the save lock after every save of its own.
TEST(PairSave, ProcessesSavingAtOnceLeaveOnlyWholePairs)
{
    constexpr int PROCESSES = 3, ROUNDS = 40;
    ScratchDir dir;
    ASSERT_TRUE(save_marked(1));
    std::vector<pid_t> children;
    for (int k = 0; k < PROCESSES; ++k) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 0;  // 1: a mixed pair, 2: a failed save that should not fail, 3: an untrue failure
            for (int i = 0; i < ROUNDS && code == 0; ++i) {
                const int marker = 1000 * (k + 1) + i;
                const bool capped = k == PROCESSES - 1 && i % 2 == 1;
                std::string left;
                bool saved;
                {
                    std::unique_ptr<FileSizeCap> cap(capped ? new FileSizeCap(4096) : nullptr);
                    saved = save_marked(marker, &left);
                }
                SAVE_LOCK lock;
                std::string reason;
                if (!lock.take(level_dir_path(), reason)) _exit(4);
                const PAIR p = on_disk();
                if (p.map != p.mob) code = 1;
                else if (!saved && !capped) code = 2;
                // Its write failed before any rename: the files can hold another save's
                // text or the one before, never this save's.
                else if (!saved && (contains(left, "this save") || p.map == marker)) code = 3;
                else if (saved && capped) code = 3;
            }
            _exit(code);
        }
        children.push_back(child);
    }
    for (pid_t child : children) EXPECT_EQ(wait_child(child), 0) << "1 mixed pair, 2 failed, 3 untrue failure";
    const PAIR p = on_disk();
    EXPECT_EQ(p.map, p.mob);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

//-----------------------------------------------------------------------------
// What a failed save says
//-----------------------------------------------------------------------------

TEST(PairSave, AFailedSaveSaysWhatTheFilesAreNow)
{
    auto take_mob_temp = [] { fs::remove(first_named("0M" + std::string(TEMP_MARK))); };
    const struct {
        const char*           name;
        std::function<void()> before;   // before the save
        bool                  capped;   // a disk that fills while the temporary files are written
        std::function<void()> between;  // what another program does between the renames
        std::string           left;
    } cases[] = {
        {"a mob file that cannot be replaced",
         [] {
             fs::remove(MOB);
             fs::create_directories(MOB + "/inside");
         },
         false, nullptr, "data/level/0 and data/level/0M are as they were"},
        {"a full disk", nullptr, true, nullptr, "data/level/0 and data/level/0M are as they were"},
        {"the mob file's temporary file taken away", nullptr, false, take_mob_temp,
         "data/level/0 holds this save, data/level/0M is as it was"},
        {"the mob file's temporary file taken away, the mob file holding the same bytes already",
         [] { write_text(MOB, mob_text(2)); }, false, take_mob_temp,
         "data/level/0 holds this save, data/level/0M is as it was"},
        {"the same, and the mob file written by another program", nullptr, false,
         [&] {
             take_mob_temp();
             write_text(MOB, "pnj(9,0,99,9);\n");
         },
         "data/level/0 holds this save, data/level/0M was changed meanwhile by another program"},
        {"the map file written by another program after its rename", nullptr, false,
         [&] {
             write_text(MAP, "0\n");
             take_mob_temp();
         },
         "data/level/0 was changed meanwhile by another program, data/level/0M is as it was"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        if (c.before) c.before();
        between_renames = c.between;
        std::string left;
        bool saved;
        {
            std::unique_ptr<FileSizeCap> cap(c.capped ? new FileSizeCap(4096) : nullptr);
            saved = save_marked(2, &left);
        }
        between_renames = nullptr;
        EXPECT_FALSE(saved);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
    }
}

//-----------------------------------------------------------------------------
// A save killed between its renames
//-----------------------------------------------------------------------------

namespace {

// Saves pair 1, then pair 2 in a child that dies right after its first rename.
void kill_between_renames()
{
    ASSERT_TRUE(save_marked(1));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(STOP_BETWEEN_RENAMES_ENV, "1", 1);
        save_marked(2);
        _exit(0);
    }
    ASSERT_EQ(wait_child(child), KILLED_BETWEEN_RENAMES);
    const PAIR p = on_disk();
    ASSERT_EQ(p.map, 2);
    ASSERT_EQ(p.mob, 1);
    ASSERT_NE(first_named(PAIR_MARK), "");
}

// A process other than this one holding `path` under its lock until `release` is written.
struct HOLDER {
    pid_t pid = -1;
    int   release = -1;

    explicit HOLDER(const std::string& path)
    {
        int ready[2], go[2];
        if (pipe(ready) != 0 || pipe(go) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(go[1]);
            const int fd = open(path.c_str(), O_RDONLY);
            char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) < 0) _exit(1);
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        char c = 0;
        const bool got = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        if (!got || c != 'y') ADD_FAILURE() << "the holder did not lock " << path;
        release = go[1];
    }
    ~HOLDER()
    {
        if (pid <= 0) return;
        if (write(release, "x", 1) != 1) kill(pid, SIGKILL);
        close(release);
        wait_child(pid);
    }
};

}  // namespace

TEST(KilledSave, TheNextStartFinishesItOrKeepsItAndSaysSo)
{
    const std::string unfinished = kept_copy_path(MOB, 1, KEPT_UNFINISHED);
    const struct {
        const char*           name;
        std::function<void()> after_kill;
        PAIR                  start;      // the pair after the start
        std::string           says;       // in the one notice
        std::string           kept_mob;   // what data/level/0M.unfinished holds; "" none
    } cases[] = {
        {"nothing else happened", nullptr, {2, 2},
         "data/level/0 was saved, data/level/0M was not.\nThe save has been finished now: data/level/0M holds "
         "that save's mobs.",
         ""},
        {"its mob temporary file was cut since",
         [] {
             const std::string temp = first_named("0M" + std::string(TEMP_MARK));
             write_text(temp, mob_text(2).substr(0, 6));
         },
         {2, 1},
         "is not what it wrote (cut or changed since).\ndata/level/0: replaced by that save.\ndata/level/0M: not "
         "replaced; what is left of what the save wrote for it is kept, untouched, in data/level/0M.unfinished.",
         mob_text(2).substr(0, 6)},
        {"another save replaced both files since", [] { ASSERT_TRUE(save_marked(3)); }, {3, 3},
         "data/level/0 was saved again since.\ndata/level/0: saved again since, not by that save.\ndata/level/0M: "
         "not replaced, and changed since by another save or program; what the save wrote for it is kept, "
         "untouched, in data/level/0M.unfinished.",
         mob_text(2)},
        {"its mob file was written since", [] { write_text(MOB, "pnj(1,0,55,7);\n"); }, {2, 55},
         "data/level/0M was changed since.\ndata/level/0: replaced by that save.\ndata/level/0M: not replaced, and "
         "changed since by another save or program; what the save wrote for it is kept, untouched, in "
         "data/level/0M.unfinished.",
         mob_text(2)},
        // Killed after its journal and before its first rename: neither file was replaced.
        {"stopped before its first rename",
         [] {
             const std::string journal = first_named(PAIR_MARK);
             const std::string tag = journal.substr(journal.rfind(PAIR_MARK) + sizeof PAIR_MARK - 1);
             write_text(temp_path(MAP, tag), map_text(2));
             write_text(MAP, map_text(1));
         },
         {1, 1},
         "was stopped before it replaced either file.\ndata/level/0: not replaced; what the save wrote for it is "
         "kept, untouched, in data/level/0.unfinished.\ndata/level/0M: not replaced; what the save wrote for it "
         "is kept, untouched, in data/level/0M.unfinished.",
         mob_text(2)},
        {"stopped before its first rename, writing what the files hold",
         [] {
             const std::string journal = first_named(PAIR_MARK);
             const std::string tag = journal.substr(journal.rfind(PAIR_MARK) + sizeof PAIR_MARK - 1);
             write_text(temp_path(MAP, tag), map_text(1));
             write_text(MAP, map_text(1));
             write_text(temp_path(MOB, tag), mob_text(1));
         },
         {1, 1},
         "data/level/0: not replaced; what is left of what the save wrote for it is the same as the file, so "
         "nothing was kept.\ndata/level/0M: not replaced; what is left of what the save wrote for it is the same "
         "as the file, so nothing was kept.",
         ""},
        {"its journal was damaged", [] { write_text(first_named(PAIR_MARK), "tirna level save\nta"); }, {2, 1},
         "cannot be read.\nWhat it wrote was kept, untouched, in data/level/0M.unfinished.", mob_text(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        kill_between_renames();
        if (c.after_kill) c.after_kill();
        DEBUG log;
        MEMORY m;
        m.quiet = true;
        finish_killed_saves(m, &log);
        ASSERT_EQ(m.notices.size(), 1u);
        EXPECT_TRUE(contains(m.notices[0], c.says)) << m.notices[0];
        EXPECT_TRUE(contains(read_text("debug.txt"), c.says.substr(0, c.says.find('\n')))) << "not in the log";
        const PAIR p = on_disk();
        EXPECT_EQ(p.map, c.start.map);
        EXPECT_EQ(p.mob, c.start.mob);
        EXPECT_EQ(fs::exists(unfinished) ? read_text(unfinished) : "", c.kept_mob);
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        // A second start finds nothing more to do.
        MEMORY again;
        again.quiet = true;
        finish_killed_saves(again, &log);
        EXPECT_TRUE(again.notices.empty());
    }
}

// While another process holds the mob temporary file, its save is live: the start leaves
// it alone; once that process is gone, a start finishes it.
TEST(KilledSave, ALiveSaveIsLeftToItself)
{
    ScratchDir dir;
    kill_between_renames();
    const std::string temp = first_named("0M" + std::string(TEMP_MARK));
    {
        HOLDER holder(temp);
        MEMORY m;
        m.quiet = true;
        finish_killed_saves(m, nullptr);
        EXPECT_TRUE(m.notices.empty());
        EXPECT_TRUE(fs::exists(temp));
        EXPECT_NE(first_named(PAIR_MARK), "");
        // Nor does a save of this process remove it.
        ASSERT_TRUE(save_marked(3));
        EXPECT_TRUE(fs::exists(temp));
    }
    MEMORY m;
    m.quiet = true;
    finish_killed_saves(m, nullptr);
    ASSERT_EQ(m.notices.size(), 1u);
    // The map file is another save's by now: what the stopped save wrote is kept.
    EXPECT_TRUE(contains(m.notices[0], "kept, untouched, in data/level/0M.unfinished")) << m.notices[0];
    EXPECT_EQ(read_text(kept_copy_path(MOB, 1, KEPT_UNFINISHED)), mob_text(2));
    EXPECT_EQ(on_disk().mob, 3);
}

//-----------------------------------------------------------------------------
// Temporary files of dead and live saves
//-----------------------------------------------------------------------------

// The dead saves' process ids are above any the system gives out.
TEST(StaleTemps, ADeadSavesGoALiveOnesStay)
{
    const std::string dead = temp_path(MOB, "99999999-1"), link = temp_path(MAP, "99999999-2");
    const struct {
        const char* when;
        bool        at_start;  // the start cleans up, else the next save
    } whens[] = {{"at the next save", false}, {"at the next start", true}};
    for (const auto& w : whens) {
        SCOPED_TRACE(w.when);
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        write_text(dead, "half a mob file");
        write_text(MAP + OLD_TEMP_MARK, "an older writer's half a map");
        write_text("precious.txt", "precious\n");
        fs::create_symlink("../../precious.txt", link);
        ATOMIC_FILE live;
        std::string reason;
        ASSERT_TRUE(live.open(MOB, LINKS::FOLLOW, reason, "live-1")) << reason;
        ASSERT_TRUE(live.write("a live save's mob file"));
        if (w.at_start) {
            MEMORY m;
            m.quiet = true;
            finish_killed_saves(m, nullptr);
            EXPECT_TRUE(m.notices.empty());
        } else {
            ASSERT_TRUE(save_marked(2));
        }
        EXPECT_FALSE(fs::exists(dead));
        EXPECT_FALSE(fs::exists(MAP + OLD_TEMP_MARK));
        EXPECT_TRUE(fs::is_symlink(link)) << "a link is never a save's temporary file";
        EXPECT_EQ(read_text("precious.txt"), "precious\n");
        EXPECT_TRUE(fs::exists(live.temp()));
        ASSERT_TRUE(live.commit(reason)) << reason;
        EXPECT_EQ(read_text(MOB), "a live save's mob file");
    }
}

// What a save may replace: files named as read are looked at again under the save lock,
// right before the renames; another program's version there stops the save with nothing
// replaced, while a touch, a rewrite with the same bytes or a file gone does not.
TEST(ExpectedFiles, ASaveStopsWhenAnExpectedFileIsAnotherNowAndOnlyThen)
{
    const struct {
        const char*           name;
        std::function<void()> meanwhile;  // what another program does after the files were read
        bool                  saved;
    } cases[] = {
        {"nothing", [] {}, true},
        {"the map file touched", [] { fs::last_write_time(MAP, fs::file_time_type::clock::now()); }, true},
        {"the mob file written again with the same bytes", [] { write_text(MOB, read_text(MOB)); }, true},
        {"the mob file removed", [] { fs::remove(MOB); }, true},
        {"the map file another pair's", [] { write_text(MAP, map_text(3)); }, false},
        {"the mob file rewritten in place", [] { write_text(MOB, mob_text(3)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        const std::string map_before = read_text(MAP);
        std::string mob_before;
        {
            EXPECT_AS_NOW expect({MAP, MOB});
            c.meanwhile();
            mob_before = fs::exists(MOB) ? read_text(MOB) : "";
            auto m = marked_world(2);
            EXPECT_EQ(m->save_level(MAP, MOB), c.saved) << m->save_error;
            if (!c.saved) {
                EXPECT_TRUE(contains(m->save_error, CHANGED_WHILE_SAVING)) << m->save_error;
                EXPECT_TRUE(contains(m->save_left, "as they were")) << m->save_left;
                EXPECT_NE(read_text(MAP), map_text(2)) << "nothing replaced";
                EXPECT_NE(read_text(MOB), mob_text(2));
                EXPECT_TRUE(leftovers().empty()) << leftovers().front();
            } else {
                // What it wrote is what it expects from here on: a second save goes through.
                EXPECT_TRUE(save_marked(4));
                EXPECT_EQ(on_disk().map, 4);
                EXPECT_EQ(on_disk().mob, 4);
            }
        }
        FILE_ID id;
        EXPECT_FALSE(expected_file(MAP, id)) << "forgotten with the scope";
        EXPECT_FALSE(expected_file(MOB, id));
    }

    // One file alone, as save_file writes it.
    ScratchDir dir;
    ASSERT_TRUE(save_marked(1));
    EXPECT_AS_NOW expect({MAP});
    write_text(MAP, map_text(3));
    SAVE_FAILURE failed;
    EXPECT_FALSE(save_file(MAP, map_text(2), nullptr, failed));
    EXPECT_TRUE(failed.changed);
    EXPECT_EQ(read_text(MAP), map_text(3));
}

// A save builds each text once and hashes what it wrote from its own bytes: a save that
// went through leaves its texts as the saved ones (the unsaved-changes test then finds
// none) and, for files a writer expects, the identity of each file as it now stands, so
// the next save's last look passes without a read. One that failed leaves both as they
// were. The large world has its mob text built by several threads.
TEST(PairSave, WhatASaveWroteIsTheSavedTextAndTheExpectedFiles)
{
    for (const size_t mobs : {size_t{3}, MEMORY::MOB_TEXT_SHARED_FROM + 1}) {
        SCOPED_TRACE(std::to_string(mobs) + " mobs");
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        auto m = marked_world(2);
        for (size_t i = 1; i < mobs; ++i) m->mobs[i % MAP_COUNT].push_back({3, static_cast<int>(i), -1});
        const Uint64 serial = m->saved.serial;
        {
            EXPECT_AS_NOW expect({MAP, MOB});
            ASSERT_TRUE(m->save_level(MAP, MOB)) << m->save_error;
            EXPECT_EQ(m->saved.serial, serial + 1);
            EXPECT_TRUE(m->saved.map == read_text(MAP));
            EXPECT_TRUE(m->saved.mob == read_text(MOB));
            EXPECT_FALSE(m->unsaved());
            for (const std::string& path : {MAP, MOB}) {
                FILE_ID id;
                ASSERT_TRUE(expected_file(path, id)) << path;
                const FILE_ID now = identify(path);
                EXPECT_EQ(id.hash, now.hash) << path;
                EXPECT_TRUE(id.stat == now.stat) << path;
            }
        }
        // A failed save: the mob file's place taken by a folder.
        m->mobs[0].front().x = 5;
        fs::remove(MOB);
        fs::create_directory(MOB);
        const SAVEDTEXT before = m->saved;
        EXPECT_FALSE(m->save_level(MAP, MOB));
        EXPECT_EQ(m->saved.serial, before.serial);
        EXPECT_TRUE(m->saved.mob == before.mob);
        EXPECT_TRUE(m->unsaved());
    }
}

// Memory that runs out part-way through a save is a failed save, told like any other: no
// abort, nothing replaced, no temporary file left. The allocation that fails here is the
// one of the hook before writing (the store keeps a file read short there, reading it
// whole), after the folder was made and before any temporary file.
TEST(PairSave, ASaveThatRunsOutOfMemoryFailsAndSaysSo)
{
    for (const bool pair : {true, false}) {
        SCOPED_TRACE(pair ? "a pair" : "one file");
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        const std::string map_before = read_text(MAP), mob_before = read_text(MOB);
        const BEFORE_WRITING out_of_memory = [](const std::string&, std::string&) -> bool { throw std::bad_alloc(); };
        SAVE_FAILURE failed;
        const bool saved = pair ? save_pair(MAP, map_text(2), MOB, mob_text(2), out_of_memory, failed)
                                : save_file(MAP, map_text(2), out_of_memory, failed);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(contains(failed.error, "data/level/0: not enough memory")) << failed.error;
        EXPECT_TRUE(contains(failed.left, "as they were") || contains(failed.left, "as it was")) << failed.left;
        EXPECT_EQ(read_text(MAP), map_before);
        EXPECT_EQ(read_text(MOB), mob_before);
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
}

// Memory that runs out while the texts are built (Ctrl+s, the recovery copy's thread) is a
// failed save, never an abort: nothing is written and the world stays.
TEST(PairSave, MemoryThatRunsOutWhileTheTextsAreBuiltIsAFailedSave)
{
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "the recovery copy's writer" : "Ctrl+s");
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        const std::string map_before = read_text(MAP), mob_before = read_text(MOB);
        MEMORY world;
        world.quiet = true;
        world.map[0].tile[3][3] = 7;
        after_building_texts = [] { throw std::bad_alloc(); };
        std::string error;
        bool saved = false;
        if (copy) {
            saved = write_copy_with_base(world, COPY_BASE{}, error);
        } else {
            saved = world.save_level(MAP, MOB);
            error = world.save_error;
        }
        after_building_texts = nullptr;
        EXPECT_FALSE(saved);
        EXPECT_TRUE(contains(error, "not enough memory for the save")) << error;
        EXPECT_EQ(world.map[0].tile[3][3], 7) << "the world stays";
        EXPECT_EQ(read_text(MAP), map_before);
        EXPECT_EQ(read_text(MOB), mob_before);
        EXPECT_FALSE(fs::exists(unsaved_map_file_path()));
        EXPECT_FALSE(fs::exists(copy_base_path()));
        EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
}

//-----------------------------------------------------------------------------
// The start touches only what is its own
//-----------------------------------------------------------------------------

// The user's files named like a save's leftovers stay, and a journal that names files
// other than the level files of its folder is refused: nothing it names is touched.
TEST(KilledSave, TheStartRemovesOnlyWhatItsOwnTagsProveAndRefusesAForgedJournal)
{
    ScratchDir dir;
    ASSERT_TRUE(save_marked(1));
    const std::vector<std::string> users = {"data/level/readme.tmp-draft", "data/level/0.tmp-backup",
                                            "data/level/0M.tmp-old", "data/level/readme.tmp",
                                            "data/level/notes.pair-old", "data/level/0.pair-draft"};
    for (const std::string& u : users) write_text(u, "the user's own");
    // A journal of this folder's name, naming files elsewhere.
    fs::create_directories("V");
    write_text("V/notes.tmp-99999999-7", "notes");
    write_text("V/precious.txt", "precious");
    write_text("V/precious.txt.tmp-99999999-7", "planted");
    const std::string forged = "data/level/0.pair-99999999-7";
    write_text(forged, "tirna level save\ntag 99999999-7\n7 0 " + fs::absolute("V/precious.txt").string() + "\n5 0 " +
                           fs::absolute("V/notes").string() + "\nwas 0 0\n");
    MEMORY m;
    m.quiet = true;
    finish_killed_saves(m, nullptr);
    for (const std::string& u : users) EXPECT_EQ(read_text(u), "the user's own") << u;
    EXPECT_EQ(read_text("V/notes.tmp-99999999-7"), "notes");
    EXPECT_EQ(read_text("V/precious.txt"), "precious");
    EXPECT_EQ(read_text("V/precious.txt.tmp-99999999-7"), "planted");
    EXPECT_TRUE(fs::exists(forged)) << "not this program's to remove";
    ASSERT_EQ(m.notices.size(), 1u);
    EXPECT_TRUE(contains(m.notices[0], "names files that are not the level files")) << m.notices[0];
    EXPECT_TRUE(contains(m.notices[0], "nothing it names was touched")) << m.notices[0];
    EXPECT_TRUE(contains(m.notices[0], "Move it out of data/level")) << "what to do with it: " << m.notices[0];
    EXPECT_EQ(on_disk().map, 1);
    EXPECT_EQ(on_disk().mob, 1);
}

// Only a temporary of a file this program writes in the level folder, with its tag's
// exact form, goes at the start; every other name that merely looks like one stays.
TEST(KilledSave, TheStartRemovesOnlyTheTemporariesOfItsOwnFiles)
{
    ScratchDir dir;
    ASSERT_TRUE(save_marked(1));
    const std::vector<std::string> users = {
        "notes.tmp-2024-05",      "readme.tmp-1-2",         "0.tmp-backup",        "0.tmp-2024-05",
        "0.tmp-01-2",             "0.tmp-1-2-3",            "0.tmp--2",            "0.tmp-1-",
        "0M.bak.tmp-99999999-3",  "0.theirs.tmp-99999999-3", "notes.pair-1.tmp-99999999-3",
        "0.unsaved.old.tmp-99999999-3", "level.tmp-99999999-3"};
    const std::vector<std::string> ours = {
        "0.tmp-99999999-3",          "0M.tmp-99999999-3",         "0.unsaved.tmp-99999999-4",
        "0M.unsaved.tmp-99999999-4", "0.unsaved.base.tmp-99999999-5", "0.corrupt.tmp-99999999-6",
        "lock.tmp-99999999-7",       "0.theirs.new.tmp-99999999-8", "0M.unfinished.new.tmp-99999999-8",
        "0.pair-99999999-9.tmp-99999999-9"};
    for (const auto* names : {&users, &ours})
        for (const std::string& n : *names) write_text("data/level/" + n, "bytes of " + n);
    MEMORY m;
    m.quiet = true;
    finish_killed_saves(m, nullptr);
    for (const std::string& n : users)
        EXPECT_EQ(read_text("data/level/" + n), "bytes of " + n) << n << ": the user's, and gone";
    for (const std::string& n : ours) EXPECT_FALSE(fs::exists("data/level/" + n)) << n << ": a leftover, and kept";
    EXPECT_EQ(on_disk().map, 1);
    EXPECT_EQ(on_disk().mob, 1);
}

// A save stopped between its renames whose tag names a process that lives now (a pid
// reused after a reboot, here this very process): the journal, under the save lock, says
// the save is over, and the start finishes it.
TEST(KilledSave, AStoppedSaveIsFinishedWhateverProcessItsTagNamesNow)
{
    ScratchDir dir;
    kill_between_renames();
    const std::string journal = first_named(PAIR_MARK);
    const std::string old_tag = journal.substr(journal.rfind(PAIR_MARK) + sizeof PAIR_MARK - 1);
    const std::string live_tag = std::to_string(getpid()) + "-999";
    fs::rename(temp_path(MOB, old_tag), temp_path(MOB, live_tag));
    std::string text = read_text(journal);
    text.replace(text.find("tag " + old_tag), 4 + old_tag.size(), "tag " + live_tag);
    write_text(journal_path(MAP, live_tag), text);
    fs::remove(journal);
    ASSERT_TRUE(made_by_live_process(temp_path(MOB, live_tag)));

    MEMORY m;
    m.quiet = true;
    finish_killed_saves(m, nullptr);
    EXPECT_EQ(on_disk().map, 2);
    EXPECT_EQ(on_disk().mob, 2) << "the pair finished";
    ASSERT_EQ(m.notices.size(), 1u);
    EXPECT_TRUE(contains(m.notices[0], "has been finished")) << m.notices[0];
    EXPECT_TRUE(leftovers().empty()) << leftovers().front();
}

// A save of one file cleans up after killed saves under the folder's save lock, as a pair
// save does: while another save holds it, nothing in the folder is touched.
TEST(StaleTemps, ASingleFileSaveCleansOnlyUnderTheSaveLock)
{
    ScratchDir dir;
    ASSERT_TRUE(save_marked(1));
    const std::string dead = temp_path(MAP, "99999999-3");
    write_text(dead, "half a map file");
    SAVE_LOCK other;
    std::string reason;
    ASSERT_TRUE(other.take(level_dir_path(), reason)) << reason;
    std::atomic<bool> done{false};
    SAVE_FAILURE failed;
    bool saved = false;
    std::thread saver([&] {
        saved = save_file(MAP, map_text(2), nullptr, failed);
        done = true;
    });
    // The saver runs at once; it must not get past the lock while the other save holds it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until && fs::exists(dead) && !done)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fs::exists(dead)) << "removed under another save's lock";
    EXPECT_FALSE(done);
    other.release();
    saver.join();
    EXPECT_TRUE(saved) << failed.error;
    EXPECT_EQ(read_text(MAP), map_text(2));
    EXPECT_FALSE(fs::exists(dead));
}

// The writers before temporary names were unique left "0.tmp" and "0M.tmp": a mob file's
// one alone is a pair's second half, kept and told; both together are a save that never
// took effect.
TEST(StaleTemps, AnOlderWritersLeftoversAreKeptOrRemoved)
{
    const struct {
        const char* name;
        bool        map_temp;  // "0.tmp" there too
        bool        kept;
    } cases[] = {{"the mob file's alone", false, true}, {"both", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ASSERT_TRUE(save_marked(1));
        write_text(MOB + OLD_TEMP_MARK, mob_text(2));
        if (c.map_temp) write_text(MAP + OLD_TEMP_MARK, map_text(2));
        MEMORY m;
        m.quiet = true;
        finish_killed_saves(m, nullptr);
        EXPECT_EQ(m.notices.size(), c.kept ? 1u : 0u);
        const std::string copy = kept_copy_path(MOB, 1, KEPT_UNFINISHED);
        EXPECT_EQ(fs::exists(copy) ? read_text(copy) : "", c.kept ? mob_text(2) : "");
        if (c.kept) {
            EXPECT_TRUE(contains(m.notices[0], "It was kept, untouched, in " + copy)) << m.notices[0];
        }
        EXPECT_EQ(leftovers(), std::vector<std::string>{});
        EXPECT_EQ(read_text(MOB), mob_text(1));
    }
}
