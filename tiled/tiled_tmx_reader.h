// tiled_tmx_reader — Tiled's XML formats into the import's record: a TMX map
// (tiled_raw_map.h) and a TSX tileset (tiled_tileset.h), through pugixml. Each text's
// nesting is measured before it is parsed; what the file writes wrong is refused with
// its line, layer or object.
#pragma once

#include <filesystem>
#include <string>

#include "tiled_raw_map.h"
#include "tiled_tileset.h"

// Whether `text` is XML rather than JSON, by its first character: Tiled does not insist
// on a file's name.
bool starts_like_xml(const std::string& text);

// The map of a TMX file's text; `folder` is the file's, from the working folder, and the
// external tilesets it names come from `cache` or join it.
RAW_MAP tmx_map(const std::string& text, const std::filesystem::path& folder, TILESET_CACHE& cache);
// The tileset of a TSX file's text into `out` (its file is the caller's to name).
void tsx_tileset(const std::string& text, const std::filesystem::path& folder, TILESET& out);
