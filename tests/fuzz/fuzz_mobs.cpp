// fuzz_mobs — the mob file reader fed any bytes as the whole file, with a read report and
// without. It must never crash or store a mob outside the 256 lists, it cannot make more
// mobs than the input has records, a report changes nothing of what is read, and the
// writer's file of what it read reads back to the same lists with nothing dropped.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "memory.h"

namespace {

void empty_lists(MEMORY& m)
{
    for (auto& list : m.mobs) list.clear();
}

bool same_lists(const MEMORY& a, const MEMORY& b)
{
    for (int i = 0; i < MAP_COUNT; ++i) {
        if (a.mobs[i].size() != b.mobs[i].size()) return false;
        for (size_t k = 0; k < a.mobs[i].size(); ++k) {
            const MOBDATA& p = a.mobs[i][k];
            const MOBDATA& q = b.mobs[i][k];
            if (p.id != q.id || p.x != q.x || p.y != q.y) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MEMORY* world = new MEMORY;
    static MEMORY* again = new MEMORY;
    empty_lists(*world);
    empty_lists(*again);

    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const int dropped = world->read_mobs(in);
    size_t stored = 0;
    for (const auto& list : world->mobs) stored += list.size();
    // The shortest record, "(" four numbers and three separators, takes eight bytes.
    if (dropped < 0 || (stored + static_cast<size_t>(dropped)) * 8 > size + 8) __builtin_trap();

    // With a report, as the checker reads: the same lists, and a line for every record.
    for (auto& list : again->mobs) list.clear();
    LEVEL_READ_REPORT report;
    std::istringstream reported(std::string(reinterpret_cast<const char*>(data), size));
    again->read_mobs(reported, &report);
    if (!same_lists(*world, *again) || report.records.size() != stored ||
        report.dropped.size() != static_cast<size_t>(dropped))
        __builtin_trap();
    for (const auto& rec : report.records)
        if (rec.line < 1 || rec.line > report.lines || rec.index >= again->mobs[rec.mapid].size()) __builtin_trap();
    empty_lists(*again);

    std::ostringstream out;
    world->write_mobs(out);
    std::istringstream back(out.str());
    if (again->read_mobs(back) != 0 || !same_lists(*world, *again)) __builtin_trap();
    return 0;
}
