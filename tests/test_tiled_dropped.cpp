// What an import would drop without a word is refused by name: an object's name, type or
// class, a custom property on an object, a layer, a tileset or the map other than those
// the export writes, and a type property that disagrees with the mob's picture. TMX and
// JSON alike; the level files keep their bytes.
#include <gtest/gtest.h>

#include <string>

#include "tiled_fixture.h"

using namespace tiledtest;

// A table of TMX and JSON maps, each carrying one thing the import has no place for, is run
// through import_tiled one by one. The setup makes the pictures, an export and a world that stay
// the same throughout, and the loop then writes each case's text over the one map that world
// lists. A case passes when the import fails, its first error names the map and says what would be
// lost, and both level files still hold the bytes put there just before.
TEST(TiledDropped, EachDatumTheEditorCannotKeepIsRefusedByName)
{
    // A plain tile layer, so that the object, map and tileset cases built on it differ from an
    // ordinary map by the one datum under test.
    const std::string tiles = tile_layer(csv_with(TILES_FIRSTGID + 9, 4, 2));
    // The group's name has to stay "mobs", as the expected messages quote it.
    const auto mobs = [](const std::string& objects) {
        return R"( <objectgroup id="3" name="mobs">)" + objects + "</objectgroup>\n";
    };
    // Returns a whole properties element holding one property, so it fits inside any parent that
    // the caller opens and closes. The value matters just for "type", where 7 is set against the
    // picture's 3.
    const auto prop = [](const char* name, const char* value = "1") {
        return std::string(R"(<properties><property name=")") + name + R"(" value=")" + value + R"("/></properties>)";
    };
    // Left open on purpose: a case appends its properties and then "</object>". The id, gid and
    // position match the self-closed objects, so each message about it starts with "object 4 at
    // (3, 35)", and gid 65 is the picture that the messages call mob type 3.
    const std::string mob_props = R"(<object id="4" gid="65" x="3" y="35" width="32" height="32">)";
    // An array of one property object, the shape in which Tiled's JSON keeps custom properties.
    // The same value is hung on an object, a layer, the map and a tileset, so those four messages
    // differ just in the owner they name.
    const json prop_json = json::array({{{"name", "note"}, {"type", "string"}, {"value", "keep me"}}});
    // The JSON texts are also written to out/m.tmx, so the format has to be told from the content
    // and not from the extension. In the embedded tileset, firstgid 1 plus tile id 9 makes gid 10.
    // The JSON "type" of 0 checks that a zero is compared with mob type 3 and not taken for an
    // absent property.
    const struct {
        const char* name;
        std::string map;
        const char* message;  // with the layer and the object, or the tileset, or the map
    } cases[] = {
        {"an object's name", tmx(tiles + mobs(R"(<object id="4" name="boss" gid="65" x="3" y="35"/>)")),
         "object layer \"mobs\", object 4 at (3, 35): its name \"boss\" would be lost"},
        {"an object's type", tmx(tiles + mobs(R"(<object id="4" type="enemy" gid="65" x="3" y="35"/>)")),
         "object 4 at (3, 35): its type \"enemy\" would be lost"},
        {"an object's class", tmx(tiles + mobs(R"(<object id="4" class="enemy" gid="65" x="3" y="35"/>)")),
         "object 4 at (3, 35): its class \"enemy\" would be lost"},
        {"a custom property on an object", tmx(tiles + mobs(mob_props + prop("speed") + "</object>")),
         "object 4 at (3, 35): the custom property \"speed\" would be lost"},
        {"a type property that disagrees with the picture",
         tmx(tiles + mobs(mob_props + prop("type", "7") + "</object>")),
         "object 4 at (3, 35): its \"type\" property says 7 but its picture is mob type 3"},
        {"a custom property on a layer",
         tmx(R"( <layer id="2" name="tiles" width="20" height="15">)" + prop("solid") + R"(<data encoding="csv">)" +
             csv_with(10, 4, 2) + "</data></layer>"),
         "tile layer \"tiles\": the custom property \"solid\" would be lost"},
        {"a custom property on the map",
         tmx(R"( <properties><property name="mapid" value="0"/><property name="music" value="a.ogg"/></properties>)" + tiles),
         "the map: the custom property \"music\" would be lost"},
        {"a custom property on an embedded tileset",
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="t">)" +
             prop("biome") + R"(<tile id="9"><image source="map/10/0.png"/></tile></tileset>)" + tiles + "</map>",
         "tileset \"t\" (the map): the custom property \"biome\" would be lost"},
        {"a custom property on a tile of a .tsx",
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" source="props.tsx"/>)" +
             tiles + "</map>",
         "tileset \"p\" (out/props.tsx): tile 9: the custom property \"slippery\" would be lost"},
        {"a JSON object's name", tmj({tmj_tiles(), tmj_mob({{"name", "boss"}})}),
         "object layer \"mobs\", object 4 at (3, 35): its name \"boss\" would be lost"},
        {"a JSON object's class", tmj({tmj_tiles(), tmj_mob({{"class", "enemy"}})}), "its class \"enemy\" would be lost"},
        {"a JSON custom property on an object", tmj({tmj_tiles(), tmj_mob({{"properties", prop_json}})}),
         "object 4 at (3, 35): the custom property \"note\" would be lost"},
        {"a JSON type property that disagrees",
         tmj({tmj_tiles(), tmj_mob({{"properties", json::array({{{"name", "type"}, {"type", "int"}, {"value", 0}}})}})}),
         "its \"type\" property says 0 but its picture is mob type 3"},
        {"a JSON custom property on a layer", tmj({with(tmj_tiles(), {{"properties", prop_json}})}),
         "tile layer \"tiles\": the custom property \"note\" would be lost"},
        {"a JSON custom property on the map", with(json::parse(tmj({tmj_tiles()})), {{"properties", prop_json}}).dump(),
         "the map: the custom property \"note\" would be lost"},
        {"a JSON custom property on a tileset",
         tmj({tmj_tiles()}, json::array({{{"firstgid", 1}, {"name", "t"}, {"properties", prop_json},
                                          {"tiles", json::array({{{"id", 9}, {"image", "map/10/0.png"}}})}}})),
         "tileset \"t\" (the map): the custom property \"note\" would be lost"},
    };
    // Has to come before the first write, since the paths below are all relative.
    ScratchDir dir;
    write_pictures("data");
    export_ok(*empty_world(), "data", "out");
    // Here the property sits on tile 9 and not on the tileset, and the expected message names both
    // the .tsx and the tile. One case refers to this file, so it is written once, outside the
    // loop.
    write_text("out/props.tsx", R"(<tileset name="p" tilewidth="32" tileheight="32"><tile id="9"><properties><property name="slippery" value="1"/></properties><image source="map/10/0.png"/></tile></tileset>)");
    // Lists m.tmx alone, so the world stays valid while the loop changes the map under it.
    write_text("out/w.world", world_of({{"m.tmx", 0, 0}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so a case that did overwrite them could not make the next
        // one fail as well. The text is no level data: it is there to be compared byte for byte.
        write_text("data/level/0", "the user's map file");
        write_text("data/level/0M", "the user's mob file");
        write_text("out/m.tmx", c.map);
        // A fresh result each time, so an error from an earlier case cannot satisfy this one's
        // checks.
        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled("out/w.world", "data", result));
        // Fatal because front() on an empty list is undefined. It also ends the test, so the cases
        // after it do not run.
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors.front().file, "out/m.tmx");
        // A substring is enough: some cases give the layer as well as the object, others just the
        // end of the sentence.
        EXPECT_NE(result.errors.front().message.find(c.message), std::string::npos)
            << "got: " << result.errors.front().message << "\nexpected: " << c.message;
        EXPECT_EQ(read_text("data/level/0"), "the user's map file");
        EXPECT_EQ(read_text("data/level/0M"), "the user's mob file");
    }
}
