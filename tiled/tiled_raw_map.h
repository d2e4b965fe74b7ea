// tiled_raw_map — what a Tiled map holds, whatever its format: the one plain record both
// readers (tiled_tmx_reader, tiled_json_reader) fill and the bringing back
// (tiled_bring_back) reads, so the two formats cannot disagree on a rule. Values are kept
// as the file writes them; whether the editor can hold them is the bringing back's to say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tiled_refusal.h"
#include "tiled_tileset.h"

struct RAW_OBJECT {
    long long id       = 0;      // Tiled's object id, for messages
    bool      has_gid  = false;  // a tile object
    uint32_t  gid      = 0;
    double    x        = 0;      // map pixels; a tile object's bottom-left corner
    double    y        = 0;
    double    width    = 0;      // 0: not given
    double    height   = 0;
    double    rotation = 0;      // degrees
    bool      has_type = false;  // the mob-type property
    long long type     = 0;
    bool      templated = false;  // made from a template, whose tile lives in another file
    bool      visible   = true;   // false: Tiled hides it
    std::string dropped;          // the first datum the editor would not keep; "" for none
};

// How Tiled shows a layer besides what it holds, as the file says it.
struct LAYER_LOOK {
    bool        visible   = true;
    double      offsetx   = 0;  // pixels
    double      offsety   = 0;
    double      opacity   = 1;
    std::string tint;           // tintcolor as written; "" when not given
    double      parallaxx = 1;
    double      parallaxy = 1;
};

struct RAW_LAYER {
    enum KIND { TILES, IMAGE, OBJECTS, OTHER };
    KIND                    kind = OTHER;
    std::string             what;          // Tiled's word for the layer, for messages
    std::string             name;
    long long               width  = 0;    // tile layers, in tiles
    long long               height = 0;
    std::vector<uint32_t>   gids;          // tile layers, row-major
    std::string             image;         // image layers: the picture from the working folder; "" for none
    std::vector<RAW_OBJECT> objects;       // object groups, in the group's order
    LAYER_LOOK              look;
    std::string             dropped;       // the first datum the editor would not keep; "" for none
};

struct RAW_MAP {
    std::string              orientation;
    long long                width = 0, height = 0;          // tiles
    long long                tilewidth = 0, tileheight = 0;  // pixels
    bool                     infinite = false;
    bool                     has_background = false;         // the background property
    long long                background = 0;
    std::vector<TILESET_REF> tilesets;                       // in the map's order
    std::vector<TILESET_REF> by_first;                       // by first gid, each first gid once
    std::vector<RAW_LAYER>   layers;                         // bottom first
    std::string              dropped;                        // the first datum of the map's own the editor would not keep
};

// "tile layer \"tiles\"": a layer as a message names it.
inline std::string layer_label(const RAW_LAYER& layer) { return layer.what + " " + in_quotes(layer.name); }
