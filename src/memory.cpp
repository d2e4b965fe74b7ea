// memory — the world store: MEMORY, its texture bank and undo history. Each record's
// read and write are in level_records, the file reader in level_read, the checked writer
// in level_save and atomic_file.
//
// Index
//   World values
//   Undo history
//   Life cycle and world operations
//   Asset bank
//   Level files: the formats on streams
//   Level files: loading
//   Level files: saving
//   World scrambler
#include "memory.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <system_error>
#include <thread>

#include "level_save.h"
#include "level_records.h"
#include "prog_support.h"

//-----------------------------------------------------------------------------
// World values
//-----------------------------------------------------------------------------

int step_wrapped(int id, bool up, int first, int last)
{
    // Compared before stepping, so that INT_MAX and INT_MIN from a file wrap as well.
    if (up) return id >= last ? first : id + 1;
    return id <= first ? last : id - 1;
}


//-----------------------------------------------------------------------------
// Undo history
//-----------------------------------------------------------------------------

void ACTION::set(int x_, int y_, int mapid_, int tile_)
{
    x = x_;
    y = y_;
    mapid = mapid_;
    tile = tile_;
}

void ACTIONMEM::create(DEBUG* debug_)
{
    debug = debug_;
    bottom = nullptr;
    top = nullptr;
    count = 0;
    capacity = 64;
    undone = nullptr;
    undone_count = 0;
}

static void free_node(ACTIONNODE* node)
{
    delete node->group;
    delete node;
}

void ACTIONMEM::add(const ACTION& action)
{
    if (count >= capacity) return;
    ACTIONNODE* node = new ACTIONNODE{action.x, action.y, action.mapid, action.tile, nullptr, nullptr};
    if (count == 0) {
        bottom = node;
        top = node;
    } else {
        top->next = node;
        node->prev = top;
        top = node;
    }
}

void ACTIONMEM::stackup(const ACTION& action)
{
    drop_undone();
    if (is_full()) destack();
    add(action);
    count += 1;
}

void ACTIONMEM::stackup(const ACTION& action, ACTIONGROUP* group)
{
    stackup(action);
    if (top) top->group = group;
    else delete group;
}

void ACTIONMEM::topused()
{
    if (ACTIONNODE* node = take_top()) free_node(node);
}

void ACTIONMEM::destack()
{
    if (is_empty()) return;
    ACTIONNODE* node = bottom;
    if (node->next) {
        node->next->prev = nullptr;
        bottom = node->next;
    } else {
        top = nullptr;
        bottom = nullptr;
    }
    count -= 1;
    free_node(node);
}

void ACTIONMEM::reset()
{
    while (!is_empty()) destack();
    drop_undone();
}

void ACTIONMEM::destroy() { reset(); }

bool ACTIONMEM::is_empty() { return count == 0; }

bool ACTIONMEM::is_full() { return count == capacity; }

ACTIONNODE* ACTIONMEM::take_top()
{
    if (is_empty()) return nullptr;
    ACTIONNODE* node = top;
    if (node->prev) {
        node->prev->next = nullptr;
        top = node->prev;
    } else {
        bottom = nullptr;
        top = nullptr;
    }
    count -= 1;
    node->prev = nullptr;
    node->next = nullptr;
    return node;
}

void ACTIONMEM::put_top(ACTIONNODE* node)
{
    if (!node) return;
    if (is_full()) destack();
    node->prev = top;
    node->next = nullptr;
    if (top) top->next = node;
    else bottom = node;
    top = node;
    count += 1;
}

ACTIONNODE* ACTIONMEM::take_undone()
{
    ACTIONNODE* node = undone;
    if (!node) return nullptr;
    undone = node->prev;
    undone_count -= 1;
    node->prev = nullptr;
    return node;
}

void ACTIONMEM::put_undone(ACTIONNODE* node)
{
    if (!node) return;
    node->next = nullptr;
    node->prev = undone;
    undone = node;
    undone_count += 1;
}

void ACTIONMEM::drop_undone()
{
    while (ACTIONNODE* node = take_undone()) free_node(node);
}

//-----------------------------------------------------------------------------
// Life cycle and world operations
//-----------------------------------------------------------------------------

// The maps need a defined content before the first read: a missing or short map file
// leaves whatever was there, and empty tiles with background 0 fit every other unit.
MEMORY::MEMORY() : map{} {}

// The mob lists are members: they go, the last list first, with the object.
MEMORY::~MEMORY() {}

void MEMORY::init_mem(SDL_Renderer* renderer_, DEBUG* debug_)
{
    renderer = renderer_;
    debug = debug_;
    tex = new TEXBANK;
    bg_count = 0;
    tileset = TILESET_OPAQUE;
    load_texture(BACKGROUNDS::WHEN_DRAWN);  // the editor's start: only what it shows
    load_maps();
    tell_backgrounds_without_pictures();
    load_mobs();
    saved = level_text();
    actions = new ACTIONMEM;
    actions->create(debug);
}

void MEMORY::unload()
{
    if (tex) {
        for (SDL_Texture* t : tex->bg)
            if (t) SDL_DestroyTexture(t);
        tex->bg.clear();
        tex->bg.shrink_to_fit();
        if (tex->bg_absent) SDL_DestroyTexture(tex->bg_absent);
        tex->bg_absent = nullptr;
        for (int n = 1; n < TILE_TYPES; ++n) {
            for (int s : {TILESET_OPAQUE * TILE_TYPES + n, TILESET_KEYED * TILE_TYPES + n}) {
                if (tex->slot[s]) SDL_DestroyTexture(tex->slot[s]);
                tex->slot[s] = nullptr;
            }
        }
        for (int k = 0; k < MOB_TYPES; ++k) {
            SDL_Texture*& t = tex->slot[TEX_MOB_FIRST + k];
            if (t) SDL_DestroyTexture(t);
            t = nullptr;
        }
        delete tex;
        tex = nullptr;
    }
    if (actions) {
        actions->destroy();
        delete actions;
        actions = nullptr;
    }
}

void MEMORY::clear(int mapid)
{
    for (auto& column : map[mapid].tile)
        for (int& t : column) t = 0;
    mark_map(*this, mapid);
}

void MEMORY::change_bg(bool previous, int mapid)
{
    map[mapid].bg = step_wrapped(map[mapid].bg, !previous, 0, bg_count - 1);
    mark_map(*this, mapid);
}

int MEMORY::get_texID(int mapid, int x, int y) { return map[mapid].tile[x][y]; }

//-----------------------------------------------------------------------------
// Asset bank
//-----------------------------------------------------------------------------

static void say_on_stderr(const MEMORY& mem, const std::string& line);

namespace {

// The digits 0..9 of a placeholder's number, 3 × 5 dots each, a row in the low 3 bits
// (the high bit the left dot).
constexpr Uint8 DIGIT_DOTS[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The placeholder picture of number `id`, w × h pixels: the checker of PLACEHOLDER_SQUARES
// squares a side in `light` and PLACEHOLDER_DARK, the number in black dots on a white box
// in the middle. Null only when SDL cannot make the surface.
SDL_Surface* placeholder_surface(int w, int h, int id, PLACEHOLDER_COLOUR light)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    const Uint32 on = SDL_MapRGB(s->format, light.r, light.g, light.b);
    const Uint32 off = SDL_MapRGB(s->format, PLACEHOLDER_DARK.r, PLACEHOLDER_DARK.g, PLACEHOLDER_DARK.b);
    for (int j = 0; j < PLACEHOLDER_SQUARES; ++j) {
        for (int i = 0; i < PLACEHOLDER_SQUARES; ++i) {
            const SDL_Rect square{i * w / PLACEHOLDER_SQUARES, j * h / PLACEHOLDER_SQUARES,
                                  (i + 1) * w / PLACEHOLDER_SQUARES - i * w / PLACEHOLDER_SQUARES,
                                  (j + 1) * h / PLACEHOLDER_SQUARES - j * h / PLACEHOLDER_SQUARES};
            SDL_FillRect(s, &square, (i + j) % 2 == 0 ? on : off);
        }
    }
    if (id < 0) return s;  // no number: an index with no picture file behind it
    const std::string digits = NTS(id);
    const int dot = std::max(1, h / 16);                 // 2 pixels on a tile, 30 on a background
    const int text_w = static_cast<int>(digits.size()) * 4 * dot - dot;
    const int text_h = 5 * dot;
    const SDL_Rect box{(w - text_w) / 2 - dot, (h - text_h) / 2 - dot, text_w + 2 * dot, text_h + 2 * dot};
    SDL_FillRect(s, &box, SDL_MapRGB(s->format, 255, 255, 255));
    const Uint32 ink = SDL_MapRGB(s->format, 0, 0, 0);
    for (size_t d = 0; d < digits.size(); ++d) {
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (!(DIGIT_DOTS[digits[d] - '0'][row] & (4 >> col))) continue;
                const SDL_Rect px{box.x + dot + (static_cast<int>(d) * 4 + col) * dot, box.y + dot + row * dot, dot, dot};
                SDL_FillRect(s, &px, ink);
            }
        }
    }
    return s;
}

// Surface to texture; null when there is no surface or no texture could be made.
SDL_Texture* texture_of(SDL_Renderer* renderer, SDL_Surface* surface)
{
    return surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
}

}  // namespace

void MEMORY::load_texture(BACKGROUNDS when)
{
    if (!tex) tex = new TEXBANK;
    TEXBANK& bank = *tex;
    bank.missing.clear();
    // A picture that gave no texture: listed with SDL's reason, read at once, and named on
    // standard error; the debug log has one line for them all, after the last.
    auto note = [&](const std::string& path, const std::string& what) {
        bank.missing.push_back(MISSING_PICTURE{path, SDL_GetError()});
        say_on_stderr(*this, "picture " + path + " cannot be loaded (" + bank.missing.back().reason + "): " + what +
                                 " is drawn as a placeholder");
    };
    auto placeholder = [&](int w, int h, int id, PLACEHOLDER_COLOUR colour, int copies, SDL_Texture** out) {
        SDL_Surface* s = placeholder_surface(w, h, id, colour);
        for (int i = 0; i < copies; ++i) out[i] = texture_of(renderer, s);
        if (s) SDL_FreeSurface(s);
    };

    // The backgrounds: the listing gives their count. WHEN_DRAWN, each is decoded when it is
    // first drawn (a 640 × 480 picture each, the start's largest cost); a file that cannot
    // even be opened fails its load at once, so it is tried now and told with the start's
    // notices, and one that opens but does not decode is told, the same way, when it is
    // first drawn.
    bg_count = static_cast<int>(get_all_files_names_within_folder(background_dir_path(data_dir)).size());
    bank.bg.assign(static_cast<size_t>(bg_count), nullptr);
    bank.bg_placeholder.assign(static_cast<size_t>(bg_count), 0);
    bank.bg_pending.assign(static_cast<size_t>(bg_count), 1);
    bank.decode_background = [this](int i) { decode_background(i, false); };
    for (int i = 0; i < bg_count; ++i) {
        if (when == BACKGROUNDS::AT_ONCE) {
            decode_background(i, true);
            continue;
        }
        SDL_RWops* probe = SDL_RWFromFile(background_path(i, data_dir).c_str(), "rb");
        if (probe) {
            SDL_RWclose(probe);
            continue;
        }
        decode_background(i, true);
    }
    if (bank.bg_absent) SDL_DestroyTexture(bank.bg_absent);
    bank.bg_absent = nullptr;
    placeholder(MAP_PX_W, MAP_PX_H, -1, PLACEHOLDER_BG, 1, &bank.bg_absent);

    // One decode per tile file: the opaque texture first, then the key on the same surface.
    for (int n = 1; n < TILE_TYPES; ++n) {
        const std::string path = tile_path(n, data_dir);
        SDL_Texture*& opaque = bank.slot[TEXBANK::tile_slot(TILESET_OPAQUE, n)];
        SDL_Texture*& keyed = bank.slot[TEXBANK::tile_slot(TILESET_KEYED, n)];
        SDL_Surface* surface = IMG_Load(path.c_str());
        opaque = texture_of(renderer, surface);
        if (surface) {
            SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, KEY_R, KEY_G, KEY_B));
            keyed = texture_of(renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (opaque && keyed) continue;
        note(path, "tile " + NTS(n));
        if (opaque) SDL_DestroyTexture(opaque);
        if (keyed) SDL_DestroyTexture(keyed);
        SDL_Texture* both[2] = {};
        placeholder(TILE_PX, TILE_PX, n, PLACEHOLDER_TILE, 2, both);
        opaque = both[0];
        keyed = both[1];
        bank.placeholder[TEXBANK::tile_slot(TILESET_OPAQUE, n)] = true;
        bank.placeholder[TEXBANK::tile_slot(TILESET_KEYED, n)] = true;
    }

    for (int k = 0; k < MOB_TYPES; ++k) {
        const std::string path = sprite_path(k, data_dir);
        SDL_Texture*& sprite = bank.slot[TEXBANK::sprite_slot(k)];
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (surface) SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, KEY_R, KEY_G, KEY_B));
        sprite = texture_of(renderer, surface);
        if (surface) SDL_FreeSurface(surface);
        if (sprite) continue;
        note(path, "the sprite of mob type " + NTS(k));
        placeholder(MOB_BOX, MOB_BOX, k, PLACEHOLDER_SPRITE, 1, &sprite);
        bank.placeholder[TEXBANK::sprite_slot(k)] = true;
    }

    if (!bank.missing.empty() && debug)
        debug->debug("textures: " + NTS(static_cast<int>(bank.missing.size())) + " of " +
                     NTS(bg_count + (TILE_TYPES - 1) + MOB_TYPES) + " pictures could not be loaded, the first " +
                     bank.missing.front().path + " (" + bank.missing.front().reason + "); each is drawn as a placeholder");
}

void MEMORY::decode_background(int i, bool at_start)
{
    if (!tex || i < 0 || static_cast<size_t>(i) >= tex->bg_pending.size() || !tex->bg_pending[static_cast<size_t>(i)])
        return;
    TEXBANK& bank = *tex;
    bank.bg_pending[static_cast<size_t>(i)] = 0;
    const std::string path = background_path(i, data_dir);
    SDL_Texture*& entry = bank.bg[static_cast<size_t>(i)];
    entry = IMG_LoadTexture(renderer, path.c_str());
    if (entry) return;
    bank.missing.push_back(MISSING_PICTURE{path, SDL_GetError()});
    const std::string line = "picture " + path + " cannot be loaded (" + bank.missing.back().reason +
                             "): background " + NTS(i) + " is drawn as a placeholder";
    say_on_stderr(*this, line);
    // At start the debug log has one line for all of them (load_texture's); later, its own.
    if (!at_start && debug) debug->debug("textures: " + line);
    SDL_Surface* s = placeholder_surface(MAP_PX_W, MAP_PX_H, i, PLACEHOLDER_BG);
    entry = texture_of(renderer, s);
    if (s) SDL_FreeSurface(s);
    bank.bg_placeholder[static_cast<size_t>(i)] = 1;
}

//-----------------------------------------------------------------------------
// Level files: the formats on streams
//-----------------------------------------------------------------------------

// A read may change any map: every map is marked.
bool MEMORY::read_maps(std::istream& in, LEVEL_READ_REPORT* report)
{
    mark_world(*this);
    return scan_maps(*this, in, report);
}

int MEMORY::read_mobs(std::istream& in, LEVEL_READ_REPORT* report)
{
    mark_world(*this);
    return scan_mobs(*this, in, report);
}

namespace {

// With millions of mobs one thread takes longer to build the mob text than the disk takes
// to write it: the records are cut into runs of as many records, in file order, and each run
// is written by a thread of its own straight into its place in one text, which is sized
// exactly beforehand (below MOB_TEXT_SHARED_FROM mobs, one thread). Every record is
// mob_record_text's; should a run not end where its length said, the text is built again
// the plain way, so the bytes are always the writer's own.
constexpr unsigned MOB_TEXT_THREADS_MAX = 8;

// The characters std::to_chars writes for `v`.
size_t digits_of(int v)
{
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(static_cast<long long>(v))
                                 : static_cast<unsigned long long>(v);
    size_t n = v < 0 ? 2 : 1;
    for (; u >= 10; u /= 10) ++n;
    return n;
}

// A run of records: the first one's mob file number and place in its list, how many
// there are, and where its text goes.
struct MOB_RUN {
    int    number = 0;  // 0..255, the mob file's numbering
    size_t index  = 0;  // in the list of map mob_file_map(number)
    size_t count  = 0;
    size_t bytes  = 0;  // of text
    size_t at     = 0;  // where it starts in the text
};

// Calls `f(number, mob)` for each record of the run, in file order.
template <class F> void each_record(const MEMORY& mem, const MOB_RUN& run, F f)
{
    int n = run.number;
    size_t i = run.index;
    for (size_t k = 0; k < run.count; ++k, ++i) {
        while (i >= mem.mobs[mob_file_map(n)].size()) {
            ++n;
            i = 0;
        }
        f(n, mem.mobs[mob_file_map(n)][i]);
    }
}

// Runs `work(part)` for parts 0..parts − 1, part 0 on this thread. False when a thread
// could not be had (those that were are joined).
template <class F> bool on_threads(unsigned parts, F work)
{
    std::vector<std::thread> threads;
    bool all = true;
    try {
        for (unsigned t = 1; t < parts; ++t) threads.emplace_back(work, t);
    } catch (const std::system_error&) {
        all = false;
    }
    if (all) work(0u);
    for (std::thread& t : threads) t.join();
    return all;
}

std::string mob_text_shared(const MEMORY& mem, std::string_view line_end)
{
    size_t total = 0;
    for (const auto& list : mem.mobs) total += list.size();
    const unsigned parts = std::min(std::thread::hardware_concurrency(), MOB_TEXT_THREADS_MAX);
    if (total < MEMORY::MOB_TEXT_SHARED_FROM || parts < 2) return mob_text(mem, line_end);

    char sample[MOB_RECORD_MAX];
    const size_t bare = mob_record_text(sample, 0, 0, 0, 0, line_end) - 4;  // a record but its four digits
    std::vector<MOB_RUN> runs(parts);
    int n = 0;
    size_t before_n = 0;  // records of the numbers before n
    for (unsigned t = 0; t < parts; ++t) {
        const size_t first = total * t / parts;
        while (before_n + mem.mobs[mob_file_map(n)].size() <= first && n < MAP_COUNT - 1) {
            before_n += mem.mobs[mob_file_map(n)].size();
            ++n;
        }
        runs[t].number = n;
        runs[t].index = first - before_n;
        runs[t].count = total * (t + 1) / parts - first;
    }
    const bool sized = on_threads(parts, [&](unsigned t) {
        size_t bytes = 0;
        each_record(mem, runs[t], [&bytes, bare](int number, const MOBDATA& m) {
            bytes += bare + digits_of(m.id) + digits_of(number) + digits_of(m.x) + digits_of(m.y);
        });
        runs[t].bytes = bytes;
    });
    if (!sized) return mob_text(mem, line_end);
    size_t length = 0;
    for (MOB_RUN& run : runs) {
        run.at = length;
        length += run.bytes;
    }
    std::string text(length + MOB_RECORD_MAX, '\0');  // the room past the end that each record's writer asks for
    std::vector<char> exact(parts, 0);
    const bool written = on_threads(parts, [&](unsigned t) {
        char* p = text.data() + runs[t].at;
        char* const end = p + runs[t].bytes;
        // A run that went past its end writes no further: no record leaves the text's room.
        each_record(mem, runs[t], [&p, end, line_end](int number, const MOBDATA& m) {
            if (p <= end) p += mob_record_text(p, m.id, number, m.x, m.y, line_end);
        });
        exact[t] = p == end;
    });
    for (const char e : exact)
        if (!written || !e) return mob_text(mem, line_end);
    text.resize(length);
    return text;
}

}  // namespace

LEVELTEXT MEMORY::level_text() const { return LEVELTEXT{map_text(*this), mob_text_shared(*this, LEVEL_LINE_END)}; }

std::string MEMORY::mob_file_text(std::string_view line_end) const { return mob_text_shared(*this, line_end); }

void MEMORY::write_maps(std::ostream& out) const
{
    const std::string text = map_text(*this);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void MEMORY::write_mobs(std::ostream& out) const
{
    const std::string text = mob_file_text();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void MEMORY::tell_backgrounds_without_pictures()
{
    if (!tex) return;
    std::vector<int> told;
    for (const MAPDATA& m : map) {
        const int b = m.bg;
        if (b >= 0 && b < static_cast<int>(tex->bg.size())) continue;  // a picture or its placeholder
        if (std::find(told.begin(), told.end(), b) != told.end()) continue;
        told.push_back(b);
        const std::string path = background_path(b, data_dir);
        const std::string reason = bg_count == 0 ? "there are no background pictures"
                                                 : "the background pictures are 0.." + NTS(bg_count - 1);
        tex->missing.push_back(MISSING_PICTURE{path, reason});
        say_on_stderr(*this, "picture " + path + " cannot be loaded (" + reason + "): background " + NTS(b) +
                                 " is drawn as a placeholder");
    }
}

//-----------------------------------------------------------------------------
// Level files: loading
//-----------------------------------------------------------------------------

// Standard error's half of tell().
static void say_on_stderr(const MEMORY& mem, const std::string& line)
{
    if (!mem.quiet) std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
}

void tell(const MEMORY& mem, const std::string& line)
{
    say_on_stderr(mem, line);
    if (mem.debug) mem.debug->debug(line);
}

namespace {

// A text from the file, quoted, fit for one line of a log: bytes outside printable ASCII
// (a NUL, an escape, a line end) are shown as \xNN.
std::string as_quoted(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}

// Opens `path` and hands a stream over it to `read`. False, with mem.load_error, when the
// file could not be opened or a read failed part-way; `began` tells whether `read` ran.
// Told at once, except a plain missing file: that is a world not yet saved.
template <class READ>
bool load_level_file(MEMORY& mem, const std::string& path, bool& began, READ read)
{
    mem.load_error.clear();
    int stop_line = 0;
    LEVEL_READING result;
    const bool whole = read_level_file(path, [&](std::istream& in) { stop_line = read(in); }, result);
    began = result.began;
    if (whole) return true;
    mem.load_error = path + ": " + result.why;
    if (!began) {
        if (!result.missing) tell(mem, "cannot read " + mem.load_error + "; the world keeps what it held");
        return false;
    }
    tell(mem, "cannot read " + path + " past line " + NTS(stop_line) + ": " + result.why +
                  "; what was read before stays read");
    return false;
}

// The reading of `path` is over: a file whose reading stopped before its end (or failed
// part-way) is noted, for the next save over it to keep it first; one read whole is not.
void note_read(MEMORY& mem, const std::string& path, bool stopped_short, int line, bool cut = false)
{
    auto& list = mem.short_reads;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&path](const MEMORY::SHORT_READ& r) { return r.path == path; }),
               list.end());
    if (stopped_short) list.push_back(MEMORY::SHORT_READ{path, line, cut});
}

const char KEPT_ON_SAVE[] = "; the first save over it keeps the file as it is now, beside it as .orig";

}  // namespace

bool MEMORY::load_maps()
{
    const std::string path = map_file_path(data_dir);
    LEVEL_READ_REPORT r;
    r.stop_only = true;
    bool began = false;
    // The plain read is the fast one; only a file it could not read whole is read again,
    // for the report of where it stopped. The same values go to the same places.
    maps_read = 0;
    const bool ok = load_level_file(*this, path, began, [&](std::istream& in) {
        if (read_maps(in)) {
            maps_read = MAP_COUNT;
            return 0;
        }
        if (!in.seekg(0)) return 0;
        read_maps(in, &r);
        maps_read = r.maps;
        return r.stop_line;
    });
    if (!ok) maps_read = 0;  // a read that failed part-way: taken whole or not, the file is not known
    if (!began) return ok;  // nothing was read: the world, and what a save keeps, as they were
    // Text at the stop, or lines after it: the next save would drop what the reader never took.
    const bool unread = !r.stop_text.empty() || r.lines_after_stop > 0;
    note_read(*this, path, !ok || (r.stop_line > 0 && unread), r.stop_line);
    if (!ok || r.stop_line == 0) return ok;
    if (unread)
        tell(*this, path + ": reading stopped at line " + NTS(r.stop_line) + ", in map " + NTS(r.maps) + ", at " +
                        as_quoted(r.stop_text) + "; the " + counted(r.lines_after_stop, "line") +
                        " after it were not read" + KEPT_ON_SAVE);
    else
        tell(*this, path + ": the file ends at line " + NTS(r.stop_line) + " before map " + NTS(r.maps) +
                        " is whole; maps " + NTS(r.maps) + " to " + NTS(MAP_COUNT - 1) + " keep what they held");
    return ok;
}

bool MEMORY::load_mobs()
{
    const std::string path = mob_file_path(data_dir);
    LEVEL_READ_REPORT r;
    r.stop_only = true;
    int dropped = 0;
    bool began = false;
    // As for the maps; a read that stopped always dropped the record it stopped in, and
    // reading again starts from the lists as they were.
    const bool ok = load_level_file(*this, path, began, [&](std::istream& in) {
        size_t had[MAP_COUNT];
        for (int i = 0; i < MAP_COUNT; ++i) had[i] = mobs[i].size();
        dropped = read_mobs(in);
        if (dropped == 0 || !in.seekg(0)) return 0;
        for (int i = 0; i < MAP_COUNT; ++i) mobs[i].resize(had[i]);
        dropped = read_mobs(in, &r);
        return r.stop_line;
    });
    if (!began) return ok;
    // Unlike a map, a record is not read in part: one cut short by the end of the file is
    // dropped whole, so the next save would lose its text too, as it would lose text at
    // the stop or the records after it.
    const bool unread = !r.stop_text.empty() || r.lines_after_stop > 0;
    note_read(*this, path, !ok || r.stop_line > 0, r.stop_line, ok && r.stop_line > 0 && !unread);
    if (ok && r.stop_line > 0 && unread)
        tell(*this, path + ": reading stopped at line " + NTS(r.stop_line) + ", at " + as_quoted(r.stop_text) +
                        "; the " + counted(r.lines_after_stop, "line") + " after it, with " +
                        counted(r.unread_records, "mob record") + ", were not read" + KEPT_ON_SAVE);
    else if (ok && r.stop_line > 0)
        tell(*this, path + ": the file ends at line " + NTS(r.stop_line) + " inside a mob record, which is dropped" +
                        KEPT_ON_SAVE);
    const int lost = dropped + r.unread_records;
    if (lost > 0)
        tell(*this, path + ": " + counted(lost, "mob record") +
                        " dropped (cut short, unreadable, with a map number outside 0..255, or after the stop)");
    return ok;
}

//-----------------------------------------------------------------------------
// Level files: saving
//-----------------------------------------------------------------------------

namespace {

// Before a save replaces a level file whose last read stopped short, the file is kept as
// it is, and the user is told where. False, with the reason, when it could not be kept:
// the save must not go on then.
bool keep_unread(MEMORY& mem, const std::string& path, std::string& reason)
{
    auto it = std::find_if(mem.short_reads.begin(), mem.short_reads.end(),
                           [&path](const MEMORY::SHORT_READ& r) { return r.path == path; });
    if (it == mem.short_reads.end()) return true;
    KEPT kept;
    if (!keep_copy(path, KEPT_UNREAD, kept, reason)) return false;
    if (!kept.name.empty()) {
        // Two lines in a box; one in the log.
        const std::string what = path + (it->cut ? ": it ends at line " + NTS(it->line) +
                                                       " inside a mob record, which was not read."
                                                 : ": its reading stopped at line " + NTS(it->line) +
                                                       "; what stood after it was not read.");
        const std::string where = kept.again
                                      ? "Before saving over it: the file as it was is already kept, untouched, in " +
                                            kept.name + "."
                                      : "Before saving over it, the file was kept as it was, untouched, in " +
                                            kept.name + ".";
        tell(mem, what + " " + where);
        mem.notices.push_back(what + "\n" + where);
    }
    mem.short_reads.erase(it);
    return true;
}

// The one place a failed save is told: the log and stderr here, the reason kept for
// whoever shows it to the user.
bool failed_save(MEMORY& mem, const SAVE_FAILURE& failed)
{
    mem.save_error = failed.error;
    mem.save_left = failed.left;
    tell(mem, "cannot save " + mem.save_error + "; " + mem.save_left);
    return false;
}

BEFORE_WRITING keeping_unread(MEMORY& mem)
{
    return [&mem](const std::string& path, std::string& reason) { return keep_unread(mem, path, reason); };
}

}  // namespace

bool MEMORY::save_map(std::string path)
{
    save_error.clear();
    SAVE_FAILURE failed;
    return save_file(path, map_text(*this), keeping_unread(*this), failed) || failed_save(*this, failed);
}

bool MEMORY::save_mobs(std::string path)
{
    save_error.clear();
    SAVE_FAILURE failed;
    return save_file(path, mob_file_text(), keeping_unread(*this), failed) || failed_save(*this, failed);
}

bool MEMORY::save_level(const std::string& map_path, const std::string& mob_path)
{
    save_error.clear();
    SAVE_FAILURE failed;
    const BUILD_TEXTS texts = [this](std::string& map, std::string& mob) {
        map = map_text(*this);
        mob = mob_file_text();
    };
    LEVELTEXT wrote;
    if (!save_pair_built(map_path, mob_path, texts, keeping_unread(*this), failed, nullptr, &wrote))
        return failed_save(*this, failed);
    saved = std::move(wrote);  // the texts the files hold, as built for them
    return true;
}

std::string counted(long long n, const std::string& thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

//-----------------------------------------------------------------------------
// World scrambler
//-----------------------------------------------------------------------------

// With no background picture there is no index to draw: every map gets background 0.
// The background draw is made all the same, so a seed gives the same tiles whatever the
// number of pictures.
bool MEMORY::mem_corrupt()
{
    const int n = static_cast<int>(get_all_files_names_within_folder(background_dir_path(data_dir)).size());
    for (MAPDATA& m : map) {
        const int r = std::rand();
        m.bg = n > 0 ? r % n : 0;
        for (auto& column : m.tile) {
            for (int& t : column) {
                if (std::rand() % 3 != 0) t = 0;
                else t = std::rand() % TILE_TYPES;
            }
        }
    }
    mark_world(*this);  // every map rewritten: a writer of the world says so
    return save_map(corrupt_file_path(data_dir));
}
