#include "memory.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <istream>
#include <ostream>
#include <streambuf>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "level_save.h"
#include "file_kind.h"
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
        tex->slot[TILESET_OPAQUE * TILE_TYPES + n] = texture_of(renderer, surface);
        if (surface) {
            SDL_SetColorKey(surface, SDL_TRUE, SDL_MapRGB(surface->format, KEY_R, KEY_G, KEY_B));
            tex->slot[TILESET_KEYED * TILE_TYPES + n] = texture_of(renderer, surface);
            SDL_FreeSurface(surface);
        }
        if (!tex->slot[TILESET_OPAQUE * TILE_TYPES + n] || !tex->slot[TILESET_KEYED * TILE_TYPES + n]) missing.note(path);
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

constexpr size_t REPORT_TEXT    = 40;  // characters of a stray or unreadable text a report keeps
constexpr size_t MOB_LINE_GUESS = sizeof "pnj(0,0,0,0);\n";  // a mob record at about its shortest, for room made ahead

// Tokens straight from the stream, a chunk at a time. The readers need only "skip blanks,
// take one character" and "skip blanks, take a decimal int"; doing it here rather than
// with operator>> keeps a failed read from storing anything and reads a full world in a
// fraction of a millisecond, while a file of any size needs only the one chunk.
//
// TRACK adds what a read report needs: line numbers, the text of a value that could not
// be read, and a look at the rest of the file once reading stops. The editor's own loads
// use the plain scanner, which compiles to the same loops as before there were reports.
template <bool TRACK>
class Scanner {
public:
    explicit Scanner(std::istream& in) : buf_(in ? in.rdbuf() : nullptr) {}

    // The next non-blank character; false at the end of the input.
    bool read_char(char& c)
    {
        if constexpr (TRACK) forget_failed();
        if (!skip_blanks()) return false;
        if constexpr (TRACK) token_line_ = line_;
        c = *pos_++;
        return true;
    }

    // An optional sign and decimal digits after any blanks. False, with `value` untouched,
    // when there are no digits or the number lies outside the signed 32-bit range.
    bool read_int(int& value)
    {
        if constexpr (TRACK) forget_failed();
        if (!skip_blanks()) return false;
        if constexpr (TRACK) token_line_ = line_;
        bool negative = false;
        if (*pos_ == '-' || *pos_ == '+') {
            negative = *pos_ == '-';
            ++pos_;
            if constexpr (TRACK) failed_ += negative ? '-' : '+';
        }
        if (!is_digit(peek())) {
            if constexpr (TRACK) take_rest_of_token();
            return false;
        }
        // The digits are copied for a report only when the number fails or its chunk ends
        // under it: a number read fine costs a report nothing but its line.
        [[maybe_unused]] const char* digits = pos_;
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
            if (p != end_) break;
            if constexpr (TRACK) keep_text(digits, p);
            if (!refill()) break;
            if constexpr (TRACK) digits = pos_;
        }
        if (too_big) {
            if constexpr (TRACK) {
                if (pos_ != end_) keep_text(digits, pos_);  // at the end, refill kept them already
                take_rest_of_token();
            }
            return false;
        }
        value = negative ? static_cast<int>(-static_cast<long long>(n)) : static_cast<int>(n);
        if constexpr (TRACK) forget_failed();  // kept only for a number that failed
        return true;
    }

    // What a report asks of the scanner; only the tracking scanner has it.

    // Line of the last character or number taken, or of the text a failed read met.
    int token_line() const { return token_line_; }
    // The text of the number that could not be read; empty when the input had ended.
    const std::string& failed_text() const { return failed_; }
    // True when text follows the last character taken without a blank in between.
    bool glued() { return peek() != END && !is_blank(peek()); }
    // Line of the next non-blank character; 0 when only blanks remain. Takes nothing.
    int next_line()
    {
        if (!skip_blanks()) return 0;
        return line_;
    }

    // Reads the rest of the input without taking values from it. Returns the number of
    // lines of the whole input; counts in `opens` every "(" met on the way.
    int drain(int& opens)
    {
        for (;;) {
            for (const char* p = pos_; p != end_; ++p) {
                if (*p == '\n') ++line_;
                else if (*p == '(') ++opens;
            }
            if (pos_ != end_) last_ = end_[-1];
            pos_ = end_;
            if (!refill()) break;
        }
        return last_ == '\n' ? line_ - 1 : line_;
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
            if constexpr (TRACK) {
                // In locals: a store into a member through the loop could alias the chunk's
                // bounds, which would then be loaded afresh at every character.
                const char* const end = end_;
                int line = line_;
                while (p != end && is_blank(*p)) line += *p++ == '\n';
                line_ = line;
                if (p != pos_) last_ = p[-1];
            } else {
                while (p != end_ && is_blank(*p)) ++p;
            }
            pos_ = p;
            if (p != end_) {
                if constexpr (TRACK) last_ = 0;  // a non-blank follows: not a line end
                return true;
            }
            if (!refill()) return false;
        }
    }

    // Only a failed number leaves text: the test keeps a store into a string, which could
    // alias the chunk's bounds, off the path of every value read fine.
    void forget_failed()
    {
        if (!failed_.empty()) failed_.clear();
    }

    // [from, to) of the current chunk onto the text of a failing number, up to its cut.
    void keep_text(const char* from, const char* to)
    {
        const size_t room = REPORT_TEXT - std::min(failed_.size(), REPORT_TEXT);
        failed_.append(from, std::min(static_cast<size_t>(to - from), room));
    }

    // A report shows the whole unreadable text, "12ab" rather than "12".
    void take_rest_of_token()
    {
        int c = peek();
        while (c != END && !is_blank(c)) {
            if (failed_.size() < REPORT_TEXT) failed_ += static_cast<char>(c);
            ++pos_;
            c = peek();
        }
    }

    std::streambuf* buf_;           // the stream's buffer; null once used up or failed
    char            chunk_[16384];  // what was taken from it and not yet scanned
    const char*     pos_ = chunk_;  // next character to scan
    const char*     end_ = chunk_;  // end of the valid part of chunk_
    // TRACK only
    int         line_       = 1;     // line of the read position
    int         token_line_ = 0;     // line of the last token, or of the failed one
    char        last_       = '\n';  // last character taken: was the input's end a line end?
    std::string failed_;             // text of the number being read, kept when it fails
};

// Each read fills its report afresh; only what the caller asked for stays.
void start_report(LEVEL_READ_REPORT& r)
{
    const bool stop_only = r.stop_only;
    r = LEVEL_READ_REPORT{};
    r.stop_only = stop_only;
}

// Where reading stopped, and the lines of the rest of the file.
template <class SCAN>
void report_stop(SCAN& scan, LEVEL_READ_REPORT& r, bool stopped)
{
    r.stop_text = stopped ? scan.failed_text() : std::string();
    const int stop = scan.token_line();
    r.lines = scan.drain(r.unread_records);
    if (!stopped) return;
    // A file that ended too early stopped on its last line.
    r.stop_line = r.stop_text.empty() ? std::max(r.lines, 1) : stop;
    r.lines_after_stop = std::max(r.lines - r.stop_line, 0);
}

// Every value is stored the moment it has been read whole; the first one that cannot be
// read ends the reading, so it and everything after it keep their content. True when all
// 256 maps were read.
template <bool TRACK>
bool read_maps_from(MAPDATA (&map)[MAP_COUNT], std::istream& in, LEVEL_READ_REPORT* report)
{
    Scanner<TRACK> scan(in);
    LEVEL_READ_REPORT* r = report;
    if constexpr (TRACK) {
        start_report(*r);
        if (!r->stop_only) r->value_line.reserve(MAP_COUNT * MAP_BLOCK_LINES);
    }
    // The value just read stood on the line the scanner names.
    auto stored = [&]() {
        if constexpr (TRACK) {
            if (!r->stop_only) r->value_line.push_back(scan.token_line());
            ++r->map_values;
        }
    };
    auto stop = [&]() {
        if constexpr (TRACK) report_stop(scan, *r, true);
        return false;
    };
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        MAPDATA& m = map[mapid];
        int value = 0;
        if (!scan.read_int(value)) return stop();
        m.bg = value;
        stored();
        for (auto& column : m.tile) {
            for (int& t : column) {
                if (!scan.read_int(value)) return stop();
                t = value;
                stored();
            }
        }
        char separator = 0;  // "-" in a file we wrote; whatever stands there is consumed
        if (!scan.read_char(separator)) return stop();
        if constexpr (TRACK) {
            stored();
            const bool glued = scan.glued();
            if (separator != '-' || glued) r->separators.push_back({scan.token_line(), mapid, separator, glued});
            ++r->maps;
            r->map_values = 0;
        }
    }
    if constexpr (TRACK) {
        r->trailing_line = scan.next_line();
        int opens = 0;
        r->lines = scan.drain(opens);
    }
    return true;
}

// Text the mob reader skips, held until it is known whether it was the keyword of the
// next record, which is not stray. The last three characters wait apart, so that the
// keyword of every record costs no trip through the list.
struct SKIPPED {
    using CHAR = std::pair<int, char>;  // line and character
    std::vector<CHAR> chars;            // skipped, older than the last three
    CHAR              last[3];          // the last ones skipped, oldest first
    int               waiting = 0;      // of last, 0..3

    void add(int line, char c)
    {
        if (waiting == 3) {
            chars.push_back(last[0]);
            last[0] = last[1];
            last[1] = last[2];
            waiting = 2;
        }
        last[waiting++] = {line, c};
    }
    void flush(std::vector<LEVEL_READ_REPORT::STRAY>& stray)
    {
        chars.insert(chars.end(), last, last + waiting);
        waiting = 0;
        for (const auto& [line, c] : chars) {
            if (stray.empty() || stray.back().line != line) stray.push_back({line, std::string()});
            if (stray.back().text.size() < REPORT_TEXT) stray.back().text += c;
        }
        chars.clear();
    }
    // Before a "(": the writer's keyword right before it is no stray text.
    void open(std::vector<LEVEL_READ_REPORT::STRAY>& stray)
    {
        if (waiting == 3 && last[0].second == 'p' && last[1].second == 'n' && last[2].second == 'j') waiting = 0;
        if (waiting > 0 || !chars.empty()) flush(stray);
    }
};

// A record is stored only when all four numbers were read: one cut short is dropped and
// ends the reading. A map number outside 0..255 drops its record too, but its numbers were
// read fine, so reading goes on with the next record.
template <bool TRACK>
int read_mobs_from(std::vector<MOBDATA> (&mobs)[MAP_COUNT], std::istream& in, LEVEL_READ_REPORT* report)
{
    Scanner<TRACK> scan(in);
    LEVEL_READ_REPORT* r = report;
    SKIPPED skipped;
    bool after_record = false;  // the ";" that closes a record is no stray text
    if constexpr (TRACK) {
        start_report(*r);
        // Room for a record every shortest line of what the stream has at hand (a text
        // read whole has all of it): the list is not grown and copied record by record.
        const std::streamsize at_hand = in && in.rdbuf() ? in.rdbuf()->in_avail() : 0;
        if (!r->stop_only && at_hand > 0) r->records.reserve(static_cast<size_t>(at_hand) / MOB_LINE_GUESS);
    }
    int dropped = 0;
    char c = 0;
    while (scan.read_char(c)) {
        if (c != '(') {
            if constexpr (TRACK) {
                if (!(after_record && c == ';') && !r->stop_only) skipped.add(scan.token_line(), c);
                after_record = false;
            }
            continue;
        }
        [[maybe_unused]] const int line = scan.token_line();
        if constexpr (TRACK) {
            skipped.open(r->stray);
            after_record = false;
        }
        int id = 0, n = 0, x = 0, y = 0;
        char sep = 0;
        const bool whole = scan.read_int(id) && scan.read_char(sep) && scan.read_int(n) && scan.read_char(sep) &&
                           scan.read_int(x) && scan.read_char(sep) && scan.read_int(y);
        if (!whole) {
            if constexpr (TRACK) {
                if (!r->stop_only) r->dropped.push_back({line, LEVEL_READ_REPORT::DROP::CUT, 0});
                report_stop(scan, *r, true);
            }
            return dropped + 1;
        }
        scan.read_char(sep);  // the closing ")"; a last record may end without one
        if constexpr (TRACK) after_record = true;
        if (n < 0 || n >= MAP_COUNT) {
            if constexpr (TRACK) {
                if (!r->stop_only) r->dropped.push_back({line, LEVEL_READ_REPORT::DROP::MAP_RANGE, n});
            }
            ++dropped;
            continue;
        }
        std::vector<MOBDATA>& list = mobs[mob_file_map(n)];
        list.push_back(MOBDATA{id, x, y});
        if constexpr (TRACK) {
            if (!r->stop_only) r->records.push_back({line, n, mob_file_map(n), list.size() - 1});
        }
    }
    if constexpr (TRACK) {
        skipped.flush(r->stray);
        report_stop(scan, *r, false);
    }
    return dropped;
}

}  // namespace

bool MEMORY::read_maps(std::istream& in, LEVEL_READ_REPORT* report)
{
    return report ? read_maps_from<true>(map, in, report) : read_maps_from<false>(map, in, nullptr);
}

int MEMORY::read_mobs(std::istream& in, LEVEL_READ_REPORT* report)
{
    return report ? read_mobs_from<true>(mobs, in, report) : read_mobs_from<false>(mobs, in, nullptr);
}

//-----------------------------------------------------------------------------
// Level files: what the system does for them
//-----------------------------------------------------------------------------

namespace {

// What loading and saving need from the system, in one place: everything else is portable.
namespace platform {

constexpr int NO_FILE = -1;  // the descriptor of a file that could not be had

#ifndef _WIN32
// A level file opened for reading, or NO_FILE with the reason. The open does not wait:
// on a fifo it would block until a writer came, with a window that never draws. Only a
// regular file is taken. `missing` tells a plain missing file (no level yet) from the rest.
int open_level(const std::string& path, std::string& reason, bool& missing)
{
    missing = false;
    reason.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        reason = std::strerror(errno);
        return NO_FILE;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) reason = std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) reason = std::string("it is ") + file_kind(st.st_mode) + ", not a file";
    if (!reason.empty()) {
        close(fd);
        return NO_FILE;
    }
    const int flags = fcntl(fd, F_GETFL);  // a plain file never makes a read wait; reads may block again
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Up to n bytes into `into`: how many, 0 at the end of the file, −1 with errno on failure.
long read_some(int fd, char* into, size_t n)
{
    ssize_t got;
    do got = read(fd, into, n);
    while (got < 0 && errno == EINTR);
    return static_cast<long>(got);
}

bool close_file(int fd) { return close(fd) == 0; }

bool seek_to(int fd, long long pos) { return lseek(fd, static_cast<off_t>(pos), SEEK_SET) == static_cast<off_t>(pos); }

#else
int open_level(const std::string& path, std::string& reason, bool& missing)
{
    const int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    missing = fd < 0 && errno == ENOENT;
    if (fd < 0) {
        reason = std::strerror(errno);
        return NO_FILE;
    }
    struct _stat64 st;
    if (_fstat64(fd, &st) != 0 || !(st.st_mode & _S_IFREG)) {
        reason = "it is not a file";
        _close(fd);
        return NO_FILE;
    }
    return fd;
}
long read_some(int fd, char* into, size_t n)
{
    return _read(fd, into, static_cast<unsigned>(std::min<size_t>(n, 1 << 30)));
}
bool close_file(int fd) { return _close(fd) == 0; }
bool seek_to(int fd, long long pos) { return _lseeki64(fd, pos, SEEK_SET) == pos; }

#endif

}  // namespace platform

}  // namespace

//-----------------------------------------------------------------------------
// Level files: loading
//-----------------------------------------------------------------------------

namespace {

// An open file's bytes for the readers, taken from the system a block at a time: a reader
// that goes a character at a time (getline, istreambuf_iterator) costs one system call per
// block, not one per byte. The scanner asks for whole chunks, which go from the system
// straight into them once the block is used up; besides, the loaders only go back to the
// start. A read that fails ends the input as the end of the file would, and `error` keeps
// it for the loader.
class FILEBUF : public std::streambuf {
public:
    explicit FILEBUF(int fd) : fd_(fd) {}

    int error = 0;  // errno of the read that failed; 0 while none has

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const long got = take(block_, sizeof block_);
        if (got <= 0) {
            setg(block_, block_, block_);
            return traits_type::eof();
        }
        setg(block_, block_, block_ + got);
        return traits_type::to_int_type(*gptr());
    }

    std::streamsize xsgetn(char* s, std::streamsize n) override
    {
        std::streamsize done = 0;
        if (n > 0 && gptr() < egptr()) {  // what a block read left over
            done = std::min<std::streamsize>(n, egptr() - gptr());
            std::memcpy(s, gptr(), static_cast<size_t>(done));
            gbump(static_cast<int>(done));
        }
        while (done < n) {
            const long got = take(s + done, static_cast<size_t>(n - done));
            if (got <= 0) break;
            done += got;
        }
        return done;
    }

    pos_type seekpos(pos_type pos, std::ios_base::openmode) override
    {
        if (!platform::seek_to(fd_, static_cast<long long>(pos))) return pos_type(off_type(-1));
        setg(nullptr, nullptr, nullptr);
        error = 0;
        return pos;
    }

private:
    long take(char* into, size_t n)
    {
        if (error != 0) return 0;
        const long got = platform::read_some(fd_, into, n);
        if (got < 0) {
            error = errno;
            return 0;
        }
        return got;
    }

    int  fd_;               // the open file; borrowed
    char block_[1 << 16];   // get area of underflow, for whoever reads a character at a time
};

}  // namespace

void tell(const MEMORY& mem, const std::string& line)
{
    if (!mem.quiet) std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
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
    began = false;
    std::string reason;
    bool missing = false;
    const int fd = platform::open_level(path, reason, missing);
    if (fd == platform::NO_FILE) {
        mem.load_error = path + ": " + reason;
        if (!missing) tell(mem, "cannot read " + mem.load_error + "; the world keeps what it held");
        return false;
    }
    FILEBUF buf(fd);
    std::istream in(&buf);
    began = true;
    const int stop_line = read(in);
    platform::close_file(fd);
    if (buf.error == 0) return true;
    mem.load_error = path + ": " + std::strerror(buf.error);
    tell(mem, "cannot read " + path + " past line " + NTS(stop_line) + ": " + std::strerror(buf.error) +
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
    const bool ok = load_level_file(*this, path, began, [&](std::istream& in) {
        if (read_maps(in) || !in.seekg(0)) return 0;
        read_maps(in, &r);
        return r.stop_line;
    });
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
// A map as it usually is, ids of up to two digits: room for the world at that size, and
// for one record at its longest, is a quarter of the room of the world at its longest,
// whose pages (zeroed by the string) cost more than writing the text does.
constexpr size_t MAP_RECORD_GUESS = (1 + MAP_COLS * MAP_ROWS) * (sizeof "60\n" - 1) + sizeof "-\n" - 1;

std::string map_text(const MEMORY& mem)
{
    TEXTBUF out(MAP_COUNT * MAP_RECORD_GUESS + MAP_RECORD_ROOM);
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

bool read_level_stream(const std::string& path, const std::function<void(std::istream&)>& read, std::string& reason,
                       bool* missing)
{
    bool absent = false;
    const int fd = platform::open_level(path, reason, absent);
    if (missing) *missing = absent;
    if (fd == platform::NO_FILE) {
        reason = path + ": " + reason;
        return false;
    }
    FILEBUF buf(fd);
    std::istream in(&buf);
    read(in);
    platform::close_file(fd);
    if (buf.error == 0) return true;
    reason = path + ": " + std::strerror(buf.error);
    return false;
}

bool read_level_text(const std::string& path, std::string& text, std::string& reason, bool* missing)
{
    const bool read = read_level_stream(
        path, [&text](std::istream& in) { text.assign(std::istreambuf_iterator<char>(in), {}); }, reason, missing);
    if (!read) text.clear();
    return read;
}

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
    return save_file(path, mob_text(*this), keeping_unread(*this), failed) || failed_save(*this, failed);
}

bool MEMORY::save_level(const std::string& map_path, const std::string& mob_path)
{
    save_error.clear();
    SAVE_FAILURE failed;
    return save_pair(map_path, map_text(*this), mob_path, mob_text(*this), keeping_unread(*this), failed) ||
           failed_save(*this, failed);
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
    return save_map(corrupt_file_path(data_dir));
}
