// backgrounds — the 5 background pictures, 640 × 480 each (the map's own size in map
// pixels), in the order of background_path(i).
#pragma once

#include "art.h"
#include "memory.h"

namespace mkdata {

enum BG : int { BG_SKY, BG_HILLS, BG_CAVE, BG_NIGHT, BG_DESERT, BG_COUNT };

constexpr int BG_W = MAP_PX_W, BG_H = MAP_PX_H;  // a map in map pixels, as Tiled draws it unstretched

// Background i at BACKGROUNDS[i].
extern const ART BACKGROUNDS[BG_COUNT];

}  // namespace mkdata
