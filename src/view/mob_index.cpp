// mob_index — a counting sort of the mobs' boxes into the coarse cells they meet.
#include "mob_index.h"

// Sorts boxes into coarse cells by counting, then filling. Both passes take a box's span from the
// same function, so the counts match the slots filled. A box outside the area is clamped and lands
// in an edge cell.
CELLSPAN box_cells(const SDL_Rect& b, const SDL_Rect& a)
{
    // A zero side would divide by zero below.
    if (b.w < 1 || b.h < 1) return CELLSPAN{0, 0, 0, 0};
    auto cell = [](int px, int side, int extent, int last) {
        if (px < 0) px = 0;
        if (px > extent - 1) px = extent - 1;
        const int c = px / side;
        // The strip can be wider than one cell: side 5, extent 119, pixel 118 gives 23, held to
        // 20.
        return c < last ? c : last;
    };
    return CELLSPAN{cell(b.x, b.w, a.w, MAP_COLS), cell(b.x + b.w - 1, b.w, a.w, MAP_COLS),
                    cell(b.y, b.h, a.h, MAP_ROWS), cell(b.y + b.h - 1, b.h, a.h, MAP_ROWS)};
}

void build_mob_index(MOBINDEX& index, const std::vector<SDL_Rect>& boxes, const SDL_Rect& area)
{
    index.first.assign(COARSE_CELLS + 1, 0);
    // Counted into first[k + 1], summed into starts, then filled in list order.
    for (const SDL_Rect& b : boxes) {
        const CELLSPAN s = box_cells(b, area);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) ++index.first[r * COARSE_COLS + c + 1];
    }
    // Counts 2, 0, 1 become starts 0, 2, 2, 3.
    for (int k = 0; k < COARSE_CELLS; ++k) index.first[k + 1] += index.first[k];
    index.items.resize(static_cast<size_t>(index.first[COARSE_CELLS]));
    // Write positions advance in a copy, so first keeps the starts.
    std::vector<int> next(index.first.begin(), index.first.end() - 1);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const CELLSPAN s = box_cells(boxes[i], area);
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) index.items[static_cast<size_t>(next[r * COARSE_COLS + c]++)] = static_cast<int>(i);
    }
    index.built = true;
}
