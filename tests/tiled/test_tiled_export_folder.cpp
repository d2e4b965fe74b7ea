// An export into a folder that may hold anything: links planted at its files and folders,
// a disk that fills part-way, a folder that cannot be written, maps edited in Tiled since
// the last export. The level files and whatever the links lead to keep their bytes, and
// OUT_DIR is the old export or the new one, never a mix.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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

// Every entry under `folder` with its bytes, or where a link there points; links are not
// followed.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    if (!fs::exists(fs::symlink_status(folder))) return out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(folder).generic_string();
        if (it->is_symlink()) out[name] = "link to " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) out[name] = read_text(it->path().string());
        else out[name] = "folder";
    }
    return out;
}

// The entries beside `folder` besides itself: what a failed export might leave.
std::vector<std::string> beside(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::absolute(folder).parent_path()))
        if (e.path().filename() != folder.filename()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool export_to(const MEMORY& world, const std::string& out, std::string& error, bool force = false)
{
    TILED_EXPORT result;
    return export_tiled(world, "data", out, result, error, force);
}

struct ExportFolder : testing::Test {
    ScratchDir dir;
    std::unique_ptr<MEMORY> world = empty_world();
    void SetUp() override
    {
        write_pictures("data");
        scatter_tiles(*world, 3);
        world->mobs[7] = {{1, 64, 96}};
        write_level(*world, "data");
    }
    std::string level() { return read_text("data/level/0") + "|" + read_text("data/level/0M"); }
};

}  // namespace

TEST_F(ExportFolder, LinksPlantedAtItsFilesAreReplacedAndNeverFollowed)
{
    export_ok(*world, "data", "out");
    const std::string before = level();
    write_text("victim", "someone's file");
    fs::remove("out/map-000.tmx");
    fs::create_symlink("../data/level/0", "out/map-000.tmx");
    fs::remove("out/world.world");
    fs::create_symlink("../data/level/0M", "out/world.world");
    fs::remove("out/tiles.tsx");
    fs::create_symlink("../nowhere/tiles.tsx", "out/tiles.tsx");
    fs::create_symlink("../victim", "out/notes.txt");  // the user's own link, not a file of the export

    std::string error;
    ASSERT_FALSE(export_to(*world, "out", error)) << "links stand where the export's files were";
    EXPECT_NE(error.find("out/map-000.tmx, out/tiles.tsx, out/world.world were changed"), std::string::npos) << error;
    ASSERT_TRUE(export_to(*world, "out", error, true)) << error;
    for (const char* file : {"out/map-000.tmx", "out/world.world", "out/tiles.tsx"})
        EXPECT_FALSE(fs::is_symlink(file)) << file;
    EXPECT_TRUE(fs::is_symlink("out/notes.txt")) << "the user's entry goes along with the new export";
    EXPECT_EQ(level(), before);
    EXPECT_EQ(read_text("victim"), "someone's file");
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_EQ(beside("out"), (std::vector<std::string>{"data", "victim"}));
}

// A folder named as an export's beside OUT_DIR that no export is writing, and that is not
// a stage (the kills of tiled_export_steps leave those): what in it OUT_DIR lacks goes
// into OUT_DIR, what OUT_DIR holds the same goes, the rest stays, told. A live export's
// folder (locked, or made by a running process that has not locked it yet), and the
// user's own, stay untouched. The dead ones' process ids are above any the system gives out.
TEST_F(ExportFolder, AFolderAKilledExportLeftIsEmptiedBackAndALiveOnesStays)
{
    export_ok(*world, "data", "out");
    const std::string unlocked = ".out.tmp-" + std::to_string(getpid()) + "-999";
    for (const std::string left : {".out.tmp-99999999-1", ".out.tmp-live", ".outside", unlocked.c_str()}) {
        fs::create_directories(left + "/map");
        write_text(left + "/map-000.tmx", "half an export");
        write_text(left + "/map/notes.txt", "the user's, moved here by an older export");
        fs::copy_file("out/world.world", left + "/world.world");
    }
    const int live = ::open(".out.tmp-live", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);
    TILED_EXPORT result;
    std::string error;
    EXPECT_TRUE(export_tiled(*world, "data", "out", result, error)) << error;
    ::close(live);
    std::vector<std::string> stay = {".out.tmp-99999999-1", ".out.tmp-live", ".outside", unlocked, "data"};
    std::sort(stay.begin(), stay.end());
    EXPECT_EQ(beside("out"), stay);
    EXPECT_EQ(read_text("out/map/notes.txt"), "the user's, moved here by an older export");
    EXPECT_EQ(snapshot(".out.tmp-99999999-1"), (std::map<std::string, std::string>{{"map-000.tmx", "half an export"}}));
    ASSERT_EQ(result.notes.size(), 2u);
    EXPECT_NE(result.notes[0].find("out/map/notes.txt came back from"), std::string::npos) << result.notes[0];
    EXPECT_NE(result.notes[1].find(".out.tmp-99999999-1 is kept: it holds map-000.tmx, other copies of what"),
              std::string::npos) << result.notes[1];
    for (const std::string left : {".out.tmp-live", ".outside", unlocked.c_str()})
        EXPECT_EQ(read_text(left + "/map/notes.txt"), "the user's, moved here by an older export") << left;
}

TEST_F(ExportFolder, APictureFolderThatIsALinkIsRefusedAndOutDirThatIsOneIsFollowed)
{
    for (const std::string sub : {"map", "character", "background"}) {
        SCOPED_TRACE(sub);
        fs::remove_all("out");
        fs::remove_all("elsewhere");
        fs::create_directories("out");
        fs::create_directories("elsewhere");
        write_text("elsewhere/0.bmp", "not ours");
        fs::create_symlink("../elsewhere", "out/" + sub);
        const auto before = snapshot("out");
        std::string error;
        EXPECT_FALSE(export_to(*world, "out", error, true));
        EXPECT_NE(error.find("out/" + sub + " is a link"), std::string::npos) << error;
        EXPECT_EQ(snapshot("out"), before);
        EXPECT_EQ(snapshot("elsewhere"), (std::map<std::string, std::string>{{"0.bmp", "not ours"}}));
    }
    fs::remove_all("out");
    fs::create_directories("real");
    fs::create_symlink("real", "out");
    std::string error;
    ASSERT_TRUE(export_to(*world, "out", error)) << error;
    EXPECT_TRUE(fs::is_symlink("out"));
    EXPECT_TRUE(fs::exists("real/map-255.tmx"));
    fs::remove("out");
    fs::create_symlink("gone", "out");
    EXPECT_FALSE(export_to(*world, "out", error));
    EXPECT_NE(error.find("a link to nothing"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists("gone"));
    fs::current_path("real");
    EXPECT_FALSE(export_to(*world, ".", error));
    EXPECT_NE(error.find(". is the working folder"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists("map-255.tmx"));
    fs::current_path("..");
}

// The disk fills after the first pictures: neither the old export nor the level files
// change, and nothing is left beside OUT_DIR.
TEST_F(ExportFolder, AFullDiskLeavesTheOldExportWhole)
{
    export_ok(*empty_world(), "data", "out");
    write_text("out/notes.txt", "the user's notes");
    const auto before = snapshot("out");
    const std::string level_before = level();
    std::string error;
    {
        FileSizeCap full(3000);  // the keyed tiles fit, a map does not
        EXPECT_FALSE(export_to(*world, "out", error));
    }
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_NE(error.find("out is as it was"), std::string::npos) << error;
    EXPECT_TRUE(snapshot("out") == before) << "out changed";
    EXPECT_EQ(level(), level_before);
    EXPECT_EQ(beside("out"), (std::vector<std::string>{"data"}));

    ASSERT_TRUE(export_to(*world, "out", error)) << error;
    EXPECT_EQ(read_text("out/notes.txt"), "the user's notes");
    EXPECT_NE(snapshot("out"), before);
}

// A folder that nobody may change while it lives: its permission bits, or as root (whom
// they do not stop) the file system's immutable flag where it has one.
class Unwritable {
public:
    explicit Unwritable(const fs::path& folder) : folder_(folder)
    {
        if (geteuid() != 0) {
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
            ok_ = true;
            return;
        }
        ok_ = immutable(true);
    }
    ~Unwritable()
    {
        if (geteuid() != 0) fs::permissions(folder_, fs::perms::owner_all);
        else if (ok_) immutable(false);
    }
    bool ok() const { return ok_; }

private:
    bool immutable(bool on)
    {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    fs::path folder_;
    bool     ok_ = false;
};

// Where the new export cannot be made, and where the old one cannot be moved out of the
// way: each is told, and the old export stays as it was.
TEST_F(ExportFolder, AFolderThatCannotBeWrittenIsToldAndKept)
{
    fs::create_directories("parent");
    export_ok(*empty_world(), "data", "parent/out");
    write_text("parent/out/notes.txt", "the user's notes");
    const auto before = snapshot("parent");
    for (const char* locked : {"parent", "parent/out"}) {
        SCOPED_TRACE(locked);
        std::string error;
        {
            Unwritable guard(locked);
            if (!guard.ok()) GTEST_SKIP() << "as root, and this file system has no immutable flag: nothing stops a write";
            EXPECT_FALSE(export_to(*world, "parent/out", error));
        }
        EXPECT_TRUE(error.find("Permission denied") != std::string::npos ||
                    error.find("Operation not permitted") != std::string::npos) << error;
        EXPECT_TRUE(snapshot("parent") == before) << "parent changed";
    }
}

// A map saved in Tiled since the export, or a picture copy painted over, is not written
// over unseen; --force does.
TEST_F(ExportFolder, MapsEditedSinceTheExportAreNamedAndForceWritesOverThem)
{
    export_ok(*world, "data", "out");
    const std::string exported = read_text("out/map-003.tmx");
    write_text("out/map-003.tmx", exported + "<!-- saved by Tiled -->");
    std::string error;
    EXPECT_FALSE(export_to(*world, "out", error));
    EXPECT_NE(error.find("out/map-003.tmx was changed since the export (edited in Tiled?): bring it back first"),
              std::string::npos) << error;
    EXPECT_NE(error.find("--force to write over it;"), std::string::npos) << error;
    write_text("out/mobs.tsx", read_text("out/mobs.tsx") + " ");
    const auto before = snapshot("out");
    EXPECT_FALSE(export_to(*world, "out", error));
    EXPECT_NE(error.find("bring them back first"), std::string::npos) << error;
    EXPECT_NE(error.find("out/map-003.tmx, out/mobs.tsx were changed"), std::string::npos) << error;
    EXPECT_NE(error.find("tirna import-tiled out/world.world"), std::string::npos) << error;
    EXPECT_TRUE(snapshot("out") == before);

    ASSERT_TRUE(export_to(*world, "out", error, true)) << error;
    EXPECT_EQ(read_text("out/map-003.tmx"), exported);
    ASSERT_TRUE(export_to(*world, "out", error)) << "an export as it was written goes again: " << error;

    // A picture copy painted over in OUT_DIR: refused like a map, the data folder's named.
    const std::string copy = read_text("out/map/1/0.png");
    write_text("out/map/1/0.png", copy + "painted");
    EXPECT_FALSE(export_to(*world, "out", error));
    EXPECT_NE(error.find("out/map/1/0.png was changed since the export: the export's picture copies are made from "
                         "the data folder's pictures, so edit those instead"),
              std::string::npos) << error;
    EXPECT_EQ(read_text("out/map/1/0.png"), copy + "painted");
    ASSERT_TRUE(export_to(*world, "out", error, true)) << error;
    EXPECT_EQ(read_text("out/map/1/0.png"), copy);

    // .tmx files and no manifest: maps of someone's, as far as the export can tell.
    fs::remove("out/" + std::string(TILED_MANIFEST));
    EXPECT_FALSE(export_to(*world, "out", error));
    EXPECT_NE(error.find("out holds no tirna-export.manifest of an export, so out/"), std::string::npos) << error;
    EXPECT_TRUE(export_to(*world, "out", error, true)) << error;
    EXPECT_TRUE(fs::exists("out/" + std::string(TILED_MANIFEST)));
}

// The manifest lists every file the export wrote with the hash of its bytes on disk, the
// pictures and a map big enough to be hashed while the next one is made among them.
TEST_F(ExportFolder, TheManifestListsEveryFileWithTheHashOfItsBytes)
{
    for (int i = 0; i < 3000; ++i) world->mobs[200].push_back({i % MOB_TYPES, i % 600, i % 440});
    export_ok(*world, "data", "out");
    ASSERT_GT(read_text("out/map-200.tmx").size(), 256u * 1024) << "the map is not one hashed aside";
    std::map<std::string, std::string> listed;
    ASSERT_TRUE(parse_manifest(read_text("out/" + std::string(TILED_MANIFEST)), listed));
    std::map<std::string, std::string> on_disk = snapshot("out");
    on_disk.erase(TILED_MANIFEST);
    for (auto it = on_disk.begin(); it != on_disk.end();)
        it = it->second == "folder" ? on_disk.erase(it) : std::next(it);
    ASSERT_EQ(listed.size(), on_disk.size());
    for (const auto& [name, bytes] : on_disk) EXPECT_EQ(listed[name], content_hash(bytes)) << name;
    EXPECT_TRUE(listed.count("map/1/0.png") && listed.count("map-200.tmx") && listed.count("world.world"));
    std::string error;
    EXPECT_TRUE(export_to(*world, "out", error)) << "an export as it was written goes again: " << error;
}

// What the user keeps at the export's names, or inside its picture folders, is theirs:
// carried into the new export, or refused by name where the new export writes; --force
// writes over the export's own names only.
TEST_F(ExportFolder, TheUsersOwnFilesAtTheExportsNamesAreKeptOrRefusedNeverDropped)
{
    const struct {
        const char*                                      name;
        bool                                             exported;  // an export with its manifest there first
        std::vector<std::pair<std::string, std::string>> planted;   // the user's files, with their bytes
        const char*                                      unlisted;  // taken out of the manifest; "" for none
        const char*                                      refusal;   // without --force; "" when it goes through
        std::vector<std::string>                         replaced;  // planted files the forced export writes over
    } cases[] = {
        {"no manifest: anything at an export name is refused, the rest kept under --force",
         false,
         {{"out/map/my_notes.txt", "notes"}, {"out/character/hero.png", "hero"}, {"out/world.world", "my world"},
          {"out/notes.txt", "top"}},
         "",
         "so out/character, out/map, out/world.world are the user's own",
         {"out/world.world"}},
        {"a manifest: the user's files inside the picture folders go along",
         true,
         {{"out/map/my_notes.txt", "notes"}, {"out/character/hero.png", "hero"}, {"out/background/sketch.bmp", "s"},
          {"out/map/1/extra.txt", "x"}, {"out/sketches/a.txt", "a"}},
         "",
         "",
         {}},
        {"a manifest that does not list a file the new export writes",
         true,
         {{"out/map/1/0.png", "my own tile"}, {"out/map/my_notes.txt", "notes"}},
         "map/1/0.png",
         "out/map/1/0.png is not a file of the export its manifest lists",
         {"out/map/1/0.png"}},
        {"a file of the user's where the export has a folder",
         true,
         {{"out/map/2", "a file, not a folder"}},
         "map/2/0.png",
         "out/map/2 is not a file of the export",
         {"out/map/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("out");
        if (c.exported) export_ok(*world, "data", "out");
        if (*c.unlisted) {
            std::map<std::string, std::string> listed;
            ASSERT_TRUE(parse_manifest(read_text("out/" + std::string(TILED_MANIFEST)), listed));
            ASSERT_EQ(listed.erase(c.unlisted), 1u) << "the export lists its pictures";
            write_text("out/" + std::string(TILED_MANIFEST), manifest_text(listed));
        }
        for (const auto& [path, bytes] : c.planted) {
            fs::remove_all(path);
            fs::create_directories(fs::path(path).parent_path());
            write_text(path, bytes);
        }
        const auto before = snapshot("out");
        std::string error;
        if (*c.refusal) {
            EXPECT_FALSE(export_to(*world, "out", error));
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_NE(error.find("--force"), std::string::npos) << error;
            EXPECT_TRUE(snapshot("out") == before) << "out changed";
        }
        ASSERT_TRUE(export_to(*world, "out", error, *c.refusal != '\0')) << error;
        for (const auto& [path, bytes] : c.planted) {
            const bool replaced = std::count(c.replaced.begin(), c.replaced.end(), path) > 0;
            ASSERT_TRUE(fs::exists(path)) << path;
            if (replaced) EXPECT_TRUE(fs::is_directory(path) || read_text(path) != bytes) << path;
            else EXPECT_EQ(read_text(path), bytes) << path;
        }
        EXPECT_TRUE(fs::exists("out/map-255.tmx"));
        ASSERT_TRUE(export_to(*world, "out", error)) << "the user's files kept do not stop the next export: " << error;
        for (const auto& [path, bytes] : c.planted) {
            if (std::count(c.replaced.begin(), c.replaced.end(), path) == 0) {
                EXPECT_EQ(read_text(path), bytes) << path;
            }
        }
    }
}

TEST(ExportManifest, ReadsWhatItWritesAndNothingElse)
{
    const std::map<std::string, std::string> hashes = {
        {"map-000.tmx", content_hash("a")}, {"world.world", content_hash("")}, {"map/1/0.png", content_hash("p")}};
    std::map<std::string, std::string> back;
    ASSERT_TRUE(parse_manifest(manifest_text(hashes), back));
    EXPECT_EQ(back, hashes);
    EXPECT_NE(content_hash("a"), content_hash("b"));
    const std::string header = manifest_text({});
    for (const std::string& bad : {std::string(""), std::string("something else\n"),
                                  header + "0123456789abcdef  ../data/level/0\n", header + "0123456789abcdef  map/../../x\n",
                                  header + "0123456789abcdef  /level/0\n", header + "short  x\n"})
        EXPECT_FALSE(parse_manifest(bad, back)) << bad;
}
