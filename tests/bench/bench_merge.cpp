// bench_merge — the three-way merge of two full worlds (256 full maps, 20,000 mobs) against
// their base, as tirna merge-driver does it for both level files (three sides read whole,
// merged, one written), beside the editor's own reading of three worlds and saving of one;
// and tirna diff of two of them beside reading the two.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include <stdlib.h>

#include "atomic_file.h"
#include "diff_command.h"
#include "memory.h"
#include "world_merge.h"

namespace {

namespace fs = std::filesystem;

constexpr int MOBS = 20000;
constexpr int EDITS = 2000;  // cells and mobs each side changes

// Three data folders in a scratch folder: base, ours, theirs.
struct SIDES {
    std::string root;
    std::string dir[3];

    SIDES()
    {
        root = (fs::temp_directory_path() / "tirna-bench-merge-XXXXXX").string();
        if (!mkdtemp(root.data())) root.clear();
        std::mt19937 rng(28);
        auto base = std::make_unique<MEMORY>();
        for (MAPDATA& m : base->map)
            for (auto& column : m.tile)
                for (int& t : column) t = 1 + static_cast<int>(rng() % (TILE_TYPES - 1));
        for (int i = 0; i < MOBS; ++i)
            base->mobs[rng() % MAP_COUNT].push_back(
                {static_cast<int>(rng() % MOB_TYPES), static_cast<int>(rng() % 600), static_cast<int>(rng() % 440)});
        const char* names[3] = {"base", "ours", "theirs"};
        for (int s = 0; s < 3; ++s) {
            auto w = std::make_unique<MEMORY>();
            for (int m = 0; m < MAP_COUNT; ++m) w->map[m] = base->map[m], w->mobs[m] = base->mobs[m];
            for (int e = 0; s > 0 && e < EDITS; ++e) {
                const int m = static_cast<int>(rng() % MAP_COUNT);
                w->map[m].tile[rng() % MAP_COLS][rng() % MAP_ROWS] = 1 + static_cast<int>(rng() % 60);
                std::vector<MOBDATA>& list = w->mobs[m];
                if (e % 2 && !list.empty()) list.erase(list.begin());
                else list.push_back({1, static_cast<int>(rng() % 600), 7});
            }
            dir[s] = root + "/" + names[s];
            fs::create_directories(level_dir_path(dir[s]));
            w->quiet = true;
            w->save_level(map_file_path(dir[s]), mob_file_path(dir[s]));
        }
    }
    ~SIDES()
    {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

SIDES& sides()
{
    static SIDES s;
    return s;
}

void BM_MergeTwoFullWorldsAgainstTheirBase(benchmark::State& state)
{
    SIDES& s = sides();
    const std::string out = s.root + "/merged";
    for (auto _ : state) {
        std::unique_ptr<MEMORY> w[3];
        std::string reason;
        for (int i = 0; i < 3; ++i) {
            w[i] = std::make_unique<MEMORY>();
            if (!read_world_whole(map_file_path(s.dir[i]), mob_file_path(s.dir[i]), *w[i], reason))
                return state.SkipWithError(reason.c_str());
        }
        const auto conflicts = merge_worlds(*w[0], *w[1], *w[2], *w[1]);
        benchmark::DoNotOptimize(conflicts.size());
        const LEVELTEXT text = w[1]->level_text();
        if (!write_file_atomic(out + "-0", text.map, LINKS::REPLACE, reason) ||
            !write_file_atomic(out + "-0M", text.mob, LINKS::REPLACE, reason))
            return state.SkipWithError(reason.c_str());
    }
}
BENCHMARK(BM_MergeTwoFullWorldsAgainstTheirBase)->Unit(benchmark::kMillisecond);

// The yardstick: the editor's loaders on the three sides, its pair save of one.
void BM_ReadThreeWorldsAndWriteOne(benchmark::State& state)
{
    SIDES& s = sides();
    const std::string out = s.root + "/saved";
    fs::create_directories(level_dir_path(out));
    for (auto _ : state) {
        std::unique_ptr<MEMORY> w[3];
        for (int i = 0; i < 3; ++i) {
            w[i] = std::make_unique<MEMORY>();
            w[i]->quiet = true;
            w[i]->data_dir = s.dir[i];
            w[i]->load_maps();
            w[i]->load_mobs();
        }
        if (!w[1]->save_level(map_file_path(out), mob_file_path(out))) return state.SkipWithError("save");
    }
}
BENCHMARK(BM_ReadThreeWorldsAndWriteOne)->Unit(benchmark::kMillisecond);

// tirna diff ours theirs, its text made (not printed).
void BM_DiffOfTwoFullWorlds(benchmark::State& state)
{
    SIDES& s = sides();
    for (auto _ : state) {
        std::string out, reason;
        if (diff_data_folders(s.dir[1], s.dir[2], out, reason) != 1) return state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_DiffOfTwoFullWorlds)->Unit(benchmark::kMillisecond);

void BM_ReadTwoWorlds(benchmark::State& state)
{
    SIDES& s = sides();
    for (auto _ : state) {
        for (int i = 1; i <= 2; ++i) {
            auto w = std::make_unique<MEMORY>();
            w->quiet = true;
            w->data_dir = s.dir[i];
            w->load_maps();
            w->load_mobs();
            benchmark::DoNotOptimize(w->map[0].bg);
        }
    }
}
BENCHMARK(BM_ReadTwoWorlds)->Unit(benchmark::kMillisecond);

}  // namespace
