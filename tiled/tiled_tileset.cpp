// tiled_tileset — the tilesets a map uses and the reading of a tileset file (tiled_tileset.h).
#include "tiled_tileset.h"

#include "tiled_export_folder.h"

#include <nlohmann/json.hpp>

#include "tiled_file.h"
#include "tiled_json_reader.h"
#include "tiled_refusal.h"
#include "tiled_tmx_reader.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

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
        text = read_whole(path, TILED_FILE_MAX);
    } catch (const Refusal& r) {
        refuse("tileset " + value_prefix(path.generic_string(), 200) + " " + r.what());
    }
    auto set = std::make_shared<TILESET>();
    set->file = value_prefix(path.generic_string(), 200);
    try {
        if (starts_like_xml(text)) tsx_tileset(text, path.parent_path(), *set);
        else *set = json_tileset(parse_json(text), path.parent_path(), set->file);
    } catch (const Refusal& r) {
        refuse("tileset " + set->file + ": " + r.what());
    } catch (const json::exception& e) {
        refuse("tileset " + set->file + ": " + library_words(e));
    }
    set->hash = content_hash(text);
    return cache.emplace(key, set).first->second;
}
