// tiled_tmx_reader — TMX maps and TSX tilesets through pugixml (tiled_tmx_reader.h).
//
// Index
//   Text and attributes
//   Tilesets
//   Maps and their layers
#include "tiled_tmx_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <initializer_list>

#include "tiled_file.h"
#include "tiled_layer_data.h"
#include "tiled_refusal.h"

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Text and attributes
//-----------------------------------------------------------------------------

bool starts_like_xml(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

namespace {

pugi::xml_document parse_xml(const std::string& text)
{
    std::string deep;
    if (xml_too_deep(text, deep)) refuse(deep);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        const auto end = text.begin() + std::min<ptrdiff_t>(parsed.offset, static_cast<ptrdiff_t>(text.size()));
        refuse("line " + std::to_string(1 + std::count(text.begin(), end, '\n')) +
               ": not well-formed XML: " + parsed.description());
    }
    return doc;
}

long long xml_integer(const pugi::xml_node& node, const char* name, long long fallback, const std::string& where)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    long long v = 0;
    if (!parse_integer(a.value(), v)) refuse(where + ": " + name + " " + in_quotes(a.value()) + " is not a whole number");
    return v;
}

double xml_real(const pugi::xml_node& node, const char* name, const std::string& where, double fallback = 0)
{
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return fallback;
    double v = 0;
    if (!parse_real(a.value(), v)) refuse(where + ": " + name + " " + in_quotes(a.value()) + " is not a number");
    return v;
}

// An integer property by name; false when there is none.
bool xml_int_property(const pugi::xml_node& owner, const char* name, long long& value, const std::string& where)
{
    for (const pugi::xml_node& p : owner.child("properties").children("property")) {
        if (std::string(p.attribute("name").value()) != name) continue;
        if (!parse_integer(p.attribute("value").value(), value))
            refuse(where + ": property " + in_quotes(name) + " " + in_quotes(p.attribute("value").value()) +
                   " is not a whole number");
        return true;
    }
    return false;
}

// The first property of `owner` that is not one of `kept`; "" when there is none.
std::string xml_dropped_property(const pugi::xml_node& owner, std::initializer_list<const char*> kept)
{
    for (const pugi::xml_node& p : owner.child("properties").children("property")) {
        const std::string name = p.attribute("name").value();
        if (std::none_of(kept.begin(), kept.end(), [&](const char* k) { return name == k; })) return property_dropped(name);
    }
    return std::string();
}

//-----------------------------------------------------------------------------
// Tilesets
//-----------------------------------------------------------------------------

void tsx_tiles(const pugi::xml_node& set, const fs::path& folder, TILESET& out)
{
    out.name = set.attribute("name").value();
    out.atlas = static_cast<bool>(set.child("image"));
    out.alignment = set.attribute("objectalignment").value();
    if (const pugi::xml_node offset = set.child("tileoffset")) {
        const std::string where = "tileset " + in_quotes(out.name) + " tileoffset";
        out.offset_x = xml_integer(offset, "x", 0, where);
        out.offset_y = xml_integer(offset, "y", 0, where);
    }
    out.dropped = xml_dropped_property(set, {});
    for (const pugi::xml_node& tile : set.children("tile")) {
        if (out.dropped.empty() && tile.child("properties"))
            if (const std::string d = xml_dropped_property(tile, {}); !d.empty())
                out.dropped = "tile " + value_prefix(tile.attribute("id").value()) + ": " + d;
        const pugi::xml_node image = tile.child("image");
        if (!image) continue;  // a tile with only properties or an animation
        uint32_t id = 0;
        if (!parse_gid(tile.attribute("id").value(), id))
            refuse("tileset " + in_quotes(out.name) + ": tile id " + in_quotes(tile.attribute("id").value()));
        out.pictures[id] = tile_picture(folder, image.attribute("source").value());
    }
}

}  // namespace

void tsx_tileset(const std::string& text, const fs::path& folder, TILESET& out)
{
    const pugi::xml_document doc = parse_xml(text);
    const pugi::xml_node root = doc.child("tileset");
    if (!root) refuse("holds no <tileset>");
    tsx_tiles(root, folder, out);
}

//-----------------------------------------------------------------------------
// Maps and their layers
//-----------------------------------------------------------------------------

namespace {

std::vector<uint32_t> tmx_layer_gids(const pugi::xml_node& layer, const std::string& where)
{
    const pugi::xml_node data = layer.child("data");
    if (!data) return std::vector<uint32_t>(LAYER_CELLS, 0);
    if (data.child("chunk")) refuse(where + ": data in chunks, as an infinite map keeps it");
    const std::string encoding = data.attribute("encoding").value();
    try {
        if (encoding == "csv") return csv_gids(data.text().get());
        if (encoding == "base64") return base64_gids(data.text().get(), data.attribute("compression").value());
    } catch (const Refusal& r) {
        refuse(where + ": " + r.what());
    }
    if (!encoding.empty()) refuse(where + ": data in the unknown encoding " + in_quotes(encoding));
    std::vector<uint32_t> gids;  // the old XML form: one <tile gid=".."/> per cell
    for (const pugi::xml_node& tile : data.children("tile")) {
        uint32_t gid = 0;
        if (tile.attribute("gid") && !parse_gid(tile.attribute("gid").value(), gid))
            refuse(where + ": tile " + std::to_string(gids.size() + 1) + " has the gid " +
                   in_quotes(tile.attribute("gid").value()));
        gids.push_back(gid);
    }
    return gids;
}

LAYER_LOOK tmx_look(const pugi::xml_node& node, const std::string& where)
{
    LAYER_LOOK look;
    look.visible = xml_integer(node, "visible", 1, where) != 0;
    look.offsetx = xml_real(node, "offsetx", where);
    look.offsety = xml_real(node, "offsety", where);
    look.opacity = xml_real(node, "opacity", where, 1);
    look.tint = node.attribute("tintcolor").value();
    look.parallaxx = xml_real(node, "parallaxx", where, 1);
    look.parallaxy = xml_real(node, "parallaxy", where, 1);
    return look;
}

}  // namespace

RAW_MAP tmx_map(const std::string& text, const fs::path& folder, TILESET_CACHE& cache)
{
    const pugi::xml_document doc = parse_xml(text);
    const pugi::xml_node map = doc.child("map");
    if (!map) refuse("holds no <map>: not a Tiled map");
    RAW_MAP raw;
    raw.orientation = map.attribute("orientation").value();
    raw.width = xml_integer(map, "width", 0, "the map");
    raw.height = xml_integer(map, "height", 0, "the map");
    raw.tilewidth = xml_integer(map, "tilewidth", 0, "the map");
    raw.tileheight = xml_integer(map, "tileheight", 0, "the map");
    raw.infinite = xml_integer(map, "infinite", 0, "the map") != 0;
    raw.has_background = xml_int_property(map, PROP_BACKGROUND, raw.background, "the map");
    raw.dropped = xml_dropped_property(map, {PROP_MAPID, PROP_BACKGROUND});

    for (const pugi::xml_node& node : map.children("tileset")) {
        TILESET_REF ref;
        const long long first = xml_integer(node, "firstgid", 0, "a tileset");
        if (first < 1 || first > 0x0FFFFFFFll) refuse("a tileset with the first gid " + std::to_string(first));
        ref.firstgid = static_cast<uint32_t>(first);
        if (node.attribute("source")) {
            ref.set = external_tileset(folder / fs::path(node.attribute("source").value()), cache);
        } else {
            auto set = std::make_shared<TILESET>();
            set->file = "the map";
            tsx_tiles(node, folder, *set);
            ref.set = set;
        }
        raw.tilesets.push_back(ref);
    }

    for (const pugi::xml_node& node : map.children()) {
        const std::string kind = node.name();
        if (kind != "layer" && kind != "imagelayer" && kind != "objectgroup" && kind != "group") continue;
        RAW_LAYER layer;
        layer.name = node.attribute("name").value();
        layer.look = tmx_look(node, kind + " " + in_quotes(layer.name));
        layer.dropped = xml_dropped_property(node, {});
        if (kind == "layer") {
            layer.kind = RAW_LAYER::TILES;
            layer.what = "tile layer";
            const std::string where = layer_label(layer);
            layer.width = xml_integer(node, "width", 0, where);
            layer.height = xml_integer(node, "height", 0, where);
            layer.gids = tmx_layer_gids(node, where);
        } else if (kind == "imagelayer") {
            layer.kind = RAW_LAYER::IMAGE;
            layer.what = "image layer";
            layer.image = picture_path(folder, node.child("image").attribute("source").value());
        } else if (kind == "objectgroup") {
            layer.kind = RAW_LAYER::OBJECTS;
            layer.what = "object layer";
            for (const pugi::xml_node& o : node.children("object")) {
                RAW_OBJECT object;
                object.id = xml_integer(o, "id", 0, layer_label(layer));
                const std::string where = layer_label(layer) + ", object " + std::to_string(object.id);
                object.has_gid = static_cast<bool>(o.attribute("gid"));
                if (object.has_gid && !parse_gid(o.attribute("gid").value(), object.gid))
                    refuse(where + ": gid " + in_quotes(o.attribute("gid").value()));
                object.x = xml_real(o, "x", where);
                object.y = xml_real(o, "y", where);
                object.width = xml_real(o, "width", where);
                object.height = xml_real(o, "height", where);
                object.rotation = xml_real(o, "rotation", where);
                object.has_type = xml_int_property(o, PROP_MOB_TYPE, object.type, where);
                object.templated = static_cast<bool>(o.attribute("template"));
                object.visible = xml_integer(o, "visible", 1, where) != 0;
                object.dropped = attribute_dropped("name", o.attribute("name").value());
                if (object.dropped.empty()) object.dropped = attribute_dropped("type", o.attribute("type").value());
                if (object.dropped.empty()) object.dropped = attribute_dropped("class", o.attribute("class").value());
                if (object.dropped.empty()) object.dropped = xml_dropped_property(o, {PROP_MOB_TYPE});
                layer.objects.push_back(object);
            }
        } else {
            layer.what = "group layer";
        }
        raw.layers.push_back(std::move(layer));
    }
    return raw;
}
