// The platform room as its callers rely on it: the picture listing, advisory locks, names
// that are never written through a link or over what stands there, the checks of a
// process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform.h"
#include "support.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

//-----------------------------------------------------------------------------
// Listing
//-----------------------------------------------------------------------------

TEST(PlatformListing, PicturesAreTheBmpNamesOfAnyCaseThatAreNoFolderInTheSystemsOrder)
{
    ScratchDir dir;
    fs::create_directories("pics/e.bmp");
    fs::create_directories("pics/target");
    struct CASE {
        const char* name;
        const char* link_to;  // null: a plain file
        bool        listed;
    };
    const CASE cases[] = {
        {"a.bmp", nullptr, true},        {"B.BMP", nullptr, true},      {"c.Bmp", nullptr, true},
        {".bmp", nullptr, true},         {"d.png", nullptr, false},     {"bmp", nullptr, false},
        {"x.bmp.txt", nullptr, false},   {"f.bmp", "target", false},    {"g.bmp", "a.bmp", true},
        {"h.bmp", "missing", true},
    };
    for (const CASE& c : cases) {
        const std::string path = std::string("pics/") + c.name;
        if (c.link_to) fs::create_symlink(c.link_to, path);
        else write_text(path, "x");
    }
    const std::vector<std::string> got = platform::picture_names("pics");
    for (const CASE& c : cases) {
        const bool listed = std::find(got.begin(), got.end(), c.name) != got.end();
        EXPECT_EQ(listed, c.listed) << c.name;
    }
    EXPECT_EQ(std::count(got.begin(), got.end(), "e.bmp"), 0) << "a folder is no picture";
    // The order is the system's own listing, as the pictures' numbers come from it.
    std::vector<std::string> system_order;
    for (const auto& e : fs::directory_iterator("pics")) {
        const std::string name = e.path().filename().string();
        if (std::find(got.begin(), got.end(), name) != got.end()) system_order.push_back(name);
    }
    EXPECT_EQ(got, system_order);
    EXPECT_TRUE(platform::picture_names("no such folder").empty());
}

//-----------------------------------------------------------------------------
// Locks
//-----------------------------------------------------------------------------

TEST(PlatformLocks, AFolderLockedThroughOneHandleIsBusyThroughAnotherUntilItCloses)
{
    ScratchDir dir;
    fs::create_directories("level");
    int err = 0;
    const int first = platform::open_folder("level", err), second = platform::open_folder("level", err);
    ASSERT_NE(first, platform::NO_FILE);
    ASSERT_NE(second, platform::NO_FILE);
    EXPECT_EQ(platform::lock(first, true, false, err), platform::LOCKED::TAKEN);
    EXPECT_EQ(platform::lock(second, true, false, err), platform::LOCKED::BUSY);
    EXPECT_EQ(platform::lock(second, false, false, err), platform::LOCKED::BUSY) << "a shared lock waits for it too";
    EXPECT_EQ(platform::lock_holder(second), platform::process_id()) << "the system names the holder";
    platform::close(first);
    EXPECT_EQ(platform::lock(second, false, false, err), platform::LOCKED::TAKEN) << "the lock went with its handle";
    EXPECT_EQ(platform::lock_holder(second), platform::process_id());
    platform::close(second);
    EXPECT_EQ(platform::open_folder("missing", err), platform::NO_FILE);
    EXPECT_TRUE(platform::is_missing(err));
}

//-----------------------------------------------------------------------------
// Names
//-----------------------------------------------------------------------------

TEST(PlatformNames, NothingIsWrittenOverWhatStandsThereOrThroughALink)
{
    ScratchDir dir;
    write_text("old", "old");
    write_text("new", "new");
    fs::create_symlink("elsewhere", "dangling");
    fs::create_symlink("old", "to-old");
    int err = 0;

    // A new file never takes a name in use, nor goes where a link at the name points.
    for (const char* taken : {"old", "dangling", "to-old"}) {
        err = 0;
        EXPECT_EQ(platform::create_new(taken, 0644, err), platform::NO_FILE) << taken;
        EXPECT_TRUE(platform::is_taken(err)) << taken << ": " << platform::system_words(err);
    }
    EXPECT_FALSE(fs::exists("elsewhere")) << "nothing was made where the link points";
    EXPECT_EQ(read_text("old"), "old");

    // A second name only where none stands; a replace takes the name whatever stood there.
    EXPECT_FALSE(platform::link_new("new", "old", err));
    EXPECT_TRUE(platform::is_taken(err));
    ASSERT_TRUE(platform::link_new("new", "also-new", err)) << platform::system_words(err);
    EXPECT_EQ(read_text("also-new"), "new");
    ASSERT_TRUE(platform::replace("new", "old", err)) << platform::system_words(err);
    EXPECT_EQ(read_text("old"), "new");
    EXPECT_FALSE(fs::exists("new"));

    // A reader that follows no link refuses one, and tells a missing name from the rest.
    EXPECT_EQ(platform::open_read("to-old", false, err), platform::NO_FILE);
    EXPECT_TRUE(platform::is_link_refused(err));
    EXPECT_EQ(platform::open_read("gone", false, err), platform::NO_FILE);
    EXPECT_TRUE(platform::is_missing(err));
    platform::STATUS st;
    ASSERT_TRUE(platform::status_of("to-old", false, st, err));
    EXPECT_EQ(st.kind, platform::KIND::LINK);
    ASSERT_TRUE(platform::status_of("to-old", true, st, err));
    EXPECT_EQ(st.kind, platform::KIND::FILE);
    EXPECT_EQ(st.size, 3u);
}

TEST(PlatformNames, TheEntriesOfADrivesRootAreNamedThroughIt)
{
    // A root's own path ends in its separator; an entry of it must be named with no second one.
    ScratchDir dir;
    const fs::path here = fs::absolute(".");
    const fs::path top = *here.relative_path().begin();
    int err = 0;
    const int root = platform::open_folder(here.root_path().string(), err);
    ASSERT_NE(root, platform::NO_FILE) << here.root_path().string();
    const std::vector<std::string> names = platform::names_at(root);
    EXPECT_NE(std::find(names.begin(), names.end(), top.string()), names.end()) << top.string() << " listed";
    const int child = platform::open_folder_at(root, top.string(), err);
    EXPECT_NE(child, platform::NO_FILE) << top.string() << " opened through the root";
    if (child != platform::NO_FILE) platform::close(child);
    platform::close(root);
}

TEST(PlatformNames, AFifoOpensWithoutWaitingAndReadsAsNoFile)
{
    ScratchDir dir;
    if (!make_fifo("pipe")) GTEST_SKIP() << "this system makes no fifos";
    int err = 0;
    const int fd = platform::open_read("pipe", true, err);  // would hang here if it waited for a writer
    ASSERT_NE(fd, platform::NO_FILE) << platform::system_words(err);
    platform::STATUS st;
    ASSERT_TRUE(platform::status_of_open(fd, st));
    EXPECT_EQ(st.kind, platform::KIND::FIFO);
    platform::close(fd);
}

//-----------------------------------------------------------------------------
// Processes
//-----------------------------------------------------------------------------

TEST(PlatformProcesses, OnlyARunningProcessIsAlive)
{
    EXPECT_TRUE(platform::process_alive(platform::process_id()));
    for (const long none : {0L, -1L, 999999999L}) EXPECT_FALSE(platform::process_alive(none)) << none;
    EXPECT_FALSE(platform::program_of(platform::process_id()).empty());
    EXPECT_EQ(platform::folder_of_process(platform::process_id()), fs::current_path().string());
}

}  // namespace
