// icon — the editor's window icon, 32 × 32 on key: a grass block and a hammer.
#pragma once

#include "canvas.h"

namespace mkdata {

constexpr int ICON_SIZE = 32;  // pixels, both ways

void draw_icon(CANVAS& c, RNG& r);

}  // namespace mkdata
