// tiled_json_reader — Tiled's JSON maps and tilesets through nlohmann-json
// (tiled_json_reader.h).
//
// Index
//   Text and values
//   Tilesets
//   Maps and their layers
#include "tiled_json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "tiled_file.h"
#include "tiled_layer_data.h"
#include "tiled_refusal.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

//-----------------------------------------------------------------------------
// Text and values
//-----------------------------------------------------------------------------

namespace {

// A JSON value as a message quotes it; a list or an object is named, not printed.
std::string json_quote(const nlohmann::json& v)
{
    if (v.is_array()) return "(a list)";
    if (v.is_object()) return "(an object)";
    return value_prefix(v.dump());
}

// The first property of `owner` that is not one of `kept`; "" when there is none.
std::string json_dropped_property(const nlohmann::json& owner, std::initializer_list<const char*> kept)
{
    const auto props = owner.find("properties");
    if (props == owner.end() || !props->is_array()) return std::string();
    for (const nlohmann::json& p : *props) {
        const auto n = p.is_object() ? p.find("name") : p.end();
        const std::string name = n != p.end() && n->is_string() ? n->get<std::string>() : std::string();
        if (std::none_of(kept.begin(), kept.end(), [&](const char* k) { return name == k; })) return property_dropped(name);
    }
    return std::string();
}

}  // namespace

json parse_json(const std::string& text)
{
    std::string deep;
    if (json_too_deep(text, deep)) refuse(deep);
    return json::parse(text);
}

long long json_integer(const json& owner, const char* key, long long fallback, const std::string& where)
{
    const auto it = owner.find(key);
    if (it == owner.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        if (v == std::floor(v) && std::fabs(v) < 9e15) return static_cast<long long>(v);
    }
    refuse(where + ": " + key + " " + json_quote(*it) + " is not a whole number");
}

std::string json_text(const json& owner, const char* key)
{
    const auto it = owner.find(key);
    return it != owner.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace {

double json_real(const json& owner, const char* key, const std::string& where, double fallback = 0)
{
    const auto it = owner.find(key);
    if (it == owner.end()) return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>())) refuse(where + ": " + key + " " + json_quote(*it) + " is not a number");
    return it->get<double>();
}

bool json_int_property(const json& owner, const char* name, long long& value, const std::string& where)
{
    const auto props = owner.find("properties");
    if (props == owner.end() || !props->is_array()) return false;
    for (const json& p : *props) {
        if (!p.is_object() || json_text(p, "name") != name) continue;
        const auto v = p.find("value");
        if (v != p.end() && v->is_string()) {
            if (!parse_integer(v->get<std::string>(), value))
                refuse(where + ": property " + in_quotes(name) + " " + json_quote(*v) + " is not a whole number");
        } else {
            value = json_integer(p, "value", 0, where + ": property " + in_quotes(name));
        }
        return true;
    }
    return false;
}

}  // namespace

//-----------------------------------------------------------------------------
// Tilesets
//-----------------------------------------------------------------------------

TILESET json_tileset(const json& set, const fs::path& folder, const std::string& file)
{
    if (!set.is_object()) refuse("a tileset that is not a JSON object");
    TILESET out;
    out.file = file;
    out.name = json_text(set, "name");
    out.atlas = !json_text(set, "image").empty();
    out.alignment = json_text(set, "objectalignment");
    const auto offset = set.find("tileoffset");
    if (offset != set.end() && offset->is_object()) {
        const std::string where = "tileset " + in_quotes(out.name) + " tileoffset";
        out.offset_x = json_integer(*offset, "x", 0, where);
        out.offset_y = json_integer(*offset, "y", 0, where);
    }
    out.dropped = json_dropped_property(set, {});
    const auto tiles = set.find("tiles");
    if (tiles != set.end() && tiles->is_array()) {
        for (const json& tile : *tiles) {
            if (!tile.is_object()) continue;
            if (out.dropped.empty())
                if (const std::string d = json_dropped_property(tile, {}); !d.empty())
                    out.dropped = "tile " + json_quote(tile.value("id", json())) + ": " + d;
            const std::string image = json_text(tile, "image");
            if (image.empty()) continue;
            const long long id = json_integer(tile, "id", -1, "tileset " + in_quotes(out.name));
            if (id < 0 || id > 0xFFFFFFFFll) refuse("tileset " + in_quotes(out.name) + ": tile id " + std::to_string(id));
            out.pictures[static_cast<uint32_t>(id)] = tile_picture(folder, image);
        }
    }
    return out;
}

//-----------------------------------------------------------------------------
// Maps and their layers
//-----------------------------------------------------------------------------

namespace {

std::vector<uint32_t> json_layer_gids(const json& layer, const std::string& where)
{
    if (layer.contains("chunks")) refuse(where + ": data in chunks, as an infinite map keeps it");
    const auto data = layer.find("data");
    if (data == layer.end()) return std::vector<uint32_t>(LAYER_CELLS, 0);
    try {
        if (data->is_string()) {
            const std::string encoding = json_text(layer, "encoding");
            if (encoding != "base64") refuse("data as text in the encoding " + in_quotes(encoding));
            return base64_gids(data->get<std::string>(), json_text(layer, "compression"));
        }
    } catch (const Refusal& r) {
        refuse(where + ": " + r.what());
    }
    if (!data->is_array()) refuse(where + ": data that is neither a list nor text");
    std::vector<uint32_t> gids;
    for (const json& v : *data) {
        if (!v.is_number_unsigned() || v.get<unsigned long long>() > 0xFFFFFFFFull)
            refuse(where + ": value " + std::to_string(gids.size() + 1) + " " + json_quote(v) + " is not a gid");
        gids.push_back(static_cast<uint32_t>(v.get<unsigned long long>()));
        if (gids.size() > LAYER_CELLS) break;
    }
    return gids;
}

LAYER_LOOK json_look(const json& node, const std::string& where)
{
    LAYER_LOOK look;
    look.visible = json_integer(node, "visible", 1, where) != 0;
    look.offsetx = json_real(node, "offsetx", where);
    look.offsety = json_real(node, "offsety", where);
    look.opacity = json_real(node, "opacity", where, 1);
    look.tint = json_text(node, "tintcolor");
    look.parallaxx = json_real(node, "parallaxx", where, 1);
    look.parallaxy = json_real(node, "parallaxy", where, 1);
    return look;
}

void json_layers(const json& list, const fs::path& folder, RAW_MAP& raw)
{
    if (!list.is_array()) refuse("layers that are not a list");
    for (const json& node : list) {
        if (!node.is_object()) refuse("a layer that is not a JSON object");
        const std::string type = json_text(node, "type");
        RAW_LAYER layer;
        layer.name = json_text(node, "name");
        layer.look = json_look(node, "layer " + in_quotes(layer.name));
        layer.dropped = json_dropped_property(node, {});
        if (type == "tilelayer") {
            layer.kind = RAW_LAYER::TILES;
            layer.what = "tile layer";
            const std::string where = layer_label(layer);
            layer.width = json_integer(node, "width", 0, where);
            layer.height = json_integer(node, "height", 0, where);
            layer.gids = json_layer_gids(node, where);
        } else if (type == "imagelayer") {
            layer.kind = RAW_LAYER::IMAGE;
            layer.what = "image layer";
            layer.image = picture_path(folder, json_text(node, "image"));
        } else if (type == "objectgroup") {
            layer.kind = RAW_LAYER::OBJECTS;
            layer.what = "object layer";
            const auto objects = node.find("objects");
            if (objects != node.end() && objects->is_array()) {
                for (const json& o : *objects) {
                    if (!o.is_object()) refuse(layer_label(layer) + ": an object that is not a JSON object");
                    RAW_OBJECT object;
                    object.id = json_integer(o, "id", 0, layer_label(layer));
                    const std::string where = layer_label(layer) + ", object " + std::to_string(object.id);
                    object.has_gid = o.contains("gid");
                    if (object.has_gid) {
                        const long long gid = json_integer(o, "gid", 0, where);
                        if (gid < 0 || gid > 0xFFFFFFFFll) refuse(where + ": gid " + std::to_string(gid));
                        object.gid = static_cast<uint32_t>(gid);
                    }
                    object.x = json_real(o, "x", where);
                    object.y = json_real(o, "y", where);
                    object.width = json_real(o, "width", where);
                    object.height = json_real(o, "height", where);
                    object.rotation = json_real(o, "rotation", where);
                    object.has_type = json_int_property(o, PROP_MOB_TYPE, object.type, where);
                    object.templated = o.contains("template");
                    object.visible = json_integer(o, "visible", 1, where) != 0;
                    object.dropped = attribute_dropped("name", json_text(o, "name"));
                    if (object.dropped.empty()) object.dropped = attribute_dropped("type", json_text(o, "type"));
                    if (object.dropped.empty()) object.dropped = attribute_dropped("class", json_text(o, "class"));
                    if (object.dropped.empty()) object.dropped = json_dropped_property(o, {PROP_MOB_TYPE});
                    layer.objects.push_back(object);
                }
            }
        } else {
            layer.what = type == "group" ? "group layer" : "layer of type " + in_quotes(type);
        }
        raw.layers.push_back(std::move(layer));
    }
}

}  // namespace

RAW_MAP json_map(const std::string& text, const fs::path& folder, TILESET_CACHE& cache)
{
    const json map = parse_json(text);
    if (!map.is_object()) refuse("is not a Tiled map: not a JSON object");
    if (map.contains("type") && json_text(map, "type") != "map") refuse("is a Tiled " + json_text(map, "type") + ", not a map");
    RAW_MAP raw;
    raw.orientation = json_text(map, "orientation");
    raw.width = json_integer(map, "width", 0, "the map");
    raw.height = json_integer(map, "height", 0, "the map");
    raw.tilewidth = json_integer(map, "tilewidth", 0, "the map");
    raw.tileheight = json_integer(map, "tileheight", 0, "the map");
    raw.infinite = json_integer(map, "infinite", 0, "the map") != 0;
    raw.has_background = json_int_property(map, PROP_BACKGROUND, raw.background, "the map");
    raw.dropped = json_dropped_property(map, {PROP_MAPID, PROP_BACKGROUND});

    const auto tilesets = map.find("tilesets");
    if (tilesets != map.end() && tilesets->is_array()) {
        for (const json& node : *tilesets) {
            if (!node.is_object()) refuse("a tileset that is not a JSON object");
            TILESET_REF ref;
            const long long first = json_integer(node, "firstgid", 0, "a tileset");
            if (first < 1 || first > 0x0FFFFFFFll) refuse("a tileset with the first gid " + std::to_string(first));
            ref.firstgid = static_cast<uint32_t>(first);
            const std::string source = json_text(node, "source");
            if (!source.empty()) ref.set = external_tileset(folder / fs::path(source), cache);
            else ref.set = std::make_shared<TILESET>(json_tileset(node, folder, "the map"));
            raw.tilesets.push_back(ref);
        }
    }
    const auto layers = map.find("layers");
    if (layers != map.end()) json_layers(*layers, folder, raw);
    return raw;
}
