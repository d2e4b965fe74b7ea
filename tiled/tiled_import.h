// tiled_import — brings a world back from Tiled: reads a world file and the maps it lists
// (TMX or Tiled's JSON, tile data in CSV, base64, or base64 with zlib or gzip, tilesets
// embedded or in .tsx / .tsj files) and turns them into the editor's maps and mob lists.
// Tiles and mobs are found by their pictures, not by their gids, so a tileset that Tiled
// rewrote or embedded still gives the right ids.
//
// Whatever cannot be brought back exactly is refused with the file, the layer and the
// position: a map of another size, a flipped tile, a tile that is not one of ours, an
// infinite map, a world that leaves the 16 × 16 grid, and every datum the editor has no
// place for (an object's name, type or class; a custom property other than those the
// export writes; a type property that disagrees with the mob's picture). Then nothing is
// written. Bringing it into the level files is tiled_level_import's.
#pragma once

#include <map>
#include <string>
#include <vector>

class MEMORY;

struct TILED_ERROR {
    std::string file;     // the file at fault, as the world names it, from the working folder
    std::string message;  // the layer and position where it applies, then what is wrong
};

// What an import changes in one map, against the level files as they were.
struct MAP_CHANGE {
    int  mapid   = 0;
    int  tiles   = 0;      // cells whose tile id differs
    bool bg      = false;  // the background differs
    int  bg_from = 0, bg_to = 0;
    int  added   = 0;      // mobs only in the new map
    int  removed = 0;      // mobs only in the old one
    int  moved   = 0;      // a mob of the same type in another place
    int  retyped = 0;      // another type in the same place
    bool any() const { return tiles || bg || added || removed || moved || retyped; }
};

struct TILED_IMPORT {
    bool                     world_read = false;  // the world file was read and lists its maps
    bool                     save_failed = false; // the maps were read, the save failed: errors say what stands
    bool                     written    = false;  // the level files were replaced
    int                      maps       = 0;      // maps the world lists, read whole
    std::vector<int>         unlisted;            // mapids the world does not list (ascending)
    bool                     emptied    = false;  // the unlisted maps were emptied, not left as they were
    std::vector<MAP_CHANGE>  changes;             // every map that differs from the level files, by mapid
    std::vector<std::string> kept;                // the copies of the old level files, as keep_copy named them
    std::vector<TILED_ERROR> errors;              // the first problem of each file; empty on success
    std::map<std::string, std::string> read;      // every file read: its path as opened, normalised → content_hash of its bytes
    std::string              manifest_note;       // what the export folder's manifest was told; "" when it was not
};

// Reads the world into `world`'s maps and mob lists. A map the world does not list is
// emptied (tiles 0, background 0, no mobs), or with `keep_unlisted` left as `world` holds
// it. On any error `world` is left as it was and `result.errors` says why.
bool read_tiled_world(const std::string& world_file, MEMORY& world, TILED_IMPORT& result, bool keep_unlisted = false);
