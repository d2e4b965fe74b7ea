// memory — the world store: the 256 maps, their mob lists, the texture bank, the two
// level files, the undo history and the world scrambler.
//
// Everything here except the texture bank works without a window, so the file formats
// and the world logic are tested on their own. The readers are tolerant (line breaks are
// only white space; a value that cannot be read, and everything after it, is left as it
// was) and the writers never destroy the old file: they write a temporary file beside it
// and rename it over the target only once every byte is written. Nor do they destroy
// what a reader could not read: the first save over a file read short keeps it first.
// The loaders take only regular files, never wait on one, and never throw: what went
// wrong is told, one line to the debug log and stderr, and kept for the shell.
//
// Index
//   World records
//   Texture bank
//   Undo history: at most 64 steps, newest at top, oldest dropped when full
//   The world: LEVELTEXT, SAVEDTEXT, MEMORY, the map file's lines
#pragma once

#include <SDL.h>

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "data_paths.h"  // where the files live, DATA_DIR
#include "kept_copy.h"   // the copies a save keeps beside a level file
#include "level_read.h"  // the one way a level file is read, which the tools use as the loaders do
#include "level_records.h"  // LEVEL_READ_REPORT

class DEBUG;

//-----------------------------------------------------------------------------
// World records
//-----------------------------------------------------------------------------

constexpr int MAP_COUNT  = 256;  // maps in the 16 × 16 world grid
constexpr int MAP_COLS   = 20;   // tile columns of a map
constexpr int MAP_ROWS   = 15;   // tile rows of a map
constexpr int TILE_TYPES = 61;   // tile ids 0..60, 0 the empty tile
constexpr int MOB_TYPES  = 11;   // mob types 0..10
constexpr int GRID_SIDE  = 16;   // maps per column and per row of the world grid
constexpr int TILE_PX    = 32;   // side of a tile, map pixels: a map is 640 × 480 of them
constexpr int MOB_BOX    = 32;   // side of a mob's box, map pixels
constexpr int MAP_PX_W   = MAP_COLS * TILE_PX;  // 640: a map's width, map pixels
constexpr int MAP_PX_H   = MAP_ROWS * TILE_PX;  // 480: a map's height, map pixels

// The world grid: column X = mapid / 16, row Y = mapid % 16, as the arrow keys walk it
// and the panel names it.
inline int grid_column(int mapid) { return mapid / GRID_SIDE; }
inline int grid_row(int mapid) { return mapid % GRID_SIDE; }
inline int grid_mapid(int column, int row) { return column * GRID_SIDE + row; }

// The mob file numbers a map 16 × row + column, the world 16 × column + row: the same
// transposition takes either number to the other.
inline int mob_file_map(int n) { return (n % GRID_SIDE) * GRID_SIDE + n / GRID_SIDE; }

// One step of an id through first..last: up past last gives first, down past first gives
// last. An id outside the range (a value read from a file) steps by one toward it, or
// wraps when the step leaves the range on the far side; it never overflows.
int step_wrapped(int id, bool up, int first, int last);

struct MOBDATA {
    int id;  // mob type 0..10 (selects the sprite)
    int x;   // left edge of the 32 × 32 box, map pixels (window pixels / 1.25)
    int y;   // top edge, map pixels
};

struct MAPDATA {
    int tile[MAP_COLS][MAP_ROWS];  // tile ids, column-major: flat position x × 15 + y
    int bg;                        // background index; a picture when 0..bg_count − 1
};

// The same background and tiles: the same text in the map file.
inline bool same_map_data(const MAPDATA& a, const MAPDATA& b)
{
    if (a.bg != b.bg) return false;
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y)
            if (a.tile[x][y] != b.tile[x][y]) return false;
    return true;
}

// One line to the store's debug log and to stderr (unless it is quiet): what the user is
// told about their files.
class MEMORY;
void tell(const MEMORY& mem, const std::string& line);

// "1 line", "2 lines": a count and its thing, in the plural but for one.
std::string counted(long long n, const std::string& thing);

// What the world's writers changed: the marks every view of the world reads.
#include "world_marks.h"

//-----------------------------------------------------------------------------
// Texture bank
//-----------------------------------------------------------------------------

constexpr int TEX_SLOTS       = 133;  // 0..60 opaque tiles, 61..121 keyed tiles, 122..132 mobs
constexpr int TEX_MOB_FIRST   = 122;  // sprite of mob type k is slot 122 + k
constexpr Uint8 KEY_R = 125, KEY_G = 25, KEY_B = 125;  // colour key of every keyed picture

// The two tile sets, as MEMORY::tileset and the bank's first index name them.
constexpr int TILESET_OPAQUE = 0;  // tiles drawn whole
constexpr int TILESET_KEYED  = 1;  // tiles with the key colour left out

// A picture that cannot be loaded is drawn as a placeholder of its own: a checker of 4 × 4
// squares in its kind's colour and dark grey, with its number in black on white in the
// middle, at the size the picture is drawn at (a tile's and a sprite's 32 × 32, a map's
// 640 × 480 for a background). No default picture has these colours in squares, and the
// empty tile draws nothing, so it is told apart from both at a glance.
struct PLACEHOLDER_COLOUR {
    Uint8 r, g, b;
};
constexpr PLACEHOLDER_COLOUR PLACEHOLDER_TILE   = {255, 200, 0};    // tiles, both sets
constexpr PLACEHOLDER_COLOUR PLACEHOLDER_SPRITE = {0, 220, 255};    // mob sprites
constexpr PLACEHOLDER_COLOUR PLACEHOLDER_BG     = {255, 110, 0};    // backgrounds
constexpr PLACEHOLDER_COLOUR PLACEHOLDER_DARK   = {40, 40, 40};     // the other squares of all three
constexpr int PLACEHOLDER_SQUARES = 4;  // squares across and down
// The highest background index drawn as bg_absent when it names no picture; a higher one
// draws nothing (the views keep a scaled copy per index, and no world has that many).
constexpr int BG_ABSENT_DRAWN_MAX = 65535;

// A picture that was drawn as a placeholder: its path and why it could not be loaded.
struct MISSING_PICTURE {
    std::string path;    // as the bank named it: "data/map/5/0.bmp"
    std::string reason;  // SDL's own words
};

struct TEXBANK {
    SDL_Texture*              slot[TEX_SLOTS] = {};  // tile t of set s at s × 61 + t; slots 0, 61 empty
    std::vector<SDL_Texture*> bg;                    // background i at position i; bg_count entries
    bool                      placeholder[TEX_SLOTS] = {};  // true where the slot holds a placeholder
    std::vector<char>         bg_placeholder;        // per entry of bg: 1 where it is a placeholder
    std::vector<MISSING_PICTURE> missing;            // the pictures drawn as placeholders, in load order
    SDL_Texture*              bg_absent = nullptr;   // the placeholder of an index with no picture file
                                                     // behind it (none at or past bg_count): no number
    // A background picture is decoded when it is first asked for, not at start: entry i
    // stays null with bg_pending[i] set until then, and decode_background(i) fills it (the
    // picture or its placeholder, listed in missing and told as at start). Null
    // decode_background: bg holds what it holds.
    std::vector<char>         bg_pending;            // per entry of bg: 1 until decoded
    std::function<void(int)>  decode_background;     // set by MEMORY::load_texture
    void need_background(int b) const {
        if (b < 0 || static_cast<size_t>(b) >= bg_pending.size() || !bg_pending[static_cast<size_t>(b)]) return;
        if (decode_background) decode_background(b);
    }

    // Lookups that never read outside the bank: an id that names no picture gives null,
    // which the drawing code treats like the empty tile.
    // The slot of a tile or a sprite; meaningful for ids that tile() and sprite() accept.
    static int tile_slot(int set, int id) { return set * TILE_TYPES + id; }
    static int sprite_slot(int id) { return TEX_MOB_FIRST + id; }
    SDL_Texture* tile(int set, int id) const {
        if (set != TILESET_OPAQUE && set != TILESET_KEYED) return nullptr;
        if (id < 0 || id >= TILE_TYPES) return nullptr;
        return slot[tile_slot(set, id)];
    }
    SDL_Texture* sprite(int id) const {
        if (id < 0 || id >= MOB_TYPES) return nullptr;
        return slot[sprite_slot(id)];
    }
    // A background index with no entry (negative, or at or past the count) gives
    // bg_absent, up to BG_ABSENT_DRAWN_MAX; past that, a value no world uses, null.
    SDL_Texture* background(int b) const {
        need_background(b);
        if (b >= 0 && b < static_cast<int>(bg.size())) return bg[static_cast<size_t>(b)];
        return b <= BG_ABSENT_DRAWN_MAX ? bg_absent : nullptr;
    }

    // Whether what the game would show is missing: an id of the range whose picture could
    // not be loaded (a placeholder, or nothing at all), or, for a background, an index that
    // names no picture. Ids outside the ranges are the world's fault, not a picture's: a
    // tile or sprite outside them is not missing here.
    bool tile_missing(int id) const {
        if (id <= 0 || id >= TILE_TYPES) return false;
        for (int set : {TILESET_OPAQUE, TILESET_KEYED})
            if (!slot[tile_slot(set, id)] || placeholder[tile_slot(set, id)]) return true;
        return false;
    }
    bool sprite_missing(int id) const {
        if (id < 0 || id >= MOB_TYPES) return false;
        return !slot[sprite_slot(id)] || placeholder[sprite_slot(id)];
    }
    bool background_missing(int b) const {
        need_background(b);
        if (b < 0 || b >= static_cast<int>(bg.size()) || !bg[static_cast<size_t>(b)]) return true;
        return static_cast<size_t>(b) < bg_placeholder.size() && bg_placeholder[static_cast<size_t>(b)];
    }
};

//-----------------------------------------------------------------------------
// Undo history: at most 64 steps, newest at top, oldest dropped when full
//-----------------------------------------------------------------------------

// A step is one record: a cell the brush changed, or the first cell of an edit of many
// (a fill, a rectangle, a paste, a clear), whose other cells and, for a map pasted with
// its background and mobs, those as they were, hang from the record as its group. Steps
// that were undone wait on a second stack, `undone`, for a redo, until the next edit.

struct ACTION {
    int x;      // tile column 0..19
    int y;      // tile row 0..14
    int mapid;  // map of the change, 0..255
    int tile;   // what the cell held before the change

    void set(int x, int y, int mapid, int tile);
};

// The rest of a step of many cells.
struct ACTIONGROUP {
    std::vector<ACTION>  cells;              // the step's other cells, in the order they changed
    bool                 whole_map = false;  // bg and mobs of `mapid` belong to the step
    int                  mapid     = 0;      // map whose bg and mobs they are, 0..255
    int                  bg        = 0;      // its background index before the step
    std::vector<MOBDATA> mobs;               // its mob list on the other side of the step
    std::vector<MOBDATA> mobs_left;          // the list the step last left there, to tell the mobs edited since
};

struct ACTIONNODE {
    int x, y, mapid, tile;          // the record, as in ACTION
    ACTIONNODE* prev;               // next older node; null for the oldest
    ACTIONNODE* next;               // next newer node; null for the newest
    ACTIONGROUP* group = nullptr;   // the rest of a step of many cells; owned; null for one cell
};

class ACTIONMEM {
public:
    DEBUG*      debug    = nullptr;  // borrowed; the history writes nothing to it
    ACTIONNODE* bottom   = nullptr;  // oldest record; null when empty
    ACTIONNODE* top      = nullptr;  // newest record; null when empty
    int         count    = 0;        // records held, 0..capacity
    int         capacity = 64;       // bound of the history
    ACTIONNODE* undone   = nullptr;  // the last step undone, linked to earlier ones by prev
    int         undone_count = 0;    // steps waiting for a redo, 0..capacity

    void create(DEBUG* debug);
    void add(const ACTION& action);      // links a copy as newest; leaves count to stackup
    void stackup(const ACTION& action);  // push; drops the oldest when full, and the redos
    // A step of many cells: `group` (owned from now on; may be null) hangs from the record.
    void stackup(const ACTION& action, ACTIONGROUP* group);
    void topused();                      // removes the newest
    void destack();                      // removes the oldest
    void reset();                        // removes all, oldest first, and the redos
    void destroy();                      // as reset; at shutdown
    bool is_empty();
    bool is_full();

    // Moving whole steps between the two stacks, for undo and redo; the node is handed
    // over as it is, group and all. Null when the stack is empty.
    ACTIONNODE* take_top();              // unlinks the newest record
    void        put_top(ACTIONNODE* n);  // links n as newest (dropping the oldest when full)
    ACTIONNODE* take_undone();
    void        put_undone(ACTIONNODE* n);
    void        drop_undone();           // the next edit makes the undone steps unreachable
};

//-----------------------------------------------------------------------------
// The world
//-----------------------------------------------------------------------------

// The two texts a save writes, byte for byte: comparing them is the exact test of whether
// a save would change anything, whichever edit made the difference.
struct LEVELTEXT {
    std::string map;  // the map file
    std::string mob;  // the mob file

    bool operator==(const LEVELTEXT& o) const { return map == o.map && mob == o.mob; }
    bool operator!=(const LEVELTEXT& o) const { return !(*this == o); }
};

// MEMORY::saved: the text with a count of the times it was set, so that what is worked out
// from it (the overview's unsaved marks) learns of a new one without comparing the texts.
struct SAVEDTEXT : LEVELTEXT {
    Uint64 serial = 0;  // assignments so far; grows by one with each

    SAVEDTEXT& operator=(const LEVELTEXT& t)
    {
        LEVELTEXT::operator=(t);
        ++serial;
        return *this;
    }
    SAVEDTEXT& operator=(LEVELTEXT&& t)
    {
        LEVELTEXT::operator=(static_cast<LEVELTEXT&&>(t));
        ++serial;
        return *this;
    }
};

class MEMORY {
public:
    SDL_Renderer*        renderer = nullptr;  // textures are made with it; borrowed
    DEBUG*               debug    = nullptr;  // borrowed; null in the scrambler run
    TEXBANK*             tex      = nullptr;  // owned; made by init_mem, freed by unload
    MAPDATA              map[MAP_COUNT];      // the maps by mapid (16 × column + row)
    std::vector<MOBDATA> mobs[MAP_COUNT];     // one list per mapid, insertion order
    ACTIONMEM*           actions  = nullptr;  // owned undo history
    int                  bg_count = 0;        // number of background pictures
    int                  tileset  = TILESET_OPAQUE;  // TILESET_OPAQUE or TILESET_KEYED
    std::string          data_dir = DATA_DIR; // folder of the pictures and level files
    std::string          save_error;          // the file and the reason of the last failed save; empty after a good one
    std::string          save_left;           // after a failed save, what the files are now: "<map> and <mob> are as they were", ...
    bool                 quiet    = false;    // true: its lines go to the debug log only; a tool reports on its own
    std::string          load_error;          // the file and the reason of the last load that could not read its file
    std::vector<std::string> notices;         // what the user must be told on screen, oldest first; the shell shows and clears them
    SAVEDTEXT            saved;               // the writers' text of the world as last read or saved
    WORLDMARKS           marks;               // what its writers changed (world_marks.h); every writer marks

    // A level file whose last read stopped before its end: what the reader never looked at
    // would be lost to the next save over it, so that save keeps the file first.
    struct SHORT_READ {
        std::string path;  // the file, as the loader named it
        int         line;  // line where reading stopped
        bool        cut    = false;  // the file ends there inside a mob record, which was dropped
    };
    std::vector<SHORT_READ> short_reads;  // one entry per such file; dropped once it is kept
    int                  maps_read = 0;       // maps the last load_maps took whole from the file, 0..256:
                                              // at 256 the maps are the file's alone, whatever they held

    MEMORY();  // all maps zero: empty tiles, background 0; no mobs
    ~MEMORY();

    void init_mem(SDL_Renderer* renderer, DEBUG* debug);
    void unload();

    void clear(int mapid);
    void change_bg(bool previous, int mapid);
    int  get_texID(int mapid, int x, int y);

    // Asset bank: fills tex from the pictures below data_dir and sets bg_count. A picture
    // that cannot be loaded gets a placeholder (PLACEHOLDER_*), is listed in tex->missing
    // and told, one line each naming the file and SDL's reason. The backgrounds AT_ONCE
    // (tex->missing complete on return, as `tirna check` reads it), or WHEN_DRAWN: each
    // decoded by the first background() or background_missing() that names it (the
    // editor's start), a file that cannot be opened still at once.
    enum class BACKGROUNDS { AT_ONCE, WHEN_DRAWN };
    void load_texture(BACKGROUNDS when = BACKGROUNDS::AT_ONCE);
    // Background i's picture, decoded into tex (or its placeholder, listed and told as
    // load_texture tells one); nothing when it is not pending. `at_start`: called by
    // load_texture, whose one debug line covers it; later, the debug log gets a line of its own.
    void decode_background(int i, bool at_start);
    // After the maps are read: each background index they use that has no picture file
    // behind it (negative, or at or past bg_count; drawn as tex->bg_absent) is listed in
    // tex->missing and told like a picture that cannot be loaded, once per index.
    void tell_backgrounds_without_pictures();

    // Level files at map_file_path(data_dir) and mob_file_path(data_dir). False, with
    // load_error, when the file could not be opened or read: missing, not a regular file
    // (a folder, a fifo: refused without waiting on it), or a read that failed part-way,
    // after which what was read stays read. They never throw. Every failure but a plain
    // missing file (no level yet) is told at once, one line to the debug log and stderr;
    // so is a read that stopped short (the line, and what stood after it).
    bool load_maps();
    bool load_mobs();
    // Writers (level_save); true when the file was replaced whole. On failure the old file
    // stays, save_error says why, save_left what the files are now (read back, not
    // assumed), and one line naming the file and the reason goes to the debug log and
    // stderr. A file in short_reads is kept first (keep_copy, KEPT_UNREAD), with a notice;
    // if it cannot be kept, nothing is saved.
    bool save_map(std::string path);
    bool save_mobs(std::string path);
    // Both level files as one save, safe with other processes saving the same pair: the
    // folder is made if missing, both temporary files are written and on disk before
    // either is renamed, and the two renames of one save never interleave with another's.
    // True only when both files were replaced; a kill between the renames is finished at
    // the next start (finish_killed_saves). Each text is built once: what a save that went
    // through wrote becomes `saved`, the world as the files now hold it.
    bool save_level(const std::string& map_path, const std::string& mob_path);

    // The same formats on streams, for the loaders above, the tests, the fuzzers and the
    // checker. A number beyond the signed 32-bit range is as unreadable as text: reading
    // stops there. With `report`, it says where every value stood and what the reader met
    // (LEVEL_READ_REPORT); what is read into the world is the same.
    // True when all 256 maps were read.
    bool read_maps(std::istream& in, LEVEL_READ_REPORT* report = nullptr);
    // Returns how many records were dropped: one cut short (which ends the reading) and
    // each whose map number lies outside 0..255 (reading goes on after those).
    int  read_mobs(std::istream& in, LEVEL_READ_REPORT* report = nullptr);
    void write_maps(std::ostream& out) const;
    void write_mobs(std::ostream& out) const;

    // Unsaved changes. `saved` is set where the level files are read or written (init_mem,
    // save_level, the shell's reload), from the world as it then is: a file written by
    // hand (CR LF, leading zeros, cut short) is what the user has, not a change of theirs.
    // The mob text of a world of MOB_TEXT_SHARED_FROM mobs and more is built by several
    // threads at once, each a run of its records: below that, starting them costs more
    // than it saves.
    static constexpr size_t MOB_TEXT_SHARED_FROM = 100000;
    LEVELTEXT level_text() const;                         // what a save would write now
    // The mob file's text as level_text builds it, each line ended by `line_end` (as
    // mob_text takes it).
    std::string mob_file_text(std::string_view line_end = LEVEL_LINE_END) const;
    bool      unsaved() const { return level_text() != saved; }

    // World scrambler: random world into corrupt_file_path(data_dir). True when written. With
    // no background picture every map gets background 0 (the draw is still made).
    bool mem_corrupt();
};

// One map's block of the map file: its background, its 300 tiles, the separator "-",
// one per line. Line numbers count from 1.
constexpr int MAP_BLOCK_LINES = 1 + MAP_COLS * MAP_ROWS + 1;  // 302

// Map file line of map m's background: m × 302 + 1.
inline int map_file_bg_line(int mapid) { return mapid * MAP_BLOCK_LINES + 1; }
// Map file line of tile (x, y) of map m: m × 302 + x × 15 + y + 2.
inline int map_file_line(int mapid, int x, int y) { return mapid * MAP_BLOCK_LINES + x * MAP_ROWS + y + 2; }
