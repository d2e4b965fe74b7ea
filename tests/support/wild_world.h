// wild_world — a world of any values at all, for the tests of the writers and readers:
// the extremes, negatives and ids that name no picture, from a seed.
#pragma once

#include <climits>
#include <random>

#include "memory.h"

namespace testsupport {

// Any int at all, with the extremes, negatives and out-of-range ids often.
inline int wild_value(std::mt19937& rng)
{
    switch (rng() % 6) {
    case 0: return INT_MIN;
    case 1: return INT_MAX;
    case 2: return -static_cast<int>(rng() % 1000);
    case 3: return static_cast<int>(rng());
    default: return static_cast<int>(rng() % 70);
    }
}

inline void fill_wild(MEMORY& m, unsigned seed)
{
    std::mt19937 rng(seed);
    for (MAPDATA& d : m.map) {
        d.bg = wild_value(rng);
        for (auto& column : d.tile)
            for (int& t : column) t = wild_value(rng);
    }
    for (auto& list : m.mobs) {
        const unsigned n = rng() % 4 == 0 ? rng() % 5 : 0;
        for (unsigned i = 0; i < n; ++i) list.push_back(MOBDATA{wild_value(rng), wild_value(rng), wild_value(rng)});
    }
}

}  // namespace testsupport
