// overlay_help — the F1 help: every key and button with what it does in the current
// mode, over the map area; any key closes it. The lines are the key table's (key_table.h),
// rendered once per mode and kept, so an open help costs a few texture copies a frame.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

struct HELPLINE {
    const char* input;   // the key, button or wheel
    const char* action;  // what it does in this mode
};

constexpr int HELP_MARGIN = 12;  // pixels between the map area's edge and the help's text

// The help of the world overview, listed in place of a mode's.
constexpr int HELP_OVERVIEW = 2;

// The lines of MODE_MAP's, MODE_MOB's or HELP_OVERVIEW's help: a title, then the key
// table's rows of that place that have a line, in the table's order.
std::vector<HELPLINE> help_lines(int mode);

// The rendered lines of one mode; owned.
struct HELPTEXT {
    TTF_Font*                 font = nullptr;  // what they were rendered with; borrowed
    int                       mode = -1;       // the mode they list; -1 none yet
    std::vector<SDL_Texture*> input, action;   // one texture per line and column
    void free_text();
};

void help_render(SDL_Renderer* r, TTF_Font* font, int mode, int area_w, int area_h, HELPTEXT& text);
