// tiled_import — brings a world back from Tiled: reads a world file and the maps it lists
// (TMX or Tiled's JSON, tile data in CSV, base64, or base64 with zlib or gzip, tilesets
// embedded or in .tsx / .tsj files) and turns them into the editor's maps and mob lists.
// Tiles and mobs are found by their pictures, not by their gids, so a tileset that Tiled
// rewrote or embedded still gives the right ids.
//
// Whatever cannot be brought back exactly is refused with the file, the layer and the
// position: a map of another size, a flipped tile, a tile that is not one of ours, an
// infinite map, a world that leaves the 16 × 16 grid. Then nothing is written.
#pragma once

#include <string>
#include <vector>

class MEMORY;

struct TILED_ERROR {
    std::string file;     // the file at fault, as the world names it, from the working folder
    std::string message;  // the layer and position where it applies, then what is wrong
};

struct TILED_IMPORT {
    bool                     world_read = false;  // the world file was read and lists its maps
    bool                     save_failed = false; // the maps were read, the save failed: errors say what stands
    int                      maps       = 0;      // maps the world lists, read whole
    std::vector<int>         unlisted;            // mapids the world does not list, left empty (ascending)
    std::vector<TILED_ERROR> errors;              // the first problem of each file; empty on success
};

// Reads the world into `world`'s maps and mob lists, replacing them whole; a map the world
// does not list is empty (tiles 0, background 0, no mobs). On any error `world` is left as
// it was and `result.errors` says why.
bool read_tiled_world(const std::string& world_file, MEMORY& world, TILED_IMPORT& result);

// read_tiled_world, then data_dir's map file and mob file through the editor's safe
// writers. They are written only once every map was read, and either both are replaced or
// both stay as they were.
bool import_tiled(const std::string& world_file, const std::string& data_dir, TILED_IMPORT& result);
