// tiled_commands — `tirna export-tiled` and `tirna import-tiled`: the world into Tiled and
// back. The formats are tirna_tiled's; these add the command lines, the refusal in the
// checker's form and what the user is told.
#pragma once

struct COMMAND;
namespace CLI {
class App;
}

// Added to `parent` (command.h).
COMMAND add_export_tiled(CLI::App& parent);
COMMAND add_import_tiled(CLI::App& parent);
