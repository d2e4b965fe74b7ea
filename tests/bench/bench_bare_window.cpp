// tirna-bare-window — the yardstick of the idle benchmark: an SDL window of the editor's
// size and flags, its renderer made with the editor's first-choice flags (accelerated,
// vertical sync), and the editor's frame pacing with nothing drawn: clear, present, 16 ms
// pause. With --loop-only it draws nothing at all after the first frame: what is left is
// the frame loop itself (the event pump and the pause), the least any frame of the editor
// can cost. It ends on the window's close, on Escape, or on SIGTERM (which SDL turns into
// a quit event).
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "prog.h"

int main(int argc, char** argv)
{
    const bool loop_only = argc > 1 && std::strcmp(argv[1], "--loop-only") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "tirna-bare-window: SDL_Init failed: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Tirna bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          START_WIN_W, START_WIN_H, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "tirna-bare-window: no accelerated renderer with vertical sync: %s\n", SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("tirna-bare-window: drawing with %s\n", info.name ? info.name : "?");
    std::fflush(stdout);

    bool quit = false;
    bool drawn = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) quit = true;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) quit = true;
        }
        if (!loop_only || !drawn) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            drawn = true;
        }
        SDL_Delay(16);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
