// The checked writer every output goes through (on its own and through the level saves,
// whose failures never cost the user the old file), the copies kept beside a level file,
// and the data folder's lock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "kept_copy.h"
#include "level_lock.h"
#include "memory.h"
#include "prog_support.h"
#include "support.h"
#include "wild_world.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Names in the scratch folder that look like temporary files of `target`.
std::vector<std::string> temps_of(const std::string& target)
{
    std::vector<std::string> found;
    const std::string prefix = fs::path(target).filename().string() + TEMP_MARK;
    for (const auto& e : fs::directory_iterator(fs::path(target).parent_path().empty() ? "." : fs::path(target).parent_path()))
        if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().string());
    return found;
}

}  // namespace

//-----------------------------------------------------------------------------
// The checked writer
//-----------------------------------------------------------------------------

// What stands at the name before the write, and what the write must leave.
TEST(AtomicFile, ReplacesWholeOrLeavesAsItWas)
{
    struct CASE {
        const char* name;
        const char* setup;    // "none", "file", "link", "dangling", "folder"
        LINKS       links;
        bool        written;  // the new bytes are at the name (or where the link leads)
    };
    const CASE cases[] = {
        {"new file", "none", LINKS::REPLACE, true},
        {"over a file", "file", LINKS::REPLACE, true},
        {"over a link, replaced", "link", LINKS::REPLACE, true},
        {"over a dangling link, replaced", "dangling", LINKS::REPLACE, true},
        {"over a link, followed", "link", LINKS::FOLLOW, true},
        {"over a dangling link, followed", "dangling", LINKS::FOLLOW, true},
        {"a folder is refused", "folder", LINKS::REPLACE, false},
        {"a folder is refused, followed", "folder", LINKS::FOLLOW, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string setup = c.setup;
        write_text("elsewhere", "theirs");
        if (setup == "file") write_text("out", "old");
        if (setup == "link") fs::create_symlink("elsewhere", "out");
        if (setup == "dangling") fs::create_symlink("nowhere", "out");
        if (setup == "folder") fs::create_directory("out");

        std::string reason;
        const bool ok = write_file_atomic("out", "new", c.links, reason);
        EXPECT_EQ(ok, c.written) << "reason: " << reason;
        EXPECT_TRUE(temps_of("out").empty());
        if (!c.written) {
            EXPECT_NE(reason.find("out: "), std::string::npos) << reason;
            EXPECT_TRUE(fs::is_directory("out"));
            continue;
        }
        const bool through = c.links == LINKS::FOLLOW && (setup == "link" || setup == "dangling");
        if (through) {
            EXPECT_TRUE(fs::is_symlink("out"));
            EXPECT_EQ(read_text(setup == "link" ? "elsewhere" : "nowhere"), "new");
        } else {
            EXPECT_FALSE(fs::is_symlink("out"));
            EXPECT_EQ(read_text("out"), "new");
            EXPECT_EQ(read_text("elsewhere"), "theirs");
            EXPECT_FALSE(fs::exists("nowhere"));
        }
    }
}

// A write that fails part-way (the file-size limit stands in for a full disk) leaves the
// old file and no temporary file, and says which file and why.
TEST(AtomicFile, FailedWriteKeepsTheOldFile)
{
    ScratchDir dir;
    write_text("out.png", "old picture");
    std::string reason;
    {
        FileSizeCap cap(4);
        EXPECT_FALSE(write_file_atomic("out.png", std::string(100, 'x'), LINKS::REPLACE, reason));
    }
    EXPECT_EQ(read_text("out.png"), "old picture");
    EXPECT_TRUE(temps_of("out.png").empty());
    EXPECT_NE(reason.find("out.png: writing "), std::string::npos) << reason;
}

TEST(AtomicFile, AbandonedOrDestroyedLeavesNothing)
{
    ScratchDir dir;
    write_text("f", "old");
    {
        ATOMIC_FILE file;
        std::string reason;
        ASSERT_TRUE(file.open("f", LINKS::REPLACE, reason)) << reason;
        file.write("new");
        ASSERT_TRUE(file.finish(reason)) << reason;
        EXPECT_TRUE(fs::exists(file.temp()));
    }
    EXPECT_EQ(read_text("f"), "old");
    EXPECT_TRUE(temps_of("f").empty());
}

// SDL's BMP writer goes back to fill in its header: the stream must let it.
TEST(AtomicFile, SdlStreamWritesAPicture)
{
    ScratchDir dir;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, 255));
    ATOMIC_FILE file;
    std::string reason;
    ASSERT_TRUE(file.open("p.bmp", LINKS::REPLACE, reason)) << reason;
    EXPECT_EQ(SDL_SaveBMP_RW(s, file.rwops(), 0), 0) << SDL_GetError();
    ASSERT_TRUE(file.commit(reason)) << reason;
    SDL_FreeSurface(s);
    SDL_Surface* back = SDL_LoadBMP("p.bmp");
    ASSERT_NE(back, nullptr) << SDL_GetError();
    EXPECT_EQ(back->w, 3);
    EXPECT_EQ(back->h, 2);
    SDL_FreeSurface(back);
}

// Only a temporary file that no live writer holds may be taken for a killed save's.
TEST(AtomicFile, StaleTempsAreTheUnheldOnes)
{
    ScratchDir dir;
    ATOMIC_FILE live;
    std::string reason;
    ASSERT_TRUE(live.open("f", LINKS::REPLACE, reason)) << reason;
    EXPECT_FALSE(is_stale_temp(live.temp()));

    write_text(temp_path("f", "99999999-1"), "a killed save's bytes");
    EXPECT_TRUE(is_stale_temp(temp_path("f", "99999999-1")));
    // A name like a temporary file's, but with no tag this program makes: the user's.
    for (const char* tag : {"draft", "backup", "1", "-1", "1-", "1-2-3", "12x-4"}) {
        write_text(temp_path("f", tag), "the user's");
        EXPECT_FALSE(is_stale_temp(temp_path("f", tag))) << tag;
    }

    fs::create_symlink("elsewhere", temp_path("f", "99999999-2"));
    EXPECT_FALSE(is_stale_temp(temp_path("f", "99999999-2")));
    EXPECT_FALSE(is_stale_temp(temp_path("f", "99999999-3")));

    // A writer in another process that died holding its file: the lock went with it.
    const pid_t child = fork();
    if (child == 0) {
        ATOMIC_FILE f;
        std::string r;
        f.open("g", LINKS::REPLACE, r, "99999999-4");
        f.write("half");
        _exit(0);  // no destructor: the file stays, as after a kill
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(is_stale_temp(temp_path("g", "99999999-4")));

    // A writer in another process between creating its file and locking it: the file is
    // there, unlocked, and still not another's to take.
    int made[2], go[2];
    ASSERT_EQ(pipe(made), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        const std::string name = temp_path("h", unique_temp_tag());
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
        char c = 0;
        (void)!::write(made[1], name.c_str(), name.size());
        (void)!::read(go[0], &c, 1);
        _exit(fd >= 0 ? 0 : 1);
    }
    char name[256] = {};
    ASSERT_GT(::read(made[0], name, sizeof name - 1), 0);
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_FALSE(is_stale_temp(name)) << "taken from a live writer before its lock";
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(is_stale_temp(name)) << "its writer is gone";
    for (int fd : {made[0], made[1], go[0], go[1]}) ::close(fd);
}

//-----------------------------------------------------------------------------
// Through the level saves: a write that fails never costs the user the old file
//-----------------------------------------------------------------------------

namespace {

std::unique_ptr<MEMORY> world() { return std::make_unique<MEMORY>(); }

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int debug_lines() { return static_cast<int>(lines_of(read_text("debug.txt")).size()); }


struct Save {
    const char* what;
    bool (MEMORY::*save)(std::string);
};
const Save savers[] = {{"save_map", &MEMORY::save_map}, {"save_mobs", &MEMORY::save_mobs}};

// A world whose map file and mob file are both well over 100 KB.
std::unique_ptr<MEMORY> big_world()
{
    auto m = world();
    fill_wild(*m, 21);
    for (int i = 0; i < 10000; ++i) m->mobs[i % MAP_COUNT].push_back({i % 11, i * 1000, -i * 1000});
    return m;
}

// The save fails; the file at `path` is what it was (or still missing), no temporary file
// is left beside it, and one line naming it went to stderr and one to the debug log.
void expect_failed_save(MEMORY& m, const Save& s, const std::string& path)
{
    SCOPED_TRACE(std::string(s.what) + " to " + path);
    const bool existed = fs::exists(path);
    const bool was_dir = fs::is_directory(path);
    const std::string before = existed && !was_dir ? read_text(path) : "";
    const int log_before = debug_lines();

    testing::internal::CaptureStderr();
    const bool ok = (m.*s.save)(path);
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(ok);
    EXPECT_EQ(fs::exists(path), existed);
    EXPECT_EQ(fs::is_directory(path), was_dir);
    if (existed && !was_dir) {
        EXPECT_TRUE(read_text(path) == before) << "the old file changed";
    }
    const fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();

    const std::vector<std::string> err_lines = lines_of(err);
    ASSERT_EQ(err_lines.size(), 1u) << err;
    EXPECT_NE(err_lines[0].find(path), std::string::npos) << err_lines[0];
    const std::vector<std::string> log_lines = lines_of(read_text("debug.txt"));
    ASSERT_EQ(static_cast<int>(log_lines.size()), log_before + 1);
    EXPECT_EQ(log_lines.back(), err_lines[0].substr(err_lines[0].find(' ') + 1)) << "the same line in both";
}

// A small RAM disk mounted for one test (needs root); unmounted when done.
class SmallDisk {
public:
    SmallDisk(const std::string& at, const char* size) : at_(at)
    {
        fs::create_directories(at);
        if (geteuid() == 0) mounted_ = mount("tmpfs", at.c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    std::string at_;
    bool mounted_ = false;
};

}  // namespace

TEST(FailingSave, WriteCutShortKeepsTheOldFile)
{
    ScratchDir dir;
    DEBUG log;
    auto m = big_world();
    m->debug = &log;
    write_text("data/level/0", "old map file\n");
    write_text("data/level/0M", "pnj(1,0,2,3);\n");
    write_text("debug.txt", "");
    FileSizeCap cap(16 * 1024);
    expect_failed_save(*m, savers[0], "data/level/0");
    expect_failed_save(*m, savers[1], "data/level/0M");
}

TEST(FailingSave, FullDiskKeepsTheOldFile)
{
    ScratchDir dir;
    SmallDisk disk("disk", "size=64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    DEBUG log;
    auto m = big_world();
    m->debug = &log;
    write_text("disk/0", "old map file\n");
    write_text("disk/0M", "pnj(1,0,2,3);\n");
    expect_failed_save(*m, savers[0], "disk/0");
    expect_failed_save(*m, savers[1], "disk/0M");

    auto small = world();  // a save that fits still works on the same disk
    small->mobs[3].push_back({1, 2, 3});
    EXPECT_TRUE(small->save_mobs("disk/0M"));
    EXPECT_EQ(read_text("disk/0M"), "pnj(1,48,2,3);\n");
}

TEST(FailingSave, RenameThatFailsOrAMissingFolderLeavesEverythingAsItWas)
{
    ScratchDir dir;
    DEBUG log;
    auto m = big_world();
    m->debug = &log;
    fs::create_directories("data/level/0/inside");  // the target is a folder: the rename fails
    fs::create_directories("data/level/0M/inside");
    for (const Save& s : savers) {
        expect_failed_save(*m, s, std::string("data/level/0") + (s.save == &MEMORY::save_mobs ? "M" : ""));
        expect_failed_save(*m, s, "nowhere/0");
    }
    EXPECT_TRUE(fs::is_directory("data/level/0/inside"));
    EXPECT_FALSE(fs::exists("nowhere"));

    m->debug = nullptr;  // without a log the line still reaches stderr
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m->save_map("nowhere/0"));
    EXPECT_EQ(lines_of(testing::internal::GetCapturedStderr()).size(), 1u);
}

// Runs the rest of a scope as another user when the tests run as root, so that file
// permissions apply; gives the effective user back at the end.
class AsOtherUser {
public:
    AsOtherUser()
    {
        if (geteuid() == 0) dropped_ = seteuid(65534) == 0;  // nobody
    }
    ~AsOtherUser()
    {
        if (dropped_ && seteuid(0) != 0) ADD_FAILURE() << "cannot return to root";
    }

private:
    bool dropped_ = false;
};

TEST(FailingSave, AReadOnlyLevelStaysAsItIs)
{
    ScratchDir dir;
    fs::create_directories("data/level");
    write_text("data/level/0", "read-only map file\n");
    write_text("data/level/0M", "pnj(1,0,2,3);\n");
    fs::permissions(".", fs::perms::all);  // the folder stays writable, for anyone
    fs::permissions("data", fs::perms::all);
    fs::permissions("data/level", fs::perms::all);
    fs::permissions("data/level/0", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions("data/level/0M", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    write_text("debug.txt", "");
    fs::permissions("debug.txt", fs::perms::all);
    DEBUG log;
    auto m = big_world();
    m->debug = &log;
    AsOtherUser user;
    for (const Save& s : savers)
        expect_failed_save(*m, s, std::string("data/level/0") + (s.save == &MEMORY::save_mobs ? "M" : ""));
}

TEST(LevelFiles, ASaveKeepsTheFilesPermissionsAndWritesThroughALink)
{
    ScratchDir dir;
    fs::create_directories("data/level");
    fs::create_directories("game");
    write_text("game/0", "the game's copy\n");
    fs::create_symlink("../../game/0", "data/level/0");
    write_text("data/level/0M", "old\n");
    const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions("data/level/0M", mode);
    auto m = world();
    m->map[4].bg = 3;
    m->mobs[1].push_back({2, 5, 6});
    ASSERT_TRUE(m->save_map("data/level/0"));
    ASSERT_TRUE(m->save_mobs("data/level/0M"));

    EXPECT_TRUE(fs::is_symlink("data/level/0")) << "the link stays a link";
    auto back = world();
    std::istringstream in(read_text("game/0"));
    back->read_maps(in);
    EXPECT_EQ(back->map[4].bg, 3) << "the linked file holds the save";
    EXPECT_FALSE(fs::exists("game/0.tmp"));
    EXPECT_EQ(fs::status("data/level/0M").permissions() & fs::perms::all, mode);
    EXPECT_EQ(read_text("data/level/0M"), "pnj(2,16,5,6);\n");
}

//-----------------------------------------------------------------------------
// The data folder's lock
//-----------------------------------------------------------------------------

TEST(LevelLock, OneHolderAtATimeAndNoneAfterItDiesAndNothingLeftBehind)
{
    ScratchDir dir;
    fs::create_directories("data/level");
    LOCK_HOLDER other;
    std::string reason;
    EXPECT_FALSE(lock_held_by_other("data", other));

    LEVEL_LOCK first;
    ASSERT_TRUE(first.acquire("data", "tirna-tools", other, reason)) << reason;
    ASSERT_TRUE(lock_held_by_other("data", other));
    EXPECT_EQ(other.pid, static_cast<long>(getpid()));
    EXPECT_EQ(other.program, "tirna-tools");
    EXPECT_NE(describe(other).find("tirna-tools (process "), std::string::npos) << describe(other);

    LEVEL_LOCK second;
    EXPECT_FALSE(second.acquire("data", "tirna import-tiled", other, reason));
    EXPECT_TRUE(reason.empty()) << reason;
    EXPECT_EQ(other.program, "tirna-tools");

    first.release();
    EXPECT_FALSE(fs::exists(lock_file_path("data"))) << "the holder's line goes with the holder";
    EXPECT_TRUE(fs::is_empty("data/level"));
    EXPECT_FALSE(lock_held_by_other("data", other));
    EXPECT_TRUE(second.acquire("data", "tirna import-tiled", other, reason)) << reason;
    second.release();

    // A holder killed while holding it leaves its line but not the lock: the next holder
    // writes over the line and removes it when it goes.
    const pid_t child = fork();
    if (child == 0) {
        LEVEL_LOCK l;
        LOCK_HOLDER o;
        std::string r;
        l.acquire("data", "killed", o, r);
        _exit(l.held() && fs::exists(lock_file_path("data")) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::exists(lock_file_path("data")));
    EXPECT_FALSE(lock_held_by_other("data", other)) << "a stale line is no holder";
    {
        LEVEL_LOCK after;
        EXPECT_TRUE(after.acquire("data", "tirna-tools", other, reason)) << reason;
        EXPECT_NE(read_text(lock_file_path("data")).find("tirna-tools"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty("data/level"));
}

// Whatever stands at the line's name, or is done to it, the lock holds: a second holder
// is refused and told who holds it, and what was planted there is never opened, written
// or removed.
TEST(LevelLock, NothingAtTheLockFilesNameLetsASecondHolderIn)
{
    const struct {
        const char*                                  name;
        std::function<void(const std::string& path)> plant;  // before the first holder
        bool                                         delete_line;  // the line removed while held
    } cases[] = {
        {"a link", [](const std::string& p) { fs::create_symlink("../../target", p); }, false},
        {"a folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, false},
        {"a fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
        {"a user's file", [](const std::string& p) { write_text(p, "my notes\n"); }, false},
        {"the line deleted while held", [](const std::string&) {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        fs::create_directories("data/level");
        write_text("target", "keep");
        const std::string path = lock_file_path("data");
        c.plant(path);
        const auto kind = fs::symlink_status(path).type();
        LEVEL_LOCK first;
        LOCK_HOLDER other;
        std::string reason;
        ASSERT_TRUE(first.acquire("data", "tirna-tools", other, reason)) << reason;
        if (c.delete_line) fs::remove(path);
        LEVEL_LOCK second;
        EXPECT_FALSE(second.acquire("data", "tirna import-tiled", other, reason));
        EXPECT_TRUE(reason.empty()) << "held, not unlockable: " << reason;
        EXPECT_EQ(other.pid, static_cast<long>(getpid())) << "the holder found all the same";
        EXPECT_TRUE(lock_held_by_other("data", other));
        first.release();
        EXPECT_EQ(read_text("target"), "keep");
        EXPECT_EQ(fs::symlink_status(path).type(), kind) << "what was planted stays as it was";
        if (std::string(c.name) == "a user's file") {
            EXPECT_EQ(read_text(path), "my notes\n");
        }
    }
}

//-----------------------------------------------------------------------------
// Copies kept beside a level file
//-----------------------------------------------------------------------------

// Copies kept beside a level file: the first free name, never over one in use, never the
// same bytes twice, and a refusal that says what to remove when no name is left.
TEST(KeptCopy, FirstFreeNameNeverTheSameBytesTwice)
{
    ScratchDir dir;
    write_text("0", "version one");
    KEPT kept;
    std::string reason;
    ASSERT_TRUE(keep_copy("0", KEPT_THEIRS, kept, reason)) << reason;
    EXPECT_EQ(kept.name, "0.theirs");
    EXPECT_FALSE(kept.again);

    ASSERT_TRUE(keep_copy("0", KEPT_THEIRS, kept, reason)) << reason;
    EXPECT_EQ(kept.name, "0.theirs");
    EXPECT_TRUE(kept.again);
    EXPECT_FALSE(fs::exists("0.theirs.2"));

    fs::create_directory("0.theirs.2");  // in use, whatever it is
    write_text("0", "version two");
    ASSERT_TRUE(keep_copy("0", KEPT_THEIRS, kept, reason)) << reason;
    EXPECT_EQ(kept.name, "0.theirs.3");
    EXPECT_EQ(read_text("0.theirs.3"), "version two");
    EXPECT_EQ(read_text("0.theirs"), "version one");
    EXPECT_TRUE(fs::is_directory("0.theirs.2"));

    ASSERT_TRUE(keep_copy("missing", KEPT_UNREAD, kept, reason)) << reason;
    EXPECT_TRUE(kept.name.empty());
    fs::create_directory("folder");
    EXPECT_FALSE(keep_copy("folder", KEPT_UNREAD, kept, reason));

    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(TEMP_MARK), std::string::npos) << e.path();
}

TEST(KeptCopy, NoFreeNameSaysWhatToRemove)
{
    ScratchDir dir;
    write_text("0M", "new");
    for (int n = 1; n <= KEPT_COPY_MAX; ++n) write_text(kept_copy_path("0M", n), "copy " + std::to_string(n));
    KEPT kept;
    std::string reason;
    EXPECT_FALSE(keep_copy("0M", KEPT_UNREAD, kept, reason));
    EXPECT_NE(reason.find("remove the oldest (0M.orig"), std::string::npos) << reason;
    EXPECT_NE(reason.find(". holds 1000 copies"), std::string::npos) << reason;
}
