#include "main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "memory.h"
#include "prog.h"
#include "tirna_version.h"

// What --help prints. The manual page tirna-tools(1) is made from this text and from
// --version's at build time (help2man), so the two never disagree: "Usage:" and the
// option lines keep the layout help2man reads.
static const char HELP_TEXT[] =
    "Usage: tirna-tools [--help | --version | ARGUMENT...]\n"
    "Edit the world of a 2D tile game: 256 maps of 20 x 15 tiles on a 16 x 16 grid.\n"
    "\n"
    "With no argument, the editor opens on the world in the folder data/ of the working\n"
    "directory: the map file data/level/0, the mob file data/level/0M and the pictures\n"
    "below data/. F1 in the editor lists every key and button.\n"
    "\n"
    "Installed, and started where there is no world (as the menu starts it, in the home\n"
    "folder), it says where it looked and offers to make a new world with the default\n"
    "pictures in $XDG_DATA_HOME/tirna-tools/data (else ~/.local/share/tirna-tools/data),\n"
    "which it offers to open (Enter) when started so again, or in data/ where it was\n"
    "started, or to quit.\n"
    "A data/ is a world when it holds level/, background/, map/ or character/. A picture\n"
    "folder the world lacks is shown from the installed ones, folder by folder.\n"
    "\n"
    "Options:\n"
    "  --help       print this help and exit, writing nothing (the one argument)\n"
    "  --version    print the version and exit, writing nothing (the one argument)\n"
    "\n"
    "World scrambler:\n"
    "  Any other command line, whatever its text, runs the world scrambler: no window\n"
    "  opens, all 256 maps are filled with random backgrounds and tiles and written in\n"
    "  the map file's format to data/level/0.corrupt. The level files are not touched.\n"
    "\n"
    "Exit status:\n"
    "  0 on success; 1 when the editor could not start or the scrambler could not\n"
    "  write its file.\n"
    "\n"
    "tirna(1) checks a world for a game's build and draws it as pictures.\n";

static const char VERSION_TEXT[] = "tirna-tools " TIRNA_TOOLS_VERSION "\n";

int SDL_main(int argc, char* argv[])
{
    // `--help` or `--version` alone is read before anything else is done: it starts no SDL
    // subsystem and writes no file, so a user's first try never writes a random world.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HELP_TEXT, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(VERSION_TEXT, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    std::srand(static_cast<unsigned>(std::time(nullptr)));

    if (argc <= 1) {
        PROG* prog = new PROG;
        const bool started = prog->Init();
        if (started) prog->Main();
        const bool declined = prog->declined;  // Quit, chosen at start, is no failure
        prog->Close();
        delete prog;
        return started || declined ? 0 : 1;
    }

    // Any other argument, whatever its text: no SDL subsystem starts, no window opens.
    MEMORY* mem = new MEMORY;
    const bool written = mem->mem_corrupt();
    delete mem;
    return written ? 0 : 1;
}

// Where SDL brings its own entry shim (SDL2main), `main` is SDL's and it calls SDL_main;
// elsewhere SDL's headers leave `main` alone and the process entry hands over.
#if !defined(SDL_MAIN_NEEDED) && !defined(SDL_MAIN_AVAILABLE) && !defined(TIRNA_NO_PROCESS_MAIN)
int main(int argc, char* argv[]) { return SDL_main(argc, argv); }
#endif
