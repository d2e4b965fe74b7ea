// stamp_slots — the slots' text, written and read back.
#include "stamp_slots.h"

#include <sstream>

static const char HEADER[] = "tirna-tools stamps 1";

std::string stamp_slots_text(const STAMP (&slots)[STAMP_SLOTS])
{
    std::ostringstream out;
    out << HEADER << '\n';
    for (int i = 0; i < STAMP_SLOTS; ++i) {
        const STAMP& s = slots[i];
        // A skipped slot leaves no record, and the number in each record keeps the others in
        // place: with only index 2 filled, the text holds just "slot 3".
        if (s.empty() || s.whole_map) continue;
        out << "slot " << i + 1 << ' ' << s.w << ' ' << s.h << ' ' << s.hang_x << ' ' << s.hang_y << '\n';
        for (size_t k = 0; k < s.tiles.size(); ++k) out << (k ? " " : "") << s.tiles[k];
        out << '\n' << "mobs " << s.mobs.size() << '\n';
        for (const MOBDATA& m : s.mobs) out << m.id << ' ' << m.x << ' ' << m.y << '\n';
    }
    return out.str();
}

namespace {

// One whole number in lo..hi from the stream; false for anything else.
bool number(std::istream& in, long long lo, long long hi, int& v)
{
    // Read wide, so that a number too large for an int meets the range check before the cast; on
    // failure v is left untouched.
    long long n = 0;
    if (!(in >> n) || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
}

// The side of a stamp: at most a map's longer side, as a turned stamp may stand either way.
constexpr int SIDE_MAX = MAP_COLS > MAP_ROWS ? MAP_COLS : MAP_ROWS;

}  // namespace

bool read_stamp_slots(const std::string& text, STAMP (&slots)[STAMP_SLOTS], std::string& why)
{
    if (text.size() > STAMP_SLOTS_FILE_MAX) {
        why = "larger than " + std::to_string(STAMP_SLOTS_FILE_MAX) + " bytes";
        return false;
    }
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != HEADER) {
        why = "line 1 is not \"" + std::string(HEADER) + "\"";
        return false;
    }
    // Records are parsed into this array first, so a refusal at a later one leaves the caller's
    // slots alone.
    STAMP read[STAMP_SLOTS];
    bool seen[STAMP_SLOTS] = {};
    std::string word;
    int n = 0;
    while (in >> word) {
        ++n;
        const std::string at = "slot record " + std::to_string(n) + ": ";
        int slot = 0, w = 0, h = 0;
        // The range check has to come before seen, which slot - 1 indexes.
        if (word != "slot" || !number(in, 1, STAMP_SLOTS, slot) || seen[slot - 1]) {
            why = at + "not a slot 1..9 of its own";
            return false;
        }
        STAMP& s = read[slot - 1];
        seen[slot - 1] = true;
        // Width and height are bounded before they are multiplied or set the limits of the hanging
        // cell. On a map of 20 by 15, a stamp of 15 by 20 passes with 300 cells, while 20 by 20
        // passes both side checks but fails on its 400.
        if (!number(in, 1, SIDE_MAX, w) || !number(in, 1, SIDE_MAX, h) || w * h > MAP_COLS * MAP_ROWS ||
            !number(in, 0, w - 1, s.hang_x) || !number(in, 0, h - 1, s.hang_y)) {
            why = at + "its size or hanging cell is not one of a stamp";
            return false;
        }
        s.w = w;
        s.h = h;
        s.tiles.resize(static_cast<size_t>(w * h));
        for (int& id : s.tiles)
            if (!number(in, 0, TILE_TYPES - 1, id)) {
                why = at + "a tile id is not 0.." + std::to_string(TILE_TYPES - 1) + ", or one is missing";
                return false;
            }
        int mobs = 0;
        if (!(in >> word) || word != "mobs" || !number(in, 0, STAMP_SLOT_MOBS_MAX, mobs)) {
            why = at + "no mob count 0.." + std::to_string(STAMP_SLOT_MOBS_MAX);
            return false;
        }
        s.mobs.resize(static_cast<size_t>(mobs));
        // A mob's corner may lie up to MOB_BOX left of or above the stamp, or exactly on its right
        // or bottom edge.
        for (MOBDATA& m : s.mobs)
            if (!number(in, 0, MOB_TYPES - 1, m.id) || !number(in, -MOB_BOX, w * TILE_PX, m.x) ||
                !number(in, -MOB_BOX, h * TILE_PX, m.y)) {
                why = at + "a mob is not a type 0.." + std::to_string(MOB_TYPES - 1) + " standing on the stamp";
                return false;
            }
    }
    // Slots without a record are replaced too, by a default STAMP, so a text of the header alone
    // leaves nothing of the former slots.
    for (int i = 0; i < STAMP_SLOTS; ++i) slots[i] = std::move(read[i]);
    return true;
}
