// command — how a subcommand joins `tirna`: each command's own unit adds its CLI11
// subcommand to the program's app and hands back the function that runs it once the
// command line is parsed. main.cpp calls one `add_*` per command and nothing else
// needs to know the commands.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>

// Exit statuses shared by every command.
constexpr int EXIT_CLEAN    = 0;  // the command did what was asked; a check found no error
constexpr int EXIT_FINDINGS = 1;  // the command ran and found errors (or could not write its output)
constexpr int EXIT_USAGE    = 2;  // bad command line, or nothing could be read or done at all

struct COMMAND {
    CLI::App*            app = nullptr;  // the subcommand; owned by the parent app
    std::function<int()> run;            // runs it with the parsed options; an exit status
};

// The data folder of the editor's own layout: level/0, level/0M and the pictures, read
// from DIR as the editor reads them from "data" in its working directory.
inline void add_data_option(CLI::App* command, std::string& dir)
{
    command->add_option("--data", dir, "data folder, as the editor's data/")
        ->type_name("DIR")
        ->capture_default_str();
}
