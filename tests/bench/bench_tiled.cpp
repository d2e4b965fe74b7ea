// bench_tiled — the round trip with Tiled on a full world: every tile non-empty, every
// background used, 10,000 mobs, pictures of the default sizes plus one background that
// is not 640 × 480 (so each export also stretches a copy). Export writes the 256 maps,
// the tilesets, the copies and the world file; import reads them all back and writes
// the two level files through the safe writers.
//
// Then mobs:N mobs all on one map: the import into fresh level files (its change summary
// against an empty map) and into level files of the same world (every mob paired with
// its twin), and the export into its own untouched export, whose files it
// compares with its manifest first.
//
// Beside them, the export of the default world (the data tool's pictures and demo world),
// into a fresh folder and over the previous export, and its yardstick: the same files
// with the same bytes written into a fresh folder the same safe way, one
// write_file_atomic each (temporary file, write, fsync, rename, folder sync) after their
// folders are made. Their ratio is what an export costs over writing its output.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "atomic_file.h"
#include "bench_rig.h"
#include "check.h"
#include "memory.h"
#include "tiled_export.h"
#include "tiled_import.h"
#include "tiled_level_import.h"
#include "tiled_layout.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder with the pictures of a data folder, removed after the benchmark.
class PictureFolder {
public:
    PictureFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        data = (fs::path(path_) / "data").string();
        out = (fs::path(path_) / "tiled").string();
        back = (fs::path(path_) / "back").string();
        picture(background_path(0, data), MAP_PX_W, MAP_PX_H);
        picture(background_path(1, data), 800, 600);
        for (int n = 1; n < TILE_TYPES; ++n) picture(tile_path(n, data), TILE_PX, TILE_PX);
        for (int k = 0; k < MOB_TYPES; ++k) picture(sprite_path(k, data), MOB_BOX, MOB_BOX);
    }
    ~PictureFolder()
    {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    std::string data;  // the data folder
    std::string out;   // the export
    std::string back;  // the data folder the import writes

private:
    static void picture(const std::string& path, int w, int h)
    {
        fs::create_directories(fs::path(path).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 120, 200));
        SDL_SaveBMP(s, path.c_str());
        SDL_FreeSurface(s);
    }

    std::string path_;
};

std::unique_ptr<MEMORY> full_world()
{
    auto m = std::make_unique<MEMORY>();
    unsigned n = 1;
    for (MAPDATA& d : m->map) {
        d.bg = static_cast<int>(n % 2);
        for (auto& column : d.tile)
            for (int& t : column) t = static_cast<int>(1 + (n = n * 1103515245u + 12345u) % (TILE_TYPES - 1));
    }
    for (int i = 0; i < 10000; ++i)
        m->mobs[i * 7 % MAP_COUNT].push_back({i % MOB_TYPES, (i * 37) % 700 - 30, (i * 91) % 520 - 20});
    return m;
}

bool exported(benchmark::State& state, const MEMORY& world, const PictureFolder& dir)
{
    TILED_EXPORT result;
    std::string error;
    if (export_tiled(world, dir.data, dir.out, result, error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

bool imported(benchmark::State& state, const PictureFolder& dir)
{
    TILED_IMPORT result;
    if (import_tiled(dir.out + "/" + TILED_WORLD_FILE, dir.back, result)) return true;
    state.SkipWithError(result.errors.empty() ? "import failed" : result.errors.front().message.c_str());
    return false;
}

void BM_FullWorld_ExportTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = full_world();
    for (auto _ : state)
        if (!exported(state, *world, dir)) return;
}

void BM_FullWorld_ImportTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = full_world();
    if (!exported(state, *world, dir)) return;
    for (auto _ : state)
        if (!imported(state, dir)) return;
}

void BM_FullWorld_RoundTripTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = full_world();
    for (auto _ : state)
        if (!exported(state, *world, dir) || !imported(state, dir)) return;
}

std::unique_ptr<MEMORY> one_crowded_map(long long mobs)
{
    auto m = std::make_unique<MEMORY>();
    for (long long i = 0; i < mobs; ++i)
        m->mobs[0].push_back({static_cast<int>(i % MOB_TYPES), static_cast<int>((i * 37) % 700 - 30),
                              static_cast<int>((i * 91) % 520 - 20)});
    return m;
}

// over:0 into fresh level files; over:1 into level files that hold the same world, so
// that the change summary pairs every mob with its twin (and the save is skipped).
void BM_OneMap_ImportTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = one_crowded_map(state.range(0));
    if (!exported(state, *world, dir)) return;
    const bool over = state.range(1) != 0;
    std::error_code ec;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir.back, ec);
        if (over) {
            world->data_dir = dir.back;
            fs::create_directories(fs::path(map_file_path(dir.back)).parent_path(), ec);
            if (!world->save_level(map_file_path(dir.back), mob_file_path(dir.back)))
                return state.SkipWithError(world->save_error.c_str());
        }
        state.ResumeTiming();
        if (!imported(state, dir)) return;
    }
}

void BM_OneMap_ExportOverItsOwnTiled(benchmark::State& state)
{
    PictureFolder dir;
    auto world = one_crowded_map(state.range(0));
    if (!exported(state, *world, dir)) return;
    for (auto _ : state)
        if (!exported(state, *world, dir)) return;
}

// The default world loaded as the command loads it, and the folder it is exported into.
struct DefaultWorld {
    std::string             folder;  // the data tool's fresh folder; removed at the end
    std::string             data;    // its data folder
    std::string             out;     // where the export goes
    std::unique_ptr<MEMORY> world = std::make_unique<MEMORY>();

    bool open(benchmark::State& state)
    {
        std::string failed;
        if (!benchrig::draw_default_data(folder, failed)) {
            state.SkipWithError(failed.c_str());
            return false;
        }
        data = (fs::path(folder) / "data").string();
        out = (fs::path(folder) / "tiled").string();
        CHECK_INPUT input;
        input.data_dir = data;
        input.pictures = false;
        check_world(input, world.get());
        return true;
    }
    ~DefaultWorld()
    {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }
};

// Every file under `dir` by its path relative to it.
std::map<std::string, std::string> files_of(const std::string& dir)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().lexically_relative(dir).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// over:0 into a fresh folder; over:1 over the previous export, which it compares with its
// manifest first and replaces.
void BM_DefaultWorld_ExportTiled(benchmark::State& state)
{
    DefaultWorld dir;
    if (!dir.open(state)) return;
    const bool over = state.range(0) != 0;
    std::error_code ec;
    for (auto _ : state) {
        if (!over) {
            state.PauseTiming();
            fs::remove_all(dir.out, ec);
            state.ResumeTiming();
        }
        TILED_EXPORT result;
        std::string error;
        if (!export_tiled(*dir.world, dir.data, dir.out, result, error)) return state.SkipWithError(error.c_str());
    }
}

// The yardstick of the one above: its output written again, file by file.
void BM_DefaultWorld_WriteExportBytes(benchmark::State& state)
{
    DefaultWorld dir;
    if (!dir.open(state)) return;
    TILED_EXPORT result;
    std::string error;
    if (!export_tiled(*dir.world, dir.data, dir.out, result, error)) return state.SkipWithError(error.c_str());
    const std::map<std::string, std::string> files = files_of(dir.out);
    const fs::path copy = fs::path(dir.folder) / "copy";
    std::error_code ec;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(copy, ec);
        state.ResumeTiming();
        for (const auto& [name, bytes] : files) {
            const fs::path path = copy / name;
            fs::create_directories(path.parent_path(), ec);
            if (!write_file_atomic(path.string(), bytes, LINKS::REPLACE, error)) return state.SkipWithError(error.c_str());
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}

}  // namespace

BENCHMARK(BM_DefaultWorld_ExportTiled)->ArgName("over")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultWorld_WriteExportBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_ExportTiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_ImportTiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullWorld_RoundTripTiled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMap_ImportTiled)
    ->ArgNames({"mobs", "over"})
    ->ArgsProduct({{350000, 2000000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneMap_ExportOverItsOwnTiled)->ArgName("mobs")->Arg(450000)->Arg(2000000)->Iterations(2)->Unit(benchmark::kMillisecond);
