#include "frame_wait.h"

#include <SDL_syswm.h>

#ifdef TIRNA_HAVE_X11
#include <X11/Xlib.h>
#include <poll.h>
#endif

// SDL_WaitEventTimeout is not used on X11: an event it takes in while it waits makes
// SDL send a wake-up message to the window over a second connection of its own, and
// when the editor closes its window right after that event (Escape), the server may
// find the window gone before it reads the message; the error then ends the process
// with status 1 as SDL closes that connection. Sleeping on the display connection
// ourselves sends nothing.
void wait_for_events(SDL_Window* window, int timeout_ms)
{
    if (timeout_ms == 0) return;
    // What came since the frame's poll (a key the window system held back, an event
    // the frame pushed itself) runs the next frame at once.
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
#ifdef TIRNA_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        // Xlib may hold events read off the socket by a reply the drawing waited for:
        // those would never make the socket readable again.
        if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, timeout_ms);  // a signal (SIGTERM, SIGINT) ends it early too
        return;
    }
#endif
    if (timeout_ms < 0) SDL_WaitEvent(nullptr);
    else SDL_WaitEventTimeout(nullptr, timeout_ms);
}
