// tiled_layout — how a world looks when it is taken into Tiled: the files of an export,
// the names of its layers and properties, the gids of its two tilesets, and which picture
// stands for which tile id, mob type or background. The exporter writes by these names
// and the importer reads by them, so the two cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory.h"

//-----------------------------------------------------------------------------
// Files of an export
//-----------------------------------------------------------------------------

inline constexpr char TILED_WORLD_FILE[] = "world.world";  // the world, beside the maps
inline constexpr char TILED_TILES_TSX[]  = "tiles.tsx";    // tile pictures
inline constexpr char TILED_MOBS_TSX[]   = "mobs.tsx";     // mob sprites
inline constexpr char TILED_MANIFEST[]   = "tirna-export.manifest";  // what the export wrote, with hashes

// "map-017.tmx": three digits, so a file listing sorts in mapid order.
std::string tiled_map_file(int mapid);

// The pictures an export makes lie in it as in a data folder: a background stretched to
// the map at background_path(i, out_dir), each tile and sprite with its key made
// transparent as map/<n>/0.png and character/<k>/0.png.
std::string tile_copy_path(int n, const std::string& out_dir);
std::string sprite_copy_path(int k, const std::string& out_dir);
// The folders those copies lie in, as named inside the export: "background", "map",
// "character".
std::vector<std::string> picture_folders();
// Whether `name`, an entry of an export folder, is one an export writes (the files above
// and the picture folders); anything else in the folder is the user's.
bool export_entry(const std::string& name);

//-----------------------------------------------------------------------------
// Inside a map
//-----------------------------------------------------------------------------

inline constexpr char LAYER_BACKGROUND[] = "background";  // image layer
inline constexpr char LAYER_TILES[]      = "tiles";       // tile layer, 20 × 15
inline constexpr char LAYER_MOBS[]       = "mobs";        // object group, one tile object per mob

inline constexpr char PROP_MAPID[]      = "mapid";       // map property: the map's number
inline constexpr char PROP_BACKGROUND[] = "background";  // map property: the background index
inline constexpr char PROP_MOB_TYPE[]   = "type";        // object property: the mob type

// Tile id n (1..60) is tile n of tiles.tsx, mob type k tile k of mobs.tsx. Tiled keeps a
// gid's tileset by its first gid, so the mob tileset starts after all 61 tile ids.
constexpr uint32_t TILES_FIRSTGID = 1;
constexpr uint32_t MOBS_FIRSTGID  = TILES_FIRSTGID + TILE_TYPES;

// Tiled keeps flips and rotations in a gid's top bits (the fourth is the hexagonal
// 120° rotation); the editor has neither.
constexpr uint32_t GID_FLIP_BITS = 0xF0000000u;

// The colour key as Tiled writes a transparent colour: "7d197d".
std::string tiled_key_colour();

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

// What a picture stands for, by the last parts of its path: map/<n>/0.bmp is tile id n,
// character/<k>/0.bmp mob type k (each also as the export's 0.png), background/<i>.bmp
// background i. Where the folder lies does not matter, so the data folder's pictures and the
// export's copies both name their ids, from wherever Tiled wrote the map that refers to
// them.
struct PICTURE_ID {
    enum KIND { NONE, TILE, MOB, BACKGROUND };
    KIND kind = NONE;  // NONE: the picture names nothing of ours
    int  id   = -1;    // tile id 1..60, mob type 0..10 or background index 0..; -1 for NONE
};

PICTURE_ID picture_id(const std::string& path);
