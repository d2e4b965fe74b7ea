// art — the record of one picture in the tool's tables of backgrounds, tiles and sprites.
#pragma once

#include <cstddef>

#include "canvas.h"

namespace mkdata {

// A painter: draws one picture on a canvas that starts as key.
using DRAW = void (*)(CANVAS&, RNG&);

struct ART {
    int         id;    // background index, tile id 1..60 or mob type 0..10: the file's number
    const char* name;  // for the contact sheet and for people
    DRAW        draw;
};

// True when the table lists the ids first, first + 1, … in order, one picture each.
template <size_t N>
constexpr bool in_order(const ART (&table)[N], int first)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i].id != first + static_cast<int>(i)) return false;
    return true;
}

}  // namespace mkdata
