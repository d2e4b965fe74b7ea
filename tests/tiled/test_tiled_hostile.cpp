// Tiled files from anyone: worlds, maps and tilesets that nest without end, lead to a
// folder, a fifo or a device, hold a huge value or refer to a hundred thousand tilesets.
// Each is refused in bounded time with one clear line, and the level files keep their
// bytes.
#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>
#include <string>

#include "tiled_export_folder.h"
#include "tiled_file.h"
#include "tiled_fixture.h"

using namespace tiledtest;
namespace fs = std::filesystem;

namespace {

std::string nested(char open, char close, int depth, const std::string& inside = "1")
{
    return std::string(static_cast<size_t>(depth), open) + inside + std::string(static_cast<size_t>(depth), close);
}

std::string nested_xml(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<group>";
    for (int i = 0; i < depth; ++i) text += "</group>";
    return text;
}

// A map whose tiles all come from the last of `count` tileset references.
std::string many_tilesets(int count)
{
    std::string sets;
    for (int i = 0; i < count; ++i)
        sets += R"(<tileset firstgid=")" + std::to_string(1 + i) + R"(" name="s"><tile id="0"><image source="flower.png"/></tile></tileset>)";
    std::string csv;
    for (int i = 0; i < MAP_COLS * MAP_ROWS; ++i) csv += (i ? "," : "") + std::to_string(count);
    return R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32">)" + sets +
           tile_layer(csv) + "</map>";
}

}  // namespace

TEST(TiledHostile, EachIsRefusedQuicklyWithOneLineAndTheLevelFilesKeepTheirBytes)
{
    ScratchDir dir;
    write_pictures("data");
    export_ok(*empty_world(), "data", "out");
    fs::create_directories("out/folder");
    const bool fifo = make_fifo("out/fifo");  // none where the system makes none
    const std::string one = world_of({{"m.tmx", 0, 0}});
    const std::string tiles = tile_layer(csv_with(TILES_FIRSTGID + 9, 4, 2));
    const std::string huge(20u * 1024 * 1024, '7');
    const auto map_with_set = [](const std::string& source) {
        return R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" source=")" +
               source + R"("/></map>)";
    };
    const auto tmj_with_set = [](const std::string& source) {
        return tmj({}, json::array({{{"firstgid", 1}, {"source", source}}}));
    };
    const struct {
        const char* name;
        std::string world_file;  // as the import is given it
        std::string world, map;  // written to out/w.world and out/m.tmx
        const char* file;        // the file named in the error
        const char* message;
    } cases[] = {
        {"a folder as the world", "out/folder", "", "", "out/folder", "is a folder, not a file"},
        {"a fifo as the world", "out/fifo", "", "", "out/fifo", "is a fifo, not a file"},
        {"a device as the world", "/dev/zero", "", "", "/dev/zero", "is a device, not a file"},
        {"a folder as a map", "out/w.world", world_of({{"folder", 0, 0}}), "", "out/folder", "is a folder, not a file"},
        {"a fifo as a map", "out/w.world", world_of({{"fifo", 0, 0}}), "", "out/fifo", "is a fifo, not a file"},
        {"a device as a map", "out/w.world", world_of({{"/dev/zero", 0, 0}}), "", "/dev/zero", "is a device"},
        {"a folder as a tileset", "out/w.world", one, map_with_set("folder"), "out/m.tmx",
         "tileset out/folder is a folder, not a file"},
        {"a fifo as a tileset", "out/w.world", one, map_with_set("fifo"), "out/m.tmx", "tileset out/fifo is a fifo"},
        {"a device as a JSON map's tileset", "out/w.world", one, tmj_with_set("/dev/urandom"), "out/m.tmx",
         "tileset /dev/urandom is a device"},
        {"a world nested deep", "out/w.world",
         R"({"maps":[{"fileName":"m.tmx","x":)" + nested('[', ']', 100000) + "}]}", "", "out/w.world",
         "nested more than 100 deep at line 1"},
        {"a JSON map nested deep in an object's x", "out/w.world", one,
         tmj({{{"type", "objectgroup"}, {"name", "mobs"}}}).insert(0, "\n").replace(
             1, 1, "{\"deep\":" + nested('{', '}', 100000, "") + ",\n"),
         "out/m.tmx", "nested more than 100 deep at line 2"},
        {"a TMX map nested deep", "out/w.world", one, "<map>\n" + nested_xml(100000) + "</map>", "out/m.tmx",
         "nested more than 100 deep at line 2"},
        {"a tileset nested deep", "out/w.world", one, map_with_set("deep.tsx"), "out/m.tmx",
         "tileset out/deep.tsx: nested more than 100 deep"},
        {"a huge attribute", "out/w.world", one,
         tmx(tiles + R"( <objectgroup id="3" name="mobs"><object id="4" x=")" + huge + R"(x" y="1"/></objectgroup>)"),
         "out/m.tmx", "x \"77777777"},
        {"a huge JSON value", "out/w.world", one,
         tmj({tmj_tiles(), tmj_mob({{"x", huge}})}), "out/m.tmx", "x \"77777777"},
        {"a huge layer name", "out/w.world", one, tmx(R"( <objectgroup id="3" name=")" + huge + R"("/>)"),
         "out/m.tmx", "object layer \"77777777"},
        {"a huge file name in the world", "out/w.world", world_of({{huge.substr(0, 10u << 20), 0, 0}}), "", "out/w.world",
         "has a fileName of 10485760 bytes"},
        {"a world file past its bound", "out/w.world", world_of({{huge, 0, 0}}), "", "out/w.world", "is more than 16 MB"},
        {"a line break inside a CSV value", "out/w.world", one,
         tmx(R"( <layer id="2" name="tiles" width="20" height="15"><data encoding="csv">1,x
y,0</data></layer>)"),
         "out/m.tmx", "\"x\\ny\""},
        {"a control character in a layer name", "out/w.world", one,
         tmx(R"( <objectgroup id="3" name="a&#10;b&#1;"/>)"), "out/m.tmx", "\"a\\nb\\x01\""},
        {"100,000 tileset references", "out/w.world", one, many_tilesets(100000), "out/m.tmx",
         "gid 100000 shows out/flower.png, which names no tile id"},
    };
    write_text("out/deep.tsx", "<tileset>" + nested_xml(1000) + "</tileset>");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!fifo && std::string(c.name).find("fifo") != std::string::npos) continue;
        write_text("data/level/0", "the user's map file");
        write_text("data/level/0M", "the user's mob file");
        write_text("out/w.world", c.world);
        write_text("out/m.tmx", c.map);

        const auto start = std::chrono::steady_clock::now();
        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled(c.world_file, "data", result));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 10.0);
        ASSERT_FALSE(result.errors.empty());
        const TILED_ERROR& e = result.errors.front();
        EXPECT_EQ(e.file, c.file);
        EXPECT_NE(e.message.find(c.message), std::string::npos) << "got: " << e.message.substr(0, 300);
        EXPECT_LT(e.message.size(), 400u) << "a refusal is one short line";
        EXPECT_EQ(e.message.find('\n'), std::string::npos);
        EXPECT_EQ(read_text("data/level/0"), "the user's map file");
        EXPECT_EQ(read_text("data/level/0M"), "the user's mob file");
    }
}

// The bound holds on what arrives, not on what the file said its size was.
TEST(TiledHostile, TheReaderStopsAtItsBound)
{
    ScratchDir dir;
    write_text("big", std::string(5000, 'a'));
    std::string bytes, reason;
    EXPECT_FALSE(read_named_file("big", NAMED_LINK::FOLLOW, bytes, reason, 4096));
    EXPECT_NE(reason.find("more than"), std::string::npos) << reason;
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(read_named_file("big", NAMED_LINK::FOLLOW, bytes, reason, 5000)) << reason;
    EXPECT_EQ(bytes.size(), 5000u);
    fs::create_symlink("big", "link");
    EXPECT_FALSE(read_named_file("link", NAMED_LINK::REFUSE, bytes, reason));
    EXPECT_EQ(reason, "is a link, not a file");
    EXPECT_TRUE(read_named_file("link", NAMED_LINK::FOLLOW, bytes, reason)) << reason;
}

// A name from a file (a map the world lists, an entry of OUT_DIR) is escaped in every
// message it reaches: a line break never splits the refusal, an escape sequence never
// reaches the terminal.
TEST(TiledHostile, NamesFromFilesAreEscapedInEveryMessage)
{
    ScratchDir dir;
    write_pictures("data");
    export_ok(*empty_world(), "data", "out");
    const std::string odd = "evil\n\x1b[31mred.tmx";
    const struct {
        const char* name;
        std::string world;
        const char* wanted;  // in the file or the message
    } cases[] = {
        {"a map that cannot be opened", world_of({{odd, 0, 0}}), "evil\\n\\x1b[31mred.tmx"},
        {"a map off the grid", world_of({{odd, 3, 0}}), "evil\\n\\x1b[31mred.tmx at (3, 0) is off the grid"},
        {"two maps in one place", world_of({{"map-000.tmx", 0, 0}, {odd, 0, 0}}), "overlaps map-000.tmx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("out/w.world", c.world);
        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled("out/w.world", "data", result));
        ASSERT_FALSE(result.errors.empty());
        const std::string line = result.errors.front().file + ": " + result.errors.front().message;
        EXPECT_NE(line.find(c.wanted), std::string::npos) << line;
        EXPECT_EQ(line.find_first_of("\n\x1b"), std::string::npos) << line;
    }
    // A name in OUT_DIR's manifest, of a file changed since the export.
    TILED_EXPORT exported;
    std::string error;
    write_text("out/map/w\x1b[0m", "x");  // the manifest says "y"
    write_text("out/" + std::string(TILED_MANIFEST), manifest_text({{"map/w\x1b[0m", content_hash("y")}}));
    EXPECT_FALSE(export_tiled(*empty_world(), "data", "out", exported, error));
    EXPECT_NE(error.find("out/map/w\\x1b[0m was changed since the export"), std::string::npos) << error;
    EXPECT_EQ(error.find_first_of("\n\x1b"), std::string::npos) << error;
}

// Each kind of file has a bound fit for what it holds: a map as many mobs as the largest
// world puts on one (each as an export writes it at its longest, with a quarter to spare
// for ids of 7 digits, in TMX's own bound; Tiled's wordier JSON has the larger one), a
// world file or a tileset a few kilobytes. A sparse file just past its kind's bound is
// refused by name and size, unread.
TEST(TiledHostile, EachKindOfFileHasABoundFitForWhatItHolds)
{
    ScratchDir dir;
    write_pictures("data");
    auto world = empty_world();
    constexpr size_t MOBS = 300;
    for (size_t i = 0; i < MOBS; ++i) world->mobs[9].push_back({MOB_TYPES - 1, -2147483647 + static_cast<int>(i), -2147483647});
    export_ok(*world, "data", "out");
    const size_t per_mob = (fs::file_size("out/map-009.tmx") - fs::file_size("out/map-008.tmx")) / MOBS;
    EXPECT_LE(per_mob * 5 / 4, TILED_TMX_OBJECT_ROOM) << "an exported mob takes " << per_mob << " bytes";

    write_text("data/level/0", "the user's map file");
    const struct {
        const char* name;
        const char* file;
        size_t      size;
        const char* world;
        std::string message;
    } cases[] = {
        {"a map past its bound", "out/map-000.tmx", TILED_MAP_MAX + 1, R"({"maps":[{"fileName":"map-000.tmx","x":0,"y":0}]})",
         "is more than " + std::to_string(TILED_MAP_MAX >> 20) + " MB"},
        {"a world file past its bound", "out/w.world", TILED_FILE_MAX + 1, nullptr, "is more than 16 MB"},
        {"a tileset past its bound", "out/tiles.tsx", TILED_FILE_MAX + 1, R"({"maps":[{"fileName":"map-000.tmx","x":0,"y":0}]})",
         "is more than 16 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("out");
        export_ok(*empty_world(), "data", "out");
        write_text("out/w.world", c.world ? c.world : "");
        fs::resize_file(fs::path(c.file), 0);
        ASSERT_TRUE(grow_file(c.file, c.size));  // sparse: nothing is on disk
        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled("out/w.world", "data", result));
        ASSERT_FALSE(result.errors.empty());
        const std::string line = result.errors.front().file + ": " + result.errors.front().message;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        EXPECT_EQ(read_text("data/level/0"), "the user's map file");
    }
}

// A map small on disk that would make far more when parsed than any map of ours holds
// (`{},` is an object in three bytes): refused with the count, before the parse holds
// more; a TMX map past its bytes, which hold a mob in a third of JSON's, is not parsed
// either. The bound is lowered here so that the file stays small; its real size is room
// for the most mobs a map holds.
TEST(TiledHostile, AMapOfMoreObjectsThanAnyMapHoldsIsRefusedWithTheCount)
{
    ScratchDir dir;
    write_pictures("data");
    export_ok(*empty_world(), "data", "out");
    write_text("data/level/0", "the user's map file");
    const TILED_PARSE_BOUND real = tiled_parse_bound;
    tiled_parse_bound = {1000, 8000, 4000, 1u << 16};  // each form its own count
    std::string objects, elements, values, attributes;
    for (int i = 0; i < 1001; ++i) objects += "{},";
    for (int i = 0; i < 1001; ++i) elements += "<a/>";
    for (int i = 0; i < 8001; ++i) values += "1,";
    for (int i = 0; i < 500; ++i) {
        attributes += "<a";
        for (char name = 'a'; name < 'a' + 20; ++name) attributes += std::string(" ") + name + "=''";
        attributes += "/>";
    }
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"JSON objects", R"({"layers":[)" + objects + "{}]}", "holds more than 1000 objects"},
        {"JSON values", R"({"layers":[)" + values + "1]}", "holds more than 8000 values"},
        {"XML elements", "<map>" + elements + "</map>", "holds more than 1000 elements"},
        {"XML attributes", "<map>" + attributes + "</map>", "holds more than 4000 elements and attributes"},
        {"a TMX map's bytes", "<map>" + std::string(1u << 16, ' ') + "</map>",
         "is more than 65536 bytes, the most a map in TMX may hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("out/map-000.tmx", c.text);
        write_text("out/w.world", R"({"maps":[{"fileName":"map-000.tmx","x":0,"y":0}]})");
        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled("out/w.world", "data", result));
        ASSERT_FALSE(result.errors.empty());
        const std::string line = result.errors.front().file + ": " + result.errors.front().message;
        EXPECT_NE(line.find(c.message), std::string::npos) << line;
        EXPECT_NE(line.find("2000000 mobs"), std::string::npos) << line;
        EXPECT_EQ(read_text("data/level/0"), "the user's map file");
    }
    tiled_parse_bound = real;
}
