// Placeholder: replaced by the tile tools.
#include "editor.h"
#include "map.h"
#include "prog.h"
void EDITOR::init_editor(PRGDATA* p) { data = p; mapid = &p->gmap->mapid; }
void EDITOR::change_select(bool) {}
void EDITOR::update_curpos(int, int, int, int) {}
void EDITOR::mouseclick(bool, bool) {}
