// tiled_bring_back — a map as Tiled held it (tiled_raw_map.h) into the editor's map and
// mob list, by one set of rules for both formats. Tiles and mobs are found by their
// pictures, not by their gids, so a tileset that Tiled rewrote or embedded still gives
// the right ids. Whatever cannot come back exactly is refused with the layer and the
// position: a map of another size or orientation, a flipped tile, a tile that is not one
// of ours, a layer the editor has no place for or would show otherwise than Tiled did,
// and every datum the editor would drop.
#pragma once

#include <vector>

#include "memory.h"
#include "tiled_raw_map.h"

// Of two tilesets with one first gid, the first in the map's order holds its gids:
// fills `raw.by_first`, which bring_back looks gids up in.
void order_tilesets(RAW_MAP& raw);

// `raw`, with its tilesets ordered, as a map and its mobs; the first problem as a Refusal.
void bring_back(const RAW_MAP& raw, MAPDATA& m, std::vector<MOBDATA>& mobs);
