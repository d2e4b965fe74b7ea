// An export stopped, raced or tampered with at each of its steps: killed anywhere, it
// never takes the user's files in OUT_DIR with it, and the next export puts right what it
// left; a map saved in OUT_DIR while it runs stops it; a link planted in its stage is
// never written through; OUT_DIR keeps its mode, owner and group.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "tiled_export_folder.h"
#include "tiled_fixture.h"

using namespace tiledtest;
namespace fs = std::filesystem;

namespace {

bool export_to(const MEMORY& world, const std::string& out, std::string& error, bool force = false)
{
    TILED_EXPORT result;
    return export_tiled(world, "data", out, result, error, force);
}

// The entries beside `folder` besides itself.
std::vector<std::string> beside(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::absolute(folder).parent_path()))
        if (e.path().filename() != folder.filename()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The stage an export is writing beside `folder`: ".<name>.tmp-*", or empty.
fs::path stage_beside(const fs::path& folder)
{
    for (const std::string& name : beside(folder))
        if (name.rfind("." + folder.filename().string() + ".tmp-", 0) == 0) return fs::absolute(folder).parent_path() / name;
    return {};
}

// A user's Tiled project, a folder of notes, a file inside a picture folder and a link:
// each with what it holds (a link: where it points).
const std::map<std::string, std::string> USERS = {
    {"project.tiled-project", "{\"folders\": [\".\"]}"},
    {"notes/old/a.txt", "notes"},
    {"map/mine.txt", "my own tile notes"},
    {"link", "-> project.tiled-project"},
};

void plant_users(const fs::path& out)
{
    for (const auto& [name, bytes] : USERS) {
        fs::create_directories((out / name).parent_path());
        if (bytes.rfind("-> ", 0) == 0) fs::create_symlink(bytes.substr(3), out / name);
        else write_text((out / name).string(), bytes);
    }
}

// What of the user's is missing or changed in `out`, one line each.
std::string users_missing(const fs::path& out)
{
    std::string missing;
    for (const auto& [name, bytes] : USERS) {
        const fs::path p = out / name;
        const std::string got = fs::is_symlink(p)           ? "-> " + fs::read_symlink(p).string()
                                : fs::is_regular_file(p)    ? read_text(p.string())
                                                            : std::string("(missing)");
        if (got != bytes) missing += name + ": got " + got + ", wanted " + bytes + "\n";
    }
    return missing;
}

struct ExportSteps : testing::Test {
    ScratchDir dir;
    std::unique_ptr<MEMORY> world = empty_world();
    void SetUp() override
    {
        write_pictures("data");
        scatter_tiles(*world, 5);
        world->mobs[7] = {{1, 64, 96}};
        write_level(*world, "data");
    }
    void TearDown() override { export_step_hook = nullptr; }
};

}  // namespace

// A kill at each step, into a folder an export left with the user's own files in it:
// they are there after the kill, and after the next export, which leaves nothing beside.
TEST_F(ExportSteps, AKillAtAnyStepNeverTakesTheUsersFiles)
{
    // Into the user's folder, the first export is forced past their map/ (no manifest says
    // whose it is).
    for (const char* step : EXPORT_STEPS) {
        for (const bool exported : {true, false}) {
            SCOPED_TRACE(std::string(step) + (exported ? ", over an export" : ", into the user's folder"));
            fs::remove_all("out");
            fs::create_directories("out");
            if (exported) export_ok(*world, "data", "out");
            plant_users("out");
            world->map[3].tile[0][0] = 1 + world->map[3].tile[0][0] % 50;  // a new export differs

            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const std::string at = step;
                export_step_hook = [at](const std::string& now) {
                    if (now == at) std::raise(SIGKILL);
                };
                std::string error;
                export_to(*world, "out", error, !exported);
                _exit(3);  // the step was never reached
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
            EXPECT_EQ(users_missing("out"), "") << "after the kill";

            std::string error;
            ASSERT_TRUE(export_to(*world, "out", error, !exported)) << error;
            EXPECT_EQ(users_missing("out"), "") << "after the next export";
            EXPECT_EQ(beside("out"), (std::vector<std::string>{"data"}));
        }
    }
}

// OUT_DIR changes between the first look and the swap, as Tiled saves a file (a new file
// renamed over the old): a file of the export changed is refused by name and nothing is
// swapped; a file of the user's that appears, or is saved, after the look goes along.
TEST_F(ExportSteps, WhatChangesInOutDirWhileTheExportRunsIsNeverLost)
{
    const auto tiled_save = [](const std::string& path, const std::string& bytes) {
        write_text(path + ".new", bytes);
        fs::rename(path + ".new", path);
    };
    const struct {
        const char* name;
        const char* step;     // where the change comes
        const char* file;     // in out
        const char* refusal;  // "" when the export goes through
    } cases[] = {
        {"a map saved before the swap", "written", "map-003.tmx", "out/map-003.tmx was changed while the export ran"},
        {"the manifest replaced", "written", "tirna-export.manifest", "tirna-export.manifest was changed while"},
        {"a picture copy saved", "written", "map/1/0.png", "out/map/1/0.png was changed while the export ran"},
        {"a project file of the user's saved before it is carried", "checked", "project.tiled-project", ""},
        {"a project file of the user's saved after it is carried", "carried", "project.tiled-project", ""},
        {"a note of the user's in a folder of theirs saved after it is carried", "carried", "notes/old/a.txt", ""},
        {"a new file of the user's", "carried", "late.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("out");
        export_ok(*world, "data", "out");
        plant_users("out");
        const std::string path = "out/" + std::string(c.file);
        const std::string saved = "saved by someone while the export ran";
        export_step_hook = [&](const std::string& now) {
            if (now == c.step) tiled_save(path, saved);
        };
        std::string error;
        const bool done = export_to(*world, "out", error);
        export_step_hook = nullptr;
        EXPECT_EQ(read_text(path), saved);
        EXPECT_EQ(beside("out"), (std::vector<std::string>{"data"}));
        if (*c.refusal) {
            EXPECT_FALSE(done);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_NE(error.find("nothing was swapped"), std::string::npos) << error;
            EXPECT_NE(error.find("tirna import-tiled out/world.world and export again, or export again with --force"),
                      std::string::npos) << error;
        } else {
            EXPECT_TRUE(done) << error;
        }
    }
}

// A link (or a folder) planted in the stage at a name the export is about to use: the
// export stops with the name, writes nothing through the link, and leaves OUT_DIR as it
// was. The stage is the export's own while it writes: mode 0700.
TEST_F(ExportSteps, ALinkPlantedInTheStageIsNeverWrittenThrough)
{
    for (const std::string planted : {"map", "character", "map/1", "map-000.tmx", "background"}) {
        SCOPED_TRACE(planted);
        fs::remove_all("out");
        fs::remove_all("victim");
        fs::create_directories("victim");
        write_text("victim/file", "the victim's");
        world->map[0].bg = 1;  // a stretched background goes out
        export_ok(*world, "data", "out");
        const std::string before = read_text("out/map-000.tmx");
        unsigned mode = 0;
        export_step_hook = [&](const std::string& now) {
            if (now != "begun") return;
            const fs::path stage = stage_beside("out");
            mode = static_cast<unsigned>(fs::status(stage).permissions()) & 0777;
            fs::create_directories((stage / planted).parent_path());
            fs::create_symlink(fs::absolute(planted == "map-000.tmx" ? "victim/file" : "victim"), stage / planted);
        };
        std::string error;
        EXPECT_FALSE(export_to(*world, "out", error, true));
        export_step_hook = nullptr;
        EXPECT_EQ(mode, 0700u);
        EXPECT_NE(error.find(planted), std::string::npos) << error;
        EXPECT_NE(error.find("out is as it was"), std::string::npos) << error;
        EXPECT_EQ(std::distance(fs::directory_iterator("victim"), fs::directory_iterator()), 1);
        EXPECT_EQ(read_text("victim/file"), "the victim's");
        EXPECT_EQ(read_text("out/map-000.tmx"), before);
        EXPECT_EQ(beside("out"), (std::vector<std::string>{"data", "victim"}));
    }
}

// OUT_DIR's mode, owner and group stay; a new OUT_DIR has the mode any new folder has.
TEST_F(ExportSteps, OutDirKeepsItsModeOwnerAndGroup)
{
    fs::create_directories("fresh-made");
    struct stat fresh;
    ASSERT_EQ(stat("fresh-made", &fresh), 0);
    std::string error;
    ASSERT_TRUE(export_to(*world, "out", error)) << error;
    struct stat st;
    ASSERT_EQ(stat("out", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, fresh.st_mode & 07777) << "a new OUT_DIR";

    const bool root = geteuid() == 0;
    const struct {
        unsigned mode;
        bool     chown;  // to another owner and group (as root only)
    } cases[] = {{02770, root}, {0700, false}, {0755, root}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(chmod("out", c.mode), 0);
        const uid_t uid = c.chown ? 4321 : geteuid();
        const gid_t gid = c.chown ? 4322 : getegid();
        if (c.chown) {
            ASSERT_EQ(chown("out", uid, gid), 0);
        }
        ASSERT_EQ(chmod("out", c.mode), 0);  // chown clears the set-group bit
        ASSERT_TRUE(export_to(*world, "out", error)) << error;
        ASSERT_EQ(stat("out", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        ASSERT_EQ(chown("out", geteuid(), getegid()), 0);
    }
}

// A mount point cannot be replaced by a rename: refused before anything is written, on
// either disk; one inside OUT_DIR stops the export before the swap.
TEST_F(ExportSteps, AMountPointIsRefusedBeforeAnythingIsWritten)
{
    fs::create_directories("disk");
    if (geteuid() != 0 || std::system(("mount -t tmpfs -o size=8m tirna-test " + fs::absolute("disk").string() + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no file system can be mounted here";
    std::string error;
    const bool done = export_to(*world, "disk", error);
    const std::vector<std::string> left = beside("disk");
    const bool empty = fs::is_empty("disk");
    std::system(("umount " + fs::absolute("disk").string()).c_str());
    EXPECT_FALSE(done);
    EXPECT_NE(error.find("disk is a mount point"), std::string::npos) << error;
    EXPECT_TRUE(empty);
    EXPECT_EQ(left, (std::vector<std::string>{"data"}));
    ASSERT_TRUE(export_to(*world, "disk/tiled", error)) << "a folder inside it goes: " << error;

    // A disk mounted inside OUT_DIR: the export stops before the swap, the disk as it was.
    fs::create_directories("disk/tiled/usb");
    ASSERT_EQ(std::system(("mount -t tmpfs -o size=8m tirna-test " + fs::absolute("disk/tiled/usb").string()).c_str()), 0);
    write_text("disk/tiled/usb/photo.txt", "on the other disk");
    const bool over = export_to(*world, "disk/tiled", error);
    const std::string kept = read_text("disk/tiled/usb/photo.txt");
    std::system(("umount " + fs::absolute("disk/tiled/usb").string()).c_str());
    EXPECT_FALSE(over);
    EXPECT_NE(error.find("disk/tiled/usb is a mount point"), std::string::npos) << error;
    EXPECT_EQ(kept, "on the other disk");
}

// A map saved over the old export's (as Tiled saves: a new file renamed over it) at any
// moment from the last look to the swap is never removed as the old export's own: the
// export refuses, or the saved map is kept beside and said. Whatever the moment, the
// saved bytes are somewhere.
TEST_F(ExportSteps, AMapSavedAfterTheLastLookIsNeverRemovedAsTheExportsOwn)
{
    for (const char* step : {"looked", "checked", "carried", "swapped"}) {
        SCOPED_TRACE(step);
        for (const std::string& name : beside("out"))
            if (name != "data") fs::remove_all(name);
        fs::remove_all("out");
        export_ok(*world, "data", "out");
        world->map[3].tile[0][0] = 1 + world->map[3].tile[0][0] % 50;
        const std::string saved = "<map>saved in Tiled while the export ran</map>";
        export_step_hook = [&](const std::string& now) {
            if (now != step) return;
            write_text("out/map-003.tmx.new", saved);
            fs::rename("out/map-003.tmx.new", "out/map-003.tmx");
        };
        TILED_EXPORT result;
        std::string error;
        const bool done = export_tiled(*world, "data", "out", result, error, false);
        export_step_hook = nullptr;
        std::string said = error;
        for (const std::string& note : result.notes) said += "\n" + note;
        bool found = fs::exists("out/map-003.tmx") && read_text("out/map-003.tmx") == saved;
        for (const std::string& name : beside("out"))
            if (fs::exists(name + "/map-003.tmx") && read_text(name + "/map-003.tmx") == saved) found = true;
        EXPECT_TRUE(found) << "the saved map is nowhere; " << (done ? "done: " : "refused: ") << said;
        // After the swap it is a save over the new export, which the next export sees.
        if (std::string(step) != "swapped") {
            EXPECT_NE(said.find("map-003.tmx"), std::string::npos) << said;
            EXPECT_NE(said.find("this copy is the newer: move what you want to keep into out"), std::string::npos) << said;
        }
    }
}

// An entry planted in the stage at a name the export never writes (a link, a plain file,
// at the top or in a folder of the export's) is refused by name, never carried into
// OUT_DIR or listed in its manifest: nothing is swapped, and the next export goes as if
// it had never been.
TEST_F(ExportSteps, AnEntryPlantedInTheStageAtANameOfNoneIsRefused)
{
    export_ok(*world, "data", "out");
    const std::string manifest = read_text("out/tirna-export.manifest");
    for (const char* step : {"begun", "written", "carried"}) {
        for (const char* name : {"zzz", "map/zzz"}) {
            for (const bool link : {true, false}) {
                SCOPED_TRACE(std::string(step) + ", " + name + (link ? ", a link" : ", a file"));
                export_step_hook = [&](const std::string& now) {
                    if (now != step) return;
                    const fs::path at = stage_beside("out") / name;
                    fs::create_directories(at.parent_path());
                    if (link) fs::create_symlink("/", at);
                    else write_text(at.string(), "planted");
                };
                std::string error;
                EXPECT_FALSE(export_to(*world, "out", error, true));
                export_step_hook = nullptr;
                EXPECT_NE(error.find(std::string("/") + name + " was not made by this export"), std::string::npos) << error;
                EXPECT_NE(error.find("nothing was swapped"), std::string::npos) << error;
                EXPECT_FALSE(fs::exists(fs::symlink_status(std::string("out/") + name)));
                EXPECT_EQ(read_text("out/tirna-export.manifest"), manifest);
                EXPECT_EQ(beside("out"), (std::vector<std::string>{"data"}));
            }
        }
    }
    std::string error;
    EXPECT_TRUE(export_to(*world, "out", error)) << "without --force: " << error;
}

// A temporary file of the user's (Tiled's own, as it saves) there when OUT_DIR is listed
// and gone before it is carried: gone, nothing to keep, never a failure.
TEST_F(ExportSteps, AnEntryOfTheUsersThatGoesWhileTheExportRunsIsNoFailure)
{
    for (const char* name : {".tsave", "notes/old/.tsave", "map/.tsave", "notes"}) {
        SCOPED_TRACE(name);
        fs::remove_all("out");
        export_ok(*world, "data", "out");
        plant_users("out");
        write_text(std::string("out/") + name + (std::string(name) == "notes" ? "/old/b.txt" : ""), "Tiled's temporary");
        export_step_hook = [&](const std::string& now) {
            if (now == "checked") fs::remove_all(std::string("out/") + name);
        };
        std::string error;
        EXPECT_TRUE(export_to(*world, "out", error)) << error;
        export_step_hook = nullptr;
        EXPECT_FALSE(fs::exists(fs::symlink_status(std::string("out/") + name)));
        EXPECT_EQ(beside("out"), (std::vector<std::string>{"data"}));
    }
}

// In a group folder (set-group bit), every folder and file the export makes has the
// folder's group, and every folder the bit, as if made in OUT_DIR itself.
TEST_F(ExportSteps, InAGroupFolderEverythingTheExportMakesHasItsGroup)
{
    gid_t group = 4322;  // root may give any
    if (geteuid() != 0) {
        gid_t groups[256];
        const int n = getgroups(256, groups);
        group = getegid();
        for (int i = 0; i < n; ++i)
            if (groups[i] != getegid()) group = groups[i];
        if (group == getegid()) GTEST_SKIP() << "this process has no other group";
    }
    world->map[0].bg = 1;
    export_ok(*world, "data", "out");
    ASSERT_EQ(chown("out", geteuid(), group), 0);
    ASSERT_EQ(chmod("out", 02770), 0);
    world->map[3].tile[0][0] = 1 + world->map[3].tile[0][0] % 50;
    std::string error;
    ASSERT_TRUE(export_to(*world, "out", error)) << error;
    std::string wrong;
    int looked = 0;
    for (const auto& e : fs::recursive_directory_iterator("out")) {
        struct stat st;
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        ++looked;
        if (st.st_gid != group) wrong += e.path().string() + ": group " + std::to_string(st.st_gid) + "\n";
        if (S_ISDIR(st.st_mode) && !(st.st_mode & S_ISGID)) wrong += e.path().string() + ": no set-group bit\n";
    }
    EXPECT_GT(looked, 5);
    EXPECT_EQ(wrong, "");
    ASSERT_EQ(chown("out", geteuid(), getegid()), 0);
}
