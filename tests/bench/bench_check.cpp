// bench_check — tirna check of a full world (every tile non-empty) with 20,000 mobs, next
// to the editor's own load of the same files: the level files alone, then with the
// pictures, which the checker loads through the editor's texture bank as the editor does.
// The same world is laid out in each of the ways the readers accept (as the writers write
// it, CR LF line ends, blanks around the values, other separators), one data folder each:
// a check must cost about the same whatever the layout.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "check.h"
#include "memory.h"

namespace {

namespace fs = std::filesystem;

constexpr int MOBS = 20000;

// One way of laying out the writers' text that reads as the same world: each function
// takes the writer's text of a file to the text on disk.
struct LAYOUT {
    const char* name;
    std::string (*maps)(const std::string&);
    std::string (*mobs)(const std::string&);
};

std::string as_written(const std::string& text) { return text; }

std::string each_char(const std::string& text, std::string (*put)(char))
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) out += put(c);
    return out;
}

std::string crlf(const std::string& text)
{
    return each_char(text, [](char c) { return c == '\n' ? std::string("\r\n") : std::string(1, c); });
}

// Every value of the map file between blanks: "  12\t \n".
std::string spaced_maps(const std::string& text)
{
    std::string out = "  ";
    out.reserve(text.size() * 3);
    for (const char c : text) out += c == '\n' ? std::string("\t \n  ") : std::string(1, c);
    return out;
}

// "pnj( 1 , 2 , 3 , 4 ) ;"
std::string spaced_mobs(const std::string& text)
{
    return each_char(text, [](char c) {
        return c == '(' ? std::string("( ") : c == ',' ? std::string(" , ") : c == ')' ? std::string(" ) ") : std::string(1, c);
    });
}

// "*" between the maps, ";" between a record's numbers.
std::string other_separator_maps(const std::string& text)
{
    return each_char(text, [](char c) { return std::string(1, c == '-' ? '*' : c); });
}

std::string other_separator_mobs(const std::string& text)
{
    return each_char(text, [](char c) { return std::string(1, c == ',' ? ';' : c); });
}

const LAYOUT LAYOUTS[] = {
    {"Written", as_written, as_written},
    {"CrLf", crlf, crlf},
    {"Spaced", spaced_maps, spaced_mobs},
    {"OtherSeparators", other_separator_maps, other_separator_mobs},
};

std::string text_of(const MEMORY& m, bool maps)
{
    std::ostringstream out;
    if (maps) m.write_maps(out);
    else m.write_mobs(out);
    return out.str();
}

// The world and pictures of the sizes of the default data, one data folder per layout,
// written once into a scratch folder that lives as long as the program.
class BenchWorld {
public:
    BenchWorld()
    {
        std::string pattern = (fs::temp_directory_path() / "tirna-bench-check-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        root_ = pattern;
        auto m = std::make_unique<MEMORY>();
        unsigned n = 1;
        for (MAPDATA& d : m->map)
            for (auto& column : d.tile)
                for (int& t : column) t = static_cast<int>(1 + (n = n * 1103515245u + 12345u) % (TILE_TYPES - 1));
        for (int i = 0; i < MOBS; ++i)
            m->mobs[i * 7 % MAP_COUNT].push_back({i % MOB_TYPES, (i * 37) % 608, (i * 91) % 448});
        const std::string maps = text_of(*m, true), mobs = text_of(*m, false);
        ok = true;
        for (const LAYOUT& layout : LAYOUTS) {
            const std::string data = (root_ / layout.name / "data").string();
            fs::create_directories(level_dir_path(data));
            file(map_file_path(data), layout.maps(maps));
            file(mob_file_path(data), layout.mobs(mobs));
            picture(background_path(0, data), 640, 480);
            for (int t = 1; t < TILE_TYPES; ++t) picture(tile_path(t, data), 32, 32);
            for (int k = 0; k < MOB_TYPES; ++k) picture(sprite_path(k, data), 32, 32);
        }
    }
    ~BenchWorld()
    {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    std::string data(const LAYOUT& layout) const { return (root_ / layout.name / "data").string(); }

    bool ok = false;

private:
    void file(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ok = ok && out.good();
    }

    void picture(const std::string& path, int w, int h)
    {
        fs::create_directories(fs::path(path).parent_path());
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        if (!s) {
            ok = false;
            return;
        }
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 120, 200));
        ok = ok && SDL_SaveBMP(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
    }

    fs::path root_;
};

BenchWorld& world()
{
    static BenchWorld w;
    return w;
}

// A software renderer on a small surface, as the checker makes for the bank.
struct SoftRenderer {
    SDL_Surface*  surface  = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~SoftRenderer()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// What init_mem does with the files: the pictures when asked, the maps, the mobs.
void editor_load(benchmark::State& state, const LAYOUT& layout, bool pictures)
{
    if (!world().ok) return state.SkipWithError("cannot write the bench world");
    SoftRenderer soft;
    for (auto _ : state) {
        auto m = std::make_unique<MEMORY>();
        m->data_dir = world().data(layout);
        if (pictures) {
            m->renderer = soft.renderer;
            m->tex = new TEXBANK;
            m->load_texture();
        }
        m->load_maps();
        m->load_mobs();
        benchmark::DoNotOptimize(m->mobs[0].data());
        m->unload();
    }
}

// Every layout but the writers' own gives warnings, never an error.
void check(benchmark::State& state, const LAYOUT& layout, bool pictures)
{
    if (!world().ok) return state.SkipWithError("cannot write the bench world");
    CHECK_INPUT input;
    input.data_dir = world().data(layout);
    input.pictures = pictures;
    const bool written = layout.maps == as_written;
    for (auto _ : state) {
        const CHECK_RESULT r = check_world(input);
        if (r.errors != 0 || r.mobs != MOBS || r.findings.empty() != written)
            return state.SkipWithError("the bench world does not check as it should");
        benchmark::DoNotOptimize(r.tiles);
    }
}

// BM_World20000Mobs/<layout>/<what>, the editor's load next to the check of the same files.
const int registered = [] {
    for (const LAYOUT& layout : LAYOUTS) {
        const std::string name = std::string("BM_World20000Mobs/") + layout.name + "/";
        for (const bool pictures : {false, true}) {
            const char* what = pictures ? "WithPictures" : "LevelFiles";
            benchmark::RegisterBenchmark((name + "EditorLoads" + what).c_str(),
                                         [&layout, pictures](benchmark::State& s) { editor_load(s, layout, pictures); })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((name + "Check" + what).c_str(),
                                         [&layout, pictures](benchmark::State& s) { check(s, layout, pictures); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    return 0;
}();

}  // namespace
