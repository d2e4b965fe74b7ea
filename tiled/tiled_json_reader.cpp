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
#include <new>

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
    // A list or an object is named because dump() would first build the text of the whole subtree,
    // only for value_prefix to cut it. Any other value is dumped as JSON, so text keeps its quotes
    // and "12" can be told from 12 in the message.
    if (v.is_array()) return "(a list)";
    if (v.is_object()) return "(an object)";
    return value_prefix(v.dump());
}

// Counts what a JSON text would make, stopping once past the bound; a malformed text
// stops it too, and the parse that follows tells what is wrong.
struct JSON_COUNT : nlohmann::json_sax<json> {
    explicit JSON_COUNT(const TILED_PARSE_BOUND& b) : bound(b) {}
    // A copy, so the counting and the checks in parse_json compare against the same numbers.
    TILED_PARSE_BOUND bound;
    size_t            objects = 0, nodes = 0;
    // Returning false ends the parse, so a count that went past its bound stands at exactly bound
    // + 1, which is what parse_json looks for.
    bool node() { return ++nodes <= bound.json_nodes; }
    bool null() override { return node(); }
    bool boolean(bool) override { return node(); }
    bool number_integer(number_integer_t) override { return node(); }
    bool number_unsigned(number_unsigned_t) override { return node(); }
    bool number_float(number_float_t, const string_t&) override { return node(); }
    bool string(string_t&) override { return node(); }
    bool binary(binary_t&) override { return node(); }
    // An object counts twice, as an object and as a node; its keys and values add their own nodes.
    // `[{"a":1}]` makes 1 object and 4 nodes: the list, the object, the key and the number.
    bool start_object(std::size_t) override { return ++objects <= bound.objects && node(); }
    bool key(string_t&) override { return node(); }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return node(); }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

}  // namespace

// Three passes in a fixed order: the depth by a flat scan, the counts by a SAX pass that keeps
// nothing, then the real parse. Each pass runs only on text the one before let through. Malformed
// text leaves here as a json::exception, not a Refusal; read_map_file turns it into one.
json parse_json(const std::string& text)
{
    std::string deep;
    if (json_too_deep(text, deep)) refuse(deep);
    // Counted first, keeping nothing, so that a text past the bound is never parsed
    // (the parser's own callback costs a walk of the list at every object's end).
    JSON_COUNT count(tiled_parse_bound);
    // The result is ignored on purpose: false may mean a bound passed or malformed text, and the
    // counters tell which. The last argument turns strict mode off, so text after the first value
    // is not looked at here; json::parse is strict and rejects it.
    json::sax_parse(text, &count, json::input_format_t::json, false);
    if (count.objects > count.bound.objects) refuse(past_parse_bound("objects", count.bound.objects));
    if (count.nodes > count.bound.json_nodes) refuse(past_parse_bound("values", count.bound.json_nodes));
    try {
        return json::parse(text);
    } catch (const std::bad_alloc&) {
        // Caught here so that running out of memory gets words of its own instead of the
        // library's.
        refuse("too big to be read in this computer's memory");
    }
}

// A missing key gives the fallback, but a key that is present with a null, text, list or object is
// refused rather than defaulted. A boolean reads as 1 or 0.
long long json_integer(const json& owner, const char* key, long long fallback, const std::string& where)
{
    const auto it = owner.find(key);
    if (it == owner.end()) return fallback;
    if (it->is_boolean()) return it->get<bool>() ? 1 : 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number_float()) {
        const double v = it->get<double>();
        // A float passes only when it is whole: 3.0 gives 3, 3.5 is refused. Below 9e15 (just
        // under 2^53) a double still holds every whole number exactly, and the cast cannot
        // overflow.
        if (v == std::floor(v) && std::fabs(v) < 9e15) return static_cast<long long>(v);
    }
    refuse(where + ": " + key + " " + json_quote(*it) + " is not a whole number");
}

// A missing key, a value that is not text and an empty text all come back as "", so callers treat
// the three alike.
std::string json_text(const json& owner, const char* key)
{
    const auto it = owner.find(key);
    return it != owner.end() && it->is_string() ? it->get<std::string>() : std::string();
}

namespace {

// An object of a JSON map or tileset, as the reading both formats share asks it
// (tiled_raw_map.h): its members, and properties in a "properties" list.
struct JSON_NODE {
    // Held by reference: the JSON value must outlive the wrapper, which is why it is built on the
    // spot for a call.
    const json& node;

    long long integer(const char* key, long long fallback, const std::string& where) const
    {
        return json_integer(node, key, fallback, where);
    }

    double real(const char* key, const std::string& where, double fallback) const
    {
        const auto it = node.find(key);
        if (it == node.end()) return fallback;
        // The type is tested first, since get<double>() throws on text or a list.
        if (!it->is_number() || !std::isfinite(it->get<double>())) refuse(where + ": " + key + " " + json_quote(*it) + " is not a number");
        return it->get<double>();
    }

    std::string text(const char* key) const { return json_text(node, key); }
    // True for a member of any type, null included, where text() would give "".
    bool has(const char* key) const { return node.contains(key); }

    uint32_t gid(const std::string& where) const
    {
        const long long v = json_integer(node, "gid", 0, where);
        // A gid fills all 32 bits, as Tiled keeps its flip flags in the top ones, so the range
        // check must not be narrowed to the signed maximum.
        if (v < 0 || v > 0xFFFFFFFFll) refuse(where + ": gid " + std::to_string(v));
        return static_cast<uint32_t>(v);
    }

    // An integer property by name, written as a number or as text; false when there is none.
    bool int_property(const char* name, long long& value, const std::string& where) const
    {
        const auto props = node.find("properties");
        if (props == node.end() || !props->is_array()) return false;
        for (const json& p : *props) {
            // The first property with the name decides; later ones of the same name are not looked
            // at.
            if (!p.is_object() || json_text(p, "name") != name) continue;
            const auto v = p.find("value");
            if (v != p.end() && v->is_string()) {
                if (!parse_integer(v->get<std::string>(), value))
                    refuse(where + ": property " + in_quotes(name) + " " + json_quote(*v) + " is not a whole number");
            } else {
                // An entry with no "value" reads as 0 and still counts as found. When no entry has
                // the name, `value` is left untouched.
                value = json_integer(p, "value", 0, where + ": property " + in_quotes(name));
            }
            return true;
        }
        return false;
    }

    // The first property that is not one of `kept`; "" when there is none.
    std::string dropped_property(std::initializer_list<const char*> kept) const
    {
        const auto props = node.find("properties");
        if (props == node.end() || !props->is_array()) return std::string();
        for (const json& p : *props) {
            const auto n = p.is_object() ? p.find("name") : p.end();
            // An entry that is no object or has no text for a name gets the name "", so it is
            // reported as dropped instead of being passed over.
            const std::string name = n != p.end() && n->is_string() ? n->get<std::string>() : std::string();
            if (std::none_of(kept.begin(), kept.end(), [&](const char* k) { return name == k; })) return property_dropped(name);
        }
        return std::string();
    }
};

}  // namespace

//-----------------------------------------------------------------------------
// Tilesets
//-----------------------------------------------------------------------------

TILESET json_tileset(const json& set, const fs::path& folder, const std::string& file)
{
    // What the editor has no place for is noted in `dropped`, not refused here, and only the first
    // such thing is kept: the set's own properties, then its class, then its tiles in file order.
    if (!set.is_object()) refuse("a tileset that is not a JSON object");
    TILESET out;
    out.file = file;
    out.name = json_text(set, "name");
    // An image on the set itself means one picture cut into tiles; otherwise each tile names its
    // own.
    out.atlas = !json_text(set, "image").empty();
    out.alignment = json_text(set, "objectalignment");
    const auto offset = set.find("tileoffset");
    if (offset != set.end() && offset->is_object()) {
        const std::string where = "tileset " + in_quotes(out.name) + " tileoffset";
        out.offset_x = json_integer(*offset, "x", 0, where);
        out.offset_y = json_integer(*offset, "y", 0, where);
    }
    out.dropped = JSON_NODE{set}.dropped_property({});
    if (out.dropped.empty() && !json_text(set, "class").empty())
        out.dropped = kept_nowhere("its class " + in_quotes(json_text(set, "class")));
    const auto tiles = set.find("tiles");
    if (tiles != set.end() && tiles->is_array()) {
        for (const json& tile : *tiles) {
            if (!tile.is_object()) continue;
            // Looked at before the image test below, so a tile without a picture can still set
            // `dropped`.
            if (out.dropped.empty()) {
                std::string d = JSON_NODE{tile}.dropped_property({});
                for (const char* member : {"type", "class"})
                    if (d.empty() && !json_text(tile, member).empty())
                        d = kept_nowhere(std::string("its ") + member + " " + in_quotes(json_text(tile, member)));
                if (d.empty() && tile.contains("animation")) d = kept_nowhere("its animation");
                if (d.empty() && tile.contains("objectgroup")) d = kept_nowhere("its collision shapes");
                // The id is quoted as written, or as null when missing, because it is not checked
                // until further down.
                if (!d.empty()) out.dropped = "tile " + json_quote(tile.value("id", json())) + ": " + d;
            }
            const std::string image = json_text(tile, "image");
            if (image.empty()) continue;
            // The fallback of -1 makes a missing id fail the range check instead of passing as
            // tile 0. If an id comes twice, the later picture replaces the earlier.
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
    // A layer without data counts as empty: one gid of 0 for each cell.
    if (data == layer.end()) return std::vector<uint32_t>(LAYER_CELLS, 0);
    try {
        if (data->is_string()) {
            const std::string encoding = json_text(layer, "encoding");
            if (encoding != "base64") refuse("data as text in the encoding " + in_quotes(encoding));
            return base64_gids(data->get<std::string>(), json_text(layer, "compression"));
        }
    } catch (const Refusal& r) {
        // The refusals inside the try do not know the layer, so its label is put in front here,
        // once for all of them.
        refuse(where + ": " + r.what());
    }
    if (!data->is_array()) refuse(where + ": data that is neither a list nor text");
    std::vector<uint32_t> gids;
    for (const json& v : *data) {
        // Stricter than json_integer: a negative number, a boolean or 1.0 is refused. The position
        // in the message counts from 1.
        if (!v.is_number_unsigned() || v.get<unsigned long long>() > 0xFFFFFFFFull)
            refuse(where + ": value " + std::to_string(gids.size() + 1) + " " + json_quote(v) + " is not a gid");
        gids.push_back(static_cast<uint32_t>(v.get<unsigned long long>()));
        // One gid too many is enough to show that the list is too long, so the rest is neither
        // stored nor checked. The length is not judged here: a short list is returned short, a
        // long one with LAYER_CELLS + 1 gids.
        if (gids.size() > LAYER_CELLS) break;
    }
    return gids;
}

// Layers are added to `raw` in file order. A group becomes one layer of kind OTHER, and the layers
// inside it are not walked.
void json_layers(const json& list, const fs::path& folder, RAW_MAP& raw)
{
    if (!list.is_array()) refuse("layers that are not a list");
    for (const json& node : list) {
        if (!node.is_object()) refuse("a layer that is not a JSON object");
        const std::string type = json_text(node, "type");
        const RAW_LAYER::KIND kind = type == "tilelayer"     ? RAW_LAYER::TILES
                                     : type == "imagelayer"  ? RAW_LAYER::IMAGE
                                     : type == "objectgroup" ? RAW_LAYER::OBJECTS
                                                             : RAW_LAYER::OTHER;
        // The head comes first because layer_label needs it to name the layer in the refusals
        // below.
        RAW_LAYER layer = read_layer_head(JSON_NODE{node}, kind, "layer");
        if (kind == RAW_LAYER::TILES) {
            layer.gids = json_layer_gids(node, layer_label(layer));
        } else if (kind == RAW_LAYER::IMAGE) {
            layer.image = picture_path(folder, json_text(node, "image"));
        } else if (kind == RAW_LAYER::OBJECTS) {
            const auto objects = node.find("objects");
            if (objects != node.end() && objects->is_array()) {
                for (const json& o : *objects) {
                    if (!o.is_object()) refuse(layer_label(layer) + ": an object that is not a JSON object");
                    layer.objects.push_back(read_object(JSON_NODE{o}, layer));
                }
            }
        } else if (type != "group") {
            // An unknown type is put into words here, while its name is still at hand; the kind
            // alone would only say OTHER.
            layer.what = "layer of type " + in_quotes(type);
        }
        raw.layers.push_back(std::move(layer));
    }
}

}  // namespace

// Refuses by throwing, so a RAW_MAP is returned only when every part was read. Tilesets stay in
// file order; read_map_file calls order_tilesets afterwards.
RAW_MAP json_map(const std::string& text, const fs::path& folder, TILESET_CACHE& cache)
{
    const json map = parse_json(text);
    if (!map.is_object()) refuse("is not a Tiled map: not a JSON object");
    // A missing type is let through, but one that is there must be the text "map"; a tileset file
    // listed as a map stops here.
    if (map.contains("type") && json_text(map, "type") != "map") refuse("is a Tiled " + in_quotes(json_text(map, "type")) + ", not a map");
    RAW_MAP raw;
    read_map_header(JSON_NODE{map}, raw);

    const auto tilesets = map.find("tilesets");
    if (tilesets != map.end() && tilesets->is_array()) {
        for (const json& node : *tilesets) {
            if (!node.is_object()) refuse("a tileset that is not a JSON object");
            TILESET_REF ref;
            ref.firstgid = read_first_gid(JSON_NODE{node});
            const std::string source = json_text(node, "source");
            // A tileset with a source is a file of its own, found from the map's folder and shared
            // through the cache. An embedded one is read in place, its pictures sought from the
            // map's folder, and goes by "the map" as its file.
            if (!source.empty()) ref.set = external_tileset(folder / fs::path(source), cache);
            else ref.set = std::make_shared<TILESET>(json_tileset(node, folder, "the map"));
            raw.tilesets.push_back(ref);
        }
    }
    const auto layers = map.find("layers");
    // A map without the member gives no layers; one whose layers are not a list is refused in
    // json_layers.
    if (layers != map.end()) json_layers(*layers, folder, raw);
    return raw;
}
