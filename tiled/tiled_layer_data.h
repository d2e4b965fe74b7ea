// tiled_layer_data — the numbers of Tiled's text and a tile layer's data: whole numbers,
// reals and gids as Tiled writes them, and the gids of a layer written as CSV, as base64,
// or as base64 packed with zlib or gzip. A layer is small, so the decoders stop at a
// little more than one map's cells, whatever the data claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "memory.h"

// The cells of one tile layer: a map's.
constexpr size_t LAYER_CELLS = static_cast<size_t>(MAP_COLS) * MAP_ROWS;

// Whole decimal numbers only: "12", "-3". Tiled writes its integers so.
bool parse_integer(const std::string& text, long long& value);
// A finite real number, the whole of `text`.
bool parse_real(const std::string& text, double& value);
// A whole number that fits a gid's 32 bits, flip bits included.
bool parse_gid(const std::string& text, uint32_t& gid);

// The gids of CSV data, at most one more than LAYER_CELLS (the size check says there are
// too many); none for blank data. A value that is no gid is refused.
std::vector<uint32_t> csv_gids(const std::string& text);
// The gids of base64 data, unpacked first by `compression` ("", "zlib" or "gzip"; any
// other is refused), four little-endian bytes each.
std::vector<uint32_t> base64_gids(const std::string& text, const std::string& compression);
