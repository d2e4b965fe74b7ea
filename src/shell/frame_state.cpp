// frame_state — the comparison of what the window would show with what it shows.
#include "frame_state.h"

#include <cstring>
#include <utility>

SHOWNKEY& FRAMEGATE::begin()
{
    now.clear();
    return now;
}

bool FRAMEGATE::must_draw() const { return forced || now.bytes != shown.bytes; }

bool FRAMEGATE::part_same(int i) const
{
    if (forced || i < 0 || i >= now.parts || i >= shown.parts) return false;
    const size_t a0 = i ? now.ends[i - 1] : 0, b0 = i ? shown.ends[i - 1] : 0;
    const size_t n = now.ends[i] - a0;
    return n == shown.ends[i] - b0 && (n == 0 || std::memcmp(now.bytes.data() + a0, shown.bytes.data() + b0, n) == 0);
}

void FRAMEGATE::presented()
{
    // Swapped, not copied: both buffers keep their room for the next frames.
    std::swap(now.bytes, shown.bytes);
    std::swap(now.ends, shown.ends);
    std::swap(now.parts, shown.parts);
    forced = false;
    ++presents;
}
