// tiled_import — a Tiled world back into the editor's world.
//
// Each map is read by its format's front end (TMX through pugixml, JSON through
// nlohmann-json) into one plain record of what Tiled holds, and a single routine turns
// that record into a map and a mob list, so the two formats cannot disagree on a rule.
// The files come from anyone: each is read through the bounded reader (tiled_file.h), its
// nesting measured before it is parsed, and a refusal quotes only the start of a value.
//
// Index
//   Refusals and what a message quotes
//   Text, numbers and tile data
//   What a map holds, whatever its format
//   TMX and TSX
//   Tiled's JSON
//   Bringing a map back
//   The world file
//   Import
#include "tiled_import.h"

#include <pugixml.hpp>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "memory.h"
#include "prog.h"
#include "tiled_file.h"
#include "tiled_layout.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

//-----------------------------------------------------------------------------
// Refusals and what a message quotes
//-----------------------------------------------------------------------------

// What cannot be brought back. Thrown where the problem is found, caught once per file,
// where the file's name goes in front of it.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& what) { throw Refusal(what); }

// A name or value as a message quotes it: its start, never the whole of a huge one.
std::string in_quotes(const std::string& name) { return "\"" + value_prefix(name) + "\""; }

// A JSON value as a message quotes it; a list or an object is named, not printed.
std::string json_quote(const nlohmann::json& v)
{
    if (v.is_array()) return "(a list)";
    if (v.is_object()) return "(an object)";
    return value_prefix(v.dump());
}

// What an import would drop, said once: the export writes no other property, so any other
// is the user's, and the editor has no place to keep it.
std::string property_dropped(const std::string& name)
{
    return "the custom property " + in_quotes(name) + " would be lost; the editor keeps none";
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

// An object's name and type or class, which the editor's mobs do not have.
std::string attribute_dropped(const char* attribute, const std::string& value)
{
    if (value.empty()) return std::string();
    return std::string("its ") + attribute + " " + in_quotes(value) + " would be lost; a mob has none";
}

// A library's own words about a file, which may quote from it.
std::string library_words(const std::exception& e) { return value_prefix(e.what(), 200); }

//-----------------------------------------------------------------------------
// Text, numbers and tile data
//-----------------------------------------------------------------------------

// Every file a world names, and the world itself, through the bounded reader.
std::string read_whole(const fs::path& path)
{
    std::string text, reason;
    if (!read_named_file(path.string(), NAMED_LINK::FOLLOW, text, reason)) refuse(reason);
    return text;
}

json parse_json(const std::string& text)
{
    std::string deep;
    if (json_too_deep(text, deep)) refuse(deep);
    return json::parse(text);
}

bool starts_like_xml(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

// Whole decimal numbers only: "12", "-3". Tiled writes its integers so.
bool parse_integer(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > 20) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    value = v;
    return true;
}

bool parse_real(const std::string& text, double& value)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parse_gid(const std::string& text, uint32_t& gid)
{
    long long v = 0;
    if (!parse_integer(text, v) || v < 0 || v > 0xFFFFFFFFll) return false;
    gid = static_cast<uint32_t>(v);
    return true;
}

constexpr size_t LAYER_CELLS = static_cast<size_t>(MAP_COLS) * MAP_ROWS;

std::vector<uint32_t> csv_gids(const std::string& text)
{
    std::vector<uint32_t> gids;
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return gids;
    size_t pos = 0;
    for (;;) {
        size_t comma = text.find(',', pos);
        const bool last = comma == std::string::npos;
        if (last) comma = text.size();
        std::string token = text.substr(pos, comma - pos);
        const size_t a = token.find_first_not_of(" \t\r\n");
        const size_t b = token.find_last_not_of(" \t\r\n");
        token = a == std::string::npos ? std::string() : token.substr(a, b - a + 1);
        if (token.empty()) {
            if (last && !gids.empty()) break;  // a separator after the last value
            refuse("CSV data with an empty value after value " + std::to_string(gids.size()));
        }
        uint32_t gid = 0;
        if (!parse_gid(token, gid))
            refuse("CSV value " + std::to_string(gids.size() + 1) + " \"" + value_prefix(token, 20) + "\" is not a gid");
        gids.push_back(gid);
        if (last || gids.size() > LAYER_CELLS) break;  // too many: the size check says so
        pos = comma + 1;
    }
    return gids;
}

std::string base64_bytes(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const size_t v = alphabet.find(c);
        if (v == std::string::npos || padded) refuse("base64 data holds the character '" + std::string(1, c) + "'");
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// Inflates to at most `limit` bytes: a layer's data is small, and a file that claims more
// must not make us allocate what it claims.
std::string inflated(const std::string& packed, int window_bits, size_t limit, const std::string& what)
{
    z_stream zs{};
    if (inflateInit2(&zs, window_bits) != Z_OK) refuse("cannot start zlib");
    std::string out(limit + 1, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = static_cast<uInt>(packed.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&zs, Z_FINISH);
    const size_t got = zs.total_out;
    inflateEnd(&zs);
    if (status != Z_STREAM_END) {
        if (got > limit) refuse(what + " data unpacks to more than " + std::to_string(limit / 4) + " tiles");
        refuse(what + " data is damaged or cut short");
    }
    out.resize(got);
    return out;
}

std::vector<uint32_t> base64_gids(const std::string& text, const std::string& compression)
{
    std::string bytes = base64_bytes(text);
    const size_t limit = LAYER_CELLS * 4;
    if (compression == "zlib") bytes = inflated(bytes, MAX_WBITS, limit, "zlib");
    else if (compression == "gzip") bytes = inflated(bytes, MAX_WBITS + 16, limit, "gzip");
    else if (!compression.empty())
        refuse("data compressed with " + in_quotes(compression) + "; save the map with CSV, base64, zlib or gzip");
    if (bytes.size() % 4 != 0) refuse("base64 data of " + std::to_string(bytes.size()) + " bytes, not whole gids");
    std::vector<uint32_t> gids(bytes.size() / 4);
    for (size_t i = 0; i < gids.size(); ++i) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * i);
        gids[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    return gids;
}

//-----------------------------------------------------------------------------
// What a map holds, whatever its format
//-----------------------------------------------------------------------------

// One tile's picture, and what it names, found once per tileset rather than once per cell.
struct TILE_PICTURE {
    std::string path;  // from the working folder
    PICTURE_ID  id;    // what it stands for
};

TILE_PICTURE tile_picture(const fs::path& folder, const std::string& source);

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
};

struct TILESET_REF {
    uint32_t                       firstgid = 0;  // gid of the tileset's tile 0
    std::shared_ptr<const TILESET> set;           // shared by every map that uses its file
};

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

// The external tilesets read so far, by path: every exported map shares the same two.
using TILESET_CACHE = std::map<std::string, std::shared_ptr<const TILESET>>;

std::string picture_path(const fs::path& folder, const std::string& source)
{
    if (source.empty()) return std::string();
    return (folder / fs::path(source)).lexically_normal().generic_string();
}

TILE_PICTURE tile_picture(const fs::path& folder, const std::string& source)
{
    TILE_PICTURE p;
    p.path = picture_path(folder, source);
    p.id = picture_id(p.path);
    return p;
}

std::string layer_label(const RAW_LAYER& layer) { return layer.what + " " + in_quotes(layer.name); }

//-----------------------------------------------------------------------------
// TMX and TSX
//-----------------------------------------------------------------------------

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

TILESET json_tileset(const json& set, const fs::path& folder, const std::string& file);

// A .tsx or a .tsj / .json tileset, told apart by its first character as Tiled does not
// insist on the name.
std::shared_ptr<const TILESET> external_tileset(const fs::path& path, TILESET_CACHE& cache)
{
    // Every path here is from the working folder, so two spellings of one file agree once
    // normalised; no system call per reference.
    const std::string key = path.lexically_normal().string();
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    std::string text;
    try {
        text = read_whole(path);
    } catch (const Refusal& r) {
        refuse("tileset " + value_prefix(path.generic_string(), 200) + " " + r.what());
    }
    auto set = std::make_shared<TILESET>();
    set->file = value_prefix(path.generic_string(), 200);
    try {
        if (starts_like_xml(text)) {
            const pugi::xml_document doc = parse_xml(text);
            const pugi::xml_node root = doc.child("tileset");
            if (!root) refuse("holds no <tileset>");
            tsx_tiles(root, path.parent_path(), *set);
        } else {
            *set = json_tileset(parse_json(text), path.parent_path(), set->file);
        }
    } catch (const Refusal& r) {
        refuse("tileset " + set->file + ": " + r.what());
    } catch (const json::exception& e) {
        refuse("tileset " + set->file + ": " + library_words(e));
    }
    return cache.emplace(key, set).first->second;
}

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

//-----------------------------------------------------------------------------
// Tiled's JSON
//-----------------------------------------------------------------------------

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

double json_real(const json& owner, const char* key, const std::string& where, double fallback = 0)
{
    const auto it = owner.find(key);
    if (it == owner.end()) return fallback;
    if (!it->is_number() || !std::isfinite(it->get<double>())) refuse(where + ": " + key + " " + json_quote(*it) + " is not a number");
    return it->get<double>();
}

std::string json_text(const json& owner, const char* key)
{
    const auto it = owner.find(key);
    return it != owner.end() && it->is_string() ? it->get<std::string>() : std::string();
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

//-----------------------------------------------------------------------------
// Bringing a map back
//-----------------------------------------------------------------------------

// The picture of a gid, through the tileset its first gid places it in. `where` gives the
// layer and position for a refusal; it is called only then, as a world has 76,800 cells.
template <class WHERE>
const TILE_PICTURE& gid_picture(const RAW_MAP& raw, uint32_t gid, const WHERE& where,
                                const TILESET** from = nullptr)
{
    if (gid & GID_FLIP_BITS)
        refuse(where() + ": gid " + std::to_string(gid) + " is flipped or rotated; the editor draws tiles only upright");
    // The last tileset whose first gid is not above the gid: a binary search, as a map may
    // refer to any number of tilesets and every cell asks.
    const auto after = std::upper_bound(raw.by_first.begin(), raw.by_first.end(), gid,
                                        [](uint32_t g, const TILESET_REF& ref) { return g < ref.firstgid; });
    const TILESET_REF* owner = after == raw.by_first.begin() ? nullptr : &*(after - 1);
    if (!owner) refuse(where() + ": gid " + std::to_string(gid) + " belongs to no tileset of the map");
    const TILESET& set = *owner->set;
    const std::string label = "tileset " + in_quotes(set.name) + " (" + set.file + ")";
    if (set.atlas)
        refuse(where() + ": gid " + std::to_string(gid) + " is from " + label +
               ", which is not ours: its tiles are cut from one picture, ours are one picture each");
    const auto found = set.pictures.find(gid - owner->firstgid);
    if (found == set.pictures.end())
        refuse(where() + ": gid " + std::to_string(gid) + " names no tile of " + label);
    if (set.offset_x != 0 || set.offset_y != 0)
        refuse(where() + ": gid " + std::to_string(gid) + " is from " + label + ", which Tiled draws moved by " +
               std::to_string(set.offset_x) + ", " + std::to_string(set.offset_y) +
               " pixels (its tileoffset); the editor draws tiles and mobs in their places");
    if (from) *from = &set;
    return found->second;
}

std::string number_text(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

template <class WHERE>
int to_int(double v, const WHERE& where)
{
    const double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0) refuse(where() + ": a position beyond the editor's numbers");
    return static_cast<int>(t);
}

MOBDATA bring_back_mob(const RAW_MAP& raw, const RAW_LAYER& layer, const RAW_OBJECT& o)
{
    const auto where = [&] {
        return layer_label(layer) + ", object " + std::to_string(o.id) + " at (" + number_text(o.x) + ", " +
               number_text(o.y) + ")";
    };
    if (o.templated) refuse(where() + ": made from a template; export the map with --detach-templates");
    if (!o.dropped.empty()) refuse(where() + ": " + o.dropped);
    if (o.rotation != 0) refuse(where() + ": rotated; mobs stand upright");
    if (!o.visible) refuse(where() + ": hidden in Tiled; the editor and the game show every mob");
    MOBDATA mob{0, to_int(o.x, where), 0};
    if (o.has_gid) {
        const TILESET* set = nullptr;
        const TILE_PICTURE& picture = gid_picture(raw, o.gid, where, &set);
        const PICTURE_ID id = picture.id;
        if (id.kind != PICTURE_ID::MOB) refuse(where() + ": the picture " + value_prefix(picture.path, 120) + " names no mob type");
        // Tiled stands a tile object on the point its tileset names; only the bottom-left
        // corner (also what it takes when none is named) gives back the mob's place.
        if (!set->alignment.empty() && set->alignment != "unspecified" && set->alignment != "bottomleft")
            refuse(where() + ": tileset " + in_quotes(set->name) + " (" + set->file + ") aligns tile objects " +
                   in_quotes(set->alignment) + "; a mob stands on its bottom-left corner");
        if ((o.width != 0 || o.height != 0) && (o.width != MOB_BOX || o.height != MOB_BOX))
            refuse(where() + ": " + number_text(o.width) + " × " + number_text(o.height) +
                   " pixels; a mob is " + NTS(MOB_BOX) + " × " + NTS(MOB_BOX));
        mob.id = id.id;
        if (o.has_type && o.type != id.id)
            refuse(where() + ": its " + in_quotes(PROP_MOB_TYPE) + " property says " + std::to_string(o.type) +
                   " but its picture is mob type " + NTS(id.id) + "; one of the two would be lost");
        // Tiled stands a tile object on its bottom-left corner.
        mob.y = to_int(o.y - MOB_BOX, where);
    } else {
        if (!o.has_type) refuse(where() + ": neither a tile object nor a mob with a " + in_quotes(PROP_MOB_TYPE) + " property");
        if (o.type < 0 || o.type >= MOB_TYPES)
            refuse(where() + ": mob type " + std::to_string(o.type) + " outside 0.." + NTS(MOB_TYPES - 1));
        mob.id = static_cast<int>(o.type);
        mob.y = to_int(o.y, where);
    }
    return mob;
}

// Tiled shows a layer moved, hidden, faded, tinted or scrolled at its own pace; the editor
// draws each of ours whole, in place and in its own colours, so such a layer would come
// back looking otherwise than it did in Tiled.
void refuse_look(const std::string& label, const LAYER_LOOK& look)
{
    if (!look.visible) refuse(label + ": hidden in Tiled; the editor shows every layer");
    if (look.offsetx != 0 || look.offsety != 0)
        refuse(label + ": offset by (" + number_text(look.offsetx) + ", " + number_text(look.offsety) +
               ") pixels; the editor draws it where the map is");
    if (look.opacity != 1) refuse(label + ": opacity " + number_text(look.opacity) + "; the editor draws it opaque");
    std::string tint = look.tint;
    std::transform(tint.begin(), tint.end(), tint.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!tint.empty() && tint != "#ffffff" && tint != "#ffffffff")
        refuse(label + ": tinted " + look.tint + "; the editor draws it in its own colours");
    if (look.parallaxx != 1 || look.parallaxy != 1)
        refuse(label + ": parallax factor " + number_text(look.parallaxx) + " × " + number_text(look.parallaxy) +
               "; the editor scrolls it with the map");
}

// Of two tilesets with one first gid, the first in the map's order holds its gids.
void order_tilesets(RAW_MAP& raw)
{
    raw.by_first = raw.tilesets;
    std::stable_sort(raw.by_first.begin(), raw.by_first.end(),
                     [](const TILESET_REF& a, const TILESET_REF& b) { return a.firstgid < b.firstgid; });
    raw.by_first.erase(std::unique(raw.by_first.begin(), raw.by_first.end(),
                                   [](const TILESET_REF& a, const TILESET_REF& b) { return a.firstgid == b.firstgid; }),
                       raw.by_first.end());
}

void bring_back(const RAW_MAP& raw, MAPDATA& m, std::vector<MOBDATA>& mobs)
{
    if (raw.orientation != "orthogonal") refuse("the map is " + (raw.orientation.empty() ? std::string("of no orientation") : raw.orientation) + "; ours are orthogonal");
    if (raw.infinite) refuse("an infinite map; ours are " + NTS(MAP_COLS) + " × " + NTS(MAP_ROWS) + " tiles");
    if (raw.width != MAP_COLS || raw.height != MAP_ROWS)
        refuse("the map is " + std::to_string(raw.width) + " × " + std::to_string(raw.height) + " tiles; ours are " +
               NTS(MAP_COLS) + " × " + NTS(MAP_ROWS));
    if (raw.tilewidth != TILE_PX || raw.tileheight != TILE_PX)
        refuse("tiles of " + std::to_string(raw.tilewidth) + " × " + std::to_string(raw.tileheight) +
               " pixels; ours are " + NTS(TILE_PX) + " × " + NTS(TILE_PX));

    if (!raw.dropped.empty()) refuse("the map: " + raw.dropped);
    for (const TILESET_REF& ref : raw.tilesets)
        if (!ref.set->dropped.empty())
            refuse("tileset " + in_quotes(ref.set->name) + " (" + ref.set->file + "): " + ref.set->dropped);
    m = MAPDATA{};
    mobs.clear();
    bool seen_tiles = false, seen_image = false, seen_mobs = false;
    int picture_bg = -1;  // from the image layer's picture; -1 for none
    for (const RAW_LAYER& layer : raw.layers) {
        const std::string label = layer_label(layer);
        const bool ours = (layer.kind == RAW_LAYER::TILES && layer.name == LAYER_TILES) ||
                          (layer.kind == RAW_LAYER::IMAGE && layer.name == LAYER_BACKGROUND) ||
                          (layer.kind == RAW_LAYER::OBJECTS && layer.name == LAYER_MOBS);
        if (!ours)
            refuse(label + ": the editor has no place for it; only the image layer " + in_quotes(LAYER_BACKGROUND) +
                   ", the tile layer " + in_quotes(LAYER_TILES) + " and the object layer " + in_quotes(LAYER_MOBS) +
                   " come back");
        bool& seen = layer.kind == RAW_LAYER::TILES ? seen_tiles : layer.kind == RAW_LAYER::IMAGE ? seen_image : seen_mobs;
        if (seen) refuse(label + ": a second one; the editor keeps one");
        seen = true;
        refuse_look(label, layer.look);
        if (!layer.dropped.empty()) refuse(label + ": " + layer.dropped);

        if (layer.kind == RAW_LAYER::TILES) {
            if (layer.width != MAP_COLS || layer.height != MAP_ROWS)
                refuse(label + ": " + std::to_string(layer.width) + " × " + std::to_string(layer.height) +
                       " tiles; the map is " + NTS(MAP_COLS) + " × " + NTS(MAP_ROWS));
            if (layer.gids.size() != LAYER_CELLS)
                refuse(label + ": data of " + (layer.gids.size() > LAYER_CELLS ? "more than " : "") +
                       std::to_string(layer.gids.size()) + " tiles; the map has " + std::to_string(LAYER_CELLS));
            for (size_t i = 0; i < LAYER_CELLS; ++i) {
                const uint32_t gid = layer.gids[i];
                if (gid == 0) continue;
                const int x = static_cast<int>(i % MAP_COLS), y = static_cast<int>(i / MAP_COLS);
                const auto where = [&] { return label + ", column " + NTS(x) + ", row " + NTS(y); };
                const TILE_PICTURE& picture = gid_picture(raw, gid, where);
                const PICTURE_ID id = picture.id;
                if (id.kind != PICTURE_ID::TILE)
                    refuse(where() + ": gid " + std::to_string(gid) + " shows " + value_prefix(picture.path, 120) + ", which names no tile id");
                m.tile[x][y] = id.id;
            }
        } else if (layer.kind == RAW_LAYER::IMAGE) {
            if (layer.image.empty()) continue;
            const PICTURE_ID id = picture_id(layer.image);
            if (id.kind != PICTURE_ID::BACKGROUND)
                refuse(label + ": the picture " + value_prefix(layer.image, 120) + " names no background");
            picture_bg = id.id;
        } else {
            for (const RAW_OBJECT& o : layer.objects) mobs.push_back(bring_back_mob(raw, layer, o));
        }
    }

    // The picture is what Tiled shows, so it wins over a property that Tiled left as it was.
    if (picture_bg >= 0) m.bg = picture_bg;
    else if (raw.has_background) {
        if (raw.background < -2147483648ll || raw.background > 2147483647ll)
            refuse("the background property " + std::to_string(raw.background) + " is beyond the editor's numbers");
        m.bg = static_cast<int>(raw.background);
    }
}

// One map file into a map and its mobs; the file's first problem as a Refusal.
void read_map_file(const fs::path& path, TILESET_CACHE& cache, MAPDATA& m, std::vector<MOBDATA>& mobs)
{
    const std::string text = read_whole(path);
    try {
        RAW_MAP raw = starts_like_xml(text) ? tmx_map(text, path.parent_path(), cache)
                                            : json_map(text, path.parent_path(), cache);
        order_tilesets(raw);
        bring_back(raw, m, mobs);
    } catch (const json::exception& e) {
        refuse(std::string("not a Tiled map: ") + library_words(e));
    } catch (const fs::filesystem_error& e) {
        refuse(library_words(e));
    }
}

//-----------------------------------------------------------------------------
// The world file
//-----------------------------------------------------------------------------

// Longer than any path the system opens.
constexpr size_t PATH_NAME_MAX = 4096;

struct WORLD_ENTRY {
    std::string file;   // as the world names it
    fs::path    path;   // from the working folder
    int         mapid;  // from its place in the grid
};

std::vector<WORLD_ENTRY> world_entries(const fs::path& world_file, TILED_IMPORT& result)
{
    std::vector<TILED_ERROR>& errors = result.errors;
    const std::string name = world_file.generic_string();
    std::vector<WORLD_ENTRY> entries;
    json world;
    try {
        world = parse_json(read_whole(world_file));
    } catch (const Refusal& r) {
        errors.push_back({name, r.what()});
        return entries;
    } catch (const json::exception& e) {
        errors.push_back({name, std::string("not a Tiled world: ") + library_words(e)});
        return entries;
    }
    if (!world.is_object() || !world.contains("maps") || !world["maps"].is_array()) {
        errors.push_back({name, "not a Tiled world: no list of maps"});
        return entries;
    }
    result.world_read = true;
    if (world.contains("patterns") && world["patterns"].is_array() && !world["patterns"].empty())
        errors.push_back({name, "finds its maps by patterns; list the maps one by one, as an export does"});

    std::map<int, std::string> taken;  // mapid → the file there
    const json& maps = world["maps"];
    for (size_t i = 0; i < maps.size(); ++i) {
        const json& entry = maps[i];
        const std::string label = "map " + std::to_string(i + 1) + " of the list";
        try {
            if (!entry.is_object() || json_text(entry, "fileName").empty()) refuse("has no fileName");
            const std::string file = json_text(entry, "fileName");
            if (file.size() > PATH_NAME_MAX)
                refuse("has a fileName of " + std::to_string(file.size()) + " bytes, " + in_quotes(file) +
                       "; no file has so long a name");
            const long long x = json_integer(entry, "x", 0, file);
            const long long y = json_integer(entry, "y", 0, file);
            const std::string at = file + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            if (x % MAP_PX_W != 0 || y % MAP_PX_H != 0)
                refuse(at + " is off the grid of " + NTS(MAP_PX_W) + " × " + NTS(MAP_PX_H) + " maps");
            const long long column = x / MAP_PX_W, row = y / MAP_PX_H;
            if (column < 0 || column >= GRID_SIDE || row < 0 || row >= GRID_SIDE)
                refuse(at + " lies outside the " + NTS(GRID_SIDE) + " × " + NTS(GRID_SIDE) + " grid of maps");
            const int mapid = grid_mapid(static_cast<int>(column), static_cast<int>(row));
            const auto [it, fresh] = taken.emplace(mapid, file);
            if (!fresh) refuse(at + " overlaps " + it->second);
            entries.push_back(WORLD_ENTRY{file, world_file.parent_path() / fs::path(file), mapid});
        } catch (const Refusal& r) {
            errors.push_back({name, label + ": " + r.what()});
        }
    }
    return entries;
}

}  // namespace

//-----------------------------------------------------------------------------
// Import
//-----------------------------------------------------------------------------

bool read_tiled_world(const std::string& world_file, MEMORY& world, TILED_IMPORT& result, bool keep_unlisted)
{
    result = TILED_IMPORT{};
    const std::vector<WORLD_ENTRY> entries = world_entries(world_file, result);
    if (!result.errors.empty()) return false;

    // Read into a world of our own: the caller's stays as it was unless every map comes back.
    auto fresh = std::make_unique<MEMORY>();
    std::vector<bool> listed(MAP_COUNT, false);
    TILESET_CACHE cache;
    for (const WORLD_ENTRY& entry : entries) {
        try {
            read_map_file(entry.path, cache, fresh->map[entry.mapid], fresh->mobs[entry.mapid]);
            listed[static_cast<size_t>(entry.mapid)] = true;
        } catch (const Refusal& r) {
            result.errors.push_back({entry.path.generic_string(), r.what()});
        } catch (const std::exception& e) {  // whatever a file makes of a library, it is the file's fault
            result.errors.push_back({entry.path.generic_string(), std::string("cannot be read: ") + library_words(e)});
        }
    }
    if (!result.errors.empty()) return false;

    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        if (!listed[static_cast<size_t>(mapid)]) {
            result.unlisted.push_back(mapid);
            if (keep_unlisted) continue;
        }
        world.map[mapid] = fresh->map[mapid];
        world.mobs[mapid] = std::move(fresh->mobs[mapid]);
    }
    result.maps = static_cast<int>(entries.size());
    result.emptied = !keep_unlisted && !result.unlisted.empty();
    return true;
}
