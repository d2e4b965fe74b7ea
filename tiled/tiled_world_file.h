// tiled_world_file — the world file of a Tiled world (.world): the maps it lists, each
// with the mapid its place in the 16 × 16 grid gives. A world that finds its maps by
// patterns, a map off the grid or outside it, two maps in one place and a name no file
// can have are refused, each with its entry in the list.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tiled_import.h"

struct WORLD_ENTRY {
    std::string           file;   // as the world names it
    std::filesystem::path path;   // from the working folder
    int                   mapid;  // from its place in the grid
};

// The maps `world_file` lists, in its order. Every problem goes into `result.errors`;
// `result.world_read` says whether the file was a world at all.
std::vector<WORLD_ENTRY> world_entries(const std::filesystem::path& world_file, TILED_IMPORT& result);
