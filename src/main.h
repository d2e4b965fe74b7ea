// main — the program's entry: no argument opens the editor, any argument runs the
// world scrambler, which opens no window and writes "data/level/0.corrupt".
//
// SDL_main is declared by SDL itself (SDL_main.h); it returns the process status:
// 0 on success, 1 when the editor could not start or the scrambler could not write.
#pragma once

#include <SDL.h>
