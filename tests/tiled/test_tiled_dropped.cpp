// What an import would drop without a word is refused by name: an object's name, type or
// class, a custom property on an object, a layer, a tileset, the map or the world other
// than those the export writes, a type property that disagrees with the mob's picture, a
// background or mapid property that disagrees with the image layer or the map's place, a
// class on a map or a layer, a map's background colour, an object layer's colour, a type,
// animation or collision shapes on a tileset's tile, and a flipped or rotated mob. TMX and
// JSON alike; the level files keep their bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>

#include "tiled_fixture.h"

using namespace tiledtest;

TEST(TiledDropped, EachDatumTheEditorCannotKeepIsRefusedByName)
{
    const std::string tiles = tile_layer(csv_with(TILES_FIRSTGID + 9, 4, 2));
    const auto mobs = [](const std::string& objects) {
        return R"( <objectgroup id="3" name="mobs">)" + objects + "</objectgroup>\n";
    };
    const auto prop = [](const char* name, const char* value = "1") {
        return std::string(R"(<properties><property name=")") + name + R"(" value=")" + value + R"("/></properties>)";
    };
    const std::string mob_props = R"(<object id="4" gid="65" x="3" y="35" width="32" height="32">)";
    const json prop_json = json::array({{{"name", "note"}, {"type", "string"}, {"value", "keep me"}}});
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
        {"a background property that disagrees with the image layer",
         tmx(R"( <properties><property name="background" type="int" value="0"/></properties>)"
             R"( <imagelayer id="1" name="background"><image source="background/1.bmp"/></imagelayer>)" + tiles),
         "the map: its \"background\" property says 0 but the image layer \"background\" shows background 1"},
        {"a mapid that disagrees with the map's place in the world",
         tmx(R"( <properties><property name="mapid" type="int" value="5"/></properties>)" + tiles),
         "the map: its mapid property says 5 but the world places it as map 0"},
        {"a class on the map", tmx(tiles, R"(width="20" height="15" tilewidth="32" tileheight="32" class="dungeon")"),
         "the map: its class \"dungeon\" would be lost"},
        {"a map's background colour",
         tmx(tiles, R"(width="20" height="15" tilewidth="32" tileheight="32" backgroundcolor="#204060")"),
         "the map: its backgroundcolor \"#204060\" would be lost"},
        {"a class on a layer",
         tmx(R"( <layer id="2" name="tiles" class="floor" width="20" height="15"><data encoding="csv">)" +
             csv_with(10, 4, 2) + "</data></layer>"),
         "tile layer \"tiles\": its class \"floor\" would be lost"},
        {"an object layer's colour", tmx(tiles + R"( <objectgroup id="3" name="mobs" color="#ff0000"/>)"),
         "object layer \"mobs\": its colour \"#ff0000\" would be lost"},
        {"a type on a tileset's tile",
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="t">)"
         R"(<tile id="9" type="wall"><image source="map/10/0.png"/></tile></tileset>)" + tiles + "</map>",
         "tileset \"t\" (the map): tile 9: its type \"wall\" would be lost"},
        {"a tile animation",
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="t">)"
         R"(<tile id="9"><image source="map/10/0.png"/><animation><frame tileid="9" duration="100"/></animation></tile></tileset>)" +
             tiles + "</map>",
         "tileset \"t\" (the map): tile 9: its animation would be lost"},
        {"a tile's collision shapes",
         R"(<map orientation="orthogonal" width="20" height="15" tilewidth="32" tileheight="32"><tileset firstgid="1" name="t">)"
         R"(<tile id="9"><image source="map/10/0.png"/><objectgroup><object id="1" width="32" height="8"/></objectgroup></tile></tileset>)" +
             tiles + "</map>",
         "tileset \"t\" (the map): tile 9: its collision shapes would be lost"},
        {"a flipped object gid", tmx(tiles + mobs(R"(<object id="4" gid="2147483713" x="3" y="35"/>)")),
         "object layer \"mobs\", object 4 at (3, 35): its tile is flipped horizontally (gid 2147483713)"},
        {"a rotated object gid", tmx(tiles + mobs(R"(<object id="4" gid="2684354625" x="3" y="35"/>)")),
         "object 4 at (3, 35): its tile is flipped horizontally and rotated (flipped diagonally) (gid 2684354625)"},
        {"a JSON flipped object gid", tmj({tmj_tiles(), tmj_mob({{"gid", 1073741889}})}),
         "object 4 at (3, 35): its tile is flipped vertically (gid 1073741889)"},
        {"a JSON class on the map", with(json::parse(tmj({tmj_tiles()})), {{"class", "dungeon"}}).dump(),
         "the map: its class \"dungeon\" would be lost"},
        {"a JSON map's background colour", with(json::parse(tmj({tmj_tiles()})), {{"backgroundcolor", "#204060"}}).dump(),
         "the map: its backgroundcolor \"#204060\" would be lost"},
        {"a JSON class on a layer", tmj({with(tmj_tiles(), {{"class", "floor"}})}),
         "tile layer \"tiles\": its class \"floor\" would be lost"},
        {"a JSON object layer's colour", tmj({tmj_tiles(), with(tmj_mob(), {{"color", "#ff0000"}})}),
         "object layer \"mobs\": its colour \"#ff0000\" would be lost"},
        {"a JSON type on a tileset's tile",
         tmj({tmj_tiles()}, json::array({{{"firstgid", 1}, {"name", "t"},
                                          {"tiles", json::array({{{"id", 9}, {"image", "map/10/0.png"}, {"type", "wall"}}})}}})),
         "tileset \"t\" (the map): tile 9: its type \"wall\" would be lost"},
        {"a JSON tile animation",
         tmj({tmj_tiles()}, json::array({{{"firstgid", 1}, {"name", "t"},
                                          {"tiles", json::array({{{"id", 9}, {"image", "map/10/0.png"},
                                                                  {"animation", json::array({{{"tileid", 9}, {"duration", 100}}})}}})}}})),
         "tile 9: its animation would be lost"},
        {"JSON collision shapes",
         tmj({tmj_tiles()}, json::array({{{"firstgid", 1}, {"name", "t"},
                                          {"tiles", json::array({{{"id", 9}, {"image", "map/10/0.png"},
                                                                  {"objectgroup", {{"type", "objectgroup"}, {"objects", json::array()}}}}})}}})),
         "tile 9: its collision shapes would be lost"},
    };
    ScratchDir dir;
    write_pictures("data");
    export_ok(*empty_world(), "data", "out");
    write_text("out/props.tsx", R"(<tileset name="p" tilewidth="32" tileheight="32"><tile id="9"><properties><property name="slippery" value="1"/></properties><image source="map/10/0.png"/></tile></tileset>)");
    write_text("out/w.world", world_of({{"m.tmx", 0, 0}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_text("data/level/0", "the user's map file");
        write_text("data/level/0M", "the user's mob file");
        write_text("out/m.tmx", c.map);
        TILED_IMPORT result;
        EXPECT_FALSE(import_tiled("out/w.world", "data", result));
        ASSERT_FALSE(result.errors.empty());
        EXPECT_EQ(result.errors.front().file, "out/m.tmx");
        EXPECT_NE(result.errors.front().message.find(c.message), std::string::npos)
            << "got: " << result.errors.front().message << "\nexpected: " << c.message;
        EXPECT_EQ(read_text("data/level/0"), "the user's map file");
        EXPECT_EQ(read_text("data/level/0M"), "the user's mob file");
    }

    // The world file's own properties.
    write_text("out/m.tmx", tmx(tiles));
    json world = json::parse(world_of({{"m.tmx", 0, 0}}));
    world["properties"] = json::array({{{"name", "author"}, {"type", "string"}, {"value", "me"}}});
    write_text("out/w.world", world.dump());
    TILED_IMPORT result;
    EXPECT_FALSE(import_tiled("out/w.world", "data", result));
    ASSERT_FALSE(result.errors.empty());
    EXPECT_EQ(result.errors.front().file, "out/w.world");
    EXPECT_NE(result.errors.front().message.find("the world: the custom property \"author\" would be lost"), std::string::npos)
        << result.errors.front().message;
    EXPECT_EQ(read_text("data/level/0"), "the user's map file");
}

// The change summary pairs mobs as one would by hand, first come first paired: the same
// mob, then one in the same place (retyped), then one of the same type (moved); the
// rest were added or removed. Against that rule written out the slow way, over random
// lists crowded into a few places and types so that every pass has work.
TEST(TiledChange, MobsArePairedFirstComeFirstPaired)
{
    const auto by_hand = [](std::vector<MOBDATA> a, std::vector<MOBDATA> b) {
        MAP_CHANGE c;
        c.mapid = 5;
        const auto pass = [&](auto match) {
            int pairs = 0;
            for (size_t i = 0; i < a.size();) {
                const auto found = std::find_if(b.begin(), b.end(), [&](const MOBDATA& m) { return match(a[i], m); });
                if (found == b.end()) {
                    ++i;
                    continue;
                }
                b.erase(found);
                a.erase(a.begin() + static_cast<ptrdiff_t>(i));
                ++pairs;
            }
            return pairs;
        };
        pass([](const MOBDATA& o, const MOBDATA& n) { return o.id == n.id && o.x == n.x && o.y == n.y; });
        c.retyped = pass([](const MOBDATA& o, const MOBDATA& n) { return o.x == n.x && o.y == n.y; });
        c.moved = pass([](const MOBDATA& o, const MOBDATA& n) { return o.id == n.id; });
        c.removed = static_cast<int>(a.size());
        c.added = static_cast<int>(b.size());
        return c;
    };
    std::mt19937 random(27);
    auto before = empty_world(), after = empty_world();
    for (int round = 0; round < 200; ++round) {
        const auto mobs = [&](size_t n) {
            std::vector<MOBDATA> list;
            for (size_t i = 0; i < n; ++i)
                list.push_back({static_cast<int>(random() % 3), static_cast<int>(random() % 3) - 1, static_cast<int>(random() % 2)});
            return list;
        };
        before->mobs[5] = mobs(random() % 12);
        after->mobs[5] = mobs(random() % 12);
        const MAP_CHANGE got = map_change(5, *before, *after), want = by_hand(before->mobs[5], after->mobs[5]);
        const auto text = [](const MAP_CHANGE& c) { return describe_change(c); };
        ASSERT_EQ(text(got), text(want)) << "round " << round << ": " << describe_mobs(before->mobs[5]) << " → "
                                         << describe_mobs(after->mobs[5]);
    }
}

// Mob places are the file's to choose, so the summary's cost must not hang on them: places
// crafted so that a table keyed by them through a fixed mix (the one below, which the
// summary once paired with) holds them all in one bucket are summed up in a sort's time,
// every new mob paired by type with an old one.
TEST(TiledChange, PlacesCraftedToCollideInAHashTableAreSummedUpInASortsTime)
{
    constexpr unsigned long long MIX = 0xBF58476D1CE4E5B9ull;
    unsigned long long undo_mix = MIX;  // MIX's inverse modulo 2^64, by Newton's steps
    for (int i = 0; i < 6; ++i) undo_mix *= 2 - MIX * undo_mix;
    // The place whose key of type 0 hashes to `hash`: h ^= h >> 29, h *= MIX, undone.
    const auto place_of = [&](unsigned long long hash) {
        const unsigned long long h2 = hash * undo_mix, h1 = h2 ^ (h2 >> 29) ^ (h2 >> 58);
        return MOBDATA{0, static_cast<int>(static_cast<uint32_t>(h1 >> 32)), static_cast<int>(static_cast<uint32_t>(h1))};
    };
    constexpr size_t MOBS = 100000;
    std::unordered_map<unsigned long long, int> table;  // as many buckets as a table of the new mobs ends with
    for (size_t i = 0; i < MOBS; ++i) table[i];
    const unsigned long long buckets = table.bucket_count();
    auto before = empty_world(), after = empty_world();
    for (unsigned long long t = 1; t <= MOBS; ++t) {
        before->mobs[5].push_back(place_of(t * buckets));
        after->mobs[5].push_back(place_of((MOBS + t) * buckets));
    }
    const MAP_CHANGE c = map_change(5, *before, *after);
    EXPECT_EQ(describe_change(c), "map 5: " + std::to_string(MOBS) + " mobs moved");
}

// One pass of the summary compares keys as often as a sort of each side does, whatever the
// keys: counted through a key that counts, where every key is its own (the new ones in
// another order), where all are one, and where none is shared.
TEST(TiledChange, APassComparesKeysNoMoreOftenThanASortDoes)
{
    static size_t compared = 0;
    struct COUNTED {
        long long v;
        bool operator<(const COUNTED& o) const { return ++compared, v < o.v; }
    };
    constexpr long long N = 100000;
    const struct {
        const char* name;
        long long (*old_key)(long long), (*new_key)(long long);
        size_t pairs;
    } cases[] = {
        {"every key its own", [](long long i) { return i; }, [](long long i) { return i * 7919 % N; }, N},
        {"one key for all", [](long long) { return 0ll; }, [](long long) { return 0ll; }, N},
        {"none shared", [](long long i) { return i; }, [](long long i) { return N + i; }, 0},
    };
    const size_t sort_bound = 4 * N * 17;  // two sorts of N (log2 N < 17) and a merge, with room
    for (const auto& c : cases) {
        std::vector<long long> olds, news;
        for (long long i = 0; i < N; ++i) {
            olds.push_back(c.old_key(i));
            news.push_back(c.new_key(i));
        }
        std::vector<char> old_paired(olds.size(), 0), new_paired(news.size(), 0);
        compared = 0;
        const size_t pairs = pair_in_order(olds, old_paired, news, new_paired, [](long long v) { return COUNTED{v}; });
        EXPECT_EQ(pairs, c.pairs) << c.name;
        EXPECT_LE(compared, sort_bound) << c.name;
    }
}
