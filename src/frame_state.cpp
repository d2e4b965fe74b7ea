// frame_state — the comparison of what the window would show with what it shows.
#include "frame_state.h"

#include <utility>

SHOWNKEY& FRAMEGATE::begin()
{
    now.clear();
    return now;
}

bool FRAMEGATE::must_draw() const { return forced || now.bytes != shown.bytes; }

void FRAMEGATE::presented()
{
    // Swapped, not copied: both buffers keep their room for the next frames.
    std::swap(now.bytes, shown.bytes);
    forced = false;
    ++presents;
}
