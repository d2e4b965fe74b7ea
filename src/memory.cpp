#include "memory.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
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
    // Compared before stepping: a hand-edited INT_MIN or INT_MAX must wrap, not overflow.
    int& bg = map[mapid].bg;
    if (previous) bg = bg <= 0 ? bg_count - 1 : bg - 1;
    else bg = bg >= bg_count - 1 ? 0 : bg + 1;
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

    bg_count = static_cast<int>(get_all_files_names_within_folder("data/background/").size());
    tex->bg.assign(static_cast<size_t>(bg_count), nullptr);
    for (int i = 0; i < bg_count; ++i) {
        const std::string path = "data/background/" + NTS(i) + ".bmp";
        tex->bg[static_cast<size_t>(i)] = IMG_LoadTexture(renderer, path.c_str());
        if (!tex->bg[static_cast<size_t>(i)]) missing.note(path);
    }

    // One decode per tile file: the opaque texture first, then the key on the same surface.
    for (int n = 1; n < TILE_TYPES; ++n) {
        const std::string path = "data/map/" + NTS(n) + "/0.bmp";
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
        const std::string path = "data/character/" + NTS(k) + "/0.bmp";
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

const char MAP_FILE[] = "data/level/0";
const char MOB_FILE[] = "data/level/0M";

constexpr size_t REPORT_TEXT = 40;  // characters of a stray or unreadable text a report keeps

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
        if constexpr (TRACK) failed_.clear();
        if (!skip_blanks()) return false;
        if constexpr (TRACK) token_line_ = line_;
        c = *pos_++;
        return true;
    }

    // An optional sign and decimal digits after any blanks. False, with `value` untouched,
    // when there are no digits or the number lies outside the signed 32-bit range.
    bool read_int(int& value)
    {
        if constexpr (TRACK) failed_.clear();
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
                if constexpr (TRACK) {
                    if (failed_.size() < REPORT_TEXT) failed_ += *p;
                }
                ++p;
            }
            pos_ = p;
            if (p != end_ || !refill()) break;
        }
        if (too_big) {
            if constexpr (TRACK) take_rest_of_token();
            return false;
        }
        value = negative ? static_cast<int>(-static_cast<long long>(n)) : static_cast<int>(n);
        if constexpr (TRACK) failed_.clear();  // kept only for a number that failed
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
                while (p != end_ && is_blank(*p)) {
                    if (*p == '\n') ++line_;
                    last_ = *p++;
                }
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
// read ends the reading, so it and everything after it keep their content.
template <bool TRACK>
void read_maps_from(MAPDATA (&map)[MAP_COUNT], std::istream& in, LEVEL_READ_REPORT* report)
{
    Scanner<TRACK> scan(in);
    LEVEL_READ_REPORT* r = report;
    if constexpr (TRACK) {
        *r = LEVEL_READ_REPORT{};
        r->value_line.reserve(MAP_COUNT * 302);
    }
    // The value just read stood on the line the scanner names.
    auto stored = [&]() {
        if constexpr (TRACK) {
            r->value_line.push_back(scan.token_line());
            ++r->map_values;
        }
    };
    auto stop = [&]() {
        if constexpr (TRACK) report_stop(scan, *r, true);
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
            if (separator != '-')
                r->separators.push_back({scan.token_line(), mapid, separator, scan.glued()});
            ++r->maps;
            r->map_values = 0;
        }
    }
    if constexpr (TRACK) {
        r->trailing_line = scan.next_line();
        int opens = 0;
        r->lines = scan.drain(opens);
    }
}

// Text the mob reader skips, held until it is known whether it was the keyword of the
// next record, which is not stray.
struct SKIPPED {
    std::vector<std::pair<int, char>> chars;  // line and character

    void flush(std::vector<LEVEL_READ_REPORT::STRAY>& stray)
    {
        for (const auto& [line, c] : chars) {
            if (stray.empty() || stray.back().line != line) stray.push_back({line, std::string()});
            if (stray.back().text.size() < REPORT_TEXT) stray.back().text += c;
        }
        chars.clear();
    }
    // Before a "(": the writer's keyword right before it is no stray text.
    void open(std::vector<LEVEL_READ_REPORT::STRAY>& stray)
    {
        const size_t n = chars.size();
        if (n >= 3 && chars[n - 3].second == 'p' && chars[n - 2].second == 'n' && chars[n - 1].second == 'j')
            chars.resize(n - 3);
        flush(stray);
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
    if constexpr (TRACK) *r = LEVEL_READ_REPORT{};
    int dropped = 0;
    char c = 0;
    while (scan.read_char(c)) {
        if (c != '(') {
            if constexpr (TRACK) {
                if (!(after_record && c == ';')) skipped.chars.push_back({scan.token_line(), c});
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
                r->dropped.push_back({line, LEVEL_READ_REPORT::DROP::CUT, 0});
                report_stop(scan, *r, true);
            }
            return dropped + 1;
        }
        scan.read_char(sep);  // the closing ")"; a last record may end without one
        if constexpr (TRACK) after_record = true;
        if (n < 0 || n >= MAP_COUNT) {
            if constexpr (TRACK) r->dropped.push_back({line, LEVEL_READ_REPORT::DROP::MAP_RANGE, n});
            ++dropped;
            continue;
        }
        std::vector<MOBDATA>& list = mobs[(n % 16) * 16 + n / 16];
        list.push_back(MOBDATA{id, x, y});
        if constexpr (TRACK) r->records.push_back({line, n, (n % 16) * 16 + n / 16, list.size() - 1});
    }
    if constexpr (TRACK) {
        skipped.flush(r->stray);
        report_stop(scan, *r, false);
    }
    return dropped;
}

}  // namespace

void MEMORY::read_maps(std::istream& in, LEVEL_READ_REPORT* report)
{
    if (report) read_maps_from<true>(map, in, report);
    else read_maps_from<false>(map, in, nullptr);
}

int MEMORY::read_mobs(std::istream& in, LEVEL_READ_REPORT* report)
{
    return report ? read_mobs_from<true>(mobs, in, report) : read_mobs_from<false>(mobs, in, nullptr);
}

void MEMORY::load_maps()
{
    std::ifstream in(MAP_FILE, std::ios::binary);
    if (in) read_maps(in);
}

void MEMORY::load_mobs()
{
    std::ifstream in(MOB_FILE, std::ios::binary);
    if (!in) return;
    const int dropped = read_mobs(in);
    if (dropped > 0 && debug)
        debug->debug(std::string(MOB_FILE) + ": " + NTS(dropped) +
                     (dropped == 1 ? " mob record" : " mob records") +
                     " dropped (cut short, unreadable or with a map number outside 0..255)");
}

//-----------------------------------------------------------------------------
// Level files: writing
//-----------------------------------------------------------------------------

namespace {

// The writers fill a buffer sized for the longest text their world can give and cut it
// to length once: appending piece by piece costs more than the disk does.
constexpr size_t INT_TEXT = 11;  // "-2147483648"

char* put_int(char* out, int v) { return std::to_chars(out, out + INT_TEXT, v).ptr; }

char* put_text(char* out, const char* text)
{
    while (*text) *out++ = *text++;
    return out;
}

std::string map_text(const MEMORY& mem)
{
    std::string out(MAP_COUNT * (301 * (INT_TEXT + 1) + 2), '\0');
    char* p = out.data();
    for (const MAPDATA& m : mem.map) {
        p = put_int(p, m.bg);
        *p++ = '\n';
        for (const auto& column : m.tile) {
            for (int t : column) {
                p = put_int(p, t);
                *p++ = '\n';
            }
        }
        p = put_text(p, "-\n");
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

// By map number 0..255, the mob file's own numbering (16 × row + column).
std::string mob_text(const MEMORY& mem)
{
    size_t count = 0;
    for (const auto& list : mem.mobs) count += list.size();
    std::string out(count * (4 * INT_TEXT + 10), '\0');  // "pnj(" , , , ");\n"
    char* p = out.data();
    for (int i = 0; i < MAP_COUNT; ++i) {
        for (const MOBDATA& mob : mem.mobs[(i % 16) * 16 + i / 16]) {
            p = put_text(p, "pnj(");
            p = put_int(p, mob.id);
            *p++ = ',';
            p = put_int(p, i);
            *p++ = ',';
            p = put_int(p, mob.x);
            *p++ = ',';
            p = put_int(p, mob.y);
            p = put_text(p, ");\n");
        }
    }
    out.resize(static_cast<size_t>(p - out.data()));
    return out;
}

void report_save_failure(DEBUG* debug, const std::string& path, const std::string& reason)
{
    const std::string line = "cannot save " + path + ": " + reason + "; whatever stood there is unchanged";
    std::fprintf(stderr, "tirna-tools: %s\n", line.c_str());
    if (debug) debug->debug(line);
}

bool flush_to_disk(std::FILE* f)
{
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// After the rename the folder entry must reach the disk too, or a power cut may undo it.
void flush_folder(const std::string& file)
{
#ifndef _WIN32
    std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = open(folder.c_str(), O_RDONLY);
    if (fd >= 0) {
        fsync(fd);  // not every file system can; the file itself is already on disk
        close(fd);
    }
#else
    (void)file;
#endif
}

// Writing in place would truncate the user's level first, so a full disk or a crash
// half-way would cost it. The text goes to a temporary file beside the target (the same
// file system, so the rename cannot degrade into a copy) and replaces it only once every
// byte is on disk. A level that is a link is written where the link points, so the game
// that reads the linked file sees the save; a read-only level stays as it is, as it
// would with a write in place, and a saved level keeps its permissions.
bool replace_file(const std::string& path, const std::string& text, DEBUG* debug)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string target = path;
    if (fs::is_symlink(path, ec)) {
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) target = resolved.string();
    }
#ifndef _WIN32
    struct stat old_stat;
    const bool existed = stat(target.c_str(), &old_stat) == 0;
    if (existed && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        report_save_failure(debug, path, std::string("the file cannot be written: ") + std::strerror(errno));
        return false;
    }
#endif
    const std::string temp = target + ".tmp";
#ifdef _WIN32
    std::FILE* f = std::fopen(temp.c_str(), "w");  // text mode: CR LF line ends there
#else
    std::FILE* f = std::fopen(temp.c_str(), "wb");
#endif
    if (!f) {
        report_save_failure(debug, path, "cannot create " + temp + ": " + std::strerror(errno));
        return false;
    }
    std::string failure;
#ifndef _WIN32
    if (existed) fchmod(fileno(f), old_stat.st_mode & 07777);
#endif
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
        failure = "writing " + temp + " failed: " + std::strerror(errno);
    else if (!flush_to_disk(f))
        failure = "flushing " + temp + " failed: " + std::strerror(errno);
    if (std::fclose(f) != 0 && failure.empty())
        failure = "closing " + temp + " failed: " + std::strerror(errno);
    if (failure.empty()) {
        fs::rename(temp, target, ec);
        if (!ec) {
            flush_folder(target);
            return true;
        }
        failure = "renaming " + temp + " over it failed: " + ec.message();
    }
    std::remove(temp.c_str());
    report_save_failure(debug, path, failure);
    return false;
}

}  // namespace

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

bool MEMORY::save_map(std::string path) { return replace_file(path, map_text(*this), debug); }

bool MEMORY::save_mobs(std::string path) { return replace_file(path, mob_text(*this), debug); }

//-----------------------------------------------------------------------------
// World scrambler
//-----------------------------------------------------------------------------

// With no background picture there is no index to draw: every map gets background 0.
// The background draw is made all the same, so a seed gives the same tiles whatever the
// number of pictures.
bool MEMORY::mem_corrupt()
{
    const int n = static_cast<int>(get_all_files_names_within_folder("data/background/").size());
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
    return save_map("data/level/0.corrupt");
}
