// Placeholder: replaced by the side panel.
#include "hud.h"
#include "prog.h"
void HUD::init_hud(PRGDATA* d) { data = d; renderer = d->renderer; }
void HUD::set_size(int w, int h, int p) { win_w = w; win_h = h; panel_w = p; }
void HUD::resetFNT() {}
void HUD::init_texts() {}
void HUD::update_texts() {}
void HUD::delete_texts() {}
void HUD::render() {}
void HUD::rend_cursor() {}
void HUD::close_hud() {}
