// tiled_json_reader — Tiled's JSON formats into the import's record: a map (.tmj / .json,
// tiled_raw_map.h) and a tileset (.tsj / .json, tiled_tileset.h), through nlohmann-json,
// and the parsing and typed values the world file (tiled_world_file) reads too. Each
// text's nesting is measured before it is parsed; a value of the wrong kind is refused
// with its layer or object.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <string>

#include "tiled_raw_map.h"
#include "tiled_tileset.h"

// The JSON of `text`; too deep a text is refused, malformed text throws the library's
// own exception.
nlohmann::json parse_json(const std::string& text);

// The whole number at `key` of `owner` (true and false as 1 and 0), `fallback` when there
// is none; any other value is refused, `where` in front.
long long json_integer(const nlohmann::json& owner, const char* key, long long fallback, const std::string& where);
// The text at `key`; "" when there is none or it is no text.
std::string json_text(const nlohmann::json& owner, const char* key);

// The map of a JSON map; `folder` is its file's, from the working folder, and the external
// tilesets it names come from `cache` or join it.
RAW_MAP json_map(const std::string& text, const std::filesystem::path& folder, TILESET_CACHE& cache);
// The tileset of a JSON tileset (one of its own or embedded in a map), defined in `file`.
TILESET json_tileset(const nlohmann::json& set, const std::filesystem::path& folder, const std::string& file);
