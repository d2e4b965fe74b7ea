// bench_levels — loading and saving the level files: a full world (every tile non-empty)
// and 10,000 mobs, each next to a plain read and write of the same bytes, so the cost of
// the formats shows against the cost of the disk. The "safe" plain variant writes the
// way the savers do (temporary file, flushed to disk, renamed over the target), which
// separates the price of keeping the old file whole from the price of the text format.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include "memory.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder made the working directory while the benchmark runs, removed after.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        old_ = fs::current_path();
        if (!path_.empty()) fs::current_path(path_);
        fs::create_directories("data/level");
    }
    ~TempFolder()
    {
        std::error_code ec;
        fs::current_path(old_, ec);
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

private:
    fs::path path_;
    fs::path old_;
};

std::unique_ptr<MEMORY> full_world()
{
    auto m = std::make_unique<MEMORY>();
    unsigned n = 1;
    for (MAPDATA& d : m->map) {
        d.bg = static_cast<int>(n % 10);
        for (auto& column : d.tile)
            for (int& t : column) t = static_cast<int>(1 + (n = n * 1103515245u + 12345u) % 60);
    }
    return m;
}

std::unique_ptr<MEMORY> many_mobs()
{
    auto m = std::make_unique<MEMORY>();
    for (int i = 0; i < 10000; ++i) m->mobs[i * 7 % MAP_COUNT].push_back({i % 11, (i * 37) % 700 - 30, (i * 91) % 520 - 20});
    return m;
}

std::string read_all(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_plain(const char* path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void write_safe(const char* path, const std::string& bytes)
{
    const std::string temp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
    std::rename(temp.c_str(), path);
}

enum class Kind { Maps, Mobs };

// Mobs are appended by load_mobs, so each round starts from empty lists. With `save`
// false only the load is timed: what the editor's start-up costs.
void load_and_save(benchmark::State& state, Kind kind, bool save = true)
{
    TempFolder dir;
    auto m = kind == Kind::Maps ? full_world() : many_mobs();
    const char* path = kind == Kind::Maps ? "data/level/0" : "data/level/0M";
    const bool saved = kind == Kind::Maps ? m->save_map(path) : m->save_mobs(path);
    if (!saved) {
        state.SkipWithError("cannot write the level file");
        return;
    }
    const size_t bytes = fs::file_size(path);
    for (auto _ : state) {
        if (kind == Kind::Maps) {
            m->load_maps();
            if (save) m->save_map(path);
        } else {
            for (auto& list : m->mobs) list.clear();
            m->load_mobs();
            if (save) m->save_mobs(path);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes * (save ? 2 : 1)));
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
}

void plain_read_and_write(benchmark::State& state, Kind kind, bool safe)
{
    TempFolder dir;
    auto m = kind == Kind::Maps ? full_world() : many_mobs();
    const char* path = kind == Kind::Maps ? "data/level/0" : "data/level/0M";
    if (!(kind == Kind::Maps ? m->save_map(path) : m->save_mobs(path))) {
        state.SkipWithError("cannot write the level file");
        return;
    }
    const size_t bytes = fs::file_size(path);
    for (auto _ : state) {
        std::string text = read_all(path);
        benchmark::DoNotOptimize(text.data());
        if (safe) write_safe(path, text);
        else write_plain(path, text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes * 2));
}

// The guard of unsaved changes on a full world with 10,000 mobs: the check the tick and the
// way out make (both writers' texts against those last saved; equal texts are compared to
// the last byte, the dearest case), and the tick that writes the recovery copy (the check,
// then the copy through the level files' safe writer), next to Ctrl+s (the save, whose
// texts become the saved ones), which the copy must not outweigh.
std::unique_ptr<MEMORY> full_world_and_mobs()
{
    auto m = full_world();
    auto mobs = many_mobs();
    for (int i = 0; i < MAP_COUNT; ++i) m->mobs[i] = mobs->mobs[i];
    m->saved = m->level_text();
    return m;
}

void BM_FullWorld_UnsavedCheck(benchmark::State& state)
{
    auto m = full_world_and_mobs();
    for (auto _ : state) benchmark::DoNotOptimize(m->unsaved());
    const LEVELTEXT t = m->level_text();
    state.counters["text_KB"] = static_cast<double>(t.map.size() + t.mob.size()) / 1024.0;
}

void BM_FullWorld_TickWritingTheCopy(benchmark::State& state)
{
    TempFolder dir;
    auto m = full_world_and_mobs();
    m->map[7].tile[3][3] = 0;  // one change: the check finds it, the copy is written
    const LEVELTEXT base = m->saved;
    for (auto _ : state) {
        if (m->unsaved() && !m->save_level(unsaved_map_file_path(), unsaved_mob_file_path())) {
            state.SkipWithError("cannot write the recovery copy");
            return;
        }
        m->saved = base;  // the copy is no save of the level files: the change stays unsaved
    }
}

void BM_FullWorld_CtrlS(benchmark::State& state)
{
    TempFolder dir;
    auto m = full_world_and_mobs();
    for (auto _ : state) {
        if (!m->save_level(map_file_path(), mob_file_path())) {
            state.SkipWithError("cannot write the level files");
            return;
        }
    }
}

void BM_FullWorld_LoadMapsSaveMap(benchmark::State& s) { load_and_save(s, Kind::Maps); }
void BM_FullWorld_LoadMaps(benchmark::State& s) { load_and_save(s, Kind::Maps, false); }
void BM_FullWorld_PlainReadWrite(benchmark::State& s) { plain_read_and_write(s, Kind::Maps, false); }
void BM_FullWorld_PlainReadSafeWrite(benchmark::State& s) { plain_read_and_write(s, Kind::Maps, true); }
void BM_10000Mobs_LoadMobsSaveMobs(benchmark::State& s) { load_and_save(s, Kind::Mobs); }
void BM_10000Mobs_LoadMobs(benchmark::State& s) { load_and_save(s, Kind::Mobs, false); }
void BM_10000Mobs_PlainReadWrite(benchmark::State& s) { plain_read_and_write(s, Kind::Mobs, false); }
void BM_10000Mobs_PlainReadSafeWrite(benchmark::State& s) { plain_read_and_write(s, Kind::Mobs, true); }

}  // namespace

BENCHMARK(BM_FullWorld_UnsavedCheck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullWorld_TickWritingTheCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_CtrlS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_LoadMapsSaveMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_LoadMaps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullWorld_PlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_PlainReadSafeWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_10000Mobs_LoadMobsSaveMobs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_10000Mobs_LoadMobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_10000Mobs_PlainReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_10000Mobs_PlainReadSafeWrite)->Unit(benchmark::kMillisecond);
