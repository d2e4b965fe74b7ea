#include "level_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>

#include "memory.h"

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
// A map as it usually is, ids of up to two digits: room for the world at that size, and
// for one record at its longest, is a quarter of the room of the world at its longest,
// whose pages (zeroed by the string) cost more than writing the text does.
constexpr size_t MAP_RECORD_GUESS = (1 + MAP_COLS * MAP_ROWS) * (sizeof "60\n" - 1) + sizeof "-\n" - 1;

}  // namespace

std::string map_text(const MEMORY& mem) { return map_text(mem, 0, MAP_COUNT); }

std::string map_text(const MEMORY& mem, int first, int count)
{
    first = std::clamp(first, 0, MAP_COUNT);
    count = std::clamp(count, 0, MAP_COUNT - first);
    TEXTBUF out(static_cast<size_t>(count) * MAP_RECORD_GUESS + MAP_RECORD_ROOM);
    for (int i = first; i < first + count; ++i) {
        const MAPDATA& m = mem.map[i];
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

size_t mob_record_text(char* out, int id, int number, int x, int y)
{
    const int values[] = {id, number, x, y};
    char* p = out;
    const char* before = "pnj(";
    for (int v : values) {
        for (const char* b = before; *b; ++b) *p++ = *b;
        p = std::to_chars(p, out + MOB_RECORD_MAX, v).ptr;  // the room holds every number at its longest
        before = ",";
    }
    for (const char* e = ");\n"; *e; ++e) *p++ = *e;
    return static_cast<size_t>(p - out);
}

std::string mob_text(const MEMORY& mem)
{
    size_t count = 0;
    for (const auto& list : mem.mobs) count += list.size();
    TEXTBUF out(count * MOB_LINE_GUESS);
    for (int i = 0; i < MAP_COUNT; ++i) {
        for (const MOBDATA& mob : mem.mobs[mob_file_map(i)]) {
            out.record(MOB_RECORD_MAX, [&mob, i](CURSOR& c) {
                if (static_cast<size_t>(c.end - c.p) < MOB_RECORD_MAX) c.short_of_room = true;
                else c.p += mob_record_text(c.p, mob.id, i, mob.x, mob.y);
            });
        }
    }
    return out.take();
}
