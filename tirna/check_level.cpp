// check_level — the checks of the two level files: each read by the editor's own reader
// with a report of where every value stood, then compared with what the editor's writer
// would write for what was read (the layout) and with the ranges the game can show.
//
// Index
//   Reading where values stood
//   Layout: the file against what the writer would write for what was read
//   Map file
//   Mob file
#include <algorithm>
#include <charconv>
#include <cstring>
#include <istream>
#include <map>
#include <ostream>
#include <string_view>
#include <tuple>

#include "checker.h"
#include "level_records.h"
#include "check_twin_mobs.h"
#include "world_diff.h"
#include "world_merge.h"

//-----------------------------------------------------------------------------
// Reading where values stood
//-----------------------------------------------------------------------------

namespace {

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

}  // namespace

void AS_WRITTEN::put(const char* s, size_t n)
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

std::streamsize AS_WRITTEN::xsputn(const char* s, std::streamsize n)
{
    put(s, static_cast<size_t>(n));
    return n;
}

AS_WRITTEN::int_type AS_WRITTEN::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    put(&ch, 1);
    return c;
}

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

//-----------------------------------------------------------------------------
// Layout: the file against what the writer would write for what was read
//-----------------------------------------------------------------------------

namespace {

// The first line where `file` and `written` differ, with a word on how; 0 when they are
// the same. Lines compared as the readers see them: up to "\n". `written` ends its lines
// in the line end most lines of `file` have, so a line that ends otherwise is one of a mix.
int first_difference(const std::string& file, const std::string& written, std::string& how)
{
    if (file == written) return 0;  // the usual case, settled by one compare of the bytes
    auto without_cr = [](std::string_view line) {
        return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
    };
    size_t a = 0, b = 0;
    for (int line = 1;; ++line) {
        if (a >= file.size() && b >= written.size()) return 0;
        const size_t ae = std::min(file.find('\n', a), file.size());
        const size_t be = std::min(written.find('\n', b), written.size());
        const std::string_view got = std::string_view(file).substr(a, ae - a);
        const std::string_view want = std::string_view(written).substr(b, be - b);
        const bool got_break = ae < file.size(), want_break = be < written.size();
        if (got != want || got_break != want_break) {
            const std::string_view g = without_cr(got), w = without_cr(want);
            const bool got_crlf = g.size() < got.size(), want_crlf = w.size() < want.size();
            // Quoted without the line end's CR where the file's lines end in CR LF.
            const std::string shown(want_crlf ? g : got), wanted(w);
            if (g == w && got_break && want_break)
                how = got_crlf ? "a CR LF line end in a file of LF line ends" : "an LF line end in a file of CR LF line ends";
            else if (g == w) how = got_break ? "a line the editor does not write" : "no line break at the end";
            else if (a >= file.size()) how = "the file ends where the editor writes " + quote_text(wanted);
            else if (b >= written.size()) how = quote_text(shown) + " where the editor writes nothing";
            else if (g.size() > w.size() && g.substr(0, w.size()) == w && g[w.size()] == '\r')
                how = std::string("a CR alone where the editor ends the line with ") + (want_crlf ? "CR LF" : "LF");
            else how = quote_text(shown) + " where the editor writes " + quote_text(wanted);
            return line;
        }
        a = ae + 1;
        b = be + 1;
    }
}

// One warning for the first line that differs, unless a finding about the file's form
// already explains the difference.
void check_layout(CHECKER& c, const std::string& file, size_t findings_before, const std::string& text,
                  const std::string& written)
{
    if (text == written) return;
    for (size_t i = findings_before; i < c.result.findings.size(); ++i)
        if (c.result.findings[i].file == file && !finding_kind(c.result.findings[i].id).a_value) return;
    std::string how;
    const int line = first_difference(text, written, how);
    if (line == 0) return;
    c.add(FINDING_CODE::LAYOUT, file, line,
          how + ": the editor reads the same, and its next save writes the file its own way");
}

// Every line of `text` that is a conflict marker of git's, an error: the file holds two
// versions, and the editor would read at most one of them.
void check_conflict_markers(CHECKER& c, const std::string& file, const std::string& text, bool maps)
{
    for (const CONFLICT_MARKER& m : find_conflict_markers(text))
        c.add(FINDING_CODE::MERGE_CONFLICT, file, m.line,
              "conflict marker " + quote_text(m.text) + " left by a merge: the file holds versions of both sides, " +
                  (maps ? "and the editor stops reading at the first marker"
                        : "and the editor skips the markers and reads the records of both") +
                  "; merge it again cell by cell (tirna git-setup once in the repository, then git checkout -m " + file +
                  "), or keep one side (git checkout --ours or --theirs " + file + ")");
}

// Value v of a map block (1.. the tiles, 0 the background) as a place in words.
std::string map_value_name(int v)
{
    if (v == 0) return "its background";
    const int x = (v - 1) / MAP_ROWS, y = (v - 1) % MAP_ROWS;
    return "tile (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

//-----------------------------------------------------------------------------
// Map file
//-----------------------------------------------------------------------------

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
    check_conflict_markers(c, file, text, true);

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
            c.add(FINDING_CODE::OUT_OF_STEP, file, s.line,
                  quote_text(line_text(text, s.line)) + " where the separator '-' of map " + std::to_string(s.map) +
                      " belongs: the editor takes " + what + " for the separator, so map " +
                      std::to_string(s.map + 1) + " and every map after it are read out of step",
                  s.map);
        } else if (s.text != '-') {
            c.add(FINDING_CODE::SEPARATOR, file, s.line,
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
            c.add(FINDING_CODE::READ_STOP, file, r.stop_line,
                  quote_text(r.stop_text) + " cannot be read as a number: the editor stops reading here and " +
                      "ignores the " + counted(r.lines_after_stop, "line") + " after it; " + kept,
                  m, x, y);
        else
            c.add(FINDING_CODE::SHORT_FILE, file, std::max(r.stop_line, 1),
                  "the map file ends after " + std::to_string(m) + " of 256 maps" +
                      (v > 0 ? " and " + counted(v, "value") + " of map " + std::to_string(m) : "") +
                      ": " + kept,
                  m);
    }

    if (r.trailing_line > 0)
        c.add(FINDING_CODE::TRAILING_TEXT, file, r.trailing_line,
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
                    c.add(FINDING_CODE::TILE_RANGE, file, value_line(c, v),
                          "tile id " + std::to_string(t) + " outside 0.." + std::to_string(TILE_TYPES - 1), m, x,
                          y);
            }
        }
    }

    // A few maps of the writer's text at a time, up to the line where it parts from the file,
    // in the line end the file keeps: LF and CR LF are both as the editor writes them.
    const std::string_view line_end = line_end_of(text);
    AS_WRITTEN written(text);
    constexpr int MAPS_AT_A_TIME = 16;
    for (int m = 0; m < MAP_COUNT && !written.complete(); m += MAPS_AT_A_TIME) {
        const std::string part = map_text(c.mem, m, MAPS_AT_A_TIME, line_end);
        written.put(part.data(), part.size());
    }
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

bool has_twin_mob(const std::vector<MOBDATA>& list)
{
    std::vector<MOB_KEY> keys;
    keys.reserve(list.size());
    for (const MOBDATA& m : list) keys.push_back(mob_key(m));
    std::sort(keys.begin(), keys.end());
    return std::adjacent_find(keys.begin(), keys.end()) != keys.end();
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
                                            ? ", and ignores the " + counted(r.lines_after_stop, "line") +
                                                  " after it (" + counted(r.unread_records, "record") + ")"
                                            : "";
            c.add(FINDING_CODE::MOB_CUT, file, d.line,
                  (r.stop_text.empty() ? std::string("mob record cut short by the end of the file")
                                       : "mob record with " + quote_text(r.stop_text) + " where a number belongs") +
                      ": the editor drops it and stops reading" + ignored);
        } else {
            c.add(FINDING_CODE::MOB_MAP, file, d.line,
                  "mob record for map number " + std::to_string(d.number) + ", outside 0.." +
                      std::to_string(MAP_COUNT - 1) + ": the editor drops it");
        }
    }
    check_conflict_markers(c, file, text, false);
    std::vector<int> marker_lines;
    for (const CONFLICT_MARKER& m : find_conflict_markers(text)) marker_lines.push_back(m.line);
    for (const LEVEL_READ_REPORT::STRAY& s : r.stray)
        if (!std::binary_search(marker_lines.begin(), marker_lines.end(), s.line))  // told as a marker
            c.add(FINDING_CODE::STRAY_TEXT, file, s.line,
              quote_text(s.text) + " between mob records is not a record: the editor skips it, and its next save "
                               "drops it");

    bool ordered = true;
    const std::string_view line_end = line_end_of(text);  // LF and CR LF are both the editor's
    AS_WRITTEN written(text);  // the writer's text of each record, in the file's order
    for (size_t i = 0; i < r.records.size(); ++i) {
        const LEVEL_READ_REPORT::RECORD& rec = r.records[i];
        const MOBDATA& mob = c.mem.mobs[rec.mapid][rec.index];
        if (!written.complete()) {
            char record[MOB_RECORD_MAX];
            written.put(record, mob_record_text(record, mob.id, rec.number, mob.x, mob.y, line_end));
        }
        if (mob.id < 0 || mob.id >= MOB_TYPES)
            c.add(FINDING_CODE::MOB_TYPE, file, rec.line,
                  "mob type " + std::to_string(mob.id) + " outside 0.." + std::to_string(MOB_TYPES - 1) +
                      ": it has no sprite; the editor draws only its outline, the game nothing",
                  rec.mapid);
        if (!box_on_map(mob))
            c.add(FINDING_CODE::MOB_OUTSIDE, file, rec.line,
                  "mob at (" + std::to_string(mob.x) + ", " + std::to_string(mob.y) + ") lies wholly outside its " +
                      std::to_string(MAP_PX_W) + " x " + std::to_string(MAP_PX_H) +
                      " map pixels: the game never shows it",
                  rec.mapid);
        if (ordered && i > 0 && rec.number < r.records[i - 1].number) {
            ordered = false;
            c.add(FINDING_CODE::MOB_ORDER, file, rec.line,
                  "record of map number " + std::to_string(rec.number) + " after one of map number " +
                      std::to_string(r.records[i - 1].number) +
                      ": the editor writes records by map number, so its next save reorders the file",
                  rec.mapid);
        }
    }
    // Records the same as an earlier one of their map, each told at its line.
    std::map<std::pair<int, MOB_KEY>, int> first_line;  // map, record: the first record's line
    for (const LEVEL_READ_REPORT::RECORD& rec : r.records) {
        const MOBDATA& mob = c.mem.mobs[rec.mapid][rec.index];
        const auto [at, first] = first_line.emplace(std::make_pair(rec.mapid, mob_key(mob)), rec.line);
        if (!first)
            c.add(FINDING_CODE::DUPLICATE_MOB, file, rec.line,
                  "mob type " + std::to_string(mob.id) + " at (" + std::to_string(mob.x) + ", " +
                      std::to_string(mob.y) + ") a second time on its map, as on line " +
                      std::to_string(at->second) + ": the game shows two in one place",
                  rec.mapid);
    }
    if (!written.same()) check_layout(c, file, before, text, written.written());
}
