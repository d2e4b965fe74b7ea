// prog — the application shell and the small utilities every unit shares.
//
// PROG opens the window and its renderer, builds the object graph (world, map view,
// side panel, editing tools, debug log), runs the frame loop, dispatches input and
// tears everything down again. It is also where the user is told what went wrong (message
// boxes over the window) and where unsaved changes are guarded: a recovery copy of the
// world beside the level files, offered again at the next start. PRGDATA is the shared
// context the other units borrow. DEBUG, NTS and get_all_files_names_within_folder are
// the support utilities.
#pragma once

#include <SDL.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "copy_base.h"
#include "copy_writer.h"
#include "level_lock.h"
#include "level_watch.h"
#include "frame_state.h"
#include "memory.h"

class GMAP;
class HUD;
class EDITOR;
class TOOLS;
class OVERVIEW;

// The editor's name: the title of its window and of every message box it shows.
constexpr char APP_NAME[] = "Tirna Tools";

// The window at start: width, height and side panel width, pixels.
constexpr int START_WIN_W   = 1000;
constexpr int START_WIN_H   = 600;
constexpr int START_PANEL_W = 200;

// The editing modes of PRGDATA::mode.
constexpr int MODE_MAP = 0;  // tiles
constexpr int MODE_MOB = 1;  // mobs

//-----------------------------------------------------------------------------
// Support utilities
//-----------------------------------------------------------------------------

// Decimal text of n in the classic locale: "-7", "0", "2147483647".
std::string NTS(int n);

// Names (without the folder) of the non-directory entries of `folder` whose names end in
// ".bmp", compared ignoring case so that a data folder made on Windows counts the same.
// A missing or unreadable folder gives an empty list. Order is the listing's, unsorted.
std::vector<std::string> get_all_files_names_within_folder(std::string folder);

// The debug log: each call appends one line to "debug.txt" in the working directory,
// opening and closing the file around the write so the line is on disk at once.
class DEBUG {
public:
    std::ofstream file;  // closed except inside debug()

    void debug(std::string line);
};

//-----------------------------------------------------------------------------
// Shared context
//-----------------------------------------------------------------------------

class PRGDATA {
public:
    SDL_Renderer* renderer = nullptr;  // PROG's renderer; borrowed
    MEMORY*       mem      = nullptr;  // the world; owned by PROG through this field
    GMAP*         gmap     = nullptr;  // the map view; its mapid is the current map
    DEBUG*        debug    = nullptr;  // PROG's debug log; borrowed
    int           mode     = MODE_MAP; // MODE_MAP or MODE_MOB
    std::string   mode_name[4];        // "Map", "Mob", "View", "NULL"
};

//-----------------------------------------------------------------------------
// Modifier tests of the keyboard shortcuts
//-----------------------------------------------------------------------------

// Exactly one Ctrl (left or right) and no other held modifier. Num, Caps and Scroll Lock
// are states, not held keys, and are ignored so that a lit lock light never blocks Ctrl+s.
bool ctrl_only(Uint16 mod);
// Exactly one Alt (left or right) and no other held modifier; lock states ignored.
bool alt_only(Uint16 mod);

//-----------------------------------------------------------------------------
// Telling the user
//-----------------------------------------------------------------------------

// A message box over the editor's window; its buttons stand left to right in list order.
struct BOXBUTTON {
    int         id    = 0;  // the answer when this button is pressed
    std::string text;       // its label
    Uint32      flags = 0;  // SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, _ESCAPEKEY_DEFAULT, or 0
};

struct MESSAGE {
    Uint32                 kind = SDL_MESSAGEBOX_ERROR;  // SDL_MESSAGEBOX_ERROR, _WARNING or _INFORMATION
    std::string            text;                         // lines broken by '\n'
    std::vector<BOXBUTTON> buttons;                      // none: a single OK
};

constexpr int BOX_OK     = 0;   // the single button of a box that only tells
constexpr int BOX_CLOSED = -1;  // the box was closed without pressing a button
constexpr int BOX_FAILED = -2;  // no box could be shown; the text went to standard error

// SDL's own message box, titled APP_NAME, over `window` (or on its own when null). Blocks
// until it is answered; returns the id of the button pressed, BOX_CLOSED or BOX_FAILED.
int show_message_box(SDL_Window* window, const MESSAGE& message);

//-----------------------------------------------------------------------------
// Recovery copy
//-----------------------------------------------------------------------------

// The unsaved state is looked at this often while editing, and the recovery copy written
// when it changed. Tests shorten the tick through the environment variable.
constexpr Uint64 RECOVERY_TICK_MS    = 30000;
constexpr char   RECOVERY_TICK_ENV[] = "TIRNA_RECOVERY_TICK_MS";

// Whose copy stands at unsaved_map_file_path() and unsaved_mob_file_path().
enum class COPY {
    NONE,     // none that this run knows of
    OURS,     // this run wrote it or restored from it
    KEPT,     // an earlier run's put off at start, or this run's changes set aside before a
              // reload of files changed outside: never written over or removed
    DAMAGED,  // an earlier run's that cannot be read whole: never written over or removed
};

// The tick looks at the world's print, not at its text: a world with nothing new since
// the last tick costs a pass over its records, and a changed one is written by the
// background writer from a snapshot.
struct RECOVERY {
    COPY        copy       = COPY::NONE;        // whose copy is on disk
    WORLD_PRINT saved;                          // the world as the level files hold it, as last read or written
    WORLD_PRINT copied;                         // what our copy holds; meaningful when copy_known
    bool        copy_known = false;             // with COPY::OURS: `copied` is what is on disk
    WORLD_PRINT ticked;                         // the world at the last tick's look
    bool        looked     = false;             // `ticked` still stands for the state the tick left
    Uint64      tick_ms    = RECOVERY_TICK_MS;  // ms between two looks at the unsaved state
    Uint64      next_tick  = 0;                 // SDL_GetTicks64() of the next look
    bool        failing    = false;             // the last write failed and the user was told
    COPY_WRITER writer;                         // writes the copy off the frame
};

//-----------------------------------------------------------------------------
// Renderer choice
//-----------------------------------------------------------------------------

// A GL renderer string that names a rasterizer running on the CPU (llvmpipe, softpipe,
// swrast, SwiftShader, ...), which drivers still report as accelerated. Case is ignored;
// null or empty is not one.
bool is_software_rasterizer(const char* gl_renderer);

// What start-up does with the renderer SDL made for "accelerated with vertical sync".
enum RENDERER_CHOICE {
    RENDERER_KEEP     = 0,  // use it
    RENDERER_SOFTWARE = 1,  // replace it with SDL's software renderer on the window's framebuffer
};

// renderer: the made renderer's name ("opengl", "opengles2", "direct3d", ...); gl_renderer:
// its GL_RENDERER string when it draws with GL, else null; requested: the SDL_RENDER_DRIVER
// setting, null or empty when unset. A driver the user named is always kept; otherwise a
// GL renderer on a software rasterizer gives way to the software renderer, which draws
// the same frames without a rasterizer's threads, shader compiler and memory.
RENDERER_CHOICE choose_renderer(const char* renderer, const char* gl_renderer, const char* requested);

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
    int           mouse_x  = 0;        // mouse x in window pixels, sampled once per frame
    int           mouse_y  = 0;        // mouse y in window pixels, same sample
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
    void Input();
    // Draws and presents the frame, unless nothing it shows changed since the last present
    // and the window system asked for no redraw (frame_state.h).
    void Show();
    void Close();
    void ModifyWinScale();

    // Acts on `event` as one queued event of a frame's input.
    void Dispatch();

    // A message box over the window, through show_box: the answer as show_message_box's.
    int  Tell(const MESSAGE& message);
    // Every message the world store has left in MEMORY::notices, one box each; then none.
    void TellNotices();

    // The recovery copy. OfferRecovery runs once in Init, over the loaded world: Restore,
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
