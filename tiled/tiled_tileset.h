// tiled_tileset — the tilesets a map uses, as far as the import needs them: which picture
// each tile shows and how Tiled would draw it. A tileset in a file of its own (.tsx, or
// .tsj / .json) is read once for every map that refers to it, in whichever of the two
// formats it is written, whatever the map's own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "tiled_layout.h"

// One tile's picture, and what it names, found once per tileset rather than once per cell.
struct TILE_PICTURE {
    std::string path;  // from the working folder
    PICTURE_ID  id;    // what it stands for
};

// A tileset as far as the import needs it: which picture each tile shows.
struct TILESET {
    std::string                     file;           // where it is defined: its own file, or the map
    std::string                     name;           // as Tiled names it
    bool                            atlas = false;  // one picture cut into tiles: none of ours
    std::string                     alignment;      // objectalignment as written; "" when not given
    long long                       offset_x = 0;   // tileoffset: Tiled draws every tile of the set
    long long                       offset_y = 0;   // this many pixels right and down
    std::map<uint32_t, TILE_PICTURE> pictures;      // by tile id
    std::string                     dropped;        // the first datum the editor would not keep; "" for none
    std::string                     hash;           // its own file's bytes as read (content_hash); "" in a map
};

struct TILESET_REF {
    uint32_t                       firstgid = 0;  // gid of the tileset's tile 0
    std::shared_ptr<const TILESET> set;           // shared by every map that uses its file
};

// The external tilesets read so far, by path: every exported map shares the same two.
using TILESET_CACHE = std::map<std::string, std::shared_ptr<const TILESET>>;

// The picture `source` names, as written in a file of `folder`, from the working folder;
// "" for none.
std::string picture_path(const std::filesystem::path& folder, const std::string& source);
// That picture and what it stands for.
TILE_PICTURE tile_picture(const std::filesystem::path& folder, const std::string& source);

// The tileset of the file at `path` (from the working folder), from `cache` when it was
// read before. A file that cannot be read or is no tileset is refused.
std::shared_ptr<const TILESET> external_tileset(const std::filesystem::path& path, TILESET_CACHE& cache);
