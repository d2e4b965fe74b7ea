// git_commands — the world in a team's git: `tirna textconv` (a level file in a form a
// person reads in `git diff`), `tirna merge-driver` (git's merge of a level file, cell by
// cell and mob by mob, through the world merge) and `tirna git-setup` (the attributes,
// ignore lines and local config that put both to work in a repository).
//
// Index
//   Running git
//   The readable form
//   The commands
#pragma once

#include <string>
#include <vector>

#include "world_diff.h"
#include "world_merge.h"

struct COMMAND;
namespace CLI {
class App;
}

//-----------------------------------------------------------------------------
// Running git
//-----------------------------------------------------------------------------

// Runs `git -C dir args...` (no shell between), its standard output into `out`, its
// standard error passed through. True when it ran and ended with status 0; `status` gets
// its status (-1 when it could not be run at all).
bool run_git(const std::string& dir, const std::vector<std::string>& args, std::string& out, int* status = nullptr);

//-----------------------------------------------------------------------------
// The readable form
//-----------------------------------------------------------------------------

// The header of map m in the readable forms and in the diff: readable_map_name (world_diff.h).
// The pattern a hunk header takes from the readable forms (git's diff.<driver>.xfuncname).
constexpr char READABLE_FUNCNAME[] = "^map [0-9]+ \\(X [0-9]+, Y [0-9]+\\).*$";

// A level file's text in the readable form: each map a header (number, X, Y, background)
// and its 15 rows of 20 ids as a person reads the map; or, for the mob file, the records
// grouped by map, the map named as the map file names it. What the editor does not read
// follows as it stands, under a line that says so.
std::string readable_text(LEVEL_FILE kind, const std::string& path, const std::string& text);

//-----------------------------------------------------------------------------
// The commands
//-----------------------------------------------------------------------------

// The report of a merge's conflicts, beside the merged file and named for it.
std::string conflict_report_path(const std::string& file);

// Added to `parent` (command.h).
COMMAND add_textconv(CLI::App& parent);
COMMAND add_merge_driver(CLI::App& parent);
COMMAND add_git_setup(CLI::App& parent);
