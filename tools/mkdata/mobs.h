// mobs — the 11 mob sprites, MOB_BOX × MOB_BOX (32 × 32) each: one figure on key, told apart by shape and
// colour, in the order of sprite_path(type).
#pragma once

#include "art.h"
#include "memory.h"

namespace mkdata {

enum MOB : int {
    M_SLIME, M_SKELETON, M_KNIGHT, M_BAT, M_GHOST, M_MUSHROOM, M_FROG, M_WIZARD, M_SPIDER, M_IMP, M_BEE,
    M_END
};

// Mob type k at MOBS[k], types 0..10 in order.
extern const ART MOBS[MOB_TYPES];

}  // namespace mkdata
