// frame_wait — the loop's sleep between two frames, until the window system has input
// for the editor or a deadline passes, whichever comes first. Nothing wakes it while
// nothing happens: an editor left open all day costs no wake-ups.
#pragma once

#include <SDL.h>

// Milliseconds a held button waits for its next sample: 60 samples a second.
constexpr int HELD_SAMPLE_MS = 16;

// Returns once an event is queued for `window`'s connection, or after `timeout_ms`
// (negative: no deadline; 0 returns at once). Pumps nothing into the frame's events
// itself beyond what is already there: the frame's own sample and poll take them in.
// On X11 it sleeps on the display connection; elsewhere on SDL's wait.
void wait_for_events(SDL_Window* window, int timeout_ms);
