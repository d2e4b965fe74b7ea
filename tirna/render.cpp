#include "render.h"

#include <iostream>
#include <memory>

#include "command.h"

COMMAND add_render(CLI::App& parent)
{
    CLI::App* cmd = parent.add_subcommand("render", "Draw a map or the whole world into a PNG picture.");
    return COMMAND{cmd, []() {
                       std::cerr << "tirna render: not built yet\n";
                       return EXIT_USAGE;
                   }};
}
