// Placeholder: replaced by the mob tools.
#include "editor_mob.h"
bool check_hitbox(const SDL_Rect& r, const int& px, const int& py) { return r.x <= px && px <= r.x + r.w && r.y <= py && py <= r.y + r.h; }
void EDITOR::mob_select(int, int) {}
void EDITOR::mob_move(int, int) {}
void EDITOR::mob_place(int, int) {}
void EDITOR::mob_delete(int, int) {}
void EDITOR::mob_change(bool) {}
