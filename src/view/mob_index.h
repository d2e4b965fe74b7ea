// mob_index — the mobs of the map in view by the coarse cell their box meets, so that a
// redraw of one tile cell looks only at the mobs that can cover part of it.
//
// The coarse cells are the 20 × 15 tile cells of the map area and those of the strips
// the integer cells leave at its right and bottom: (MAP_COLS + 1) × (MAP_ROWS + 1) of
// them, row-major. Only what lies inside the map area counts; a box is clamped to it.
#pragma once

#include <SDL.h>

#include <vector>

#include "memory.h"

constexpr int COARSE_COLS  = MAP_COLS + 1;               // tile columns and the right strip
constexpr int COARSE_ROWS  = MAP_ROWS + 1;               // tile rows and the bottom strip
constexpr int COARSE_CELLS = COARSE_COLS * COARSE_ROWS;  // row-major: row × COARSE_COLS + column

// Coarse columns c0..c1 and rows r0..r1 that a box meets.
struct CELLSPAN {
    int c0, c1, r0, r1;
};

// The coarse cells that the part of `box` (one tile cell in size) inside `area` touches.
// Without a cell size to tell boxes apart, every box is in cell 0.
CELLSPAN box_cells(const SDL_Rect& box, const SDL_Rect& area);

struct MOBINDEX {
    std::vector<int> first;  // cell k's mobs: items[first[k] .. first[k + 1]); COARSE_CELLS + 1 entries
    std::vector<int> items;  // positions in the indexed list, rising within each cell
    bool             built = false;  // matches the list last given to build_mob_index
};

// Indexes the mobs whose boxes (a tile cell in size) are boxes[0..]: item i is boxes[i].
void build_mob_index(MOBINDEX& index, const std::vector<SDL_Rect>& boxes, const SDL_Rect& area);
