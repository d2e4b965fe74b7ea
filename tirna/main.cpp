// tirna — the command-line companion of the editor: checks a world for a game's build
// and draws it as pictures. Commands in the style of git: `tirna <command> [options]`.
//
// Every command registers itself from its own unit (command.h); this file only lists them.
#include "tirna.h"

#include <iostream>
#include <string>
#include <vector>

#include "check.h"
#include "command.h"
#include "diff_command.h"
#include "git_commands.h"
#include "heap_settings.h"
#include "render.h"
#include "tiled_commands.h"
#include "tirna_version.h"

int tirna_main(int argc, const char* const* argv)
{
    CLI::App app{"Checks a Tirna Tools world for a game's build and draws it as pictures.", "tirna"};
    app.set_version_flag("--version", std::string("tirna ") + TIRNA_TOOLS_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    const std::vector<COMMAND> commands = {
        add_check(app),
        add_render(app),
        add_export_tiled(app), add_import_tiled(app),
        add_textconv(app), add_merge_driver(app), add_git_setup(app), add_diff(app),
    };

    auto is_command = [&](const std::string& name) {
        for (const COMMAND& command : commands)
            if (command.app->check_name(name)) return true;
        return false;
    };

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // One line, not CLI11's two: scripts and CI logs read it at a glance. CLI11 calls
        // an unknown command or option before the command a missing command; name what
        // the user typed instead.
        std::string what = e.what();
        if (argc > 1 && argv[1][0] == '-' && app.get_subcommands().empty())
            what = std::string("unknown option '") + argv[1] + "'";
        else if (argc > 1 && !is_command(argv[1]))
            what = std::string("unknown command '") + argv[1] + "'";
        // A mistake inside a command points to that command's own help.
        const std::string help = argc > 1 && is_command(argv[1])
                                     ? std::string("tirna ") + argv[1] + " --help lists its options"
                                     : std::string("tirna --help lists the commands and options");
        std::cerr << "tirna: " << what << " (" << help << ")\n";
        return EXIT_USAGE;
    }

    for (const COMMAND& command : commands)
        if (command.app->parsed()) return command.run();
    return EXIT_USAGE;
}

#ifndef TIRNA_NO_PROCESS_MAIN
int main(int argc, char** argv)
{
    fix_heap_thresholds();
    return tirna_main(argc, argv);
}
#endif
