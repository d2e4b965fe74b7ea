// demo_world — the small world the editor opens on first: a few painted maps around the
// start and the mobs on them. Drawn as text, one glyph per tile, and put into the
// editor's own world store, so it is written by the editor's own writers.
#pragma once

#include <string>
#include <vector>

#include "memory.h"

namespace mkdata {

// Paints the demo maps and places their mobs; every other map of `mem` is left as it is.
// False, with the reason in `error`, when a map row is malformed.
bool build_demo(MEMORY& mem, std::string& error);

// The maps build_demo paints, in the order it lists them.
std::vector<int> demo_maps();

}  // namespace mkdata
