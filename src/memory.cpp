#include "memory.h"

#include <SDL_image.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <streambuf>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "prog.h"

//-----------------------------------------------------------------------------
// World values and paths
//-----------------------------------------------------------------------------

int step_wrapped(int id, bool up, int first, int last)
{
    // Compared before stepping, so that INT_MAX and INT_MIN from a file wrap as well.
    if (up) return id >= last ? first : id + 1;
    return id <= first ? last : id - 1;
}

std::string level_dir_path(const std::string& data) { return data + "/level"; }
std::string map_file_path(const std::string& data) { return level_dir_path(data) + "/0"; }
std::string mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M"; }
std::string corrupt_file_path(const std::string& data) { return level_dir_path(data) + "/0.corrupt"; }
std::string unsaved_map_file_path(const std::string& data) { return level_dir_path(data) + "/0.unsaved"; }
std::string unsaved_mob_file_path(const std::string& data) { return level_dir_path(data) + "/0M.unsaved"; }
std::string background_dir_path(const std::string& data) { return data + "/background/"; }
std::string background_path(int i, const std::string& data) { return background_dir_path(data) + NTS(i) + ".bmp"; }
std::string tile_path(int n, const std::string& data) { return data + "/map/" + NTS(n) + "/0.bmp"; }
std::string sprite_path(int k, const std::string& data) { return data + "/character/" + NTS(k) + "/0.bmp"; }
std::string icon_path(const std::string& data) { return data + "/ico/ico.bmp"; }
std::string font_path(const std::string& data) { return data + "/font/0.ttf"; }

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
    if (is_full()) destack();
    add(action);
    count += 1;
}

void ACTIONMEM::topused()
{
    if (is_empty()) return;
    ACTIONNODE* node = top;
    if (node->prev) {
        node->prev->next = nullptr;
        top = node->prev;
    } else {
        bottom = nullptr;
        top = nullptr;
    }
    count -= 1;
    delete node;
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
    delete node;
}

void ACTIONMEM::reset()
{
    while (!is_empty()) destack();
}

void ACTIONMEM::destroy() { reset(); }

bool ACTIONMEM::is_empty() { return count == 0; }

bool ACTIONMEM::is_full() { return count == capacity; }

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
    tileset = 0;
    load_texture();
    load_maps();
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
        for (int n = 1; n < TILE_TYPES; ++n) {
            for (int s : {n, TILE_TYPES + n}) {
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
}

void MEMORY::change_bg(bool previous, int mapid)
{
    map[mapid].bg = step_wrapped(map[mapid].bg, !previous, 0, bg_count - 1);
}

int MEMORY::get_texID(int mapid, int x, int y) { return map[mapid].tile[x][y]; }

//-----------------------------------------------------------------------------
// Asset bank
//-----------------------------------------------------------------------------

namespace {

// Counts the pictures that gave no texture, so that one log line can say how many and
// where to start looking, instead of one line per picture.
struct MissingPictures {
    int         count = 0;  // pictures that gave no texture
    std::string first;      // path of the first of them, with SDL's reason

    void note(const std::string& path)
    {
        if (count++ == 0) first = path + " (" + SDL_GetError() + ")";
    }
};

// Surface to texture; null when there is no surface or no texture could be made.
SDL_Texture* texture_of(SDL_Renderer* renderer, SDL_Surface* surface)
{
    return surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
}

}  // namespace

void MEMORY::load_texture()
{
    if (!tex) tex = new TEXBANK;
    MissingPictures missing;

    bg_count = static_cast<int>(get_all_files_names_within_folder(background_dir_path(data_dir)).size());
    tex->bg.assign(static_cast<size_t>(bg_count), nullptr);
    for (int i = 0; i < bg_count; ++i) {
        const std::string path = background_path(i, data_dir);
        tex->bg[static_cast<size_t>(i)] = IMG_LoadTexture(renderer, path.c_str());
        if (!tex->bg[static_cast<size_t>(i)]) missing.note(path);
    }

    // One decode per tile file: the opaque texture first, then the key on the same surface.
    for (int n = 1; n < TILE_TYPES; ++n) {
        const std::string path = tile_path(n, data_dir);
        SDL_Surface* surface = IMG_Load(path.c_str());
        tex->slot[n] = texture_of(renderer, surface);
        if (surface) {
            SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, KEY_R, KEY_G, KEY_B));
            tex->slot[TILE_TYPES + n] = texture_of(renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (!tex->slot[n] || !tex->slot[TILE_TYPES + n]) missing.note(path);
    }

    for (int k = 0; k < MOB_TYPES; ++k) {
        const std::string path = sprite_path(k, data_dir);
        SDL_Surface* surface = IMG_Load(path.c_str());
        if (surface) SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, KEY_R, KEY_G, KEY_B));
        tex->slot[TEX_MOB_FIRST + k] = texture_of(renderer, surface);
        if (surface) SDL_FreeSurface(surface);
        if (!tex->slot[TEX_MOB_FIRST + k]) missing.note(path);
    }

    if (missing.count > 0 && debug)
        debug->debug("textures: " + NTS(missing.count) + " of " + NTS(bg_count + (TILE_TYPES - 1) + MOB_TYPES) +
                     " pictures could not be loaded, the first " + missing.first);
}

//-----------------------------------------------------------------------------
// Level files: reading
//-----------------------------------------------------------------------------

namespace {

// Tokens straight from the stream, a chunk at a time. The readers need only "skip blanks,
// take one character" and "skip blanks, take a decimal int"; doing it here rather than
// with operator>> keeps a failed read from storing anything and reads a full world in a
// fraction of a millisecond, while a file of any size needs only the one chunk.
class Scanner {
public:
    explicit Scanner(std::istream& in) : buf_(in ? in.rdbuf() : nullptr) {}

    // The next non-blank character; false at the end of the input.
    bool read_char(char& c)
    {
        if (!skip_blanks()) return false;
        c = *pos_++;
        return true;
    }

    // An optional sign and decimal digits after any blanks. False, with `value` untouched,
    // when there are no digits or the number lies outside the signed 32-bit range.
    bool read_int(int& value)
    {
        if (!skip_blanks()) return false;
        bool negative = false;
        if (*pos_ == '-' || *pos_ == '+') {
            negative = *pos_ == '-';
            ++pos_;
        }
        if (!is_digit(peek())) return false;
        const unsigned long long limit = negative ? 2147483648ull : 2147483647ull;
        unsigned long long n = 0;
        bool too_big = false;
        for (;;) {  // digits to the end of the chunk, then on into the next one
            const char* p = pos_;
            while (p != end_ && is_digit(*p)) {
                if (!too_big) {
                    n = n * 10 + static_cast<unsigned>(*p - '0');
                    too_big = n > limit;
                }
                ++p;
            }
            pos_ = p;
            if (p != end_ || !refill()) break;
        }
        if (too_big) return false;
        value = negative ? static_cast<int>(-static_cast<long long>(n)) : static_cast<int>(n);
        return true;
    }

private:
    static constexpr int END = -1;

    static bool is_digit(int c) { return c >= '0' && c <= '9'; }
    // The blanks of the classic locale: a file saved on Windows (CR LF) reads the same.
    static bool is_blank(int c)
    {
        return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
    }

    // The character at the read position, or END when the input is used up.
    int peek()
    {
        if (pos_ == end_ && !refill()) return END;
        return static_cast<unsigned char>(*pos_);
    }

    bool refill()
    {
        if (!buf_) return false;
        const std::streamsize got = buf_->sgetn(chunk_, sizeof chunk_);
        pos_ = chunk_;
        end_ = chunk_ + (got > 0 ? got : 0);
        if (got <= 0) buf_ = nullptr;
        return got > 0;
    }

    // False when only blanks remain.
    bool skip_blanks()
    {
        for (;;) {
            const char* p = pos_;
            while (p != end_ && is_blank(*p)) ++p;
            pos_ = p;
            if (p != end_) return true;
            if (!refill()) return false;
        }
    }

    std::streambuf* buf_;           // the stream's buffer; null once used up or failed
    char            chunk_[16384];  // what was taken from it and not yet scanned
    const char*     pos_ = chunk_;  // next character to scan
    const char*     end_ = chunk_;  // end of the valid part of chunk_
};

}  // namespace

// Every value is stored the moment it has been read whole; the first one that cannot be
// read ends the reading, so it and everything after it keep their content.
void MEMORY::read_maps(std::istream& in)
{
    Scanner scan(in);
    for (MAPDATA& m : map) {
        int value = 0;
        if (!scan.read_int(value)) return;
        m.bg = value;
        for (auto& column : m.tile) {
            for (int& t : column) {
                if (!scan.read_int(value)) return;
                t = value;
            }
        }
        char separator = 0;  // "-" in a file we wrote; whatever stands there is consumed
        if (!scan.read_char(separator)) return;
    }
}

// A record is stored only when all four numbers were read: one cut short is dropped and
// ends the reading. A map number outside 0..255 drops its record too, but its numbers were
// read fine, so reading goes on with the next record.
int MEMORY::read_mobs(std::istream& in)
{
    Scanner scan(in);
    int dropped = 0;
    char c = 0;
    while (scan.read_char(c)) {
        if (c != '(') continue;
        int id = 0, n = 0, x = 0, y = 0;
        char sep = 0;
        const bool whole = scan.read_int(id) && scan.read_char(sep) && scan.read_int(n) && scan.read_char(sep) &&
                           scan.read_int(x) && scan.read_char(sep) && scan.read_int(y);
        if (!whole) return dropped + 1;
        scan.read_char(sep);  // the closing ")"; a last record may end without one
        if (n < 0 || n >= MAP_COUNT) {
            ++dropped;
            continue;
        }
        mobs[mob_file_map(n)].push_back(MOBDATA{id, x, y});
    }
    return dropped;
}

void MEMORY::load_maps()
{
    std::ifstream in(map_file_path(data_dir), std::ios::binary);
    if (in) read_maps(in);
}

void MEMORY::load_mobs()
{
    const std::string path = mob_file_path(data_dir);
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    const int dropped = read_mobs(in);
    if (dropped > 0 && debug)
        debug->debug(path + ": " + NTS(dropped) +
                     (dropped == 1 ? " mob record" : " mob records") +
                     " dropped (cut short, unreadable or with a map number outside 0..255)");
}

//-----------------------------------------------------------------------------
// Level files: the text of the writers
//-----------------------------------------------------------------------------

namespace {

// The writers fill one buffer and cut it to length once: appending piece by piece costs
// more than the disk does. A record asks once for the room it should need and puts its
// pieces through a cursor that never writes past that room; should a record ever need
// more (its text grew, its bound did not), it is put again into twice the room, so a
// wrong bound costs time, never a cut-off or overrun record.
constexpr size_t INT_TEXT = 11;  // "-2147483648"

struct CURSOR {
    char* p;                // next byte to write
    char* end;              // end of the room
    bool  short_of_room;    // a piece did not fit; the record is put again

    void put(int v)
    {
        const std::to_chars_result r = std::to_chars(p, end, v);
        if (r.ec != std::errc()) short_of_room = true;
        else p = r.ptr;
    }
    void put(char c)
    {
        if (p == end) short_of_room = true;
        else *p++ = c;
    }
    template <size_t N> void put(const char (&text)[N])
    {
        if (static_cast<size_t>(end - p) < N - 1) {
            short_of_room = true;
            return;
        }
        std::memcpy(p, text, N - 1);
        p += N - 1;
    }
};

class TEXTBUF {
public:
    explicit TEXTBUF(size_t guess) : buf_(guess, '\0') {}

    template <class Record> void record(size_t room, Record put_pieces)
    {
        for (;;) {
            if (buf_.size() - len_ < room) buf_.resize(std::max(2 * buf_.size(), len_ + room));
            CURSOR c{buf_.data() + len_, buf_.data() + len_ + room, false};
            put_pieces(c);
            if (!c.short_of_room) {
                len_ = static_cast<size_t>(c.p - buf_.data());
                return;
            }
            room *= 2;
        }
    }
    std::string take()
    {
        buf_.resize(len_);
        return std::move(buf_);
    }

private:
    std::string buf_;      // the text so far, then spare room
    size_t      len_ = 0;  // bytes of buf_ that are text
};

// The room of one record: every number at its longest, with its line end or separator.
constexpr size_t MAP_RECORD_ROOM = (1 + MAP_COLS * MAP_ROWS) * (INT_TEXT + 1) + sizeof "-\n";
constexpr size_t MOB_RECORD_ROOM = sizeof "pnj(,,,);\n" + 4 * INT_TEXT;
constexpr size_t MOB_LINE_GUESS  = sizeof "pnj(0,0,0,0);\n";

std::string map_text(const MEMORY& mem)
{
    TEXTBUF out(MAP_COUNT * MAP_RECORD_ROOM);
    for (const MAPDATA& m : mem.map) {
        out.record(MAP_RECORD_ROOM, [&m](CURSOR& c) {
            c.put(m.bg);
            c.put('\n');
            for (const auto& column : m.tile) {
                for (int t : column) {
                    c.put(t);
                    c.put('\n');
                }
            }
            c.put("-\n");
        });
    }
    return out.take();
}

// By map number 0..255, the mob file's own numbering (16 × row + column).
std::string mob_text(const MEMORY& mem)
{
    size_t count = 0;
    for (const auto& list : mem.mobs) count += list.size();
    TEXTBUF out(count * MOB_LINE_GUESS);
    for (int i = 0; i < MAP_COUNT; ++i) {
        for (const MOBDATA& mob : mem.mobs[mob_file_map(i)]) {
            out.record(MOB_RECORD_ROOM, [&mob, i](CURSOR& c) {
                c.put("pnj(");
                c.put(mob.id);
                c.put(',');
                c.put(i);
                c.put(',');
                c.put(mob.x);
                c.put(',');
                c.put(mob.y);
                c.put(");\n");
            });
        }
    }
    return out.take();
}

}  // namespace

//-----------------------------------------------------------------------------
// Level files: the safe writer
//-----------------------------------------------------------------------------

namespace {

// What a save needs from the system, in one place: everything else here is portable.
namespace platform {

#ifndef _WIN32
struct FILEMODE {
    bool   existed = false;  // the target was there before the save
    mode_t mode    = 0;      // its permission bits, for the file that replaces it
};

// The target's permissions, or why it cannot be written: a read-only level stays as it
// is, as it would with a write in place.
bool inspect_target(const std::string& target, FILEMODE& out, std::string& reason)
{
    struct stat st;
    out.existed = stat(target.c_str(), &st) == 0;
    if (!out.existed) return true;
    out.mode = st.st_mode & 07777;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0) return true;
    reason = std::string("the file cannot be written: ") + std::strerror(errno);
    return false;
}

std::FILE* create_temp(const std::string& temp, const FILEMODE& mode)
{
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f && mode.existed) fchmod(fileno(f), mode.mode);
    return f;
}

bool sync_file(std::FILE* f) { return fsync(fileno(f)) == 0; }

// After the rename the folder entry must reach the disk too, or a power cut may undo it.
void sync_folder_of(const std::string& file)
{
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = open(folder.c_str(), O_RDONLY);
    if (fd < 0) return;
    fsync(fd);  // not every file system can; the file itself is already on disk
    close(fd);
}
#else
struct FILEMODE {};

bool inspect_target(const std::string&, FILEMODE&, std::string&) { return true; }
// Text mode: CR LF line ends there.
std::FILE* create_temp(const std::string& temp, const FILEMODE&) { return std::fopen(temp.c_str(), "w"); }
bool sync_file(std::FILE* f) { return _commit(_fileno(f)) == 0; }
void sync_folder_of(const std::string&) {}
#endif

}  // namespace platform

// A level that is a link is written where the link points, so the game that reads the
// linked file sees the save.
std::string resolve_target(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    const fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

// Every byte of `text` into `temp`, on disk; false with the reason otherwise.
bool write_temp(const std::string& temp, const std::string& text, const platform::FILEMODE& mode,
                std::string& reason)
{
    std::FILE* f = platform::create_temp(temp, mode);
    if (!f) {
        reason = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
        reason = "writing " + temp + " failed: " + std::strerror(errno);
    else if (!platform::sync_file(f))
        reason = "flushing " + temp + " failed: " + std::strerror(errno);
    if (std::fclose(f) != 0 && reason.empty()) reason = "closing " + temp + " failed: " + std::strerror(errno);
    return reason.empty();
}

bool commit_temp(const std::string& temp, const std::string& target, std::string& reason)
{
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        reason = "renaming " + temp + " over it failed: " + ec.message();
        return false;
    }
    platform::sync_folder_of(target);
    return true;
}

// Writing in place would truncate the user's level first, so a full disk or a crash
// half-way would cost it. The text goes to a temporary file beside the target (the same
// file system, so the rename cannot degrade into a copy) and replaces it only once every
// byte is on disk. False with the reason when the old file had to stay.
bool replace_file(const std::string& path, const std::string& text, std::string& reason)
{
    const std::string target = resolve_target(path);
    const std::string temp = target + ".tmp";
    platform::FILEMODE mode;
    if (!platform::inspect_target(target, mode, reason)) return false;
    if (write_temp(temp, text, mode, reason) && commit_temp(temp, target, reason)) return true;
    std::remove(temp.c_str());
    return false;
}

}  // namespace

LEVELTEXT MEMORY::level_text() const { return LEVELTEXT{map_text(*this), mob_text(*this)}; }

void MEMORY::write_maps(std::ostream& out) const
{
    const std::string text = map_text(*this);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void MEMORY::write_mobs(std::ostream& out) const
{
    const std::string text = mob_text(*this);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The one place a failed save is told: the log and stderr here, the reason kept for
// whoever shows it to the user.
static bool save_text(MEMORY& mem, const std::string& path, const std::string& text)
{
    mem.save_error.clear();
    if (replace_file(path, text, mem.save_error)) return true;
    const std::string line = "cannot save " + path + ": " + mem.save_error + "; whatever stood there is unchanged";
    std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
    if (mem.debug) mem.debug->debug(line);
    return false;
}

bool MEMORY::save_map(std::string path) { return save_text(*this, path, map_text(*this)); }

bool MEMORY::save_mobs(std::string path) { return save_text(*this, path, mob_text(*this)); }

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
    return save_map(corrupt_file_path(data_dir));
}
