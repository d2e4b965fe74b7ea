// tiled_import — a Tiled world back into the editor's world.
//
// Each map is read by its format's front end (tiled_tmx_reader through pugixml,
// tiled_json_reader through nlohmann-json) into one plain record of what Tiled holds
// (tiled_raw_map), and a single routine (tiled_bring_back) turns that record into a map and
// a mob list, so the two formats cannot disagree on a rule. The files come from anyone:
// each is read through the bounded reader (tiled_file.h), its nesting measured before it is
// parsed, and a refusal (tiled_refusal) quotes only the start of a value. The world file's
// list of maps is tiled_world_file's; the tilesets the maps share, tiled_tileset's; the
// decoding of a layer's data, tiled_layer_data's. This unit reads each map the world lists
// and keeps the caller's world as it was unless every one comes back.
#include "tiled_import.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>

#include "memory.h"
#include "tiled_bring_back.h"
#include "tiled_export_folder.h"
#include "tiled_file.h"
#include "tiled_json_reader.h"
#include "tiled_layout.h"
#include "tiled_refusal.h"
#include "tiled_tmx_reader.h"
#include "tiled_world_file.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// One map file into a map and its mobs; the file's first problem as a Refusal.
void read_map_file(const fs::path& path, int mapid, TILESET_CACHE& cache, MAPDATA& m, std::vector<MOBDATA>& mobs,
                   std::map<std::string, std::string>& read)
{
    const std::string text = read_whole(path, TILED_MAP_MAX);
    read[path.lexically_normal().generic_string()] = content_hash(text);
    try {
        RAW_MAP raw = starts_like_xml(text) ? tmx_map(text, path.parent_path(), cache)
                                            : json_map(text, path.parent_path(), cache);
        order_tilesets(raw);
        // The map's number is its place in the world; a property that says another one
        // was changed on its own, or the file listed where it was not meant to be.
        if (raw.has_mapid && raw.mapid != mapid)
            refuse("the map: its " + std::string(PROP_MAPID) + " property says " + std::to_string(raw.mapid) +
                   " but the world places it as map " + std::to_string(mapid) +
                   "; one of the two would be lost: set the property to " + std::to_string(mapid) +
                   ", or remove it, if the map was meant to move");
        bring_back(raw, m, mobs);
    } catch (const json::exception& e) {
        refuse(std::string("not a Tiled map: ") + library_words(e));
    } catch (const fs::filesystem_error& e) {
        refuse(library_words(e));
    }
}

}  // namespace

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
            read_map_file(entry.path, entry.mapid, cache, fresh->map[entry.mapid], fresh->mobs[entry.mapid], result.read);
            listed[static_cast<size_t>(entry.mapid)] = true;
        } catch (const Refusal& r) {
            result.errors.push_back({escaped(entry.path.generic_string()), r.what()});
        } catch (const std::exception& e) {  // whatever a file makes of a library, it is the file's fault
            result.errors.push_back({escaped(entry.path.generic_string()), std::string("cannot be read: ") + library_words(e)});
        }
    }
    if (!result.errors.empty()) return false;
    for (const auto& [path, set] : cache) result.read[fs::path(path).generic_string()] = set->hash;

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
