// scaled_pictures — the bank's pictures scaled once to the size the map view draws them
// at: tiles and sprites to one tile cell, backgrounds to the map area. A frame then copies
// them unscaled, which a software renderer does many times faster than a scaled copy.
//
// A copy is made the first time its picture is asked for at the current sizes, and all
// are dropped when the sizes change. The copy is the picture scaled by the renderer
// itself, without blending, into a texture of the picture's own format, and it blends as
// the picture does: a copy of it lands on the same pixels as a scaled copy of the picture
// would, clipped or not. The bank's pictures never change once loaded, so a copy made from
// a picture stays right as long as the picture is in the bank.
#pragma once

#include <SDL.h>

#include <vector>

#include "memory.h"

struct SCALEDPICS {
    SDL_Renderer*             renderer = nullptr;     // the renderer the copies belong to; borrowed
    int                       cell_w   = 0;           // size of tile and sprite copies, pixels
    int                       cell_h   = 0;           // pixels
    int                       area_w   = 0;           // size of background copies, pixels
    int                       area_h   = 0;           // pixels
    SDL_Texture*              source[TEX_SLOTS] = {}; // the bank picture of each slot's copy
    SDL_Texture*              scaled[TEX_SLOTS] = {}; // the copies; owned
    std::vector<SDL_Texture*> bg_source;              // the background picture of each copy
    std::vector<SDL_Texture*> bg_scaled;              // background copies; owned
};

// The sizes the copies are made at; copies of other sizes or of another renderer go.
void set_scaled_sizes(SCALEDPICS& pics, SDL_Renderer* renderer, int cell_w, int cell_h, int area_w, int area_h);
// Slot `slot`'s picture `picture` scaled to a cell, or `picture` itself when no copy can
// be made (then the renderer scales it as it is drawn). Null for a null picture.
SDL_Texture* scaled_slot(SCALEDPICS& pics, int slot, SDL_Texture* picture);
// Background `index`'s picture scaled to the map area; as scaled_slot otherwise.
SDL_Texture* scaled_background(SCALEDPICS& pics, int index, SDL_Texture* picture);
// Every copy; the renderer must still exist.
void release_scaled(SCALEDPICS& pics);
