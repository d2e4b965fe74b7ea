// tiled_export — writes the world as a Tiled world: world.world placing the 256 maps as
// the editor's grid places them, one TMX map per mapid (background image layer, CSV tile
// layer, mob tile objects, mapid and background as map properties), and two image
// collection tilesets. The tiles are the data folder's own pictures, so edits to the art
// show in Tiled. What Tiled would draw otherwise than the editor is written as a copy: a
// background that is not 640 × 480 stretched to the map, as the editor's renderer
// stretches it (Tiled draws an image layer at its picture's own size), and each sprite
// with its key colour made transparent (Tiled ignores an image collection's transparent
// colour, the editor always keys its sprites).
//
// Nothing here reads the level files or prints: the caller hands in the world as loaded
// and reads the error string.
#pragma once

#include <string>
#include <vector>

class MEMORY;

struct TILED_EXPORT {
    int                      maps    = 0;  // map files written
    int                      copies  = 0;  // background pictures written as stretched copies
    int                      sprites = 0;  // sprites written as keyed copies
    std::vector<std::string> notes;        // what Tiled may change when it saves; the export went on
};

// The values Tiled cannot hold (a tile id outside 0..60, a mob type outside 0..10), one
// line each in world order; empty when the world can be exported.
std::vector<std::string> tiled_unfit(const MEMORY& world);

// Writes the world into out_dir (made if missing); pictures are referred to in data_dir.
// A world with values Tiled cannot hold is refused before anything is written. False with
// `error` set when the export was refused or a file could not be written.
bool export_tiled(const MEMORY& world, const std::string& data_dir, const std::string& out_dir,
                  TILED_EXPORT& result, std::string& error);
