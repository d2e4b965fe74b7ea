// prog — the application shell, which owns the context every unit shares.
//
// PROG opens the window and its renderer (renderer_choice.h), builds the object graph
// (world, map view, side panel, editing tools, debug log), runs the frame loop,
// dispatches input and tears everything down again. It is also where the user is told
// what went wrong (message_box.h) and where unsaved changes are guarded (recovery_copy.h;
// PROG's methods of the copy are defined in recovery_copy.cpp). PRGDATA, the shared
// context the other units borrow, is declared in shared_context.h; DEBUG, NTS and
// get_all_files_names_within_folder, the support utilities, in prog_support.h; the
// editor's name, start sizes and modes in shell_constants.h. All three are reached
// through this header.
#pragma once

#include <SDL.h>

#include <functional>
#include <string>

#include "frame_state.h"
#include "level_lock.h"
#include "level_watch.h"
#include "memory.h"
#include "message_box.h"
#include "prog_support.h"
#include "recovery_copy.h"
#include "shared_context.h"
#include "shell_constants.h"

class GMAP;
class HUD;
class EDITOR;
class TOOLS;
class OVERVIEW;

//-----------------------------------------------------------------------------
// The screen
//-----------------------------------------------------------------------------

// Whether w × h fits the usable part of the display that holds `window` (true when SDL
// cannot tell, or draws into memory with no screen).
bool window_fits_screen(SDL_Window* window, int w, int h);

//-----------------------------------------------------------------------------
// Application shell
//-----------------------------------------------------------------------------

class PROG {
public:
    SDL_Window*   window   = nullptr;  // the editor window; owned
    SDL_Renderer* renderer = nullptr;  // the window's renderer; owned
    bool          quit     = false;    // the frame loop ends when true
    bool          quit_asked = false;  // the quit came from Escape or the window's close, not a signal
    SDL_Event     event    = {};       // the event being dispatched
    int           grab     = 0;        // 0 = mouse free, 1 = confined to the window
    int           mouse_x  = 0;        // mouse x in window pixels: the frame's sample, then each mouse event's
    int           mouse_y  = 0;        // mouse y in window pixels, the same
    EDITOR*       editor   = nullptr;  // the editing tools; owned
    TOOLS*        tools    = nullptr;  // the tools beyond the brush (palette, fill, stamps, help); owned
    HUD*          hud      = nullptr;  // the side panel; owned
    OVERVIEW*     overview = nullptr;  // the world overview over the map area; owned
    DEBUG*        debug    = nullptr;  // the debug log; owned
    PRGDATA*      data     = nullptr;  // the shared context; owned (with its mem and gmap)
    int           panel_w  = 0;        // side panel width in pixels; START_PANEL_W at start
    int           win_w    = 0;        // window width in pixels; START_WIN_W at start
    int           win_h    = 0;        // window height in pixels; START_WIN_H at start
    int           scale    = 0;        // row 0..3 of the window-scale table; 1 at start
    RECOVERY      recovery;            // the recovery copy beside the level files
    LEVEL_WATCH   watch;               // the level files as this session last read or wrote them
    LEVEL_LOCK    lock;                // held while the editor runs, unless another had it first
    bool          declined = false;    // the user chose Quit at start: Init is false, and that is no failure
    FRAMEGATE     frame;               // what the window showed at the last present
    // Shows a message box and returns its answer; tests put one in that records and answers.
    std::function<int(SDL_Window*, const MESSAGE&)> show_box = show_message_box;

    // Opens the window and builds the object graph. Returns false, after one line on
    // standard error naming what failed and SDL's reason, when SDL, the window or every
    // renderer could not be had, or when there is no display (SDL chose its offscreen or
    // dummy driver without SDL_VIDEODRIVER asking for it); Close() then releases whatever
    // was made.
    bool Init();
    void Main();
    // One frame: the pointer sample, the tools at it, the queued events, the copy of the
    // selection into the panel, the drawing.
    void Frame();
    void Input();
    // Draws and presents the frame, unless nothing it shows changed since the last present
    // and the window system asked for no redraw (frame_state.h).
    void Show();
    void Close();
    // Steps the window-scale row by `step` (1: the next, -1: the one back; wrapping), past
    // any row larger than the screen, resizes the window, and leaves the relayout to the
    // window-size event that SDL sends for it.
    void ModifyWinScale(int step = 1);
    // Whether a window of w × h pixels fits the screen the window is on; tests put in their
    // own screen.
    std::function<bool(SDL_Window*, int w, int h)> fits_screen = window_fits_screen;

    // Acts on `event` as one queued event of a frame's input.
    void Dispatch();

    // A message box over the window, through show_box: the answer as show_message_box's.
    int  Tell(const MESSAGE& message);
    // Every message the world store has left in MEMORY::notices, one box each; then none.
    void TellNotices();

    // The recovery copy (defined in recovery_copy.cpp). OfferRecovery runs once in Init, over the loaded world: Restore,
    // Discard or Later. KeepRecoveryCopy is the tick: the copy follows the unsaved changes,
    // and goes when there are none. Leave is the way out of the frame loop: the copy is
    // brought up to date, or removed when nothing is unsaved; false when it could not be
    // written and the user chose to go back to the editor.
    void OfferRecovery();
    void KeepRecoveryCopy();
    // The frame's look at the recovery copy, after the drawing: takes in a write that
    // ended; when the tick is due, looks at the level files and then KeepRecoveryCopy.
    void Tick();
    // Waits for a write of the copy under way, and takes in how it ended.
    void FinishCopy();
    // Puts this session's unsaved changes into a recovery copy kept for the next start,
    // before the world is read again from files that changed outside. False, with the
    // reason, when no copy could be written (an earlier run's stands there, a full disk).
    bool SetAside(std::string& reason);
    // Both level files read again, as at start: the undo history emptied, the world and
    // what counts as saved are what the files hold now.
    void ReloadLevel();
    bool Leave();
};
