// The two records of the level files, each its read and its write side by side. The
// index of its sections:
//   Line ends
//   The scanner
//   The writer's buffer
//   The read report
//   The map record: read, write
//   The mob record: read, write
#include "level_records.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <istream>
#include <streambuf>
#include <system_error>
#include <utility>

#include "memory.h"

//-----------------------------------------------------------------------------
// Line ends
//-----------------------------------------------------------------------------

std::string_view line_end_of(std::string_view text)
{
    size_t lf = 0, crlf = 0;
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ++(at > 0 && text[at - 1] == '\r' ? crlf : lf);
    if (crlf == lf) return LEVEL_LINE_END;
    return crlf > lf ? LINE_END_CRLF : LINE_END_LF;
}

namespace {

// What a writer puts after a line: CR LF when told so, LF otherwise, so that no caller's
// text ever lands in a level file or outgrows a record's room.
std::string_view written_line_end(std::string_view told) { return told == LINE_END_CRLF ? LINE_END_CRLF : LINE_END_LF; }

//-----------------------------------------------------------------------------
// The scanner
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// The writer's buffer
//-----------------------------------------------------------------------------

// The writers fill one buffer and cut it to length once: appending piece by piece costs
// more than the disk does. A record asks once for the room it should need and puts its
// pieces through a cursor that never writes past that room; should a record ever need
// more (its text grew, its bound did not), it is put again into twice the room, so a
// wrong bound costs time, never a cut-off or overrun record.
constexpr size_t INT_TEXT = 11;  // "-2147483648"
constexpr size_t LINE_END_MAX = 2;  // CR LF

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

//-----------------------------------------------------------------------------
// The read report
//-----------------------------------------------------------------------------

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

//-----------------------------------------------------------------------------
// The map record: read, write
//-----------------------------------------------------------------------------

constexpr char MAP_SEPARATOR[] = "-";  // the line that ends a map's block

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
        char separator = 0;  // MAP_SEPARATOR in a file we wrote; whatever stands there is consumed
        if (!scan.read_char(separator)) return stop();
        if constexpr (TRACK) {
            stored();
            const bool glued = scan.glued();
            if (separator != MAP_SEPARATOR[0] || glued) r->separators.push_back({scan.token_line(), mapid, separator, glued});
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

// The room of one record: every number at its longest, with its line end, and the separator.
constexpr size_t MAP_RECORD_ROOM =
    (1 + MAP_COLS * MAP_ROWS) * (INT_TEXT + LINE_END_MAX) + sizeof MAP_SEPARATOR - 1 + LINE_END_MAX;
// A map as it usually is, ids of up to two digits: room for the world at that size, and
// for one record at its longest, is a quarter of the room of the world at its longest,
// whose pages (zeroed by the string) cost more than writing the text does.
constexpr size_t map_record_guess(size_t line_end)
{
    return (1 + MAP_COLS * MAP_ROWS) * (sizeof "60" - 1 + line_end) + sizeof MAP_SEPARATOR - 1 + line_end;
}

// One map's block; the line end settled once for the whole text, not once a value.
template <bool CRLF> void put_map_record(CURSOR& c, const MAPDATA& m)
{
    auto line_end = [&c]() {
        if constexpr (CRLF) c.put('\r');
        c.put('\n');
    };
    c.put(m.bg);
    line_end();
    for (const auto& column : m.tile) {
        for (int t : column) {
            c.put(t);
            line_end();
        }
    }
    c.put(MAP_SEPARATOR);
    line_end();
}

}  // namespace

bool scan_maps(MEMORY& mem, std::istream& in, LEVEL_READ_REPORT* report)
{
    return report ? read_maps_from<true>(mem.map, in, report) : read_maps_from<false>(mem.map, in, nullptr);
}

std::string map_text(const MEMORY& mem, std::string_view line_end) { return map_text(mem, 0, MAP_COUNT, line_end); }

std::string map_text(const MEMORY& mem, int first, int count, std::string_view line_end)
{
    first = std::clamp(first, 0, MAP_COUNT);
    count = std::clamp(count, 0, MAP_COUNT - first);
    const bool crlf = written_line_end(line_end) == LINE_END_CRLF;
    TEXTBUF out(static_cast<size_t>(count) * map_record_guess(crlf ? 2 : 1) + MAP_RECORD_ROOM);
    for (int i = first; i < first + count; ++i) {
        const MAPDATA& m = mem.map[i];
        if (crlf) out.record(MAP_RECORD_ROOM, [&m](CURSOR& c) { put_map_record<true>(c, m); });
        else out.record(MAP_RECORD_ROOM, [&m](CURSOR& c) { put_map_record<false>(c, m); });
    }
    return out.take();
}

//-----------------------------------------------------------------------------
// The mob record: read, write
//-----------------------------------------------------------------------------

namespace {

constexpr char MOB_OPEN[]  = "pnj(";  // a record's keyword and its "(", which alone starts it
constexpr char MOB_CLOSE[] = ");";    // after its last number

// Text the mob reader skips, held until it is known whether it was the keyword of the
// next record, which is not stray. The last three characters wait apart, so that the
// keyword of every record costs no trip through the list.
struct SKIPPED {
    using SKIPPED_CHAR = std::pair<int, char>;  // line and character
    std::vector<SKIPPED_CHAR> chars;        // skipped, older than the last three
    SKIPPED_CHAR              last[3];      // the last ones skipped, oldest first
    int                       waiting = 0;  // of last, 0..3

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
        if (waiting == 3 && last[0].second == MOB_OPEN[0] && last[1].second == MOB_OPEN[1] &&
            last[2].second == MOB_OPEN[2])
            waiting = 0;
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

int scan_mobs(MEMORY& mem, std::istream& in, LEVEL_READ_REPORT* report)
{
    return report ? read_mobs_from<true>(mem.mobs, in, report) : read_mobs_from<false>(mem.mobs, in, nullptr);
}

size_t mob_record_text(char* out, int id, int number, int x, int y, std::string_view line_end)
{
    const int values[] = {id, number, x, y};
    char* p = out;
    const char* before = MOB_OPEN;
    for (int v : values) {
        for (const char* b = before; *b; ++b) *p++ = *b;
        p = std::to_chars(p, out + MOB_RECORD_MAX, v).ptr;  // the room holds every number at its longest
        before = ",";
    }
    for (const char* e = MOB_CLOSE; *e; ++e) *p++ = *e;
    for (const char e : written_line_end(line_end)) *p++ = e;
    return static_cast<size_t>(p - out);
}

std::string mob_text(const MEMORY& mem, std::string_view line_end)
{
    const std::string_view end = written_line_end(line_end);
    size_t count = 0;
    for (const auto& list : mem.mobs) count += list.size();
    TEXTBUF out(count * (MOB_LINE_GUESS - 1 + end.size()));
    for (int i = 0; i < MAP_COUNT; ++i) {
        for (const MOBDATA& mob : mem.mobs[mob_file_map(i)]) {
            out.record(MOB_RECORD_MAX, [&mob, i, end](CURSOR& c) {
                if (static_cast<size_t>(c.end - c.p) < MOB_RECORD_MAX) c.short_of_room = true;
                else c.p += mob_record_text(c.p, mob.id, i, mob.x, mob.y, end);
            });
        }
    }
    return out.take();
}
