// key_table — every key, button and wheel turn of the editor in one table: the input, the
// modifiers it takes, where it acts (the map view in Map or Mob mode, the world overview),
// what it does, and its line in the F1 help. The tools, the shell and the overview look a
// key (the shell a wheel turn too) up here and act on the row's KEYACTION; the buttons'
// rows are listed for the help; the help lists the rows in their order; the README's key
// tables list them in the same order (a test holds the two together).
//
// Order of dispatch: the tools ask first, then the shell (or, while it is open, the
// overview first); each acts on the actions that are its own and leaves the others, so
// one row can be acted on by two of them (Escape: the tools end what is under way, or the
// shell quits; Alt+m: the tools end their gestures, then the shell switches the mode).
#pragma once

#include <SDL.h>

#include <cstddef>

// The modifiers a row takes. Num, Caps and Scroll Lock are states, not held keys: no rule
// sees them, so that a lit lock light never blocks Ctrl+s.
enum class MODS : Uint8 {
    ANY,             // whatever is held (the described keys: Ctrl+j steps as j does)
    NONE,            // nothing held
    SHIFT,           // one Shift (left or right), nothing else
    CTRL,            // one Ctrl, nothing else (both Ctrl keys together are not one)
    ALT,             // one Alt, nothing else
    CTRL_SHIFT,      // one Ctrl and one Shift, nothing else
    CTRL_SHIFT_OPT,  // one Ctrl, with or without one Shift (a + that needs Shift to type)
    NO_COMMAND,      // neither Ctrl, Alt nor the system key (Shift and AltGr may be held)
};

// The modifiers held in an event's state: the lock states left out.
Uint16 held_mods(Uint16 mod);
// Whether the modifier state `mod` passes `rule`.
bool mods_match(MODS rule, Uint16 mod);
// Ctrl or Alt held: a shortcut's state, which the palette and the overview let through.
bool with_command(Uint16 mod);

// Where a row acts: bits of KEYROW::where.
enum : Uint8 {
    IN_MAP           = 1,   // the map view in Map mode
    IN_MOB           = 2,   // the map view in Mob mode
    IN_VIEW          = IN_MAP | IN_MOB,
    IN_OVERVIEW      = 4,   // the world overview
    OVER_PALETTE     = 8,   // also while the palette is open (a key with Ctrl or Alt always is)
    THROUGH_OVERVIEW = 16,  // a shortcut that acts as in the map view while the overview is open
};

// The bit of PRGDATA::mode's map view (IN_MAP or IN_MOB).
Uint8 view_place(int mode);

// What a row is.
enum class INPUT : Uint8 {
    KEY,     // a key: code is its SDL keycode, up to code_last
    BUTTON,  // a mouse button: code is SDL_BUTTON_LEFT, ...
    WHEEL,   // the wheel: code is +1 for a turn away from the user, -1 towards
    RULE,    // a rule over keys (the overview's shortcuts): listed, never looked up
    LEGEND,  // a mark the help explains: listed in the help only
};

enum class KEYACTION : Uint8 {
    NONE,
    // the map view's buttons (their dispatch goes by button and state: listed, not looked up)
    PRIMARY, SECONDARY, RECT_DRAG, RECT_ERASE_DRAG,
    // the tools' keys
    RECT, RECT_ERASE, REPLACE, REPLACE_WORLD, PALETTE, FILL, GRAB, PASTE, FLIP_X, FLIP_Y, TURN,
    EMPTY_ERASES, CARRY_MOBS, SLOT_KEEP, SLOT_TAKE, COPY_MAP, PASTE_MAP_TILES, PASTE_MAP_WHOLE,
    UNDO, REDO, MOB_UNDO, MOB_REDO, SCALE_UP, SCALE_DOWN, HELP,
    // the shell's keys and wheel turns
    NEXT_CHOICE, PREV_CHOICE, PICK, NEXT_BG, PREV_BG, PLACE_OR_SELECT_DROP, PLACE_OR_SELECT_KEEP,
    MOVE_UP, MOVE_LEFT, MOVE_DOWN, MOVE_RIGHT, CLEAR, TILESET, SAVE, REREAD, MOUSE_GRAB, MODE,
    // both: the tools end what is under way, else the shell quits
    ESCAPE,
    // the overview's
    OVERVIEW, OPEN_AT, FRAME_UP, FRAME_LEFT, FRAME_DOWN, FRAME_RIGHT, OPEN_FRAMED, BACK, SHORTCUTS,
    UNSAVED_MARK, OVERVIEW_HELP,
};

struct KEYROW {
    INPUT       input;
    int         code;       // by `input`: the keycode, the button or the wheel's sign
    int         code_last;  // KEY: the last keycode of a run (1 … 9); 0 for `code` alone
    MODS        mods;
    Uint8       where;      // IN_* bits, OVER_PALETTE, THROUGH_OVERVIEW
    KEYACTION   action;
    // The input as the README's table of its place names it; null: part of the row above's
    // (LEGEND rows are not in those tables).
    const char* readme;
    // The input as its help line names it; null: no line of its own (one above covers it).
    const char* help;
    const char* does;      // what the help line says it does (in Map mode, or where it acts)
    const char* does_mob;  // the same in Mob mode, where it differs; null: `does`
};

// The table, in the order of the help and of the README's tables.
extern const KEYROW KEY_TABLE[];
extern const size_t KEY_TABLE_ROWS;

// The row of a key pressed with modifier state `mod`, at `place` (IN_MAP, IN_MOB or
// IN_OVERVIEW); null when the key does nothing there.
const KEYROW* find_key(SDL_Keycode sym, Uint16 mod, Uint8 place);
// The row of a wheel turn (+1 away from the user, -1 towards) at `place`; null when none.
const KEYROW* find_wheel(int sign, Uint8 place);
// Whether an open overview lets the key through to the map view's shortcuts: Ctrl or Alt
// held, with a key that a THROUGH_OVERVIEW row binds (with Shift or not, as there).
bool passes_overview(SDL_Keycode sym, Uint16 mod);
// Whether an open palette lets the key through: a row of its own (OVER_PALETTE), or any
// key held with Ctrl or Alt.
bool passes_palette(const KEYROW* row, Uint16 mod);
