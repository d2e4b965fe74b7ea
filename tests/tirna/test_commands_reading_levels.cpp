// The commands that read the level files: they finish a save that a kill stopped between
// its two files before they read, as the editor's start does (`tirna check` never checks,
// and `tirna export-tiled` never exports, one save's map file with another's mob file),
// and refuse a level file larger than any level by name, without reading it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "level_save.h"
#include "memory.h"
#include "support.h"
#include "tirna.h"

using namespace testsupport;

namespace {

// A world whose one mob stands at x = `marker`, with a tile on map 5.
std::unique_ptr<MEMORY> marked(int marker)
{
    auto m = std::make_unique<MEMORY>();
    m->quiet = true;
    m->map[5].tile[3][4] = 7;
    m->mobs[0].push_back({1, marker, 7});
    return m;
}

// Saves world 1, then world 2 in a child that a kill stops between the renames: the map
// file is world 2's (the same as world 1's here), the mob file still world 1's.
void stopped_between_renames()
{
    ASSERT_TRUE(marked(1)->save_level(map_file_path(), mob_file_path()));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv(STOP_BETWEEN_RENAMES_ENV, "1", 1);
        marked(2)->save_level(map_file_path(), mob_file_path());
        _exit(0);
    }
    int status = 0;
    for (int waited_ms = 0; waited_ms < 60000 && waitpid(child, &status, WNOHANG) != child; waited_ms += 2) usleep(2000);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KILLED_BETWEEN_RENAMES);
    ASSERT_EQ(read_text(mob_file_path()), marked(1)->level_text().mob);
}

int run_tirna(const std::vector<std::string>& args, std::string& err)
{
    std::vector<const char*> argv{"tirna"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = tirna_main(static_cast<int>(argv.size()), argv.data());
    testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return status;
}

}  // namespace

TEST(CommandsReadingLevels, CheckAndExportFinishTheSaveBeforeTheyRead)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"check"},
                                                std::vector<std::string>{"export-tiled", "out"}}) {
        SCOPED_TRACE(args[0]);
        ScratchDir dir;
        stopped_between_renames();
        std::string err;
        const int status = run_tirna(args, err);
        if (args[0] != "check") {  // the check finds the pictures missing here
            EXPECT_EQ(status, 0) << err;
        }
        EXPECT_NE(err.find("has been finished"), std::string::npos) << err;
        EXPECT_EQ(read_text(mob_file_path()), marked(2)->level_text().mob) << "the pair is the stopped save's, whole";
        for (const auto& e : fs::directory_iterator(level_dir_path()))
            EXPECT_EQ(e.path().filename().string().find(PAIR_MARK), std::string::npos) << e.path();
    }
}

// A level file far larger than any level (6 GB, sparse) is refused by name with its size,
// never read: the check says so, and the export writes nothing.
TEST(CommandsReadingLevels, CheckAndExportRefuseAHugeLevelFileByName)
{
    for (const std::string file : {"data/level/0", "data/level/0M"}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"check"},
                                                     std::vector<std::string>{"export-tiled", "out"}}) {
            SCOPED_TRACE(file + ", " + args[0]);
            ScratchDir dir;
            ASSERT_TRUE(marked(1)->save_level(map_file_path(), mob_file_path()));
            fs::resize_file(file, uintmax_t{6} << 30);
            std::string err;
            testing::internal::CaptureStdout();
            std::vector<const char*> argv{"tirna"};
            for (const std::string& a : args) argv.push_back(a.c_str());
            testing::internal::CaptureStderr();
            const int status = tirna_main(static_cast<int>(argv.size()), argv.data());
            err = testing::internal::GetCapturedStderr();
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_NE(status, 0);
            const std::string told = out + err;
            EXPECT_NE(told.find(file), std::string::npos) << told;
            EXPECT_NE(told.find("it is 6.0 GB"), std::string::npos) << told;
            if (args[0] == "check") {
                EXPECT_NE(told.find("file is there but cannot be read: it is 6.0 GB"), std::string::npos) << "taken for missing: " << told;
            }
            EXPECT_FALSE(fs::exists("out/map-000.tmx")) << "nothing exported";
            EXPECT_EQ(fs::file_size(file), uintmax_t{6} << 30);
        }
    }
}
