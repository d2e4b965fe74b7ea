// tiled_export — the world as Tiled files, written into an EXPORT_FOLDER.
//
// Index
//   Files
//   Pictures Tiled would draw otherwise than the editor, written as copies
//   Tilesets
//   Maps
//   Export
#include "tiled_export.h"

#include <SDL.h>
#include <SDL_image.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "level_lock.h"
#include "memory.h"
#include "platform.h"
#include "prog_support.h"
#include "tiled_export_folder.h"
#include "tiled_file.h"
#include "tiled_layout.h"

namespace fs = std::filesystem;

namespace {

//-----------------------------------------------------------------------------
// Files
//-----------------------------------------------------------------------------

// Straight into one string: a stream would copy the text once more.
class StringWriter : public pugi::xml_writer {
public:
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string xml_text(const pugi::xml_document& doc)
{
    StringWriter writer;
    doc.save(writer, " ", pugi::format_default, pugi::encoding_utf8);
    return std::move(writer.text);
}

// Paths in the files are relative to the export folder and use forward slashes, as Tiled
// writes them, so the export can move together with the data folder. They are made from
// the folder the export will be found in, not the fresh one it is written to.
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
// Pictures Tiled would draw otherwise than the editor, written as copies
//-----------------------------------------------------------------------------

using SURFACE = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

SURFACE surface(SDL_Surface* s) { return SURFACE(s, SDL_FreeSurface); }

SURFACE loaded(const std::string& path) { return surface(IMG_Load(path.c_str())); }

// The picture stretched to w × h by SDL's own software renderer, as the editor's renderer
// stretches it (nearest pixel, SDL's default). Alpha is copied, not blended.
SURFACE stretched(SDL_Surface* picture, int w, int h)
{
    SURFACE canvas = surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!canvas) return canvas;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas.get());
    SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    bool ok = texture != nullptr;
    if (ok) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        ok = SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0 && SDL_RenderFlush(renderer) == 0;
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    return ok ? std::move(canvas) : surface(nullptr);
}

// Every pixel of the key colour transparent, as in the editor's keyed textures.
SURFACE keyed(SDL_Surface* picture)
{
    SURFACE copy = surface(SDL_CreateRGBSurfaceWithFormat(0, picture->w, picture->h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!copy) return copy;
    SDL_FillRect(copy.get(), nullptr, SDL_MapRGBA(copy->format, 0, 0, 0, 0));
    SDL_SetColorKey(picture, SDL_TRUE, SDL_MapRGB(picture->format, KEY_R, KEY_G, KEY_B));
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(picture, nullptr, copy.get(), nullptr) != 0) return surface(nullptr);
    return copy;
}

// A picture writer's output kept in memory, so that the file is written in one go through
// the export folder (SDL's writers make a call per header field and row) and hashed as
// it is written. Seeks as in a file: SDL's BMP writer goes back to fill in its header.
class PictureBytes {
public:
    PictureBytes() : rw_(SDL_AllocRW())
    {
        if (!rw_) return;
        rw_->type = SDL_RWOPS_UNKNOWN;
        rw_->hidden.unknown.data1 = this;
        rw_->size = [](SDL_RWops* rw) -> Sint64 { return static_cast<Sint64>(self(rw).bytes_.size()); };
        rw_->seek = [](SDL_RWops* rw, Sint64 offset, int whence) -> Sint64 { return self(rw).seek(offset, whence); };
        rw_->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        rw_->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
            return self(rw).write(data, size * count) ? count : 0;
        };
        rw_->close = [](SDL_RWops*) { return 0; };  // freed with this object
    }
    ~PictureBytes()
    {
        if (rw_) SDL_FreeRW(rw_);
    }
    PictureBytes(const PictureBytes&) = delete;
    PictureBytes& operator=(const PictureBytes&) = delete;

    SDL_RWops*         rwops() { return rw_; }  // null when SDL could not make one
    const std::string& bytes() const { return bytes_; }

private:
    SDL_RWops*  rw_;
    std::string bytes_;
    size_t      at_ = 0;  // the write position

    static PictureBytes& self(SDL_RWops* rw) { return *static_cast<PictureBytes*>(rw->hidden.unknown.data1); }

    bool write(const void* data, size_t n)
    {
        if (n == 0) return false;
        if (bytes_.size() < at_ + n) bytes_.resize(at_ + n);
        std::memcpy(&bytes_[at_], data, n);
        at_ += n;
        return true;
    }
    Sint64 seek(Sint64 offset, int whence)
    {
        const Sint64 from = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(at_)
                                                                             : static_cast<Sint64>(bytes_.size());
        if (from + offset < 0) return -1;
        at_ = static_cast<size_t>(from + offset);
        return static_cast<Sint64>(at_);
    }
};

// Keyed pictures go out as PNG for their alpha channel; backgrounds, which have none, as
// plain 24-bit BMP. `bytes` are the file for `target`; false with `error` set when SDL
// could not make or encode the copy.
bool encoded_copy(SURFACE copy, const fs::path& target, bool alpha, std::string& bytes, std::string& error)
{
    if (!copy) {
        error = "cannot copy a picture to " + target.string() + ": " + SDL_GetError();
        return false;
    }
    PictureBytes out;
    bool encoded = false;
    if (!out.rwops()) {
    } else if (alpha) {
        encoded = IMG_SavePNG_RW(copy.get(), out.rwops(), 0) == 0;
    } else {
        SURFACE plain = surface(SDL_ConvertSurfaceFormat(copy.get(), SDL_PIXELFORMAT_BGR24, 0));
        encoded = plain && SDL_SaveBMP_RW(plain.get(), out.rwops(), 0) == 0;
    }
    if (!encoded) {
        error = target.string() + ": the picture writer failed: " + SDL_GetError();
        return false;
    }
    bytes = out.bytes();
    return true;
}

// `target` lies in the folder's stage.
bool write_copy(EXPORT_FOLDER& folder, const fs::path& target, const std::string& bytes, std::string& error)
{
    return folder.write(target.lexically_relative(folder.stage()).generic_string(), bytes, error);
}

// Where the image layer of a background points, found once per background index.
struct BACKGROUND_REF {
    bool        picture = false;  // false: the index names no picture that loads; no image
    std::string source;           // path relative to the export folder
};

// Tiled draws an image layer at its picture's size, the editor stretches the picture over
// the map: one that is not 640 × 480 goes out stretched.
class Backgrounds {
public:
    Backgrounds(const std::string& data_dir, EXPORT_FOLDER& folder, const Referrer& refer)
        : data_(data_dir), folder_(folder), refer_(refer)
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
        const std::string path = background_path(index, data_);
        SURFACE picture = index >= 0 && index < count_ ? loaded(path) : surface(nullptr);
        if (picture) {
            ref.picture = true;
            ref.source = refer_(path);
            if (picture->w != MAP_PX_W || picture->h != MAP_PX_H) {
                const fs::path copy = background_path(index, folder_.stage());
                std::string bytes;
                if (!encoded_copy(stretched(picture.get(), MAP_PX_W, MAP_PX_H), copy, false, bytes, error) ||
                    !write_copy(folder_, copy, bytes, error))
                    return nullptr;
                ref.source = refer_(background_path(index, folder_.final_dir()));
                result.backgrounds += 1;
            }
        }
        return &refs_.emplace(index, ref).first->second;
    }

private:
    std::string                   data_;       // the data folder
    EXPORT_FOLDER&                folder_;     // where the copies go
    const Referrer&               refer_;      // paths as the files write them
    int                           count_ = 0;  // background pictures, as bg_count
    std::map<int, BACKGROUND_REF> refs_;       // by background index
};

//-----------------------------------------------------------------------------
// Tilesets
//-----------------------------------------------------------------------------

// An image collection: one tile per picture, tile `first` + i showing pictures[i]. The
// pictures are keyed already; the transparent colour says so for readers that look.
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

// Tiled draws an image collection without its transparent colour, so tiles and sprites go
// out keyed. A tile of another size is stretched to the cell, since Tiled would draw it
// at its own size; a sprite keeps its size, as Tiled stretches a tile object to the
// object. A picture that does not load keeps its own path: Tiled shows it missing, the
// editor draws nothing.
//
// Loading, keying and encoding the copies is most of an export's own work, and each
// picture's is its own: a few threads do it while the export writes its maps; the files
// are written afterwards by write(), one at a time and in order. The first copy is made
// before any thread starts, so that what SDL and SDL_image set up on first use (the PNG
// writer, the blitters' choice) is only read by the threads. A thread the system will
// not start leaves its share to the others, and to write().
class KeyedCopies {
public:
    KeyedCopies(const std::string& data_dir, const EXPORT_FOLDER& folder)
    {
        const auto add = [&](std::string path, std::string copy, std::string final_copy, bool to_cell) {
            copies_.emplace_back();
            copies_.back().path = std::move(path);
            copies_.back().copy = std::move(copy);
            copies_.back().final_copy = std::move(final_copy);
            copies_.back().to_cell = to_cell;
        };
        const std::string& stage = folder.stage();
        const std::string& final = folder.final_dir();
        for (int n = 1; n < TILE_TYPES; ++n) add(tile_path(n, data_dir), tile_copy_path(n, stage), tile_copy_path(n, final), true);
        for (int k = 0; k < MOB_TYPES; ++k) add(sprite_path(k, data_dir), sprite_copy_path(k, stage), sprite_copy_path(k, final), false);
        make(copies_.front());
        constexpr unsigned MOST_THREADS = 8;  // the pictures are few and small: more would only wait
        const unsigned threads = std::min(static_cast<unsigned>(std::max(1, SDL_GetCPUCount())), MOST_THREADS);
        // SDL's own threads: SDL frees what it keeps for a thread (its error text) as it ends.
        for (unsigned t = 0; t < threads; ++t) {
            SDL_Thread* thread = SDL_CreateThread(
                [](void* self) {
                    static_cast<KeyedCopies*>(self)->share();
                    return 0;
                },
                "tirna-keyed", this);
            if (!thread) break;
            pool_.push_back(thread);
        }
    }
    ~KeyedCopies() { wait(); }
    KeyedCopies(const KeyedCopies&) = delete;
    KeyedCopies& operator=(const KeyedCopies&) = delete;

    // Once every copy is made: the copies, then tiles.tsx and mobs.tsx.
    bool write(EXPORT_FOLDER& folder, const Referrer& refer, TILED_EXPORT& result, std::string& error)
    {
        wait();
        std::vector<std::string> sources;
        for (KEYED_COPY& c : copies_) {
            sources.push_back(refer(c.path));
            if (!c.loads) continue;
            // A stretch makes a renderer: left to this thread.
            if (c.key) c.made = encoded_copy(stretched(c.key.get(), TILE_PX, TILE_PX), c.copy, true, c.bytes, c.error);
            if (!c.made) {
                error = c.error;
                return false;
            }
            if (!write_copy(folder, c.copy, c.bytes, error)) return false;
            sources.back() = refer(c.final_copy);
            result.keyed += 1;
        }
        const std::vector<std::string> tiles(sources.begin(), sources.begin() + (TILE_TYPES - 1));
        const std::vector<std::string> sprites(sources.begin() + (TILE_TYPES - 1), sources.end());
        return folder.write(TILED_TILES_TSX, xml_text(tileset_doc("tiles", 1, tiles)), error) &&
               folder.write(TILED_MOBS_TSX, xml_text(tileset_doc("mobs", 0, sprites)), error);
    }

private:
    struct KEYED_COPY {
        std::string path;                        // the picture in the data folder
        std::string copy;                        // its copy in the stage
        std::string final_copy;                  // the copy where the export will be found
        bool        to_cell = false;             // a tile: stretched to the cell
        bool        loads   = false;             // the picture loaded
        SURFACE     key     = surface(nullptr);  // keyed, waiting for its stretch
        bool        made    = false;             // `bytes` hold the copy's file
        std::string bytes;
        std::string error;                       // why it could not be made
    };
    std::vector<KEYED_COPY>  copies_;  // tiles 1.., then sprites 0..
    std::atomic<size_t>      next_{1};  // the next copy a thread takes
    std::vector<SDL_Thread*> pool_;

    static void make(KEYED_COPY& c)
    {
        SURFACE picture = loaded(c.path);
        if (!picture) return;
        c.loads = true;
        c.key = keyed(picture.get());
        if (c.key && c.to_cell && (c.key->w != TILE_PX || c.key->h != TILE_PX)) return;
        c.made = encoded_copy(std::move(c.key), c.copy, true, c.bytes, c.error);
    }
    void share()
    {
        for (size_t i; (i = next_.fetch_add(1)) < copies_.size();) make(copies_[i]);
    }
    void wait()
    {
        share();
        for (SDL_Thread* t : pool_) SDL_WaitThread(t, nullptr);
        pool_.clear();
    }
};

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

namespace {

bool same_folder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    if (fs::equivalent(a, b, ec) && !ec) return true;
    return resolved_folder(a) == resolved_folder(b);
}

// A folder as the system knows it, whatever the path that leads there.
struct NODE {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const NODE& o) const { return dev == o.dev && ino == o.ino; }
};

// The folders from `folder` up to the root, links resolved, as device and inode: the
// first is `folder` itself when it exists (`exists` says), else the nearest folder above
// it that does.
std::vector<NODE> folders_up(const fs::path& folder, bool& exists)
{
    std::vector<NODE> chain;
    exists = false;
    fs::path p = resolved_folder(folder);
    for (bool first = true;; first = false) {
        platform::STATUS st;
        int err = 0;
        if (platform::status_of(p.string(), true, st, err) && st.kind == platform::KIND::FOLDER) {
            if (first) exists = true;
            chain.push_back({st.dev, st.ino});
        }
        if (!p.has_parent_path() || p.parent_path() == p) break;
        p = p.parent_path();
    }
    return chain;
}

// How OUT_DIR stands to another folder: it is that folder, holds it, or lies inside it.
enum class KIN { NONE, IS, HOLDS, INSIDE };

KIN kin_of(const fs::path& out, const fs::path& other)
{
    bool out_exists = false, other_exists = false;
    const std::vector<NODE> out_up = folders_up(out, out_exists), other_up = folders_up(other, other_exists);
    if (!other_exists) return KIN::NONE;
    if (out_exists && out_up.front() == other_up.front()) return KIN::IS;
    if (out_exists && std::find(other_up.begin() + 1, other_up.end(), out_up.front()) != other_up.end()) return KIN::HOLDS;
    if (std::find(out_up.begin(), out_up.end(), other_up.front()) != out_up.end()) return KIN::INSIDE;
    return KIN::NONE;
}

// The working folder of the editor that holds the data folder's lock, or empty.
std::string editors_folder(const std::string& data_dir)
{
    LOCK_HOLDER holder;
    if (!lock_held_by_other(data_dir, holder) || holder.pid <= 0) return {};
    return platform::folder_of_process(holder.pid);
}

}  // namespace

bool export_lands_on_data(const std::string& data_dir, const std::string& out_dir, std::string& reason)
{
    const fs::path data(data_dir), out(out_dir);
    // The export replaces its folder whole: a folder it holds would go and come back as
    // another (an editor working there finds itself in a removed folder), and one inside
    // the data folder puts the export among the game's own files.
    const auto refused = [&](KIN kin, const std::string& what, const std::string& why) {
        reason = out_dir + (kin == KIN::IS ? " is " : kin == KIN::HOLDS ? " holds " : " is inside ") + what + ": " +
                 why + "; choose another folder";
        return true;
    };
    if (const KIN kin = kin_of(out, data); kin != KIN::NONE) {
        const std::string what = "the data folder " + data_dir;
        if (kin == KIN::IS) return refused(kin, what, "the export's copies would be written over and beside its pictures");
        if (kin == KIN::HOLDS)
            return refused(kin, what, "an export replaces its folder whole and would take the data folder with it");
        return refused(kin, what, "the export would lie among the game's own files, and an export replaces its folder whole");
    }
    if (const KIN kin = kin_of(out, "."); kin == KIN::IS || kin == KIN::HOLDS)
        return refused(kin, "the working folder", "an export replaces its folder whole, and the working folder would be left removed");
    if (const std::string editor = editors_folder(data_dir); !editor.empty())
        if (const KIN kin = kin_of(out, editor); kin == KIN::IS || kin == KIN::HOLDS)
            return refused(kin, "the folder an editor works in (" + editor + ")",
                           "an export replaces its folder whole, and the editor's folder would be left removed");
    // A copy lies in the export as its picture lies in a data folder (tiled_layout.h).
    for (const std::string& sub : picture_folders()) {
        std::error_code ec;
        if (!fs::exists(out / sub, ec) || !fs::exists(data / sub, ec)) continue;
        if (!same_folder(out / sub, data / sub)) continue;
        reason = (out / sub).generic_string() + " is the data folder's " + (data / sub).generic_string() +
                 ": the export's copies would be written over and beside its pictures; choose another folder";
        return true;
    }
    return false;
}

namespace {

// True when OUT_DIR holds nothing an export would write over unseen: no map, tileset or
// picture copy changed since the export its manifest tells of, and, without a manifest,
// nothing at the names an export writes.
bool edited_since_export(const EXPORT_CHANGES& changes, const std::string& out_dir, std::string& error)
{
    if (!changes.manifest && !changes.export_named.empty()) {
        const bool one = changes.export_named.size() == 1;
        error = out_dir + " holds no " + TILED_MANIFEST + " of an export, so " +
                some_names(out_dir, changes.export_named) + (one ? " is" : " are") +
                " the user's own as far as the export can tell; choose another folder, or --force to write the "
                "export's files over "+ (one ? "it" : "them") + " (the rest is kept); nothing was written";
        return false;
    }
    if (changes.changed.empty()) return true;
    std::vector<std::string> tiled, pictures;
    for (const std::string& name : changes.changed) (picture_copy_name(name) ? pictures : tiled).push_back(name);
    std::string what;
    if (!tiled.empty()) {
        const bool one = tiled.size() == 1;
        what = some_names(out_dir, tiled) + (one ? " was" : " were") +
               " changed since the export (edited in Tiled?): bring " + (one ? "it" : "them") +
               " back first with tirna import-tiled " + (fs::path(out_dir) / TILED_WORLD_FILE).generic_string();
    }
    if (!pictures.empty()) {
        const bool one = pictures.size() == 1;
        what += (what.empty() ? "" : "; ") + some_names(out_dir, pictures) + (one ? " was" : " were") +
                " changed since the export: the export's picture copies are made from the data folder's "
                "pictures, so edit those instead (keep a copy of " + (one ? "this one" : "these") + " first)";
    }
    const bool one = changes.changed.size() == 1;
    error = what + ", or --force to write over " + (one ? "it" : "them") + "; nothing was written";
    return false;
}

}  // namespace

bool export_tiled(const MEMORY& world, const std::string& data_dir, const std::string& out_dir,
                  TILED_EXPORT& result, std::string& error, bool force)
{
    result = TILED_EXPORT{};
    if (export_lands_on_data(data_dir, out_dir, error)) return false;
    const std::vector<std::string> unfit = tiled_unfit(world);
    if (!unfit.empty()) {
        error = "Tiled cannot hold " + counted(static_cast<long long>(unfit.size()), "value") +
                " of this world, the first " + unfit.front() + "; nothing was written";
        return false;
    }

    EXPORT_FOLDER folder;
    const bool begun = folder.begin(out_dir, error);
    result.notes = folder.notes();  // what a killed export left, put right, whatever follows
    if (!begun) {
        error += "; nothing was written";
        return false;
    }
    if (!force && !edited_since_export(folder.changes(), out_dir, error)) return false;

    // From here on a failure leaves the fresh folder, which goes; OUT_DIR was never touched.
    const auto failed = [&] {
        folder.discard();
        error += "; " + out_dir + " is as it was";
        return false;
    };
    const Referrer refer(folder.final_dir());
    KeyedCopies copies(data_dir, folder);

    Backgrounds backgrounds(data_dir, folder, refer);
    std::vector<std::string> far_mobs;
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const BACKGROUND_REF* bg = backgrounds.get(world.map[mapid].bg, result, error);
        if (!bg) return failed();
        const pugi::xml_document doc = map_doc(mapid, world.map[mapid], world.mobs[mapid], *bg, far_mobs);
        if (!folder.write(tiled_map_file(mapid), xml_text(doc), error)) return failed();
        result.maps += 1;
    }
    if (!copies.write(folder, refer, result, error)) return failed();
    if (!folder.write(TILED_WORLD_FILE, world_text(MAP_COUNT), error)) return failed();
    const bool put = folder.put_in_place(force, error);
    result.notes = folder.notes();
    if (!put) return failed();

    if (!far_mobs.empty())
        result.notes.push_back(std::to_string(far_mobs.size()) +
                               (far_mobs.size() == 1 ? " mob stands" : " mobs stand") +
                               " a million map pixels or more from its map, the first " + far_mobs.front() +
                               ": Tiled keeps six digits of a position when it saves a map as TMX, so such a "
                               "mob moves if Tiled saves its map as TMX (JSON keeps it)");
    return true;
}
