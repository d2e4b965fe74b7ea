// tiled_export — writes the world as a Tiled world: world.world placing the 256 maps as
// the editor's grid places them, one TMX map per mapid (background image layer, CSV tile
// layer, mob tile objects, mapid and background as map properties), and two image
// collection tilesets, tiles.tsx and mobs.tsx.
//
// Whatever Tiled would draw otherwise than the editor goes out as a copy in the export,
// made by SDL as the editor's renderer makes it: a background that is not 640 × 480
// stretched to the map (Tiled draws an image layer at its picture's own size), and every
// tile and sprite with its key colour made transparent (Tiled draws the pictures of an
// image collection without their transparent colour). Backgrounds of the map's size are
// referred to where they are.
//
// Nothing here reads the level files or prints: the caller hands in the world as loaded
// and reads the error string.
#pragma once

#include <string>
#include <vector>

class MEMORY;

struct TILED_EXPORT {
    int                      maps        = 0;  // map files written
    int                      backgrounds = 0;  // backgrounds written stretched to the map
    int                      keyed       = 0;  // tiles and sprites written with their key transparent
    std::vector<std::string> notes;            // what Tiled may change when it saves, and what the export put right or
                                               // left beside OUT_DIR (told on a refusal too)
};

// The values Tiled cannot hold (a tile id outside 0..60, a mob type outside 0..10), one
// line each in world order; empty when the world can be exported.
std::vector<std::string> tiled_unfit(const MEMORY& world);

// Whether an export into out_dir would land on what is not its own. True with `reason`
// set (one line) when out_dir is, holds or lies inside the data folder; is or holds the
// working folder, or the working folder of the editor that has the data folder open (the
// export replaces its folder whole: a folder it holds would be removed under whoever
// works there); or when one of the folders an export writes pictures into is the data
// folder's of that name. Folders are compared by device and inode, links resolved.
bool export_lands_on_data(const std::string& data_dir, const std::string& out_dir, std::string& reason);

// Writes the world into out_dir (made if missing); pictures are referred to in data_dir.
// The export is whole or absent: written beside out_dir and put in its place only once
// every file is on disk (tiled_export_folder.h); on any failure out_dir is as it was.
// Refused before anything is written: a world with values Tiled cannot hold, an out_dir
// that lands on data_dir, one whose picture folders are links, and (unless `force`) one
// whose maps or tilesets changed since the export its manifest tells of, or that holds
// anything at an export's names and no manifest. What is not the previous export's own
// is kept in the new one; an entry of the user's where the new export writes a file is
// refused (with `force`, written over). False with `error` set (one line) when the
// export was refused or a file could not be written.
bool export_tiled(const MEMORY& world, const std::string& data_dir, const std::string& out_dir,
                  TILED_EXPORT& result, std::string& error, bool force = false);
