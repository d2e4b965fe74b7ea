// `tirna export-tiled` and `tirna import-tiled` as the user runs them: what they print,
// their statuses, the export's refusal in the checker's form, and an import that says
// which maps the world left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "level_lock.h"
#include "level_save.h"
#include "level_file_texts.h"
#include "memory.h"
#include "support.h"
#include "tirna_run.h"
#include "tirna.h"

using namespace testsupport;

namespace {

std::string text_of(const MEMORY& m, bool maps)
{
    std::ostringstream out;
    if (maps) m.write_maps(out);
    else m.write_mobs(out);
    return out.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TiledCommands, ExportRefusesWhatTiledCannotHoldInTheCheckersForm)
{
    ScratchDir dir;
    auto world = std::make_unique<MEMORY>();
    world->map[4].tile[1][3] = 75;
    world->mobs[48] = {{12, 5, 5}};
    write_text(map_file_path(), text_of(*world, true));
    write_text(mob_file_path(), text_of(*world, false));

    const RUN run = tirna({"export-tiled", "out"});
    EXPECT_EQ(run.status, 1);
    const std::string tile_line = "data/level/0:" + std::to_string(map_file_line(4, 1, 3)) +
                                  ": error: tile id 75 outside 0..60 (map 4, column 1, row 3) [tile-range]";
    EXPECT_TRUE(contains(run.err, tile_line)) << run.err << "\nexpected the line: " << tile_line;
    EXPECT_TRUE(contains(run.err, "data/level/0M:1: error: mob type 12 outside 0..10")) << run.err;
    EXPECT_TRUE(contains(run.err, "[mob-type]")) << run.err;
    EXPECT_TRUE(contains(run.err, "2 values that Tiled cannot hold; nothing was written")) << run.err;
    EXPECT_FALSE(std::filesystem::exists("out"));
}

// Every file below `folder`, with its bytes.
std::map<std::string, std::string> files_of(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().generic_string()] = read_text(entry.path().string());
    return files;
}

// The export's stretched backgrounds and keyed copies lie in it as the pictures lie in a
// data folder, so an export into the data folder, or through a link onto one of its
// picture folders, would write over the user's own pictures.
TEST(TiledCommands, ExportRefusesAFolderWhereItsCopiesWouldLandOnTheDataFolder)
{
    const struct {
        const char* name;
        const char* out;
        const char* link;    // made a link to `target` first; "" for none
        const char* target;
        int         status;
    } cases[] = {
        {"the data folder", "data", "", "", 2},
        {"the data folder spelled otherwise", "./data/../data/", "", "", 2},
        {"a link to the data folder", "link", "link", "data", 2},
        {"an export whose background folder is the data folder's", "out", "out/background", "../data/background", 2},
        {"an export whose tile folder is the data folder's", "out", "out/map", "../data/map", 2},
        {"the level folder", "data/level", "", "", 2},
        {"a link to the level folder", "link", "link", "data/level", 2},
        {"a folder inside the level folder", "data/level/tiled", "", "", 2},
        {"a folder inside the data folder", "data/tiled", "", "", 2},
        {"a link to the working folder, which holds the data folder", "link", "link", ".", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_bmp(background_path(0, "data"), 320, 240, {200, 40, 40, 255});  // goes out stretched
        write_bmp(tile_path(1, "data"), 32, 32, {125, 25, 125, 255});         // goes out keyed
        write_bmp(sprite_path(0, "data"), 32, 32, {90, 90, 90, 255});
        auto world = std::make_unique<MEMORY>();
        world->map[0].tile[0][0] = 1;
        write_text(map_file_path(), text_of(*world, true));
        write_text(mob_file_path(), text_of(*world, false));
        if (*c.link) {
            std::filesystem::create_directories(std::filesystem::path(c.link).parent_path().empty()
                                                    ? std::filesystem::path(".")
                                                    : std::filesystem::path(c.link).parent_path());
            std::filesystem::create_directory_symlink(c.target, c.link);
        }
        const auto before = files_of("data");

        const RUN run = tirna({"export-tiled", c.out});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(contains(run.err, "choose another folder")) << run.err;
        EXPECT_EQ(files_of("data"), before) << "the data folder changed";
        EXPECT_FALSE(std::filesystem::exists("out/world.world"));
    }
}

// The swap replaces OUT_DIR whole: a folder that holds the data folder, the working folder
// or the folder an editor works in would come back as another folder, the old one
// removed under whoever works there. Compared by device and inode, whatever the spelling.
TEST(TiledCommands, ExportRefusesAFolderThatHoldsTheDataTheWorkingOrAnEditorsFolder)
{
    namespace fs = std::filesystem;
    ScratchDir dir;
    auto world = std::make_unique<MEMORY>();
    for (const char* data : {"project/data", "data"}) {
        fs::create_directories(fs::path(data) / "level");
        write_text(map_file_path(data), text_of(*world, true));
        write_text(mob_file_path(data), text_of(*world, false));
    }
    fs::create_directories("project/tools");
    fs::create_directories("work/editor");
    const fs::path top = fs::current_path();
    fs::current_path("project/tools");
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* refusal;
    } cases[] = {
        {"the folder above, holding the data folder", {"export-tiled", "..", "--data", "../data"},
         ".. holds the data folder ../data: an export replaces its folder whole"},
        {"the folder above, holding the working folder", {"export-tiled", "..", "--data", "../../data"},
         ".. holds the working folder"},
        {"the working folder spelled otherwise", {"export-tiled", "../tools/.", "--data", "../../data"},
         "../tools/. is the working folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RUN run = tirna(c.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(contains(run.err, c.refusal)) << run.err;
        EXPECT_TRUE(contains(run.err, "choose another folder")) << run.err;
        EXPECT_TRUE(fs::exists("../data/level/0"));
        EXPECT_FALSE(fs::exists("../world.world"));
    }
    fs::current_path(top);

    // An editor of the data folder working in work/editor.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t editor = fork();
    ASSERT_GE(editor, 0);
    if (editor == 0) {
        LEVEL_LOCK lock;
        LOCK_HOLDER other;
        std::string reason;
        const bool held = lock.acquire((top / "data").string(), "tirna-tools", other, reason);
        const bool moved = ::chdir("work/editor") == 0;
        char c = held && moved ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    const RUN above = tirna({"export-tiled", "work"});
    EXPECT_EQ(above.status, 2) << above.err;
    EXPECT_TRUE(contains(above.err, "work holds the folder an editor works in (" + (top / "work/editor").string() + ")"))
        << above.err;
    const RUN inside = tirna({"export-tiled", "work/editor/tiled"});
    EXPECT_EQ(inside.status, 0) << "a folder inside the editor's goes: " << inside.err;
    (void)!write(done[1], &c, 1);
    int status = 0;
    waitpid(editor, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// An import from an export folder brings back what the export wrote: its manifest learns
// the files the import read, so the next export there goes without --force; a dry run
// teaches it nothing, and a map saved in Tiled after the import still stops the export.
TEST(TiledCommands, AnExportAfterAnImportFromItNeedsNoForce)
{
    ScratchDir dir;
    auto world = std::make_unique<MEMORY>();
    world->map[3].tile[2][2] = 5;
    write_text(map_file_path(), text_of(*world, true));
    write_text(mob_file_path(), text_of(*world, false));
    ASSERT_EQ(tirna({"export-tiled", "out"}).status, 0);
    // Tiled saves map 3 with another tile at (2, 2), in its own way of writing.
    std::string map3 = read_text("out/map-003.tmx");
    const std::string csv_row = "0,0,6,0";  // row 2 starts with the tile's gid 6 (tile 5) at column 2
    ASSERT_NE(map3.find(csv_row), std::string::npos);
    map3.replace(map3.find(csv_row), csv_row.size(), "0,0,8,0");
    write_text("out/map-003.tmx", map3 + "<!-- saved by Tiled -->\n");

    const RUN refused = tirna({"export-tiled", "out"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(contains(refused.err, "out/map-003.tmx was changed since the export")) << refused.err;
    EXPECT_EQ(tirna({"import-tiled", "out/world.world", "--dry-run"}).status, 0);
    EXPECT_EQ(tirna({"export-tiled", "out"}).status, 1) << "a dry run brings nothing back";

    const RUN imported = tirna({"import-tiled", "out/world.world"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(contains(imported.out, "the export's tirna-export.manifest knows 1 imported file as its own now"))
        << imported.out;
    const RUN again = tirna({"export-tiled", "out"});
    EXPECT_EQ(again.status, 0) << again.err;
    world->map[3].tile[2][2] = 7;
    EXPECT_EQ(read_text(map_file_path()), text_of(*world, true));
    EXPECT_EQ(read_text("out/map-003.tmx").find("saved by Tiled"), std::string::npos) << "the export's own map again";

    write_text("out/map-003.tmx", read_text("out/map-003.tmx") + "<!-- saved after the import -->\n");
    EXPECT_EQ(tirna({"import-tiled", "out/world.world", "--dry-run"}).status, 0);
    const RUN later = tirna({"export-tiled", "out"});
    EXPECT_EQ(later.status, 1);
    EXPECT_TRUE(contains(later.err, "out/map-003.tmx was changed since the export")) << later.err;
}

// A level file the editor stops reading part-way would go out without its unread part,
// and an import would then replace it: refused like values Tiled cannot hold. What the
// editor reads whole, warnings and all, goes out.
TEST(TiledCommands, ExportRefusesALevelFileTheEditorReadsOnlyInPart)
{
    auto world = std::make_unique<MEMORY>();
    world->mobs[3] = {{2, 10, 20}, {4, 30, 40}};
    const std::string maps = text_of(*world, true), mobs = text_of(*world, false);
    const struct {
        const char* name;
        std::string maps, mobs;
        const char* finding;  // in the checker's form; "" when the export goes on
        const char* file;     // the file read in part
    } cases[] = {
        {"text where a tile belongs", std::string(maps).replace(maps.find("\n0\n") + 1, 1, "x"), mobs,
         "data/level/0:2: error: 'x' cannot be read as a number", "data/level/0"},
        {"a mob record cut short", maps, mobs.substr(0, mobs.size() - 5), "[mob-cut]", "data/level/0M"},
        {"a mob record with text in it, records after it", maps, "pnj(2,3,x,20);\n" + mobs, "[mob-cut]",
         "data/level/0M"},
        {"text after the last map", maps + "more\n", mobs, "", ""},
        {"a map file that ends after a whole map", first_lines(maps, 302), mobs, "", ""},
        {"an empty map file", "", mobs, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_text(map_file_path(), c.maps);
        write_text(mob_file_path(), c.mobs);
        const RUN run = tirna({"export-tiled", "out"});
        if (!*c.finding) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.finding)) << run.err;
        EXPECT_TRUE(contains(run.err, std::string(c.file) + " read only in part")) << run.err;
        EXPECT_TRUE(contains(run.err, "nothing was written")) << run.err;
        EXPECT_FALSE(std::filesystem::exists("out"));
        EXPECT_EQ(read_text(map_file_path()), c.maps);
        EXPECT_EQ(read_text(mob_file_path()), c.mobs);
    }
}

TEST(TiledCommands, AFolderWithoutLevelFilesGoesOutAsAnEmptyWorld)
{
    ScratchDir dir;
    std::filesystem::create_directories("fresh");
    const RUN exported = tirna({"export-tiled", "out", "--data", "fresh"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_TRUE(contains(exported.out, "wrote 256 maps")) << exported.out;

    const RUN mistyped = tirna({"export-tiled", "out3", "--data", "no-such-folder"});
    EXPECT_EQ(mistyped.status, 2);
    EXPECT_TRUE(contains(mistyped.err, "no-such-folder: no such data folder")) << mistyped.err;
    EXPECT_FALSE(std::filesystem::exists("out3"));

    std::filesystem::create_directories("unreadable/level/0");  // a folder where the map file belongs
    const RUN refused = tirna({"export-tiled", "out2", "--data", "unreadable"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "unreadable/level/0: error: cannot be read")) << refused.err;
    EXPECT_FALSE(std::filesystem::exists("out2"));
}

// Everything under `folder`, name and bytes: a run that writes nothing leaves it equal.
std::map<std::string, std::string> folder_bytes(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        out[e.path().string()] = e.is_regular_file() ? read_text(e.path().string()) : "folder";
    return out;
}

TEST(TiledCommands, ImportSaysWhatChangesKeepsTheRestAndTheOldPair)
{
    ScratchDir dir;
    auto world = std::make_unique<MEMORY>();
    world->map[5].tile[1][1] = 3;
    world->mobs[5] = {{2, 40, 40}, {1, 80, 80}, {3, 120, 120}};
    world->mobs[18] = {{2, 40, 40}};
    write_text(map_file_path(), text_of(*world, true));
    write_text(mob_file_path(), text_of(*world, false));
    ASSERT_EQ(tirna({"export-tiled", "out"}).status, 0);
    // After the export, the editor changed map 5, which the world below leaves out.
    world->map[5].tile[2][2] = 4;
    write_text(map_file_path(), text_of(*world, true));
    const std::string old_maps = read_text(map_file_path()), old_mobs = read_text(mob_file_path());
    // Map 0 is to become what map 5 was at the export, but with its mobs moved, retyped
    // and one gone; map 18 stays.
    std::string map5 = read_text("out/map-005.tmx");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = map5.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        map5.replace(at, from.size(), to);
    };
    replace(R"(x="40" y="72")", R"(x="48" y="72")");  // mob 1 moved
    replace(R"(gid="63" x="80")", R"(gid="64" x="80")");  // mob 2 retyped
    replace(R"(value="1")", R"(value="2")");
    replace(R"(name="mapid" type="int" value="5")", R"(name="mapid" type="int" value="0")");  // its new place
    write_text("out/edited.tmx", map5);
    write_text("out/two.world", R"({"type":"world","maps":[{"fileName":"edited.tmx","x":0,"y":0},)"
                                R"({"fileName":"map-018.tmx","x":)" + std::to_string(grid_column(18) * MAP_PX_W) +
                                    R"(,"y":)" + std::to_string(grid_row(18) * MAP_PX_H) + "}]}");

    const auto data_before = folder_bytes("data");
    const RUN dry = tirna({"import-tiled", "out/two.world", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.out, "map 0: 1 tile, 3 mobs added\n"
                       "would change 1 map of the 2 in out/two.world: 1 tile, 0 backgrounds, mobs 3 added, 0 removed, "
                       "0 moved, 0 retyped; 254 maps not in the world would stay as they were; nothing was written\n");
    EXPECT_TRUE(folder_bytes("data") == data_before) << "a dry run wrote";

    const RUN two = tirna({"import-tiled", "out/two.world"});
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_TRUE(contains(two.out, "imported 2 maps from out/two.world into data/level/0 and data/level/0M: 1 changed; "
                                  "254 maps not in the world left as they were")) << two.out;
    EXPECT_TRUE(contains(two.out, "kept as data/level/0.before-import and data/level/0M.before-import")) << two.out;
    EXPECT_EQ(read_text("data/level/0.before-import"), old_maps);
    EXPECT_EQ(read_text("data/level/0M.before-import"), old_mobs);
    world->map[0] = world->map[5];
    world->map[0].tile[2][2] = 0;
    world->mobs[0] = {{2, 48, 40}, {2, 80, 80}, {3, 120, 120}};
    EXPECT_EQ(read_text(map_file_path()), text_of(*world, true));
    EXPECT_EQ(read_text(mob_file_path()), text_of(*world, false));

    // Against the level files as they are now: a mob moved back, one retyped back.
    std::string map5_again = read_text("out/map-005.tmx");
    const std::string said = R"(name="mapid" type="int" value="5")";
    write_text("out/edited.tmx", map5_again.replace(map5_again.find(said), said.size(), R"(name="mapid" type="int" value="0")"));
    const RUN back = tirna({"import-tiled", "out/two.world", "--dry-run"});
    EXPECT_TRUE(contains(back.out, "map 0: 1 mob moved, 1 mob retyped\n")) << back.out;

    const RUN again = tirna({"import-tiled", "out/two.world", "--empty-missing"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(contains(again.out, "254 maps not in the world emptied: 1-17, 19-255")) << again.out;
    EXPECT_TRUE(contains(again.out, "kept as data/level/0.before-import.2 and data/level/0M.before-import.2")) << again.out;
    const RUN same = tirna({"import-tiled", "out/two.world", "--empty-missing"});
    EXPECT_TRUE(contains(same.out, "nothing changed, the level files were not written")) << same.out;
    EXPECT_FALSE(std::filesystem::exists("data/level/0.before-import.3"));
}

TEST(TiledCommands, ImportRefusesWhileAnEditorHoldsTheFolderAndWhatItCannotRead)
{
    ScratchDir dir;
    std::filesystem::create_directories("data/level");  // a world not yet saved: empty
    ASSERT_EQ(tirna({"export-tiled", "out"}).status, 0);
    write_text("out/two.world", R"({"type":"world","maps":[{"fileName":"map-000.tmx","x":0,"y":0},)"
                                R"({"fileName":"map-018.tmx","x":640,"y":960}]})");
    {
        LEVEL_LOCK editor;
        LOCK_HOLDER other;
        std::string why;
        ASSERT_TRUE(editor.acquire("data", "tirna-tools", other, why)) << why;
        const RUN held = tirna({"import-tiled", "out/two.world"});
        EXPECT_EQ(held.status, 1);
        EXPECT_TRUE(contains(held.err, "data/level/lock: error: the level files are open in tirna-tools (process "))
            << held.err;
        EXPECT_EQ(std::count(held.err.begin(), held.err.end(), '\n'), 2) << "one line, then nothing was written";
        EXPECT_FALSE(std::filesystem::exists(map_file_path()));
        const RUN forced = tirna({"import-tiled", "out/two.world", "--force"});
        EXPECT_EQ(forced.status, 0) << forced.err;
    }
    const std::string maps = read_text(map_file_path()), mobs = read_text(mob_file_path());
    write_text("out/map-018.tmx", "<map orientation=\"orthogonal\" width=\"20\" height=\"16\" tilewidth=\"32\" tileheight=\"32\"/>");
    const RUN bad = tirna({"import-tiled", "out/two.world"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.err, "out/map-018.tmx: error: the map is 20 × 16 tiles; ours are 20 × 15")) << bad.err;
    EXPECT_TRUE(contains(bad.err, "nothing was written")) << bad.err;
    EXPECT_EQ(read_text(map_file_path()), maps);
    EXPECT_EQ(read_text(mob_file_path()), mobs);

    // A level file read only in part cannot give the maps the world leaves out.
    std::string copied = read_text("out/map-017.tmx");  // a map copied to the next place, its mapid set to match
    const std::string said = R"(name="mapid" type="int" value="17")";
    copied.replace(copied.find(said), said.size(), R"(name="mapid" type="int" value="18")");
    write_text("out/map-018.tmx", copied);
    write_text(map_file_path(), "0\n1\nnot a number\n");
    const RUN cut = tirna({"import-tiled", "out/two.world"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(contains(cut.err, "data/level/0: error: is read only up to line 3")) << cut.err;
    EXPECT_EQ(read_text(map_file_path()), "0\n1\nnot a number\n");
    EXPECT_EQ(tirna({"import-tiled", "out/two.world", "--empty-missing"}).status, 0);

    // A mob file that cannot be replaced stops the save before either file is renamed.
    std::filesystem::create_directories("blocked/level/0M");
    write_text(map_file_path("blocked"), maps);
    const RUN blocked = tirna({"import-tiled", "out/two.world", "--data", "blocked", "--empty-missing"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_TRUE(contains(blocked.err, "blocked/level/0M: error: cannot be read: it is a folder")) << blocked.err;
    EXPECT_EQ(read_text(map_file_path("blocked")), maps);
    EXPECT_TRUE(std::filesystem::is_directory("blocked/level/0M"));

    const RUN missing = tirna({"import-tiled", "nowhere.world"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(contains(missing.err, "nowhere.world: error: cannot be opened")) << missing.err;
}

}  // namespace

// An import reads the level files, then saves over them: a save that another program
// (an editor) makes in between is never replaced unseen. The import replaces nothing, says
// why, and the other program's pair stands whole.
TEST(TiledCommands, ImportReplacesNothingWhenTheLevelFilesChangeWhileItRuns)
{
    ScratchDir dir;
    auto world = std::make_unique<MEMORY>();
    world->map[5].tile[1][1] = 3;
    write_text(map_file_path(), text_of(*world, true));
    write_text(mob_file_path(), text_of(*world, false));
    ASSERT_EQ(tirna({"export-tiled", "out"}).status, 0);
    world->map[5].tile[1][1] = 0;  // the level files changed since: the import has work
    write_text(map_file_path(), text_of(*world, true));

    auto theirs = std::make_unique<MEMORY>();
    theirs->map[7].tile[2][2] = 9;
    theirs->mobs[7] = {{1, 64, 64}};
    const std::string their_map = text_of(*theirs, true), their_mob = text_of(*theirs, false);
    before_last_look = [&] {
        before_last_look = nullptr;
        write_text(map_file_path() + ".new", their_map);
        std::filesystem::rename(map_file_path() + ".new", map_file_path());
        write_text(mob_file_path() + ".new", their_mob);
        std::filesystem::rename(mob_file_path() + ".new", mob_file_path());
    };
    const RUN run = tirna({"import-tiled", "out/world.world"});
    before_last_look = nullptr;
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(contains(run.err, CHANGED_WHILE_SAVING)) << run.err;
    EXPECT_TRUE(read_text(map_file_path()) == their_map) << "the other program's pair stands";
    EXPECT_EQ(read_text(mob_file_path()), their_mob);
    for (const auto& e : std::filesystem::directory_iterator("data/level"))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}
