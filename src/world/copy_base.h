// copy_base — what a recovery copy was made from, and what restoring it over newer level
// files takes from each side.
//
// A world's print is a hash of each map's tiles and background and of each map's mob
// list: cheap enough to take on every tick (it reads the world's records, it does not
// write their text), and fine enough to tell which maps differ. Beside the copy stands
// its base ("0.unsaved.base"): the hashes of the level files the session had read or
// written when it made the copy, and the print of the world they held. At the next start,
// level files with other hashes were saved after the copy was made; then the base tells
// which maps the copy changed, which the newer save changed, and which both. Beside it
// too stands the base world itself ("0.unsaved.was", "0M.unsaved.was"): the writers' text
// of the level files as the session last read or saved them, against which a restore over
// a newer save merges the copy cell by cell and mob by mob (restore_merge.h). A copy
// written before they were kept has only the print, and is merged against what it tells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "memory.h"

// The hashes of a world, map by map (mapid order).
struct WORLD_PRINT {
    uint64_t maps[MAP_COUNT] = {};  // tiles and background
    uint64_t mobs[MAP_COUNT] = {};  // the mob list, in order

    bool same_map(const WORLD_PRINT& o, int m) const { return maps[m] == o.maps[m] && mobs[m] == o.mobs[m]; }
    bool operator==(const WORLD_PRINT& o) const;
    bool operator!=(const WORLD_PRINT& o) const { return !(*this == o); }
};

uint64_t print_map(const MAPDATA& map);
uint64_t print_mobs(const std::vector<MOBDATA>& mobs);
WORLD_PRINT print_world(const MEMORY& world);

// <data>/level/0.unsaved.base, beside the copy's map file.
std::string copy_base_path(const std::string& data = DATA_DIR);
// <data>/level/0.unsaved.was and <data>/level/0M.unsaved.was: the base world, beside the
// copy's two files (each named for the copy's file it stands with).
constexpr char COPY_WAS_SUFFIX[] = ".was";
std::string copy_was_map_path(const std::string& data = DATA_DIR);
std::string copy_was_mob_path(const std::string& data = DATA_DIR);
// The most a base's text may take: two hashes for each map of the world and a few lines
// (about 11 KB), with room to spare. A larger file is no base.
constexpr uint64_t COPY_BASE_BOUND = 64 << 10;

// The base of a copy: the level files it was made over, and their world.
struct COPY_BASE {
    bool        present[2] = {};  // map file, mob file: there when the copy was made
    uint64_t    hash[2]    = {};  // their hash_file, when present
    WORLD_PRINT print;            // the world they held, as the session read or wrote it
};

// The side file's text, and back. parse_copy_base is false for anything but a whole text
// of this form (an old copy has none; one changed by hand is not trusted).
std::string copy_base_text(const COPY_BASE& base);
bool        parse_copy_base(const std::string& text, COPY_BASE& base);

// What Restore takes, map by map, when the level files are newer than the copy's base.
struct RESTORE_PLAN {
    std::vector<int> from_copy;  // changed in the copy only: taken from it
    std::vector<int> kept;       // changed in the newer save only: kept as the save has it
    std::vector<int> conflicts;  // changed in both, differently: taken from the copy, over the save
};

// base: what the copy was made from; copy: the copy's world; now: the level files' world.
RESTORE_PLAN plan_restore(const WORLD_PRINT& base, const WORLD_PRINT& copy, const WORLD_PRINT& now);

// Puts the maps of `plan` that come from the copy (from_copy and conflicts), with their
// mob lists, into `world`; the rest stays as it is.
void apply_restore(const RESTORE_PLAN& plan, MEMORY& copy, MEMORY& world);

// "map 3", "maps 0–2, 17": map numbers for a box, runs shortened.
std::string map_list(const std::vector<int>& maps);
