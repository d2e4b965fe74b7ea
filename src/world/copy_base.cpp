/*
 * Turns a world into one hash per map and per mob list, and keeps such a print, with the hashes of
 * the two level files, as a line-by-line text that reads back strictly. A restore compares three
 * prints: plan_restore sorts the maps by which side left the base, and apply_restore then moves
 * the copy's maps into the world. The plan holds bare map numbers, so it must be applied to the
 * same two worlds it was made from.
 */
#include "copy_base.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "file_identity.h"

bool WORLD_PRINT::operator==(const WORLD_PRINT& o) const
{
    for (int m = 0; m < MAP_COUNT; ++m)
        if (!same_map(o, m)) return false;
    return true;
}

uint64_t print_map(const MAPDATA& map)
{
    // The record holds ints only, without padding: its bytes are its values.
    return hash_bytes(&map, sizeof map);
}

uint64_t print_mobs(const std::vector<MOBDATA>& mobs)
{
    // Padding would put bytes of no fixed value into the hash, and equal lists could then differ.
    // Order counts too: the same mobs in another order give another hash.
    static_assert(sizeof(MOBDATA) == 3 * sizeof(int), "MOBDATA is hashed as its bytes");
    return hash_bytes(mobs.data(), mobs.size() * sizeof(MOBDATA), 1);
}

WORLD_PRINT print_world(const MEMORY& world)
{
    WORLD_PRINT p;
    for (int m = 0; m < MAP_COUNT; ++m) {
        p.maps[m] = print_map(world.map[m]);
        p.mobs[m] = print_mobs(world.mobs[m]);
    }
    return p;
}

std::string copy_base_path(const std::string& data) { return unsaved_map_file_path(data) + ".base"; }
std::string copy_was_map_path(const std::string& data) { return unsaved_map_file_path(data) + COPY_WAS_SUFFIX; }
std::string copy_was_mob_path(const std::string& data) { return unsaved_mob_file_path(data) + COPY_WAS_SUFFIX; }

namespace {

constexpr char BASE_HEADER[] = "tirna-tools recovery copy base 1";
const char* const FILE_NAMES[2] = {"map-file", "mob-file"};

std::string hex(uint64_t v)
{
    // Sixteen digits and the terminator. The zero padding matters, as read_hex refuses a word of
    // any other length.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

bool read_hex(std::istream& in, uint64_t& v)
{
    std::string word;
    if (!(in >> word) || word.size() != 16) return false;
    v = 0;
    for (char c : word) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        // Each digit moves the earlier ones up four bits: "1f" at the end gives 1, then 1 * 16 +
        // 15 = 31. Capitals are refused, since hex writes none.
        v = v << 4 | static_cast<uint64_t>(d);
    }
    return true;
}

}  // namespace

std::string copy_base_text(const COPY_BASE& base)
{
    std::string text = std::string(BASE_HEADER) + "\n";
    for (int f = 0; f < 2; ++f)
        text += std::string(FILE_NAMES[f]) + " " + (base.present[f] ? hex(base.hash[f]) : "absent") + "\n";
    for (int m = 0; m < MAP_COUNT; ++m)
        text += "map " + std::to_string(m) + " " + hex(base.print.maps[m]) + " " + hex(base.print.mobs[m]) + "\n";
    return text;
}

bool parse_copy_base(const std::string& text, COPY_BASE& base)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != BASE_HEADER) return false;
    COPY_BASE b;
    for (int f = 0; f < 2; ++f) {
        std::string name;
        if (!(in >> name) || name != FILE_NAMES[f]) return false;
        const std::streampos at = in.tellg();
        std::string word;
        if (!(in >> word)) return false;
        if (word == "absent") continue;
        // The word was read only to look for "absent"; going back lets read_hex take the same word
        // as a hash.
        in.seekg(at);
        if (!read_hex(in, b.hash[f])) return false;
        b.present[f] = true;
    }
    for (int m = 0; m < MAP_COUNT; ++m) {
        std::string word;
        int number = -1;
        // The number must be the one expected, so a missing, repeated or misplaced map fails the
        // whole text.
        if (!(in >> word >> number) || word != "map" || number != m) return false;
        if (!read_hex(in, b.print.maps[m]) || !read_hex(in, b.print.mobs[m])) return false;
    }
    std::string rest;
    if (in >> rest) return false;
    // Assigned only here, so a refused text leaves the caller's base as it was.
    base = b;
    return true;
}

RESTORE_PLAN plan_restore(const WORLD_PRINT& base, const WORLD_PRINT& copy, const WORLD_PRINT& now)
{
    RESTORE_PLAN plan;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const bool in_copy = !copy.same_map(base, m);
        const bool in_save = !now.same_map(base, m);
        // With base A: copy B and save A goes to from_copy, copy A and save B to kept, copy B and
        // save C to conflicts. Copy B and save B is in no list, as both sides already agree.
        if (in_copy && !in_save) plan.from_copy.push_back(m);
        else if (in_save && !in_copy) plan.kept.push_back(m);
        else if (in_copy && in_save && !copy.same_map(now, m)) plan.conflicts.push_back(m);
    }
    return plan;
}

void apply_restore(const RESTORE_PLAN& plan, MEMORY& copy, MEMORY& world)
{
    for (const std::vector<int>* maps : {&plan.from_copy, &plan.conflicts}) {
        for (int m : *maps) {
            world.map[m] = copy.map[m];
            // Swapped to spare copying a long list, so `copy` is left holding the world's old
            // mobs.
            world.mobs[m].swap(copy.mobs[m]);
        }
    }
}

std::string map_list(const std::vector<int>& maps)
{
    std::string out = maps.size() == 1 ? "map " : "maps ";
    for (size_t i = 0; i < maps.size();) {
        size_t j = i;
        while (j + 1 < maps.size() && maps[j + 1] == maps[j] + 1) ++j;
        if (i > 0) out += ", ";
        out += std::to_string(maps[i]);
        // 0, 1, 2, 17 gives "maps 0–2, 17", while a run of two, 4 and 5, stays "4, 5". Runs are
        // found only in ascending numbers, the order plan_restore gives.
        if (j > i) out += (j == i + 1 ? ", " : "\u2013") + std::to_string(maps[j]);
        i = j + 1;
    }
    return out;
}
