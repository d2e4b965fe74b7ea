// tiled_raw_map — what a Tiled map holds, whatever its format: the one plain record both
// readers (tiled_tmx_reader, tiled_json_reader) fill and the bringing back
// (tiled_bring_back) reads, so the two formats cannot disagree on a rule, and the reading
// of what both formats hold under the same names, written once over either reader's view
// of an element. Values are kept as the file writes them; whether the editor can hold them
// is the bringing back's to say.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tiled_layout.h"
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
    bool                     has_mapid = false;              // the mapid property
    long long                mapid = 0;
    std::vector<TILESET_REF> tilesets;                       // in the map's order
    std::vector<TILESET_REF> by_first;                       // by first gid, each first gid once
    std::vector<RAW_LAYER>   layers;                         // bottom first
    std::string              dropped;                        // the first datum of the map's own the editor would not keep
};

// "tile layer \"tiles\"": a layer as a message names it.
inline std::string layer_label(const RAW_LAYER& layer) { return layer.what + " " + in_quotes(layer.name); }

//-----------------------------------------------------------------------------
// Filled alike from either format
//-----------------------------------------------------------------------------

// NODE is a reader's view of one element of its format (a map, a tileset reference, a
// layer, an object), answering integer(key, fallback, where), real(key, where, fallback),
// text(key) ("" when there is none), has(key), int_property(name, value, where),
// dropped_property(kept) and gid(where). Each refuses a value of the wrong kind with
// `where` in front. Whatever both formats hold under the same names is read here, once.

template <class NODE>
void read_map_header(const NODE& map, RAW_MAP& raw)
{
    raw.orientation = map.text("orientation");
    raw.width = map.integer("width", 0, "the map");
    raw.height = map.integer("height", 0, "the map");
    raw.tilewidth = map.integer("tilewidth", 0, "the map");
    raw.tileheight = map.integer("tileheight", 0, "the map");
    raw.infinite = map.integer("infinite", 0, "the map") != 0;
    raw.has_background = map.int_property(PROP_BACKGROUND, raw.background, "the map");
    raw.has_mapid = map.int_property(PROP_MAPID, raw.mapid, "the map");
    raw.dropped = map.dropped_property({PROP_MAPID, PROP_BACKGROUND});
    for (const char* attribute : {"class", "backgroundcolor"})
        if (raw.dropped.empty() && !map.text(attribute).empty())
            raw.dropped = kept_nowhere(std::string("its ") + attribute + " " + in_quotes(map.text(attribute)));
}

// The first gid of a tileset the map refers to.
template <class NODE>
uint32_t read_first_gid(const NODE& node)
{
    const long long first = node.integer("firstgid", 0, "a tileset");
    if (first < 1 || first > 0x0FFFFFFFll) refuse("a tileset with the first gid " + std::to_string(first));
    return static_cast<uint32_t>(first);
}

template <class NODE>
LAYER_LOOK read_look(const NODE& node, const std::string& where)
{
    LAYER_LOOK look;
    look.visible = node.integer("visible", 1, where) != 0;
    look.offsetx = node.real("offsetx", where, 0);
    look.offsety = node.real("offsety", where, 0);
    look.opacity = node.real("opacity", where, 1);
    look.tint = node.text("tintcolor");
    look.parallaxx = node.real("parallaxx", where, 1);
    look.parallaxy = node.real("parallaxy", where, 1);
    return look;
}

// A layer of `kind` with its name, look and the first datum the editor would drop, and a
// tile layer's size; what it holds is the format's to read. `tag` names the layer in a
// refusal of its look, as the format calls it, and a layer of another kind is called a
// group layer until the reader says otherwise.
template <class NODE>
RAW_LAYER read_layer_head(const NODE& node, RAW_LAYER::KIND kind, const std::string& tag)
{
    RAW_LAYER layer;
    layer.kind = kind;
    layer.what = kind == RAW_LAYER::TILES     ? "tile layer"
                 : kind == RAW_LAYER::IMAGE   ? "image layer"
                 : kind == RAW_LAYER::OBJECTS ? "object layer"
                                              : "group layer";
    layer.name = node.text("name");
    layer.look = read_look(node, tag + " " + in_quotes(layer.name));
    layer.dropped = node.dropped_property({});
    if (layer.dropped.empty() && !node.text("class").empty())
        layer.dropped = kept_nowhere("its class " + in_quotes(node.text("class")));
    if (layer.dropped.empty() && kind == RAW_LAYER::OBJECTS && !node.text("color").empty())
        layer.dropped = kept_nowhere("its colour " + in_quotes(node.text("color")));
    if (kind == RAW_LAYER::TILES) {
        const std::string where = layer_label(layer);
        layer.width = node.integer("width", 0, where);
        layer.height = node.integer("height", 0, where);
    }
    return layer;
}

// One object of an object layer.
template <class NODE>
RAW_OBJECT read_object(const NODE& o, const RAW_LAYER& layer)
{
    RAW_OBJECT object;
    object.id = o.integer("id", 0, layer_label(layer));
    const std::string where = layer_label(layer) + ", object " + std::to_string(object.id);
    object.x = o.real("x", where, 0);
    object.y = o.real("y", where, 0);
    object.has_gid = o.has("gid");
    if (object.has_gid) object.gid = o.gid(where);
    // Tiled keeps a tile object's flips in its gid's top bits, as a cell's.
    if (object.gid & GID_FLIP_BITS)
        refuse(where + " at (" + number_text(object.x) + ", " + number_text(object.y) + "): its tile is " +
               flip_words(object.gid) + " (gid " + std::to_string(object.gid) + "); mobs stand upright");
    object.width = o.real("width", where, 0);
    object.height = o.real("height", where, 0);
    object.rotation = o.real("rotation", where, 0);
    object.has_type = o.int_property(PROP_MOB_TYPE, object.type, where);
    object.templated = o.has("template");
    object.visible = o.integer("visible", 1, where) != 0;
    object.dropped = attribute_dropped("name", o.text("name"));
    if (object.dropped.empty()) object.dropped = attribute_dropped("type", o.text("type"));
    if (object.dropped.empty()) object.dropped = attribute_dropped("class", o.text("class"));
    if (object.dropped.empty()) object.dropped = o.dropped_property({PROP_MOB_TYPE});
    return object;
}
