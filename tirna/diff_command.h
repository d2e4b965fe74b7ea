// diff_command — `tirna diff`: what changed between two worlds, for a review. Each side is
// a data folder, or the data folder at a git revision (read through git); the changes are
// the world library's (world_diff.h), told as text, JSON, a Markdown table for a pull
// request, or a picture drawn by render's own drawing.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "world_diff.h"

struct COMMAND;
namespace CLI {
class App;
}

// `tirna diff OLD NEW` of two data folders, as the command reads them, its text into
// `out`: the command's status, with `reason` when it is 2.
int diff_data_folders(const std::string& old_dir, const std::string& new_dir, std::string& out, std::string& reason);

// The three written forms of the changes.
std::string diff_text(const std::vector<MAP_DIFF>& changes);
std::string diff_json(const std::vector<MAP_DIFF>& changes);
std::string diff_markdown(const std::vector<MAP_DIFF>& changes);

// The colour of a changed map's frame in the overview and of a changed cell's outline.
constexpr SDL_Color DIFF_MARK = {255, 0, 255, 255};

// The picture: the overview, each map at a sixth of the map area's width (100 × 75),
// then each changed map before and after (DIFF_PAIR_MAP_W × DIFF_PAIR_MAP_H, a cell 19
// pixels square), each under a line that names it, two pairs a row as wide as the overview.
constexpr int DIFF_PAIR_MAP_W = 380, DIFF_PAIR_MAP_H = 285;
// The top left corner of the index-th changed map's picture, before or after.
SDL_Point diff_pair_corner(int index, bool after);

// `tirna diff`, added to `parent` (command.h).
COMMAND add_diff(CLI::App& parent);
