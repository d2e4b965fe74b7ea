// fuzz_maps — the map file reader fed any bytes as the whole file: it must never crash,
// hang or read or write outside the world, with a read report or without. (That what it stores survives the writer is a
// unit test over random worlds: writing and rereading a whole world here each time would
// cut the fuzzer's speed from tens of thousands of inputs a second to a few hundred.)
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "memory.h"

// The read report's lines must lie in the file, and one stands for every value read.
static bool report_fits(const LEVEL_READ_REPORT& r)
{
    if (r.value_line.size() != static_cast<size_t>(r.maps * MAP_BLOCK_LINES + r.map_values)) return false;
    for (int line : r.value_line)
        if (line < 1 || line > r.lines) return false;
    for (const auto& s : r.separators)
        if (s.line < 1 || s.line > r.lines || s.map < 0 || s.map >= MAP_COUNT) return false;
    return r.stop_line >= 0 && r.stop_line <= r.lines + 1 && r.trailing_line <= r.lines;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once (a MEMORY is large). The reader leaves unread values alone, so it may
    // start from any earlier world, as it does for Ctrl+r.
    static MEMORY* world = new MEMORY;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    world->read_maps(in);
    // Again with a report, as the checker reads: the same reader, lines that fit.
    LEVEL_READ_REPORT report;
    std::istringstream again(text);
    world->read_maps(again, &report);
    if (!report_fits(report)) __builtin_trap();
    return 0;
}
