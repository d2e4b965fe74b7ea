// tiled_bring_back — a map as Tiled held it into the editor's map and mobs
// (tiled_bring_back.h).
#include "tiled_bring_back.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "prog_support.h"
#include "tiled_file.h"
#include "tiled_layer_data.h"
#include "tiled_refusal.h"

namespace {

// The picture of a gid, through the tileset its first gid places it in. `where` gives the
// layer and position for a refusal; it is called only then, as a world has 76,800 cells.
template <class WHERE>
const TILE_PICTURE& gid_picture(const RAW_MAP& raw, uint32_t gid, const WHERE& where,
                                const TILESET** from = nullptr)
{
    // Tiled keeps flips and rotations in the top bits of a gid. They are tested before the search,
    // since a gid with them set would compare as a huge number and fall to the last tileset.
    if (gid & GID_FLIP_BITS)
        refuse(where() + ": gid " + std::to_string(gid) + " is flipped or rotated; the editor draws tiles only upright");
    // The last tileset whose first gid is not above the gid: a binary search, as a map may
    // refer to any number of tilesets and every cell asks.
    const auto after = std::upper_bound(raw.by_first.begin(), raw.by_first.end(), gid,
                                        [](uint32_t g, const TILESET_REF& ref) { return g < ref.firstgid; });
    // Steps back from the first tileset that starts above the gid. With first gids 1 and 101, gid
    // 100 finds the one at 101 and steps back to the one at 1, for local id 99. The search needs
    // by_first sorted, so order_tilesets must have run.
    const TILESET_REF* owner = after == raw.by_first.begin() ? nullptr : &*(after - 1);
    // The code from here on counts on refuse not returning: the next line follows owner without
    // another test.
    if (!owner) refuse(where() + ": gid " + std::to_string(gid) + " belongs to no tileset of the map");
    const TILESET& set = *owner->set;
    const std::string label = "tileset " + in_quotes(set.name) + " (" + set.file + ")";
    if (set.atlas)
        refuse(where() + ": gid " + std::to_string(gid) + " is from " + label +
               ", which is not ours: its tiles are cut from one picture, ours are one picture each");
    // Local ids in a tileset may have gaps, so the id is looked up and not compared with a count.
    const auto found = set.pictures.find(gid - owner->firstgid);
    if (found == set.pictures.end())
        refuse(where() + ": gid " + std::to_string(gid) + " names no tile of " + label);
    if (set.offset_x != 0 || set.offset_y != 0)
        refuse(where() + ": gid " + std::to_string(gid) + " is from " + label + ", which Tiled draws moved by " +
               std::to_string(set.offset_x) + ", " + std::to_string(set.offset_y) +
               " pixels (its tileoffset); the editor draws tiles and mobs in their places");
    // Only bring_back_mob asks for the tileset, to check its alignment. The pointer leads to the
    // set the map refers to, not to a copy.
    if (from) *from = &set;
    return found->second;
}

// Drops the fraction towards zero, so 31.9 gives 31 and -0.5 gives 0. The limits are tested on the
// truncated value before the cast, because casting a double outside int's range is undefined.
template <class WHERE>
int to_int(double v, const WHERE& where)
{
    const double t = std::trunc(v);
    if (t < -2147483648.0 || t > 2147483647.0) refuse(where() + ": a position beyond the editor's numbers");
    return static_cast<int>(t);
}

// Turns one object into a mob, or refuses it. A tile object takes its type from its picture; any
// other object must carry the type as a property.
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
    // The left edge is the same for both sorts of object, so x is settled here. Type and y differ
    // between them and are filled in by the branches.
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
        // A size of 0 by 0 passes as not given. Once either number is set, both must equal
        // MOB_BOX, so a right width with a height of 0 is refused.
        if ((o.width != 0 || o.height != 0) && (o.width != MOB_BOX || o.height != MOB_BOX))
            refuse(where() + ": " + number_text(o.width) + " × " + number_text(o.height) +
                   " pixels; a mob is " + NTS(MOB_BOX) + " × " + NTS(MOB_BOX));
        mob.id = id.id;
        // The property is optional on a tile object, but where present it must agree with the
        // picture that set the type.
        if (o.has_type && o.type != id.id)
            refuse(where() + ": its " + in_quotes(PROP_MOB_TYPE) + " property says " + std::to_string(o.type) +
                   " but its picture is mob type " + NTS(id.id) + "; one of the two would be lost");
        // Tiled stands a tile object on its bottom-left corner.
        mob.y = to_int(o.y - MOB_BOX, where);
    } else {
        if (!o.has_type) refuse(where() + ": neither a tile object nor a mob with a " + in_quotes(PROP_MOB_TYPE) + " property");
        // The range is tested on the number as read, before the cast to int below could change it.
        if (o.type < 0 || o.type >= MOB_TYPES)
            refuse(where() + ": mob type " + std::to_string(o.type) + " outside 0.." + NTS(MOB_TYPES - 1));
        mob.id = static_cast<int>(o.type);
        // An object without a picture has its y at the top edge, so nothing is subtracted as it is
        // for a tile object.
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
    // Lowered in a copy, so "#FFFFFF" passes as well, while the refusal still quotes the tint as
    // it was written. The unsigned char matters: tolower is undefined for negative values.
    std::string tint = look.tint;
    std::transform(tint.begin(), tint.end(), tint.begin(), [](unsigned char c) { return std::tolower(c); });
    // White leaves the colours as they are, with or without an alpha part, so it counts as no
    // tint.
    if (!tint.empty() && tint != "#ffffff" && tint != "#ffffffff")
        refuse(label + ": tinted " + look.tint + "; the editor draws it in its own colours");
    if (look.parallaxx != 1 || look.parallaxy != 1)
        refuse(label + ": parallax factor " + number_text(look.parallaxx) + " × " + number_text(look.parallaxy) +
               "; the editor scrolls it with the map");
}

}  // namespace

// Builds the sorted list that gid_picture searches. Call it once raw.tilesets is complete and
// before bring_back; tilesets added later are not found until it runs again. raw.tilesets keeps
// its own order.
void order_tilesets(RAW_MAP& raw)
{
    raw.by_first = raw.tilesets;
    std::stable_sort(raw.by_first.begin(), raw.by_first.end(),
                     [](const TILESET_REF& a, const TILESET_REF& b) { return a.firstgid < b.firstgid; });
    // The stable sort keeps tilesets with the same first gid in the map's order, so the one listed
    // first stays: 1 (A), 101 (B), 1 (C) becomes 1 (A), 101 (B).
    raw.by_first.erase(std::unique(raw.by_first.begin(), raw.by_first.end(),
                                   [](const TILESET_REF& a, const TILESET_REF& b) { return a.firstgid == b.firstgid; }),
                       raw.by_first.end());
}

// Checks the map's shape first, then its layers, then the background. A refusal before the outputs
// are cleared leaves them untouched; one raised later can leave them partly filled, so use them
// only after a normal return.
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
    // Goes through raw.tilesets and not by_first, so tilesets that no cell uses, or that share a
    // first gid, are checked too.
    for (const TILESET_REF& ref : raw.tilesets)
        if (!ref.set->dropped.empty())
            refuse("tileset " + in_quotes(ref.set->name) + " (" + ref.set->file + "): " + ref.set->dropped);
    m = MAPDATA{};
    mobs.clear();
    // These flags serve only to refuse a second layer of a kind. A missing layer is accepted:
    // without the object layer, for one, the map comes back with no mobs.
    bool seen_tiles = false, seen_image = false, seen_mobs = false;
    int picture_bg = -1;  // from the image layer's picture; -1 for none
    for (const RAW_LAYER& layer : raw.layers) {
        const std::string label = layer_label(layer);
        // Kind and name must both fit; an object layer with the tile layer's name is refused.
        const bool ours = (layer.kind == RAW_LAYER::TILES && layer.name == LAYER_TILES) ||
                          (layer.kind == RAW_LAYER::IMAGE && layer.name == LAYER_BACKGROUND) ||
                          (layer.kind == RAW_LAYER::OBJECTS && layer.name == LAYER_MOBS);
        if (!ours)
            refuse(label + ": the editor has no place for it; only the image layer " + in_quotes(LAYER_BACKGROUND) +
                   ", the tile layer " + in_quotes(LAYER_TILES) + " and the object layer " + in_quotes(LAYER_MOBS) +
                   " come back");
        // The kind alone can pick the flag here, because the test above has already tied each kind
        // to its one name.
        bool& seen = layer.kind == RAW_LAYER::TILES ? seen_tiles : layer.kind == RAW_LAYER::IMAGE ? seen_image : seen_mobs;
        if (seen) refuse(label + ": a second one; the editor keeps one");
        seen = true;
        refuse_look(label, layer.look);
        if (!layer.dropped.empty()) refuse(label + ": " + layer.dropped);

        if (layer.kind == RAW_LAYER::TILES) {
            if (layer.width != MAP_COLS || layer.height != MAP_ROWS)
                refuse(label + ": " + std::to_string(layer.width) + " × " + std::to_string(layer.height) +
                       " tiles; the map is " + NTS(MAP_COLS) + " × " + NTS(MAP_ROWS));
            // The loop below reads exactly LAYER_CELLS entries without further bounds checks, so
            // the length has to match first.
            if (layer.gids.size() != LAYER_CELLS)
                refuse(label + ": data of " + (layer.gids.size() > LAYER_CELLS ? "more than " : "") +
                       std::to_string(layer.gids.size()) + " tiles; the map has " + std::to_string(LAYER_CELLS));
            for (size_t i = 0; i < LAYER_CELLS; ++i) {
                const uint32_t gid = layer.gids[i];
                // Gid 0 is Tiled's empty cell; the cell keeps the value of the blank MAPDATA set
                // above.
                if (gid == 0) continue;
                // Tiled lists cells row by row, so index MAP_COLS is column 0 of row 1. The
                // editor's array is indexed by column first.
                const int x = static_cast<int>(i % MAP_COLS), y = static_cast<int>(i / MAP_COLS);
                const auto where = [&] { return label + ", column " + NTS(x) + ", row " + NTS(y); };
                const TILE_PICTURE& picture = gid_picture(raw, gid, where);
                const PICTURE_ID id = picture.id;
                if (id.kind != PICTURE_ID::TILE)
                    refuse(where() + ": gid " + std::to_string(gid) + " shows " + value_prefix(picture.path, 120) + ", which names no tile id");
                m.tile[x][y] = id.id;
            }
        } else if (layer.kind == RAW_LAYER::IMAGE) {
            // An image layer without a picture is no error. picture_bg stays -1 and the property,
            // if there is one, decides.
            if (layer.image.empty()) continue;
            const PICTURE_ID id = picture_id(layer.image);
            if (id.kind != PICTURE_ID::BACKGROUND)
                refuse(label + ": the picture " + value_prefix(layer.image, 120) + " names no background");
            picture_bg = id.id;
        } else {
            // The mobs keep the order the objects have in the layer.
            for (const RAW_OBJECT& o : layer.objects) mobs.push_back(bring_back_mob(raw, layer, o));
        }
    }

    // The export writes both alike; one changed without the other leaves no telling which
    // was meant.
    if (picture_bg >= 0 && raw.has_background && raw.background != picture_bg)
        refuse("the map: its " + in_quotes(PROP_BACKGROUND) + " property says " + std::to_string(raw.background) +
               " but the image layer " + in_quotes(LAYER_BACKGROUND) + " shows background " + NTS(picture_bg) +
               "; one of the two would be lost: set the property to " + NTS(picture_bg) +
               ", or remove it, if the picture was meant to change");
    // If both sources are present they agree by now, so the picture can be taken. With neither,
    // the background stays that of a blank MAPDATA.
    if (picture_bg >= 0) m.bg = picture_bg;
    else if (raw.has_background) {
        // Needed only on this branch: beside a picture, the property has already been found equal
        // to an int.
        if (raw.background < -2147483648ll || raw.background > 2147483647ll)
            refuse("the background property " + std::to_string(raw.background) + " is beyond the editor's numbers");
        m.bg = static_cast<int>(raw.background);
    }
}
