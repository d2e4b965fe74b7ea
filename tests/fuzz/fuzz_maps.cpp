// fuzz_maps — the map file reader fed any bytes as the whole file: it must never crash,
// hang or read or write outside the world. (That what it stores survives the writer is a
// unit test over random worlds: writing and rereading a whole world here each time would
// cut the fuzzer's speed from tens of thousands of inputs a second to a few hundred.)
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made once (a MEMORY is large). The reader leaves unread values alone, so it may
    // start from any earlier world, as it does for Ctrl+r.
    static MEMORY* world = new MEMORY;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    world->read_maps(in);
    return 0;
}
