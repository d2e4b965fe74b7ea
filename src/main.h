// main — the program's entry: no argument opens the editor; --help or --version alone
// prints and ends, writing nothing; any other command line runs the world scrambler,
// which opens no window and writes "data/level/0.corrupt".
//
// SDL_main is declared by SDL itself (SDL_main.h); it returns the process status:
// 0 on success, 1 when the editor could not start, the scrambler could not write, or the
// help or version could not be printed.
#pragma once

#include <SDL.h>
