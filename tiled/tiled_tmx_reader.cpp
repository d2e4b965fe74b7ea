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
#include <new>

#include "tiled_file.h"
#include "tiled_layer_data.h"
#include "tiled_refusal.h"

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// Text and attributes
//-----------------------------------------------------------------------------

bool starts_like_xml(const std::string& text)
{
    // Blank or empty text finds no first character and answers false, which external_tileset takes
    // as JSON.
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

namespace {

pugi::xml_document parse_xml(const std::string& text)
{
    std::string deep;
    // Nesting is checked first, so text that is too deep reaches neither the counting nor pugixml.
    if (xml_too_deep(text, deep)) refuse(deep);
    // Every element opens with a '<' not followed by '/' (a comment, a declaration and a
    // CDATA section are counted too) and every attribute holds a '=': counted before the
    // parse, so a text past the bound is never parsed. The text between tags makes at most
    // one node after each tag, and an element has at most two, so they bound it too.
    const TILED_PARSE_BOUND bound = tiled_parse_bound;
    size_t elements = 0;
    // For <a b="1"><c/></a> this counts the openings of a and c and passes over </a, giving 2. The
    // size test also counts a '<' that ends the text, before the character after it is looked at.
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '/') ++elements;
    if (elements > bound.objects) refuse(past_parse_bound("elements", bound.objects));
    // An '=' in a value or in text, such as base64 padding, counts as well, so the sum may run
    // above the real number of attributes but not below it. The example above comes to 2 + 1 = 3.
    if (elements + static_cast<size_t>(std::count(text.begin(), text.end(), '=')) > bound.xml_nodes)
        refuse(past_parse_bound("elements and attributes", bound.xml_nodes));
    pugi::xml_document doc;
    pugi::xml_parse_result parsed;
    try {
        // load_buffer parses a copy of its own, so `text` stays unchanged for the line count below
        // and the document does not depend on it afterwards.
        parsed = doc.load_buffer(text.data(), text.size());
    } catch (const std::bad_alloc&) {
        // Turned into a Refusal because external_tileset catches that and not bad_alloc; this way
        // the message still gets the tileset's name.
        refuse("too big to be read in this computer's memory");
    }
    if (!parsed) {
        const auto end = text.begin() + std::min<ptrdiff_t>(parsed.offset, static_cast<ptrdiff_t>(text.size()));
        refuse("line " + std::to_string(1 + std::count(text.begin(), end, '\n')) +
               ": not well-formed XML: " + parsed.description());
    }
    return doc;
}

// An element of a TMX or TSX file, as the reading both formats share asks it
// (tiled_raw_map.h): attributes, and properties in a <properties> child.
struct TMX_NODE {
    // A handle into the parsed document, not a copy: the xml_document must outlive every TMX_NODE
    // made from it.
    pugi::xml_node node;

    long long integer(const char* name, long long fallback, const std::string& where) const
    {
        const pugi::xml_attribute a = node.attribute(name);
        // The fallback stands in for a missing attribute alone; one that is present has to parse
        // or the file is refused.
        if (!a) return fallback;
        long long v = 0;
        if (!parse_integer(a.value(), v)) refuse(where + ": " + name + " " + in_quotes(a.value()) + " is not a whole number");
        return v;
    }

    // `where` comes before `fallback` here, the reverse of integer(), and the shared templates in
    // tiled_raw_map.h call both in these orders.
    double real(const char* name, const std::string& where, double fallback) const
    {
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) return fallback;
        double v = 0;
        if (!parse_real(a.value(), v)) refuse(where + ": " + name + " " + in_quotes(a.value()) + " is not a number");
        return v;
    }

    // pugixml gives "" for a missing attribute, so text() cannot tell missing from empty; has()
    // can.
    std::string text(const char* name) const { return node.attribute(name).value(); }
    bool has(const char* name) const { return static_cast<bool>(node.attribute(name)); }

    uint32_t gid(const std::string& where) const
    {
        uint32_t v = 0;
        // A missing gid would be parsed as "", which is why read_object asks has("gid") before
        // calling this.
        if (!parse_gid(node.attribute("gid").value(), v)) refuse(where + ": gid " + in_quotes(node.attribute("gid").value()));
        return v;
    }

    // An integer property by name; false when there is none.
    bool int_property(const char* name, long long& value, const std::string& where) const
    {
        // With no <properties> child pugixml hands back a null node whose range is empty, so the
        // loop does not run and `value` keeps what the caller put there. Of two properties with
        // the same name the first one decides.
        for (const pugi::xml_node& p : node.child("properties").children("property")) {
            if (std::string(p.attribute("name").value()) != name) continue;
            if (!parse_integer(p.attribute("value").value(), value))
                refuse(where + ": property " + in_quotes(name) + " " + in_quotes(p.attribute("value").value()) +
                       " is not a whole number");
            return true;
        }
        return false;
    }

    // The first property that is not one of `kept`; "" when there is none.
    std::string dropped_property(std::initializer_list<const char*> kept) const
    {
        for (const pugi::xml_node& p : node.child("properties").children("property")) {
            const std::string name = p.attribute("name").value();
            // With an empty `kept` list none_of is true at once, so the first property of any name
            // is reported; layers, tilesets and tiles are asked that way.
            if (std::none_of(kept.begin(), kept.end(), [&](const char* k) { return name == k; })) return property_dropped(name);
        }
        return std::string();
    }
};

//-----------------------------------------------------------------------------
// Tilesets
//-----------------------------------------------------------------------------

void tsx_tiles(const pugi::xml_node& set, const fs::path& folder, TILESET& out)
{
    out.name = set.attribute("name").value();
    // An <image> directly under the tileset means one sheet cut into tiles; pictures of single
    // tiles sit under their own <tile>, which the last loop reads.
    out.atlas = static_cast<bool>(set.child("image"));
    out.alignment = set.attribute("objectalignment").value();
    if (const pugi::xml_node offset = set.child("tileoffset")) {
        const std::string where = "tileset " + in_quotes(out.name) + " tileoffset";
        out.offset_x = TMX_NODE{offset}.integer("x", 0, where);
        out.offset_y = TMX_NODE{offset}.integer("y", 0, where);
    }
    // Later checks run while `dropped` is still empty, so the first finding stands: the set's
    // properties, then its class, then its tiles in file order.
    out.dropped = TMX_NODE{set}.dropped_property({});
    if (out.dropped.empty() && set.attribute("class"))
        out.dropped = kept_nowhere("its class " + in_quotes(set.attribute("class").value()));
    for (const pugi::xml_node& tile : set.children("tile")) {
        if (!out.dropped.empty()) break;
        std::string d = tile.child("properties") ? TMX_NODE{tile}.dropped_property({}) : std::string();
        for (const char* attribute : {"type", "class"})
            if (d.empty() && tile.attribute(attribute))
                d = kept_nowhere(std::string("its ") + attribute + " " + in_quotes(tile.attribute(attribute).value()));
        if (d.empty() && tile.child("animation")) d = kept_nowhere("its animation");
        if (d.empty() && tile.child("objectgroup")) d = kept_nowhere("its collision shapes");
        // A tile with id 3 and an animation gives "tile 3: its animation would be lost; the editor
        // has no place for it". The loop then ends at the next tile.
        if (!d.empty()) out.dropped = "tile " + value_prefix(tile.attribute("id").value()) + ": " + d;
    }
    // A second pass, because the one above stops at the first loss while the pictures of all tiles
    // are still wanted.
    for (const pugi::xml_node& tile : set.children("tile")) {
        const pugi::xml_node image = tile.child("image");
        if (!image) continue;  // a tile with only properties or an animation
        uint32_t id = 0;
        if (!parse_gid(tile.attribute("id").value(), id))
            refuse("tileset " + in_quotes(out.name) + ": tile id " + in_quotes(tile.attribute("id").value()));
        // `folder` is that of the file holding this tileset, since sources are written relative to
        // it. A tile id given twice keeps the later picture.
        out.pictures[id] = tile_picture(folder, image.attribute("source").value());
    }
}

}  // namespace

void tsx_tileset(const std::string& text, const fs::path& folder, TILESET& out)
{
    // Held in a local for the whole call, as `root` and the nodes tsx_tiles walks point into it;
    // `out` receives copies.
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
    // A layer without <data> becomes a full grid of gid 0, the empty cell, rather than an empty
    // list.
    if (!data) return std::vector<uint32_t>(LAYER_CELLS, 0);
    // Chunks hold their cells in elements of their own, so this has to come before the decoders,
    // which are given the text directly under <data>.
    if (data.child("chunk")) refuse(where + ": data in chunks, as an infinite map keeps it");
    const std::string encoding = data.attribute("encoding").value();
    try {
        if (encoding == "csv") return csv_gids(data.text().get());
        if (encoding == "base64") return base64_gids(data.text().get(), data.attribute("compression").value());
    } catch (const Refusal& r) {
        // The decoders know nothing of the layer, so its label is added here.
        refuse(where + ": " + r.what());
    }
    if (!encoding.empty()) refuse(where + ": data in the unknown encoding " + in_quotes(encoding));
    std::vector<uint32_t> gids;  // the old XML form: one <tile gid=".."/> per cell
    for (const pugi::xml_node& tile : data.children("tile")) {
        uint32_t gid = 0;
        // A <tile> without a gid is an empty cell and still pushes 0; skipping it would shift
        // every later cell by one. Messages count tiles from 1.
        if (tile.attribute("gid") && !parse_gid(tile.attribute("gid").value(), gid))
            refuse(where + ": tile " + std::to_string(gids.size() + 1) + " has the gid " +
                   in_quotes(tile.attribute("gid").value()));
        gids.push_back(gid);
    }
    return gids;
}

}  // namespace

RAW_MAP tmx_map(const std::string& text, const fs::path& folder, TILESET_CACHE& cache)
{
    // Read within the bound of either form; TMX holds a mob in a third of JSON's bytes.
    if (text.size() > tiled_parse_bound.tmx_bytes) refuse(past_tmx_bound(tiled_parse_bound.tmx_bytes));
    const pugi::xml_document doc = parse_xml(text);
    const pugi::xml_node map = doc.child("map");
    if (!map) refuse("holds no <map>: not a Tiled map");
    RAW_MAP raw;
    // Read before tilesets and layers, so a wrong value in the map's own attributes is refused
    // before any external tileset file is opened.
    read_map_header(TMX_NODE{map}, raw);

    for (const pugi::xml_node& node : map.children("tileset")) {
        TILESET_REF ref;
        ref.firstgid = read_first_gid(TMX_NODE{node});
        if (node.attribute("source")) {
            // The tileset's path is relative to the map's folder, but external_tileset resolves
            // the pictures inside it from the tileset's own folder. An embedded set, below, uses
            // the map's folder for its pictures.
            ref.set = external_tileset(folder / fs::path(node.attribute("source").value()), cache);
        } else {
            auto set = std::make_shared<TILESET>();
            set->file = "the map";
            tsx_tiles(node, folder, *set);
            ref.set = set;
        }
        // File order is kept as it stands; by_first is left empty in the record returned from
        // here.
        raw.tilesets.push_back(ref);
    }

    // All children are walked in one pass, whatever their tag, because their order in the file is
    // the stacking order. Reading tile, image and object layers in separate loops would lose how
    // they interleave.
    for (const pugi::xml_node& node : map.children()) {
        const std::string tag = node.name();
        const RAW_LAYER::KIND kind = tag == "layer"         ? RAW_LAYER::TILES
                                     : tag == "imagelayer"  ? RAW_LAYER::IMAGE
                                     : tag == "objectgroup" ? RAW_LAYER::OBJECTS
                                                            : RAW_LAYER::OTHER;
        // A group is let through with kind OTHER, so it appears in the record by name and look,
        // though the layers inside it are not read. Other tags, such as tileset and properties,
        // are passed over.
        if (kind == RAW_LAYER::OTHER && tag != "group") continue;
        RAW_LAYER layer = read_layer_head(TMX_NODE{node}, kind, tag);
        if (kind == RAW_LAYER::TILES) {
            layer.gids = tmx_layer_gids(node, layer_label(layer));
        } else if (kind == RAW_LAYER::IMAGE) {
            layer.image = picture_path(folder, node.child("image").attribute("source").value());
        } else if (kind == RAW_LAYER::OBJECTS) {
            // The layer is handed to read_object for its label, so its name must already be set by
            // read_layer_head.
            for (const pugi::xml_node& o : node.children("object")) layer.objects.push_back(read_object(TMX_NODE{o}, layer));
        }
        raw.layers.push_back(std::move(layer));
    }
    return raw;
}
