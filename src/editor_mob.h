// editor_mob — the mob tools of EDITOR: place, select, move, retype and delete mobs of
// the current map, and the hit test they share.
//
// Window pixels become map pixels by dividing by the map view's scale (GMAP::scale); placing and moving
// also subtract half of MOB_BOX so the box is centred on the mouse. The earliest mob in a list wins a hit.
#pragma once

#include <SDL.h>

#include "editor.h"

// True when rect.x <= px <= rect.x + rect.w and rect.y <= py <= rect.y + rect.h:
// all four edges count as inside.
bool check_hitbox(const SDL_Rect& rect, const int& px, const int& py);
