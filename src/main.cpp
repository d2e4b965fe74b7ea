#include "main.h"

#include <cstdlib>
#include <ctime>

#include "memory.h"
#include "prog.h"

int SDL_main(int argc, char* argv[])
{
    (void)argv;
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

    // Any argument, whatever its text: no SDL subsystem starts, no window opens.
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
