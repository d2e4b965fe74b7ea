// `tirna export-tiled` and `tirna import-tiled` as the user runs them: what they print,
// their statuses, the export's refusal in the checker's form, and an import that says
// which maps the world left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "level_text.h"
#include "memory.h"
#include "support.h"
#include "tirna.h"

using namespace testsupport;

namespace {

// The status starts at -1, a value no test here expects, until tirna_main returns its own.
struct RUN {
    int         status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the command inside the test process, by calling tirna_main with the program's name put
// before the arguments, so relative paths mean the same to the command and to the test around it.
RUN tirna(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"tirna"};
    // The loop takes references because argv keeps pointers into the caller's strings; a copy made
    // for each turn would be gone before the call.
    for (const std::string& a : args) argv.push_back(a.c_str());
    RUN run;
    // Both captures must begin before the call and be fetched after it. Fetching also ends a
    // capture, and GoogleTest allows only one at a time for each stream, so the next run depends
    // on it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.status = tirna_main(static_cast<int>(argv.size()), argv.data());
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

// Gives the text of one level file without touching the disk: the map file's when maps is true,
// otherwise the mob file's.
std::string text_of(const MEMORY& m, bool maps)
{
    std::ostringstream out;
    if (maps) m.write_maps(out);
    else m.write_mobs(out);
    return out.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two values are out of range, one in each level file: tile 75 where 60 is the highest, and mob
// type 12 where 10 is. Both must be reported in the same run, and the count of 2 covers both
// files.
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
    // The line number comes from map_file_line, given the map, column and row in the order the
    // tile is indexed: map[4].tile[1][3] is column 1, row 3.
    const std::string tile_line = "data/level/0:" + std::to_string(map_file_line(4, 1, 3)) +
                                  ": error: tile id 75 outside 0..60 (map 4, column 1, row 3) [tile-range]";
    EXPECT_TRUE(contains(run.err, tile_line)) << run.err << "\nexpected the line: " << tile_line;
    EXPECT_TRUE(contains(run.err, "data/level/0M:1: error: mob type 12 outside 0..10")) << run.err;
    EXPECT_TRUE(contains(run.err, "[mob-type]")) << run.err;
    EXPECT_TRUE(contains(run.err, "2 values that Tiled cannot hold; nothing was written")) << run.err;
    // The refusal has to come before the output folder is made, not just before files go into it.
    EXPECT_FALSE(std::filesystem::exists("out"));
}

// Every file below `folder`, with its bytes.
std::map<std::string, std::string> files_of(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // Folders are left out and links to folders are not followed, which is the iterator's default.
    // Keys keep the starting folder and use forward slashes, so two snapshots of the same folder
    // can be compared directly.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().generic_string()] = read_text(entry.path().string());
    return files;
}

// The export's stretched backgrounds and keyed copies lie in it as the pictures lie in a
// data folder, so an export into the data folder, or through a link onto one of its
// picture folders, would write over the user's own pictures.
TEST(TiledCommands, ExportRefusesAFolderWhereItsCopiesWouldLandOnTheDataFolder)
{
    // A relative link target is read from the folder that holds the link: out/background needs
    // ../data/background to reach the data folder beside out, while link at the top needs just
    // data. The last row shows that lying inside the data folder is no reason to refuse, as long
    // as no picture is overwritten.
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
        {"a folder inside the data folder", "data/tiled", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own scratch folder, so the links and exports of one row cannot change
        // the outcome of the next.
        ScratchDir dir;
        write_bmp(background_path(0, "data"), 320, 240, {200, 40, 40, 255});  // goes out stretched
        write_bmp(tile_path(1, "data"), 32, 32, {125, 25, 125, 255});         // goes out keyed
        write_bmp(sprite_path(0, "data"), 32, 32, {90, 90, 90, 255});
        auto world = std::make_unique<MEMORY>();
        world->map[0].tile[0][0] = 1;
        write_text(map_file_path(), text_of(*world, true));
        write_text(mob_file_path(), text_of(*world, false));
        if (*c.link) {
            // The folder holding the link must exist before the link is made. For out/map that is
            // out; for link the parent path is empty, which names no folder to create, so the
            // current one stands in.
            std::filesystem::create_directories(std::filesystem::path(c.link).parent_path().empty()
                                                    ? std::filesystem::path(".")
                                                    : std::filesystem::path(c.link).parent_path());
            std::filesystem::create_directory_symlink(c.target, c.link);
        }
        // Taken after the pictures and level files are written and just before the export, so that
        // any difference later is the export's doing.
        const auto before = files_of("data");

        const RUN run = tirna({"export-tiled", c.out});
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 0) {
            const auto after = files_of("data");
            // New files are expected here, under data/tiled, so only the files that were there
            // before are compared. One that has vanished makes at() throw, which fails the test
            // too.
            for (const auto& [file, bytes] : before) EXPECT_EQ(after.at(file), bytes) << file;
            EXPECT_TRUE(std::filesystem::exists("data/tiled/background/0.bmp"));
            continue;
        }
        // The refusal is a single line on standard error, hence exactly one line break.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(contains(run.err, "choose another folder")) << run.err;
        EXPECT_EQ(files_of("data"), before) << "the data folder changed";
        // Looks for the world file and not for the folder, because two of the rows create out
        // themselves to hold their link.
        EXPECT_FALSE(std::filesystem::exists("out/world.world"));
    }
}

// A level file the editor stops reading part-way would go out without its unread part,
// and an import would then replace it: refused like values Tiled cannot hold. What the
// editor reads whole, warnings and all, goes out.
TEST(TiledCommands, ExportRefusesALevelFileTheEditorReadsOnlyInPart)
{
    // Two mobs on one map give the cut-off row a whole record to stand before the damaged one.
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
        // The checks further down are for refusals only; a row without a finding is done once its
        // export succeeds.
        if (!*c.finding) {
            EXPECT_EQ(run.status, 0) << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.err, c.finding)) << run.err;
        EXPECT_TRUE(contains(run.err, std::string(c.file) + " read only in part")) << run.err;
        EXPECT_TRUE(contains(run.err, "nothing was written")) << run.err;
        EXPECT_FALSE(std::filesystem::exists("out"));
        // A refused export must also leave the damaged level files byte for byte as they were, so
        // that the user can still repair them.
        EXPECT_EQ(read_text(map_file_path()), c.maps);
        EXPECT_EQ(read_text(mob_file_path()), c.mobs);
    }
}

// Separates three states of the data folder: present without level files, which counts as an empty
// world; not there at all, which is taken for a mistake in the argument; and holding something at
// the map file's place that cannot be read. The last two end with status 2 and create no output
// folder.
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

    // A folder of that name exists but cannot be read as a file, so it must not pass for a missing
    // map file and go out as an empty world.
    std::filesystem::create_directories("unreadable/level/0");  // a folder where the map file belongs
    const RUN refused = tirna({"export-tiled", "out2", "--data", "unreadable"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(contains(refused.err, "unreadable/level/0: error: cannot be read")) << refused.err;
    EXPECT_FALSE(std::filesystem::exists("out2"));
}

// The steps build on each other: the export supplies the map files, a smaller world naming two of
// them is imported, and the level files from that import are then the yardstick for the refused
// one.
TEST(TiledCommands, ImportSaysWhichMapsTheWorldLeftOutAndWhatItRefused)
{
    ScratchDir dir;
    std::filesystem::create_directories("data");  // a world not yet saved: empty
    // An assertion that stops the test, because everything after it needs the exported files.
    ASSERT_EQ(tirna({"export-tiled", "out"}).status, 0);
    write_text("out/two.world", R"({"type":"world","maps":[{"fileName":"map-000.tmx","x":0,"y":0},)"
                                R"({"fileName":"map-018.tmx","x":640,"y":960}]})");
    const RUN two = tirna({"import-tiled", "out/two.world"});
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_TRUE(contains(two.out, "imported 2 maps from out/two.world into data/level/0 and data/level/0M")) << two.out;
    // The count and the ranges must agree: 256 maps less the 2 imported leave 254, which is 17 in
    // 1-17 and 237 in 19-255.
    EXPECT_TRUE(contains(two.out, "254 maps are not in the world and now empty: 1-17, 19-255")) << two.out;

    const std::string maps = read_text(map_file_path()), mobs = read_text(mob_file_path());
    // One row too many, 16 where a map has 15, makes this file unusable. Map 0 in the same world
    // is still good, yet it must not be imported on its own.
    write_text("out/map-018.tmx", "<map orientation=\"orthogonal\" width=\"20\" height=\"16\" tilewidth=\"32\" tileheight=\"32\"/>");
    const RUN bad = tirna({"import-tiled", "out/two.world"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(contains(bad.err, "out/map-018.tmx: error: the map is 20 × 16 tiles; ours are 20 × 15")) << bad.err;
    EXPECT_TRUE(contains(bad.err, "nothing was written")) << bad.err;
    EXPECT_EQ(read_text(map_file_path()), maps);
    EXPECT_EQ(read_text(mob_file_path()), mobs);

    // A mob file that cannot be replaced stops the save before either file is renamed.
    write_text("out/map-018.tmx", read_text("out/map-017.tmx"));
    // A folder in the mob file's place cannot be replaced by a file. Creating it also makes the
    // level folder, so the map file can be written next to it.
    std::filesystem::create_directories("blocked/level/0M");
    write_text(map_file_path("blocked"), maps);
    const RUN blocked = tirna({"import-tiled", "out/two.world", "--data", "blocked"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_TRUE(contains(blocked.err, "blocked/level/0M: error: cannot be written: ")) << blocked.err;
    EXPECT_EQ(read_text(map_file_path("blocked")), maps);
    EXPECT_TRUE(std::filesystem::is_directory("blocked/level/0M"));

    // A world file that cannot be opened ends with status 2, unlike the status 1 for a world that
    // opens but holds a bad map.
    const RUN missing = tirna({"import-tiled", "nowhere.world"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(contains(missing.err, "nowhere.world: error: cannot be opened")) << missing.err;
}

}  // namespace
