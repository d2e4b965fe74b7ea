// tiled_export — the world as Tiled files.
#include "tiled_export.h"

#include <SDL.h>
#include <SDL_image.h>
#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "memory.h"
#include "prog.h"
#include "tiled_layout.h"

namespace fs = std::filesystem;

namespace {

//-----------------------------------------------------------------------------
// Files
//-----------------------------------------------------------------------------

bool write_file(const fs::path& path, const std::string& text, std::string& error)
{
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
    const int write_errno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = "writing " + path.string() + " failed: " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

bool make_folder_of(const fs::path& file, std::string& error)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!ec) return true;
    error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
    return false;
}

bool write_xml(const fs::path& path, const pugi::xml_document& doc, std::string& error)
{
    std::ostringstream text;
    doc.save(text, " ", pugi::format_default, pugi::encoding_utf8);
    return write_file(path, text.str(), error);
}

// Paths in the files are relative to the export folder and use forward slashes, as Tiled
// writes them, so the export can move together with the data folder.
class Referrer {
public:
    explicit Referrer(const fs::path& out_dir) : out_(fs::absolute(out_dir).lexically_normal()) {}

    std::string operator()(const std::string& path) const
    {
        const fs::path abs = fs::absolute(path).lexically_normal();
        const fs::path rel = abs.lexically_relative(out_);
        return (rel.empty() ? abs : rel).generic_string();
    }

private:
    fs::path out_;  // absolute export folder
};

//-----------------------------------------------------------------------------
// Backgrounds
//-----------------------------------------------------------------------------

// Where the image layer of a background points, found once per background index.
struct BACKGROUND_REF {
    bool        picture = false;  // false: the index names no picture that loads; no image
    std::string source;           // path relative to the export folder
    bool        copied  = false;  // source is a stretched copy in the export folder
};

// The picture stretched over one map at map-pixel size by SDL's own software renderer,
// which is how the editor's renderer stretches it over the map area (nearest pixel, the
// renderer's default). The copy is a plain 24-bit picture: Tiled reads it as the editor
// shows it, without an alpha channel to misread.
bool write_stretched(SDL_Surface* picture, const fs::path& target, std::string& error)
{
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, MAP_PX_W, MAP_PX_H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = canvas ? SDL_CreateSoftwareRenderer(canvas) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    SDL_Surface* copy = nullptr;
    if (texture) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderFlush(renderer);
        copy = SDL_ConvertSurfaceFormat(canvas, SDL_PIXELFORMAT_BGR24, 0);
    }
    bool ok = copy != nullptr;
    if (!ok) error = std::string("cannot stretch the picture: ") + SDL_GetError();
    else if (SDL_SaveBMP(copy, target.string().c_str()) != 0) {
        error = "cannot write " + target.string() + ": " + SDL_GetError();
        ok = false;
    }
    if (copy) SDL_FreeSurface(copy);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (canvas) SDL_FreeSurface(canvas);
    return ok;
}

class Backgrounds {
public:
    Backgrounds(const std::string& data_dir, const fs::path& out_dir, const Referrer& refer)
        : data_(data_dir), out_(out_dir), refer_(refer)
    {
        // Counted as the editor counts them: every .bmp file of the folder raises the count.
        count_ = static_cast<int>(get_all_files_names_within_folder(background_dir_path(data_dir)).size());
    }

    // Null with `error` set when a copy could not be written.
    const BACKGROUND_REF* get(int index, TILED_EXPORT& result, std::string& error)
    {
        auto found = refs_.find(index);
        if (found != refs_.end()) return &found->second;
        BACKGROUND_REF ref;
        if (index >= 0 && index < count_) {
            const std::string path = background_path(index, data_);
            if (SDL_Surface* picture = IMG_Load(path.c_str())) {
                ref.picture = true;
                bool ok = true;
                if (picture->w == MAP_PX_W && picture->h == MAP_PX_H) {
                    ref.source = refer_(path);
                } else {
                    const fs::path target = background_path(index, out_.string());
                    ok = make_folder_of(target, error) && write_stretched(picture, target, error);
                    ref.source = refer_(target.string());
                    ref.copied = true;
                    result.copies += ok ? 1 : 0;
                }
                SDL_FreeSurface(picture);
                if (!ok) return nullptr;
            }
        }
        return &refs_.emplace(index, ref).first->second;
    }

private:
    std::string                   data_;   // the data folder
    fs::path                      out_;    // the export folder
    const Referrer&               refer_;  // paths as the files write them
    int                           count_ = 0;  // background pictures, as bg_count
    std::map<int, BACKGROUND_REF> refs_;   // by background index
};

//-----------------------------------------------------------------------------
// Tilesets
//-----------------------------------------------------------------------------

// An image collection: one tile per picture, tile `first` + i showing pictures[i]; the key
// colour is the transparent colour of every picture, as in the editor's keyed set.
pugi::xml_document tileset_doc(const char* name, int first, const std::vector<std::string>& pictures)
{
    pugi::xml_document doc;
    pugi::xml_node set = doc.append_child("tileset");
    set.append_attribute("version") = "1.8";
    set.append_attribute("name") = name;
    set.append_attribute("tilewidth") = TILE_PX;
    set.append_attribute("tileheight") = TILE_PX;
    set.append_attribute("tilecount") = static_cast<int>(pictures.size());
    set.append_attribute("columns") = 0;
    pugi::xml_node grid = set.append_child("grid");
    grid.append_attribute("orientation") = "orthogonal";
    grid.append_attribute("width") = 1;
    grid.append_attribute("height") = 1;
    const std::string key = tiled_key_colour();
    for (size_t i = 0; i < pictures.size(); ++i) {
        pugi::xml_node tile = set.append_child("tile");
        tile.append_attribute("id") = first + static_cast<int>(i);
        pugi::xml_node image = tile.append_child("image");
        image.append_attribute("source") = pictures[i].c_str();
        image.append_attribute("trans") = key.c_str();
    }
    return doc;
}

// The sprite with its key made transparent, as the editor draws every sprite; PNG, for
// its alpha channel.
bool write_keyed(SDL_Surface* picture, const fs::path& target, std::string& error)
{
    SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormat(0, picture->w, picture->h, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = copy != nullptr;
    if (ok) {
        SDL_FillRect(copy, nullptr, SDL_MapRGBA(copy->format, 0, 0, 0, 0));
        SDL_SetColorKey(picture, SDL_TRUE, SDL_MapRGB(picture->format, KEY_R, KEY_G, KEY_B));
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        ok = SDL_BlitSurface(picture, nullptr, copy, nullptr) == 0 && IMG_SavePNG(copy, target.string().c_str()) == 0;
    }
    if (!ok) error = "cannot write " + target.string() + ": " + SDL_GetError();
    if (copy) SDL_FreeSurface(copy);
    return ok;
}

// Tiles show their own pictures, so edits to the art show in Tiled; Tiled draws them as
// the editor's opaque set does. Sprites show keyed copies; a sprite that does not load
// keeps its own path, which Tiled shows as missing, as the editor draws nothing for it.
bool write_tilesets(const std::string& data_dir, const fs::path& out_dir, const Referrer& refer,
                    TILED_EXPORT& result, std::string& error)
{
    std::vector<std::string> tiles, sprites;
    for (int n = 1; n < TILE_TYPES; ++n) tiles.push_back(refer(tile_path(n, data_dir)));
    for (int k = 0; k < MOB_TYPES; ++k) {
        const std::string path = sprite_path(k, data_dir);
        SDL_Surface* picture = IMG_Load(path.c_str());
        if (!picture) {
            sprites.push_back(refer(path));
            continue;
        }
        const fs::path copy = sprite_copy_path(k, out_dir.string());
        const bool ok = make_folder_of(copy, error) && write_keyed(picture, copy, error);
        SDL_FreeSurface(picture);
        if (!ok) return false;
        sprites.push_back(refer(copy.string()));
        result.sprites += 1;
    }
    return write_xml(out_dir / TILED_TILES_TSX, tileset_doc("tiles", 1, tiles), error) &&
           write_xml(out_dir / TILED_MOBS_TSX, tileset_doc("mobs", 0, sprites), error);
}

//-----------------------------------------------------------------------------
// Maps
//-----------------------------------------------------------------------------

void add_int_property(pugi::xml_node properties, const char* name, int value)
{
    pugi::xml_node p = properties.append_child("property");
    p.append_attribute("name") = name;
    p.append_attribute("type") = "int";
    p.append_attribute("value") = value;
}

uint32_t tile_gid(int tile) { return tile == 0 ? 0 : TILES_FIRSTGID + static_cast<uint32_t>(tile); }

// Row-major as TMX wants it; our maps are column-major.
std::string csv_of(const MAPDATA& m)
{
    std::string csv = "\n";
    for (int y = 0; y < MAP_ROWS; ++y) {
        for (int x = 0; x < MAP_COLS; ++x) {
            csv += std::to_string(tile_gid(m.tile[x][y]));
            if (x < MAP_COLS - 1 || y < MAP_ROWS - 1) csv += ',';
        }
        csv += '\n';
    }
    return csv;
}

// Tiled's TMX writer keeps six significant digits of an object's position.
constexpr double TMX_EXACT = 1e6;

pugi::xml_document map_doc(int mapid, const MAPDATA& m, const std::vector<MOBDATA>& mobs,
                           const BACKGROUND_REF& bg, std::vector<std::string>& far_mobs)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";

    pugi::xml_node map = doc.append_child("map");
    map.append_attribute("version") = "1.8";
    map.append_attribute("orientation") = "orthogonal";
    map.append_attribute("renderorder") = "right-down";
    map.append_attribute("width") = MAP_COLS;
    map.append_attribute("height") = MAP_ROWS;
    map.append_attribute("tilewidth") = TILE_PX;
    map.append_attribute("tileheight") = TILE_PX;
    map.append_attribute("infinite") = 0;
    map.append_attribute("nextlayerid") = 4;
    map.append_attribute("nextobjectid") = static_cast<unsigned long long>(mobs.size() + 1);

    pugi::xml_node properties = map.append_child("properties");
    add_int_property(properties, PROP_MAPID, mapid);
    add_int_property(properties, PROP_BACKGROUND, m.bg);

    pugi::xml_node tiles_ref = map.append_child("tileset");
    tiles_ref.append_attribute("firstgid") = TILES_FIRSTGID;
    tiles_ref.append_attribute("source") = TILED_TILES_TSX;
    pugi::xml_node mobs_ref = map.append_child("tileset");
    mobs_ref.append_attribute("firstgid") = MOBS_FIRSTGID;
    mobs_ref.append_attribute("source") = TILED_MOBS_TSX;

    // An index without a picture keeps an empty image layer: the property holds it.
    pugi::xml_node image_layer = map.append_child("imagelayer");
    image_layer.append_attribute("id") = 1;
    image_layer.append_attribute("name") = LAYER_BACKGROUND;
    if (bg.picture) {
        pugi::xml_node image = image_layer.append_child("image");
        image.append_attribute("source") = bg.source.c_str();
        image.append_attribute("width") = MAP_PX_W;
        image.append_attribute("height") = MAP_PX_H;
    }

    pugi::xml_node layer = map.append_child("layer");
    layer.append_attribute("id") = 2;
    layer.append_attribute("name") = LAYER_TILES;
    layer.append_attribute("width") = MAP_COLS;
    layer.append_attribute("height") = MAP_ROWS;
    pugi::xml_node data = layer.append_child("data");
    data.append_attribute("encoding") = "csv";
    data.append_child(pugi::node_pcdata).set_value(csv_of(m).c_str());

    // "index": later mobs cover earlier ones, as the editor draws them.
    pugi::xml_node group = map.append_child("objectgroup");
    group.append_attribute("id") = 3;
    group.append_attribute("name") = LAYER_MOBS;
    group.append_attribute("draworder") = "index";
    for (size_t i = 0; i < mobs.size(); ++i) {
        const MOBDATA& mob = mobs[i];
        // A tile object stands on its bottom-left corner; 64-bit, so no position overflows.
        const long long bottom = static_cast<long long>(mob.y) + MOB_BOX;
        pugi::xml_node object = group.append_child("object");
        object.append_attribute("id") = static_cast<unsigned long long>(i + 1);
        object.append_attribute("gid") = MOBS_FIRSTGID + static_cast<uint32_t>(mob.id);
        object.append_attribute("x") = static_cast<long long>(mob.x);
        object.append_attribute("y") = bottom;
        object.append_attribute("width") = MOB_BOX;
        object.append_attribute("height") = MOB_BOX;
        add_int_property(object.append_child("properties"), PROP_MOB_TYPE, mob.id);
        if (std::fabs(double(mob.x)) >= TMX_EXACT || std::fabs(double(bottom)) >= TMX_EXACT)
            far_mobs.push_back("map " + NTS(mapid) + ", mob " + std::to_string(i + 1) + " at (" + NTS(mob.x) +
                               ", " + NTS(mob.y) + ")");
    }
    return doc;
}

std::string world_text(int maps)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int mapid = 0; mapid < maps; ++mapid) {
        list.push_back({{"fileName", tiled_map_file(mapid)},
                        {"x", grid_column(mapid) * MAP_PX_W},
                        {"y", grid_row(mapid) * MAP_PX_H},
                        {"width", MAP_PX_W},
                        {"height", MAP_PX_H}});
    }
    nlohmann::ordered_json world = {{"maps", list}, {"onlyShowAdjacentMaps", false}, {"type", "world"}};
    return world.dump(4) + "\n";
}

}  // namespace

//-----------------------------------------------------------------------------
// Export
//-----------------------------------------------------------------------------

std::vector<std::string> tiled_unfit(const MEMORY& world)
{
    std::vector<std::string> lines;
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const MAPDATA& m = world.map[mapid];
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y)
                if (m.tile[x][y] < 0 || m.tile[x][y] >= TILE_TYPES)
                    lines.push_back("map " + NTS(mapid) + ", column " + NTS(x) + ", row " + NTS(y) + ": tile id " +
                                    NTS(m.tile[x][y]) + " outside 0.." + NTS(TILE_TYPES - 1));
    }
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const std::vector<MOBDATA>& mobs = world.mobs[mapid];
        for (size_t i = 0; i < mobs.size(); ++i)
            if (mobs[i].id < 0 || mobs[i].id >= MOB_TYPES)
                lines.push_back("map " + NTS(mapid) + ", mob " + std::to_string(i + 1) + ": mob type " +
                                NTS(mobs[i].id) + " outside 0.." + NTS(MOB_TYPES - 1));
    }
    return lines;
}

bool export_tiled(const MEMORY& world, const std::string& data_dir, const std::string& out_dir,
                  TILED_EXPORT& result, std::string& error)
{
    result = TILED_EXPORT{};
    const std::vector<std::string> unfit = tiled_unfit(world);
    if (!unfit.empty()) {
        error = "Tiled cannot hold " + std::to_string(unfit.size()) + (unfit.size() == 1 ? " value" : " values") +
                " of this world, the first " + unfit.front() + "; nothing was written";
        return false;
    }

    const fs::path out(out_dir);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) {
        error = "cannot make the folder " + out_dir + (ec ? ": " + ec.message() : std::string());
        return false;
    }

    const Referrer refer(out);
    if (!write_tilesets(data_dir, out, refer, result, error)) return false;

    Backgrounds backgrounds(data_dir, out, refer);
    std::vector<std::string> far_mobs;
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const BACKGROUND_REF* bg = backgrounds.get(world.map[mapid].bg, result, error);
        if (!bg) return false;
        const pugi::xml_document doc = map_doc(mapid, world.map[mapid], world.mobs[mapid], *bg, far_mobs);
        if (!write_xml(out / tiled_map_file(mapid), doc, error)) return false;
        result.maps += 1;
    }
    if (!write_file(out / TILED_WORLD_FILE, world_text(MAP_COUNT), error)) return false;

    if (!far_mobs.empty())
        result.notes.push_back(std::to_string(far_mobs.size()) +
                               (far_mobs.size() == 1 ? " mob stands" : " mobs stand") +
                               " a million map pixels or more from its map, the first " + far_mobs.front() +
                               ": Tiled keeps six digits of a position when it saves a map as TMX, so such a "
                               "mob moves if Tiled saves its map as TMX (JSON keeps it)");
    return true;
}
