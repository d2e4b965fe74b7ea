// pictures — the catalogue of every picture the tool draws, where each one goes under a
// data folder, and drawing one in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "art.h"

namespace mkdata {

enum class KIND { BACKGROUND, TILE, SPRITE, ICON };

struct PICTURE {
    KIND        kind;
    int         id;    // background index, tile id or mob type; 0 for the icon
    const char* name;  // for people
    int         w, h;  // pixels
    uint32_t    seed;  // its own seed: a picture does not depend on the others
    DRAW        draw;  // painter; the canvas starts as key
};

// Backgrounds, tiles, sprites, then the icon: 77 pictures.
std::vector<PICTURE> all_pictures();

// The picture on a fresh canvas, drawn from its own seed: the same bytes every time.
CANVAS draw_picture(const PICTURE& p);

// Where the editor reads a picture below `data`: the core's own path names
// (background_path, tile_path, sprite_path, icon_path), so the two never disagree.
std::filesystem::path picture_path(const std::filesystem::path& data, KIND kind, int id);

}  // namespace mkdata
