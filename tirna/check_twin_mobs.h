// check_twin_mobs — whether a map's mob list holds two records alike (type, x, y), which
// `tirna check` warns of as duplicate-mob: for the check of a world as the editor writes
// it, which reads no report of where each record stood.
#pragma once

#include <vector>

#include "memory.h"

// True when two records of `list` have the same type, x and y.
bool has_twin_mob(const std::vector<MOBDATA>& list);
