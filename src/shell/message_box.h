// message_box — telling the user over the editor's window: a box of text with buttons of
// our choosing, answered before the editor goes on, or a line on standard error where no
// box can be shown.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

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

// What a box shows at most: lines of this many characters (a longer one wraps at a word),
// and this many lines (the rest is cut at a line, and said to be in the debug log).
constexpr size_t BOX_LINE_CHARS = 100;
constexpr size_t BOX_LINES      = 40;

// `text` as a box shows it: wrapped at words to BOX_LINE_CHARS, cut after BOX_LINES with
// a last line that says so, and every control character a file's name may bring (an
// escape, a carriage return) written as \xNN. `cut` tells whether lines were dropped.
std::string fit_box_text(const std::string& text, bool& cut);

// SDL's own message box, titled APP_NAME, over `window` (or on its own when null), with
// its text fitted (fit_box_text); the whole text goes to the debug log when it was cut.
// Blocks until it is answered; returns the id of the button pressed, BOX_CLOSED or
// BOX_FAILED.
int show_message_box(SDL_Window* window, const MESSAGE& message);
