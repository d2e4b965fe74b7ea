// shared_context — PRGDATA, the context the editor's units borrow from the application
// shell: its renderer, the world, the map view, the debug log and the editing mode. PROG
// owns it (prog.h); the panel, the tile and mob tools and the editing tools take it at
// set-up, and need nothing else of PROG.
#pragma once

#include <SDL.h>

#include <string>

#include "shell_constants.h"

class MEMORY;
class GMAP;
class DEBUG;

class PRGDATA {
public:
    SDL_Renderer* renderer = nullptr;  // PROG's renderer; borrowed
    MEMORY*       mem      = nullptr;  // the world; owned by PROG through this field
    GMAP*         gmap     = nullptr;  // the map view; its mapid is the current map
    DEBUG*        debug    = nullptr;  // PROG's debug log; borrowed
    int           mode     = MODE_MAP; // MODE_MAP or MODE_MOB
    std::string   mode_name[4];        // "Map", "Mob", "View", "NULL"
};
