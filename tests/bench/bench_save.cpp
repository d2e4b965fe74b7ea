// bench_save — Ctrl+s, Ctrl+r and the start of the editor on a full map file and 0,
// 20,000 or 2,000,000 mobs (spread over the maps beside the one in view), each beside its
// yardstick: Ctrl+s beside a plain safe write of the same two files' bytes (a temporary
// file, its sync, the rename, the folder's sync), Ctrl+r beside a plain read of the map
// file's bytes and beside the store's read of it into a world (load_maps), and the start's
// heap peak beside the bytes of the two level files, counted by an allocator of this file
// that keeps the bytes held and their highest mark.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "bench_folder.h"
#include "memory.h"
#include "prog.h"
#include "recovery_copy.h"

//-----------------------------------------------------------------------------
// The counting allocator
//-----------------------------------------------------------------------------

namespace {

// Off but while a start is measured, so that the other benchmarks of the binary pay one
// load of a flag for each allocation. While on: the bytes held beyond those held when it
// was set (blocks made before and freed meanwhile count less), and their highest mark.
std::atomic<bool>      counting{false};
std::atomic<long long> heap_now{0};
std::atomic<long long> heap_peak{0};

void* counted_new(size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (!counting.load(std::memory_order_relaxed)) return p;
    const long long now = heap_now.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed) +
                          static_cast<long long>(malloc_usable_size(p));
    long long peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

void counted_delete(void* p)
{
    if (!p) return;
    if (counting.load(std::memory_order_relaxed))
        heap_now.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return counted_new(n); }
void* operator new[](size_t n) { return counted_new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept
{
    try {
        return counted_new(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, size_t) noexcept { counted_delete(p); }

namespace {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// The world and the editor
//-----------------------------------------------------------------------------


// Every tile of every map set, and `mobs` mobs over maps 1..255: the level files of the
// current folder. False when they could not be written.
bool write_world(int mobs)
{
    auto world = std::make_unique<MEMORY>();
    unsigned n = 1;
    for (MAPDATA& d : world->map) {
        d.bg = static_cast<int>(n % 10);
        for (auto& column : d.tile)
            for (int& t : column) t = static_cast<int>(1 + (n = n * 1103515245u + 12345u) % 60);
    }
    for (int i = 0; i < mobs; ++i)
        world->mobs[1 + i % (MAP_COUNT - 1)].push_back({i % MOB_TYPES, (i * 37) % 600, (i * 91) % 440});
    return world->save_level(map_file_path(), mob_file_path());
}

long long level_bytes()
{
    std::error_code ec;
    return static_cast<long long>(fs::file_size(map_file_path(), ec) + fs::file_size(mob_file_path(), ec));
}

// The editor started over the level files of the current folder, its boxes answered at
// once and its recovery tick put off, so that a key's frame times the key alone.
struct EDITOR_RUN {
    PROG prog;
    bool started = false;

    explicit EDITOR_RUN(benchmark::State& state)
    {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
        prog.show_box = [](SDL_Window*, const MESSAGE&) { return BOX_CLOSED; };
        started = prog.Init();
        if (!started) state.SkipWithError("the editor did not start");
        prog.recovery.next_tick = ~Uint64(0);
    }
    ~EDITOR_RUN() { prog.Close(); }

    // One key with Ctrl, as the user presses it, and the frame's input that acts on it.
    void ctrl(SDL_Keycode sym)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = KMOD_LCTRL;
        SDL_PushEvent(&e);
        prog.Input();
    }
};

//-----------------------------------------------------------------------------
// The yardsticks
//-----------------------------------------------------------------------------

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A plain safe write: temporary file, its sync, the rename, the folder's sync.
bool write_safe(const std::string& path, const std::string& bytes)
{
    const std::string temp = path + ".plain";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool synced = fsync(fd) == 0;
    close(fd);
    if (!written || !synced || std::rename(temp.c_str(), path.c_str()) != 0) return false;
    const int folder = open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder < 0) return false;
    fsync(folder);
    close(folder);
    return true;
}

//-----------------------------------------------------------------------------
// Benchmarks
//-----------------------------------------------------------------------------

// The disk's syncs are shared with every other program on the machine, and their time
// swings with what those write: a key and its yardstick take turns within one iteration,
// each timed on its own, and the medians of both and their ratio are what counts.
struct BESIDE {
    std::vector<double> ours, yardstick;  // ms, one each an iteration

    static double median(std::vector<double> v)
    {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    void report(benchmark::State& state, const char* what, const char* against) const
    {
        const double a = median(ours), b = median(yardstick);
        state.counters[std::string(what) + "_ms"] = a;
        state.counters[std::string(against) + "_ms"] = b;
        state.counters["ratio"] = b > 0 ? a / b : 0;
    }
};

template <class F>
double timed_ms(F f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Save_CtrlSBesidePlainSafeWrite(benchmark::State& state)
{
    BenchFolder dir;
    if (!write_world(static_cast<int>(state.range(0)))) return state.SkipWithError("cannot write the level files");
    EDITOR_RUN run(state);
    if (!run.started) return;
    MEMORY* mem = run.prog.data->mem;
    // The same bytes as the save writes: its own files, copied beside them.
    const std::string map = read_all(map_file_path()), mob = read_all(mob_file_path());
    const std::string plain_map = "data/plain/0", plain_mob = "data/plain/0M";
    fs::create_directories("data/plain");
    BESIDE t;
    for (auto _ : state) {
        mem->map[0].tile[0][0] = mem->map[0].tile[0][0] == 1 ? 2 : 1;  // a change to save, the same size
        t.ours.push_back(timed_ms([&] { run.ctrl(SDLK_s); }));
        if (!mem->save_error.empty()) return state.SkipWithError(mem->save_error.c_str());
        bool ok = true;
        t.yardstick.push_back(timed_ms([&] { ok = write_safe(plain_map, map) && write_safe(plain_mob, mob); }));
        if (!ok) return state.SkipWithError("cannot write");
    }
    t.report(state, "ctrl_s", "plain_safe_write");
    state.counters["files_MB"] = static_cast<double>(level_bytes()) / 1e6;
}

void BM_Reread_CtrlRBesideReadingTheMapFile(benchmark::State& state)
{
    BenchFolder dir;
    if (!write_world(static_cast<int>(state.range(0)))) return state.SkipWithError("cannot write the level files");
    EDITOR_RUN run(state);
    if (!run.started) return;
    MEMORY* mem = run.prog.data->mem;
    MEMORY maps;  // the map file read into a world of its own, as the store reads it
    maps.quiet = true;
    BESIDE t;
    std::vector<double> loads;
    for (auto _ : state) {
        t.ours.push_back(timed_ms([&] { run.ctrl(SDLK_r); }));
        if (!mem->load_error.empty()) return state.SkipWithError(mem->load_error.c_str());
        t.yardstick.push_back(timed_ms([&] {
            std::string text = read_all(map_file_path());
            benchmark::DoNotOptimize(text.data());
        }));
        loads.push_back(timed_ms([&] { maps.load_maps(); }));
    }
    t.report(state, "ctrl_r", "read_map_file");
    state.counters["load_maps_ms"] = BESIDE::median(loads);
    state.counters["ratio_to_load_maps"] = BESIDE::median(t.ours) / BESIDE::median(loads);
}

// The heap the start holds at its highest, beyond what was held before it, against the
// level files' bytes: one start an iteration.
void BM_Start_HeapPeak(benchmark::State& state)
{
    BenchFolder dir;
    if (!write_world(static_cast<int>(state.range(0)))) return state.SkipWithError("cannot write the level files");
    malloc_trim(0);
    long long peak = 0;
    for (auto _ : state) {
        heap_now.store(0);
        heap_peak.store(0);
        counting.store(true);
        {
            EDITOR_RUN run(state);
            counting.store(false);
            if (!run.started) return;
            peak = heap_peak.load();
        }
    }
    const double files = static_cast<double>(level_bytes());
    state.counters["heap_peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["files_MB"] = files / 1e6;
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / files;
}

}  // namespace

BENCHMARK(BM_Save_CtrlSBesidePlainSafeWrite)->Arg(0)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reread_CtrlRBesideReadingTheMapFile)->Arg(0)->Arg(20000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Start_HeapPeak)->Arg(0)->Arg(20000)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);
