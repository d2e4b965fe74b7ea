// check — the world checker: the level files read by the editor's own readers, with a
// read report that says where every value stood, then compared with what the editor's
// writers would write and with what the game can show.
//
// Sections: findings (lines, JSON, status) · the checker's state · layout · map file ·
// mob file · pictures · a world as the editor writes it (the short way to no finding) ·
// checking a world · the command.
#include "check.h"

#include <SDL.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>

#include "command.h"
#include "memory.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t QUOTE_TEXT = 40;  // characters of a file's text quoted in a message

std::string quote_text(const std::string& text)
{
    std::string out;
    for (char c : text.substr(0, QUOTE_TEXT)) {
        if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (static_cast<unsigned char>(c) < ' ' || c == 127) out += '?';
        else out += c;
    }
    return "'" + out + (text.size() > QUOTE_TEXT ? "...'" : "'");
}

std::string plural(long long n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

//-----------------------------------------------------------------------------
// Findings
//-----------------------------------------------------------------------------

std::string finding_line(const FINDING& f)
{
    std::string out = f.file;
    if (f.line > 0) out += ":" + std::to_string(f.line);
    out += ": " + f.severity + ": " + f.message;
    if (f.map >= 0) {
        out += " (map " + std::to_string(f.map);
        if (f.column >= 0) out += ", column " + std::to_string(f.column);
        if (f.row >= 0) out += ", row " + std::to_string(f.row);
        out += ")";
    }
    return out + " [" + f.code + "]";
}

std::string findings_json(const std::vector<FINDING>& findings)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const FINDING& f : findings)
        out.push_back({{"file", f.file},
                       {"line", f.line},
                       {"severity", f.severity},
                       {"code", f.code},
                       {"message", f.message},
                       {"map", f.map},
                       {"column", f.column},
                       {"row", f.row}});
    // Quoted file text may hold any byte; JSON must stay valid UTF-8 all the same.
    return out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int CHECK_RESULT::status(bool strict) const
{
    if (!readable) return EXIT_USAGE;
    return errors > 0 || (strict && warnings > 0) ? EXIT_FINDINGS : EXIT_CLEAN;
}

std::string summary_line(const CHECK_RESULT& r)
{
    // A file that stops early is read in part: "16 of 256 maps" says so, "16 maps" would not.
    const std::string maps = r.maps == MAP_COUNT ? plural(r.maps, "map", "maps")
                                                 : std::to_string(r.maps) + " of " + std::to_string(MAP_COUNT) + " maps read";
    return maps + ", " + plural(r.tiles, "non-empty tile", "non-empty tiles") + ", " +
           plural(r.mobs, "mob", "mobs") + ": " + plural(r.errors, "error", "errors") + ", " +
           plural(r.warnings, "warning", "warnings");
}

//-----------------------------------------------------------------------------
// The checker's state
//-----------------------------------------------------------------------------

namespace {

struct CHECKER {
    CHECK_RESULT&     result;       // where the findings go
    MEMORY&           mem;          // the world as the editor loads it
    std::string       map_file;     // as named to the checker
    std::string       mob_file;     // as named to the checker
    LEVEL_READ_REPORT maps_report;  // what the map reader met; empty when it could not run
    LEVEL_READ_REPORT mobs_report;  // what the mob reader met; empty when it could not run
    const std::string* maps_text = nullptr;  // the map file's text, once read; not owned
    bool              value_lines = false;   // maps_report holds the line of every value read

    void add(const std::string& file, int line, const char* severity, const char* code, std::string message,
             int map = -1, int column = -1, int row = -1)
    {
        (std::strcmp(severity, "error") == 0 ? result.errors : result.warnings) += 1;
        result.findings.push_back(FINDING{file, line, severity, code, std::move(message), map, column, row});
    }
    void error(const std::string& file, int line, const char* code, std::string message, int map = -1,
               int column = -1, int row = -1)
    {
        add(file, line, "error", code, std::move(message), map, column, row);
    }
    void warning(const std::string& file, int line, const char* code, std::string message, int map = -1)
    {
        add(file, line, "warning", code, std::move(message), map);
    }

};

// A file's text read as a stream where it lies, without the copy an istringstream makes.
class TEXTIN : public std::streambuf {
public:
    explicit TEXTIN(const std::string& text)
    {
        char* p = const_cast<char*>(text.data());  // only ever read: no put area is set
        setg(p, p, p + text.size());
    }
};

// A writer's text compared with a file's as it is written, without a copy of either: only
// once they differ is the writer's text kept, the file's bytes before the difference and
// the writer's to the end of the line where it lies, which is all that the layout warning
// looks at. The mob records are put one by one; the map writer writes through the stream.
class AS_WRITTEN : public std::streambuf {
public:
    explicit AS_WRITTEN(const std::string& file) : file_(file) {}

    void put(const char* s, size_t n)
    {
        if (kept_line_) return;
        if (!differs_) {
            const size_t left = file_.size() - at_;
            if (n <= left && std::memcmp(file_.data() + at_, s, n) == 0) {
                at_ += n;
                return;
            }
            const size_t k = std::min(n, left);
            const size_t same = static_cast<size_t>(std::mismatch(s, s + k, file_.data() + at_).first - s);
            differs_ = true;
            kept_.assign(file_, 0, at_ + same);
            s += same;
            n -= same;
        }
        const char* end = static_cast<const char*>(std::memchr(s, '\n', n));
        kept_line_ = end != nullptr;
        kept_.append(s, end ? static_cast<size_t>(end + 1 - s) : n);
    }

    // The file is byte for byte what was written.
    bool same() const { return !differs_ && at_ == file_.size(); }
    // What was written, through the line of the first difference from the file.
    std::string written() const { return differs_ ? kept_ : file_.substr(0, at_); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        put(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        put(&ch, 1);
        return c;
    }

private:
    const std::string& file_;
    size_t             at_        = 0;      // bytes of the file matched so far
    bool               differs_   = false;  // a byte differs, or the file ended first
    bool               kept_line_ = false;  // kept_ holds the line of the difference whole
    std::string        kept_;               // the writer's text kept once it differs
};

// Values of the map file that were read, background and separator included: those
// before the stop.
int read_values(const CHECKER& c) { return c.maps_report.maps * MAP_BLOCK_LINES + c.maps_report.map_values; }

// The line of value v of the map file (as LEVEL_READ_REPORT::value_line), v < read_values.
// The map file is first read without the line of each value, which only a finding about a
// value asks for: the first such finding reads it again, for the very same report with the
// lines, so that a world without one never holds them.
int value_line(CHECKER& c, int v)
{
    if (!c.value_lines) {
        c.value_lines = true;
        TEXTIN buf(*c.maps_text);
        std::istream in(&buf);
        c.maps_report.stop_only = false;
        c.mem.read_maps(in, &c.maps_report);
    }
    return c.maps_report.value_line[static_cast<size_t>(v)];
}

// The whole file, or false with the reason. The readers see the very bytes the editor's
// loaders would; reading them once also lets the layout be compared line by line. Read
// as the world store reads a level file, so a fifo or a device is refused, not waited on.
bool read_file(const std::string& path, std::string& text, std::string& reason)
{
    bool missing = false;
    // Taken from the store's buffer in blocks, straight into the text: a character at a
    // time would cost as much as the whole check. The room is made once where the size is
    // known; a file that grows while it is read is read on a block at a time.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    const auto blocks = [&](std::istream& in) {
        constexpr size_t BLOCK = 1 << 16;
        size_t have = 0;
        text.resize(!ec && size < (uintmax_t{1} << 30) ? static_cast<size_t>(size) : 0);
        for (;;) {
            if (have == text.size()) text.resize(have + BLOCK);
            const std::streamsize n =
                in.rdbuf()->sgetn(text.data() + have, static_cast<std::streamsize>(text.size() - have));
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        text.resize(have);
    };
    if (read_level_stream(path, blocks, reason, &missing)) return true;
    text.clear();
    // The store names the path first; the finding names it already.
    if (reason.compare(0, path.size() + 2, path + ": ") == 0) reason.erase(0, path.size() + 2);
    reason = missing ? "does not exist" : "cannot be read: " + reason;
    return false;
}

// Line `line` (from 1) of `text`, without its line end.
std::string line_text(const std::string& text, int line)
{
    size_t start = 0;
    for (int l = 1; l < line && start != std::string::npos; ++l) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start > text.size()) return "";
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    return text.substr(start, end - start);
}

//-----------------------------------------------------------------------------
// Layout: the file against what the writer would write for what was read
//-----------------------------------------------------------------------------

// The first line where `file` and `written` differ, with a word on how; 0 when they are
// the same. Lines compared as the readers see them: up to "\n".
int first_difference(const std::string& file, const std::string& written, std::string& how)
{
    if (file == written) return 0;  // the usual case, settled by one compare of the bytes
    size_t a = 0, b = 0;
    for (int line = 1;; ++line) {
        if (a >= file.size() && b >= written.size()) return 0;
        const size_t ae = std::min(file.find('\n', a), file.size());
        const size_t be = std::min(written.find('\n', b), written.size());
        const std::string_view got = std::string_view(file).substr(a, ae - a);
        const std::string_view want = std::string_view(written).substr(b, be - b);
        const bool got_break = ae < file.size(), want_break = be < written.size();
        if (got != want || got_break != want_break) {
            const std::string g(got), w(want);
            if (g == w + "\r") how = "a CR LF line end where the editor writes LF";
            else if (g == w) how = got_break ? "a line the editor does not write" : "no line break at the end";
            else if (a >= file.size()) how = "the file ends where the editor writes " + quote_text(w);
            else if (b >= written.size()) how = quote_text(g) + " where the editor writes nothing";
            else how = quote_text(g) + " where the editor writes " + quote_text(w);
            return line;
        }
        a = ae + 1;
        b = be + 1;
    }
}

// Findings about a value the file holds, not about the file's form: a file with only
// these can still be exactly what the writer writes.
bool about_a_value(const FINDING& f)
{
    for (const char* code : {"tile-range", "tile-missing", "bg-missing", "mob-type", "mob-outside", "sprite-missing"})
        if (f.code == code) return true;
    return false;
}

// One warning for the first line that differs, unless a finding about the file's form
// already explains the difference.
void check_layout(CHECKER& c, const std::string& file, size_t findings_before, const std::string& text,
                  const std::string& written)
{
    if (text == written) return;
    for (size_t i = findings_before; i < c.result.findings.size(); ++i)
        if (c.result.findings[i].file == file && !about_a_value(c.result.findings[i])) return;
    std::string how;
    const int line = first_difference(text, written, how);
    if (line == 0) return;
    c.warning(file, line, "layout",
              how + ": the editor reads the same, and its next save writes the file its own way");
}

//-----------------------------------------------------------------------------
// Map file
//-----------------------------------------------------------------------------

// Value v of a map block (1.. the tiles, 0 the background) as a place in words.
std::string map_value_name(int v)
{
    if (v == 0) return "its background";
    const int x = (v - 1) / MAP_ROWS, y = (v - 1) % MAP_ROWS;
    return "tile (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

void check_maps(CHECKER& c, const std::string& text)
{
    const std::string& file = c.map_file;
    const size_t before = c.result.findings.size();
    LEVEL_READ_REPORT& r = c.maps_report;
    TEXTIN buf(text);
    std::istream in(&buf);
    c.maps_text = &text;
    r.stop_only = true;  // all of the report but the line of each value
    c.mem.read_maps(in, &r);
    c.result.maps = r.maps;

    bool in_step = true;
    for (const LEVEL_READ_REPORT::SEPARATOR& s : r.separators) {
        if (!in_step) break;  // later ones follow from the first shift
        const std::string what = quote_text(std::string(1, s.text));
        // Text glued to the separator is read as the next value, so every later value is
        // read one place off. A digit standing alone is taken whole for the separator and
        // the next map starts after it, as with any other character; it is a value too many
        // only when the "-" it displaced comes next, where the next map's background is
        // read, and stops the reader there. After the last map the text is only trailing.
        const bool displaced = s.text >= '0' && s.text <= '9' && r.maps == s.map + 1 && r.map_values == 0 &&
                               r.stop_text == "-";
        const bool shifts = s.glued || displaced;
        if (shifts && s.map + 1 < MAP_COUNT) {
            in_step = false;
            c.error(file, s.line, "out-of-step",
                    quote_text(line_text(text, s.line)) + " where the separator '-' of map " + std::to_string(s.map) +
                        " belongs: the editor takes " + what + " for the separator, so map " +
                        std::to_string(s.map + 1) + " and every map after it are read out of step",
                    s.map);
        } else if (s.text != '-') {
            c.warning(file, s.line, "separator",
                      what + " where the separator '-' of map " + std::to_string(s.map) +
                          " belongs: the editor reads it as one, and its next save writes '-'",
                      s.map);
        }
    }
    if (r.maps < MAP_COUNT) {
        const int m = r.maps, v = r.map_values;
        const int x = v > 0 ? (v - 1) / MAP_ROWS : -1, y = v > 0 ? (v - 1) % MAP_ROWS : -1;
        const std::string kept = (v == 0 ? "map " + std::to_string(m) : "map " + std::to_string(m) + " from " +
                                                                           map_value_name(v) + " on") +
                                 (m + 1 < MAP_COUNT ? " and maps " + std::to_string(m + 1) + "..255" : "") +
                                 " keep what they held (empty when the editor starts)";
        if (!r.stop_text.empty())
            c.error(file, r.stop_line, "read-stop",
                    quote_text(r.stop_text) + " cannot be read as a number: the editor stops reading here and " +
                        "ignores the " + plural(r.lines_after_stop, "line", "lines") + " after it; " + kept,
                    m, x, y);
        else
            c.error(file, std::max(r.stop_line, 1), "short-file",
                    "the map file ends after " + std::to_string(m) + " of 256 maps" +
                        (v > 0 ? " and " + plural(v, "value", "values") + " of map " + std::to_string(m) : "") +
                        ": " + kept,
                    m);
    }

    if (r.trailing_line > 0)
        c.warning(file, r.trailing_line, "trailing-text",
                  "text after the last map: the editor ignores it, and its next save drops it");

    // Only values that were read can be out of range: the others keep the editor's zeros.
    const int read = read_values(c);
    for (int m = 0; m < MAP_COUNT; ++m) {
        for (int x = 0; x < MAP_COLS; ++x) {
            for (int y = 0; y < MAP_ROWS; ++y) {
                const int t = c.mem.map[m].tile[x][y];
                if (t != 0) ++c.result.tiles;
                const int v = m * MAP_BLOCK_LINES + 1 + x * MAP_ROWS + y;
                if ((t < 0 || t >= TILE_TYPES) && v < read)
                    c.error(file, value_line(c, v), "tile-range",
                            "tile id " + std::to_string(t) + " outside 0.." + std::to_string(TILE_TYPES - 1), m, x,
                            y);
            }
        }
    }

    AS_WRITTEN written(text);
    std::ostream out(&written);
    c.mem.write_maps(out);
    if (!written.same()) check_layout(c, file, before, text, written.written());
}

//-----------------------------------------------------------------------------
// Mob file
//-----------------------------------------------------------------------------

// Whether any of the box [x, x + 32) × [y, y + 32) lies on the map; in 64 bits, since a
// hand-edited position can be any int.
bool box_on_map(const MOBDATA& mob)
{
    const long long x = mob.x, y = mob.y;
    return x + MOB_BOX > 0 && x < MAP_PX_W && y + MOB_BOX > 0 && y < MAP_PX_H;
}

// "pnj(id,number,x,y);\n" as the mob writer writes a record, into `out`; its length.
// Without the temporaries of a chain of to_string: a world's worth of records is most of
// a check.
constexpr size_t RECORD_ROOM = sizeof "pnj(,,,);\n" + 4 * 11;  // every number at its longest

size_t record_text(char (&out)[RECORD_ROOM], int id, int number, int x, int y)
{
    const int values[] = {id, number, x, y};
    char* p = out;
    const char* before = "pnj(";
    for (int v : values) {
        for (const char* b = before; *b; ++b) *p++ = *b;
        p = std::to_chars(p, out + RECORD_ROOM, v).ptr;
        before = ",";
    }
    for (const char* e = ");\n"; *e; ++e) *p++ = *e;
    return static_cast<size_t>(p - out);
}

void check_mobs(CHECKER& c, const std::string& text)
{
    const std::string& file = c.mob_file;
    const size_t before = c.result.findings.size();
    LEVEL_READ_REPORT& r = c.mobs_report;
    TEXTIN buf(text);
    std::istream in(&buf);
    c.mem.read_mobs(in, &r);
    c.result.mobs = static_cast<int>(r.records.size());

    for (const LEVEL_READ_REPORT::DROPPED& d : r.dropped) {
        if (d.why == LEVEL_READ_REPORT::DROP::CUT) {
            const std::string ignored = r.lines_after_stop > 0
                                            ? ", and ignores the " + plural(r.lines_after_stop, "line", "lines") +
                                                  " after it (" + plural(r.unread_records, "record", "records") + ")"
                                            : "";
            c.error(file, d.line, "mob-cut",
                    (r.stop_text.empty() ? std::string("mob record cut short by the end of the file")
                                         : "mob record with " + quote_text(r.stop_text) + " where a number belongs") +
                        ": the editor drops it and stops reading" + ignored);
        } else {
            c.error(file, d.line, "mob-map",
                    "mob record for map number " + std::to_string(d.number) + ", outside 0.." +
                        std::to_string(MAP_COUNT - 1) + ": the editor drops it");
        }
    }
    for (const LEVEL_READ_REPORT::STRAY& s : r.stray)
        c.warning(file, s.line, "stray-text",
                  quote_text(s.text) + " between mob records is not a record: the editor skips it, and its next save "
                                   "drops it");

    bool ordered = true;
    AS_WRITTEN written(text);  // the writer's text of each record, in the file's order
    for (size_t i = 0; i < r.records.size(); ++i) {
        const LEVEL_READ_REPORT::RECORD& rec = r.records[i];
        const MOBDATA& mob = c.mem.mobs[rec.mapid][rec.index];
        char record[RECORD_ROOM];
        written.put(record, record_text(record, mob.id, rec.number, mob.x, mob.y));
        if (mob.id < 0 || mob.id >= MOB_TYPES)
            c.error(file, rec.line, "mob-type",
                    "mob type " + std::to_string(mob.id) + " outside 0.." + std::to_string(MOB_TYPES - 1) +
                        ": it has no sprite; the editor draws only its outline, the game nothing",
                    rec.mapid);
        if (!box_on_map(mob))
            c.error(file, rec.line, "mob-outside",
                    "mob at (" + std::to_string(mob.x) + ", " + std::to_string(mob.y) + ") lies wholly outside its " +
                        std::to_string(MAP_PX_W) + " x " + std::to_string(MAP_PX_H) +
                        " map pixels: the game never shows it",
                    rec.mapid);
        if (ordered && i > 0 && rec.number < r.records[i - 1].number) {
            ordered = false;
            c.warning(file, rec.line, "mob-order",
                      "record of map number " + std::to_string(rec.number) + " after one of map number " +
                          std::to_string(r.records[i - 1].number) +
                          ": the editor writes records by map number, so its next save reorders the file",
                      rec.mapid);
        }
    }
    if (!written.same()) check_layout(c, file, before, text, written.written());
}

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

// The first place where a value is used, and how often.
struct USE {
    int line  = 0;
    int map   = -1;
    int x     = -1;
    int y     = -1;
    int count = 0;
};

// The pictures of a data folder as the editor's own texture bank loads them, into
// textures of a software renderer on a one-pixel surface: a slot left empty is a picture
// the editor cannot show. A world of its own holds the bank, so the world checked is
// never touched by it.
class PICTURES {
public:
    explicit PICTURES(const std::string& data_dir)
    {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) {
            reason_ = SDL_GetError();
            return;
        }
        bank_->data_dir = data_dir;
        bank_->renderer = renderer_;
        bank_->tex = new TEXBANK;
        bank_->load_texture();
    }
    ~PICTURES()
    {
        bank_->unload();  // while the renderer of its textures still exists
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    PICTURES(const PICTURES&) = delete;
    PICTURES& operator=(const PICTURES&) = delete;

    bool               loaded() const { return renderer_ != nullptr; }
    const std::string& reason() const { return reason_; }
    const TEXBANK&     tex() const { return *bank_->tex; }
    int                bg_count() const { return bank_->bg_count; }

private:
    std::unique_ptr<MEMORY> bank_ = std::make_unique<MEMORY>();  // only its bank is used
    SDL_Surface*            surface_  = nullptr;                  // owned
    SDL_Renderer*           renderer_ = nullptr;                  // owned
    std::string             reason_;                              // why no renderer could be made
};

void note_use(std::map<int, USE>& uses, int value, int line, int map, int x = -1, int y = -1)
{
    USE& u = uses[value];
    if (u.count++ == 0) u = USE{line, map, x, y, 1};
}

std::string first_of(int count, const char* one, const char* many)
{
    return count == 1 ? std::string("used once, here") : "used by " + plural(count, one, many) + ", the first here";
}

// One finding per picture the world uses and the editor cannot show, at its first use.
void check_pictures(CHECKER& c, const PICTURES& pictures)
{
    if (!pictures.loaded()) {
        c.error(c.mem.data_dir, -1, "file-missing", "the pictures cannot be loaded: " + pictures.reason());
        return;
    }
    const TEXBANK& tex = pictures.tex();
    const int read = read_values(c);

    std::map<int, USE> backgrounds, tiles, sprites;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const int first = m * MAP_BLOCK_LINES;
        if (first < read && !tex.background(c.mem.map[m].bg))
            note_use(backgrounds, c.mem.map[m].bg, value_line(c, first), m);
        for (int x = 0; x < MAP_COLS; ++x) {
            for (int y = 0; y < MAP_ROWS; ++y) {
                const int t = c.mem.map[m].tile[x][y];
                const int v = first + 1 + x * MAP_ROWS + y;
                if (t > 0 && t < TILE_TYPES && v < read && (!tex.tile(0, t) || !tex.tile(1, t)))
                    note_use(tiles, t, value_line(c, v), m, x, y);
            }
        }
    }
    for (const LEVEL_READ_REPORT::RECORD& rec : c.mobs_report.records) {
        const int id = c.mem.mobs[rec.mapid][rec.index].id;
        if (id >= 0 && id < MOB_TYPES && !tex.sprite(id)) note_use(sprites, id, rec.line, rec.mapid);
    }

    const int bg_count = pictures.bg_count();
    for (const auto& [b, u] : backgrounds) {
        const std::string why =
            b >= 0 && b < bg_count ? background_path(b, c.mem.data_dir) + " cannot be loaded"
            : bg_count == 0        ? "the data folder has no background pictures"
                                   : "the data folder has " + plural(bg_count, "background picture", "background pictures") +
                                  ", 0.." + std::to_string(bg_count - 1);
        c.error(c.map_file, u.line, "bg-missing",
                "background " + std::to_string(b) + " has no picture: " + why + "; " + first_of(u.count, "map", "maps"),
                u.map);
    }
    for (const auto& [t, u] : tiles)
        c.error(c.map_file, u.line, "tile-missing",
                "tile id " + std::to_string(t) + " has no picture: " + tile_path(t, c.mem.data_dir) +
                    " cannot be loaded; " + first_of(u.count, "cell", "cells"),
                u.map, u.x, u.y);
    for (const auto& [k, u] : sprites)
        c.error(c.mob_file, u.line, "sprite-missing",
                "mob type " + std::to_string(k) + " has no sprite: " + sprite_path(k, c.mem.data_dir) +
                    " cannot be loaded; " + first_of(u.count, "mob", "mobs"),
                u.map);
}

//-----------------------------------------------------------------------------
// A world as the editor writes it
//-----------------------------------------------------------------------------

// An output that keeps nothing: it tells whether what is written equals `expected`, so a
// writer's text is compared with a file's without a copy of either.
class SAME_AS : public std::streambuf {
public:
    explicit SAME_AS(const std::string& expected) : expected_(expected) {}
    bool same() const { return same_ && at_ == expected_.size(); }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const size_t k = static_cast<size_t>(n);
        if (same_ && (k > expected_.size() - at_ || expected_.compare(at_, k, s, k) != 0)) same_ = false;
        if (same_) at_ += k;
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        xsputn(&ch, 1);
        return c;
    }

private:
    const std::string& expected_;
    size_t             at_   = 0;  // bytes of expected_ matched so far
    bool               same_ = true;
};

// Whether every byte of `text` is one of `bytes`. The writers write only digits, "-" and
// line breaks in a map file, and "pnj(", ",", ");" in a mob file besides: a file with any
// other byte (a CR, a blank, another separator) cannot be their text, and is known so at
// the cost of one look at each byte instead of a read and a write of the world.
bool only_bytes(const std::string& text, const char* bytes)
{
    bool allowed[256] = {};
    for (const char* b = bytes; *b; ++b) allowed[static_cast<unsigned char>(*b)] = true;
    for (const char ch : text)
        if (!allowed[static_cast<unsigned char>(ch)]) return false;
    return true;
}

// True when the texts are byte for byte what the editor's writers write for the world the
// plain readers make of them, and every value of it can be shown: then no finding can
// arise (no form to find fault with, no value out of range, no picture missing), and the
// world is checked at the cost of a load and a save's text, without the reports that say
// where each value stood. `mem` then holds the world, and the result its figures; when
// false, the world must be read afresh by the full check.
bool clean_as_written(CHECKER& c, const std::string& maps_text, const std::string& mobs_text,
                      const PICTURES* pictures)
{
    MEMORY& mem = c.mem;
    // File by file, so that a map file laid out otherwise costs no read of the mobs here.
    TEXTIN maps_buf(maps_text), mobs_buf(mobs_text);
    SAME_AS as_maps(maps_text), as_mobs(mobs_text);
    std::istream maps(&maps_buf), mobs(&mobs_buf);
    std::ostream maps_out(&as_maps), mobs_out(&as_mobs);
    if (!mem.read_maps(maps)) return false;
    mem.write_maps(maps_out);
    if (!as_maps.same()) return false;
    if (mem.read_mobs(mobs) != 0) return false;
    mem.write_mobs(mobs_out);
    if (!as_mobs.same()) return false;

    const TEXBANK* tex = pictures && pictures->loaded() ? &pictures->tex() : nullptr;
    if (pictures && !tex) return false;
    int tiles = 0, count = 0;
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (tex && !tex->background(mem.map[m].bg)) return false;
        for (const auto& column : mem.map[m].tile) {
            for (int t : column) {
                if (t < 0 || t >= TILE_TYPES) return false;
                if (t == 0) continue;
                ++tiles;
                if (tex && (!tex->tile(0, t) || !tex->tile(1, t))) return false;
            }
        }
        for (const MOBDATA& mob : mem.mobs[m]) {
            if (mob.id < 0 || mob.id >= MOB_TYPES || !box_on_map(mob)) return false;
            if (tex && !tex->sprite(mob.id)) return false;
            ++count;
        }
    }
    c.result.maps = MAP_COUNT;
    c.result.tiles = tiles;
    c.result.mobs = count;
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// Checking a world
//-----------------------------------------------------------------------------

CHECK_RESULT check_world(const CHECK_INPUT& input, MEMORY* world)
{
    CHECK_RESULT result;
    auto own = std::make_unique<MEMORY>();
    MEMORY& mem = world ? *world : *own;
    // The editor reads into a world that has just been made.
    auto made_afresh = [&mem] {
        for (MAPDATA& m : mem.map) m = MAPDATA{};
        for (auto& list : mem.mobs) list.clear();
    };
    made_afresh();
    mem.data_dir = input.data_dir;
    CHECKER c{result, mem, input.map_file.empty() ? map_file_path(input.data_dir) : input.map_file,
              input.mob_file.empty() ? mob_file_path(input.data_dir) : input.mob_file, {}, {}};

    std::string text[2], reason[2];  // the map file's, the mob file's
    const bool read[2] = {read_file(c.map_file, text[0], reason[0]), read_file(c.mob_file, text[1], reason[1])};
    std::unique_ptr<PICTURES> pictures;
    if (input.pictures) pictures = std::make_unique<PICTURES>(mem.data_dir);
    result.readable = read[0] && read[1];
    if (result.readable && only_bytes(text[0], "0123456789-\n") && only_bytes(text[1], "0123456789-pnj(,);\n") &&
        clean_as_written(c, text[0], text[1], pictures.get()))
        return result;

    made_afresh();
    for (const bool is_maps : {true, false}) {
        const std::string& file = is_maps ? c.map_file : c.mob_file;
        const int i = is_maps ? 0 : 1;
        if (!read[i]) {
            c.error(file, -1, "file-missing",
                    std::string(is_maps ? "the map file " : "the mob file ") + reason[i] +
                        (is_maps ? ": the editor starts with an empty world" : ": the editor starts without mobs"));
            continue;
        }
        if (is_maps) check_maps(c, text[i]);
        else check_mobs(c, text[i]);
    }
    if (pictures) check_pictures(c, *pictures);

    // By file (the map file, the mob file, then any other) and by line in each, as a
    // compiler lists them; a finding about a whole file comes first.
    auto rank = [&](const FINDING& f) { return f.file == c.map_file ? 0 : f.file == c.mob_file ? 1 : 2; };
    std::stable_sort(result.findings.begin(), result.findings.end(), [&](const FINDING& a, const FINDING& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.line < b.line;
    });
    return result;
}

//-----------------------------------------------------------------------------
// The command
//-----------------------------------------------------------------------------

COMMAND add_check(CLI::App& parent)
{
    struct OPTIONS {
        CHECK_INPUT input;
        std::string format = "text";
        bool        strict = false;
    };
    auto options = std::make_shared<OPTIONS>();
    CLI::App* cmd =
        parent.add_subcommand("check", "Check a world: is it what the editor loads, and can the game show it?");
    add_data_option(cmd, options->input.data_dir);
    cmd->add_option("--map-file", options->input.map_file, "map file to check instead of DIR/level/0")
        ->type_name("PATH");
    cmd->add_option("--mob-file", options->input.mob_file, "mob file to check instead of DIR/level/0M")
        ->type_name("PATH");
    cmd->add_option("--format", options->format, "text: one line per finding and a summary; json: a JSON array")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    cmd->add_flag("--strict", options->strict, "count warnings as errors");
    return COMMAND{cmd, [options]() {
                       const CHECK_RESULT r = check_world(options->input);
                       if (options->format == "json") {
                           std::cout << findings_json(r.findings) << "\n";
                       } else {
                           for (const FINDING& f : r.findings) std::cout << finding_line(f) << "\n";
                           std::cout << summary_line(r) << "\n";
                       }
                       return r.status(options->strict);
                   }};
}
