// Placeholder: replaced by the world store.
#include "memory.h"
#include <istream>
#include <ostream>
void ACTION::set(int x_, int y_, int mapid_, int tile_) { x = x_; y = y_; mapid = mapid_; tile = tile_; }
void ACTIONMEM::create(DEBUG* d) { debug = d; }
void ACTIONMEM::add(const ACTION&) {}
void ACTIONMEM::stackup(const ACTION&) {}
void ACTIONMEM::topused() {}
void ACTIONMEM::destack() {}
void ACTIONMEM::reset() {}
void ACTIONMEM::destroy() {}
bool ACTIONMEM::is_empty() { return count == 0; }
bool ACTIONMEM::is_full() { return count == capacity; }
MEMORY::MEMORY() : map{} {}
MEMORY::~MEMORY() {}
void MEMORY::init_mem(SDL_Renderer* r, DEBUG* d) { renderer = r; debug = d; tex = new TEXBANK; actions = new ACTIONMEM; actions->create(d); }
void MEMORY::unload() { delete tex; tex = nullptr; delete actions; actions = nullptr; }
void MEMORY::clear(int) {}
void MEMORY::change_bg(bool, int) {}
int MEMORY::get_texID(int mapid, int x, int y) { return map[mapid].tile[x][y]; }
void MEMORY::load_texture() {}
void MEMORY::load_maps() {}
void MEMORY::load_mobs() {}
bool MEMORY::save_map(std::string) { return false; }
bool MEMORY::save_mobs(std::string) { return false; }
void MEMORY::read_maps(std::istream&) {}
int MEMORY::read_mobs(std::istream&) { return 0; }
void MEMORY::write_maps(std::ostream&) const {}
void MEMORY::write_mobs(std::ostream&) const {}
bool MEMORY::mem_corrupt() { return false; }
