// fuzz_check — the world checker fed any bytes as a map file and a mob file on disk (the
// first byte says where the input is cut in two). It must never crash; every finding
// names a known code, a line inside its file and a place inside the world; and the mobs
// it read, written again by the editor's writer (in CR LF for an input of odd length, LF
// for the others), check free of every finding about the file's form: whatever the
// checker says of a file, it never says of the writer's own, in either line end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "check.h"
#include "memory.h"

namespace {

namespace fs = std::filesystem;

// A finding as the table of codes has it: its printed name and severity are its code's.
bool as_in_table(const FINDING& f)
{
    const FINDING_KIND& kind = finding_kind(f.id);
    return f.code == kind.name && f.severity == (kind.error ? "error" : "warning");
}

// About the file's form, not a value it holds: a world with values findings, saved again,
// still holds them, but the writer's own form is never found wrong.
bool about_the_form(const FINDING& f) { return !finding_kind(f.id).a_value; }

const std::string& data_dir()
{
    static const std::string dir = [] {
        const fs::path d = fs::temp_directory_path() / ("fuzz_check." + std::to_string(getpid()));
        fs::create_directories(d / "level");
        // A copy of its own: at exit, the static below may already be gone.
        static const char* const left = strdup(d.c_str());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(left, ec);
        });
        return d.string();
    }();
    return dir;
}

void write_file(const std::string& path, const char* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    if (!out) __builtin_trap();
}

// Lines of a file as an editor counts them: a last line without its line end counts, the
// empty "line" after a final line end does not; an empty file still has line 1.
size_t line_count(const char* data, size_t size)
{
    size_t lines = 0;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    if (size > 0 && data[size - 1] != '\n') ++lines;
    return lines > 0 ? lines : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size == 0) return 0;
    const char* data = reinterpret_cast<const char*>(bytes) + 1;
    const size_t rest = size - 1;
    const size_t cut = rest * bytes[0] / 255;
    const std::string dir = data_dir();
    write_file(map_file_path(dir), data, cut);
    write_file(mob_file_path(dir), data + cut, rest - cut);

    CHECK_INPUT input;
    input.data_dir = dir;
    input.pictures = false;
    auto world = std::make_unique<MEMORY>();
    const CHECK_RESULT result = check_world(input, world.get());
    if (!result.readable) __builtin_trap();  // two plain files are always readable
    const size_t lines[2] = {line_count(data, cut), line_count(data + cut, rest - cut)};
    for (const FINDING& f : result.findings) {
        if (!as_in_table(f)) __builtin_trap();
        const int which = f.file == map_file_path(dir) ? 0 : f.file == mob_file_path(dir) ? 1 : -1;
        if (which < 0 || f.line == 0 || f.line < -1 || (f.line > 0 && size_t(f.line) > lines[which])) __builtin_trap();
        if (f.map < -1 || f.map >= MAP_COUNT || f.column < -1 || f.column >= MAP_COLS || f.row < -1 ||
            f.row >= MAP_ROWS)
            __builtin_trap();
    }

    // The mob file as the writer puts what was read. (The map file stays as it came: the
    // writer's is always all 256 maps, whose check would cost every run a whole world.)
    const std::string mobs = mob_text(*world, size % 2 == 1 ? LINE_END_CRLF : LINE_END_LF);
    write_file(mob_file_path(dir), mobs.data(), mobs.size());
    const CHECK_RESULT again = check_world(input);
    for (const FINDING& f : again.findings)
        if (f.file == mob_file_path(dir) && about_the_form(f)) {
            std::fprintf(stderr, "the writers' own files: %s\n", finding_line(f).c_str());
            __builtin_trap();
        }
    return 0;
}
