/*
 * Turns maps typed as rows of text into tile numbers in the editor's world store, then adds the
 * mobs that belong on them. Each character is looked up in a legend, and the first row of the
 * wrong width or character missing from the legend stops the work with a message. Maps are painted
 * straight into the caller's store, so after a failure it can hold some painted maps but none of
 * the demo mobs. The list of map ids is read from the same table, so it cannot drift from what is
 * painted.
 */
#include "demo_world.h"

#include "backgrounds.h"
#include "mobs.h"
#include "tiles.h"

namespace mkdata {
namespace {

struct GLYPH {
    char c;     // as written in the map rows below
    int  tile;  // tile id
};

// Case matters: 'K' is stone brick and 'k' the battlement on top of it. A glyph entered twice
// would take the tile of its first entry, since the search runs from the front.
constexpr GLYPH LEGEND[] = {
    {'.', T_EMPTY},      {'G', T_GRASS},       {'D', T_DIRT},       {'S', T_SAND},       {'Z', T_SANDSTONE},
    {'N', T_SNOW},       {'I', T_ICE},         {'g', T_GRAVEL},     {'C', T_COBBLE},     {'R', T_CAVE_ROCK},
    {'m', T_MOSSY_STONE}, {'o', T_GOLD_ORE},   {'e', T_GEM_ORE},    {'W', T_WATER},      {'~', T_WATER_TOP},
    {'L', T_LAVA},       {'v', T_LAVA_TOP},    {'B', T_BRICK},      {'K', T_STONE_BRICK}, {'k', T_BATTLEMENT},
    {'P', T_PLANKS},     {'O', T_LOG_WALL},    {'r', T_ROOF_RED},   {'s', T_ROOF_SLATE}, {'t', T_THATCH},
    {'d', T_DOOR},       {'w', T_WINDOW},      {'b', T_BOOKSHELF},  {'c', T_CHEST},      {'x', T_CRATE},
    {'u', T_BARREL},     {'H', T_LADDER},      {'f', T_FENCE},      {'=', T_PLATFORM},   {'_', T_LEDGE},
    {'-', T_BRIDGE},     {'!', T_SIGN},        {'j', T_TORCH},      {'A', T_SPIKES},     {'$', T_COIN},
    {'*', T_GEM},        {'+', T_HEART},       {'#', T_BUSH},       {'@', T_LEAVES},     {'|', T_TRUNK},
    {'y', T_FLOWER_RED}, {'a', T_FLOWER_DAISY}, {',', T_TALL_GRASS}, {'h', T_MUSHROOMS}, {'T', T_CACTUS},
    {'V', T_VINE},       {'Y', T_REEDS},       {'%', T_CLOUD},      {'U', T_STUMP},
};

// Each map needs exactly MAP_ROWS strings. Too many do not compile, but too few do, and leave null
// pointers at the end that std::string must not be given.
struct DEMOMAP {
    int         mapid;           // 16 × column + row of the world grid
    int         bg;              // background picture
    const char* rows[MAP_ROWS];  // MAP_COLS glyphs each, top row first
};

// Map 17 = 16 × 1 + 1 is column 1, row 1: right below the village (16) and beside the cave (1).
// Maps 0, 16 and 32 lie side by side and all have their ground surface in row 10, so the land
// lines up across their borders.
const DEMOMAP DEMO_MAPS[] = {
    {0, BG_SKY, {  // the start: a meadow with a pond and two trees
        "....................",
        "...............$$...",
        "..............%%%%..",
        "..@@@...............",
        ".@@@@@..........@@@.",
        ".@@@@@.........@@@@@",
        "..@|@....+.....@@@@@",
        "...|....==......@|@.",
        "...|.............|..",
        "y,a|.#.Y.....Y.h.|!a",
        "GGGGGGGG~~~~~GGGGGGG",
        "DDDDDDDDWWWWWDDDDDDD",
        "DDDDDDDDDWWWDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD"}},
    {1, BG_CAVE, {  // under the meadow: a cave with a lava pit
        "RRRRRRRRRRRRRRRRRRRR",
        "RRRR....RRRRR....RRR",
        "RR.V.....V..R......R",
        "R..V.j.............R",
        "R..................R",
        "R.===H........j....R",
        "R....H........$.$..R",
        "R....H.......______R",
        "R....H.............R",
        "Rh.c.H......AA..*..R",
        "RRoRRRR.....RRRRRRRR",
        "RRRRRRRvvvvvRRReRRRR",
        "RRRRRRRLLLLLRRRRRRRR",
        "RRRRoRRRRRRRRRRRReRR",
        "RRRRRRRRRRRRRRRRRRRR"}},
    {16, BG_HILLS, {  // east of the meadow: a village
        "....................",
        "....................",
        "....................",
        "...rrr..............",
        "..rrrrr.......ttt...",
        ".rrrrrrr.....ttttt..",
        ".KKKKKKK....ttttttt.",
        ".KwKKKwK....OOOOOOO.",
        ".KKKKKKK....OOOOOOO.",
        ".KKKdKKKux!fOOdOOOOy",
        "GGGGGGGGGGGGGGGGGGGG",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "CCCCCCCCCCCCCCCCCCCC"}},
    {17, BG_NIGHT, {  // south of the village: a castle in the snow
        "....................",
        "....................",
        "..kkk..........kkk..",
        "..KwK..........KwK..",
        "..KKKkkkkkkkkkkKKK..",
        "..KKKKKKKKKKKKKKKK..",
        "..KKKKKKwKKwKKKKKK..",
        "..KKKKKKKKKKKKKKKK..",
        ".jKKKKKKKKKKKKKKKKj.",
        "..KKKKKKKddKKKKKKK..",
        "NNNNNNNNNCCNNNNNNNNN",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "DDDDDDDDDDDDDDDDDDDD",
        "CCCCCCCCCCCCCCCCCCCC"}},
    {32, BG_DESERT, {  // east of the village: a desert with an oasis and a ruin
        "....................",
        "....................",
        "....................",
        "..............$.....",
        "..............*.....",
        "..............Z.....",
        ".............ZZZ....",
        "............ZZZZZ...",
        "...........ZZZZZZZ..",
        "..T.Y....Y.ZZZdZZZ.T",
        "SSSSS~~~~SSSSSSSSSSS",
        "SSSSSSWWSSSSSSSSSSSS",
        "ZZZZZZZZZZZZZZZZZZZZ",
        "ZZZZZZZZZZZZZZZZZZZZ",
        "ZZZZZZZZZZZZZZZZZZZZ"}},
};

struct DEMOMOB {
    int mapid;     // map it stands on
    int id;        // mob type
    int col, row;  // tile cell of its box; the mob file holds map pixels
};

// Row 9 is the row right above ground that starts in row 10. The wizard of map 17 is at row 3
// because the battlement under him is in row 4. Nothing checks these cells against the maps, so
// moving ground means moving its mobs too.
const DEMOMOB DEMO_MOBS[] = {
    {0, M_SLIME, 6, 9},     {0, M_FROG, 14, 9},     {0, M_BEE, 10, 5},     {0, M_MUSHROOM, 16, 9},
    {1, M_SKELETON, 15, 9}, {1, M_BAT, 10, 3},      {1, M_SPIDER, 2, 2},   {1, M_GHOST, 8, 6},
    {16, M_WIZARD, 6, 9},   {16, M_KNIGHT, 19, 9},  {16, M_BEE, 9, 4},
    {17, M_KNIGHT, 7, 9},   {17, M_SKELETON, 14, 9}, {17, M_WIZARD, 9, 3}, {17, M_BAT, 12, 1},
    {17, M_GHOST, 18, 6},
    {32, M_IMP, 16, 4},     {32, M_SPIDER, 7, 9},   {32, M_FROG, 6, 9},
};

int glyph_tile(char ch)
{
    for (const GLYPH& g : LEGEND)
        if (g.c == ch) return g.tile;
    // Negative, so it cannot be confused with T_EMPTY, which is a valid answer for '.'.
    return -1;
}

}  // namespace

// Mobs are appended, not replaced: a second call on the same store would paint the same tiles
// again but double the mobs.
bool build_demo(MEMORY& mem, std::string& error)
{
    for (const DEMOMAP& d : DEMO_MAPS) {
        mem.map[d.mapid].bg = d.bg;
        for (int y = 0; y < MAP_ROWS; ++y) {
            const std::string row = d.rows[y];
            // Checked before the row is indexed: a short row would be read past its end, and a
            // long one would lose its tail unnoticed. The row number in the message counts from 0.
            if (static_cast<int>(row.size()) != MAP_COLS) {
                error = "demo map " + std::to_string(d.mapid) + " row " + std::to_string(y) + " is not " +
                        std::to_string(MAP_COLS) + " wide";
                return false;
            }
            for (int x = 0; x < MAP_COLS; ++x) {
                const int t = glyph_tile(row[static_cast<size_t>(x)]);
                if (t < 0) {
                    error = std::string("demo map ") + std::to_string(d.mapid) + " uses the unknown glyph '" +
                            row[static_cast<size_t>(x)] + "'";
                    return false;
                }
                // The text is row first but the store is column first: the '~' at character 8 of
                // row 10 in map 0 goes to tile[8][10].
                mem.map[d.mapid].tile[x][y] = t;
            }
        }
    }
    // Reached only when every map has been painted.
    for (const DEMOMOB& m : DEMO_MOBS)
        mem.mobs[m.mapid].push_back(MOBDATA{m.id, m.col * TILE_PX, m.row * TILE_PX});
    return true;
}

// Gives 0, 1, 16, 17, 32; the sheet command lays the maps out two to a row in this order.
std::vector<int> demo_maps()
{
    std::vector<int> ids;
    for (const DEMOMAP& d : DEMO_MAPS) ids.push_back(d.mapid);
    return ids;
}

}  // namespace mkdata
