// Placeholder: replaced by the map view.
#include "map.h"
#include "memory.h"
void GMAP::init_gmap(SDL_Renderer* r, MEMORY* m, DEBUG* d) { renderer = r; mem = m; debug = d; update_size(1000, 600, 200); }
void GMAP::mapid_refresh(int) {}
void GMAP::update_size(int w, int h, int p) { bg_rect = {0, 0, w - p, h}; }
void GMAP::render(MOBDATA*) {}
