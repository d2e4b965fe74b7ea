// check — the world checker: the level files read whole and handed to the checks of each
// (check_level.cpp), the pictures the world uses looked for, the short way for a world
// that is just what the editor writes, and the command.
//
// Index
//   Status and summary
//   Reading a level file
//   Pictures
//   A world as the editor writes it: the short way to no finding
//   Checking a world
//   The command
#include "check.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "check_twin_mobs.h"
#include "checker.h"
#include "command.h"
#include "level_save.h"
#include "memory.h"
#include "prog_support.h"


//-----------------------------------------------------------------------------
// Status and summary
//-----------------------------------------------------------------------------

int CHECK_RESULT::status(bool strict) const
{
    if (!readable) return EXIT_USAGE;
    return errors > 0 || (strict && warnings > 0) ? EXIT_FINDINGS : EXIT_CLEAN;
}

std::string summary_line(const CHECK_RESULT& r)
{
    // A file that stops early is read in part: "16 of 256 maps" says so, "16 maps" would not.
    const std::string maps = r.maps == MAP_COUNT
                                 ? counted(r.maps, "map")
                                 : std::to_string(r.maps) + " of " + std::to_string(MAP_COUNT) + " maps read";
    return maps + ", " + counted(r.tiles, "non-empty tile") + ", " + counted(r.mobs, "mob") + ": " +
           counted(r.errors, "error") + ", " + counted(r.warnings, "warning");
}

//-----------------------------------------------------------------------------
// Reading a level file
//-----------------------------------------------------------------------------

namespace {

// The whole file, or false with the reason. The readers see the very bytes the editor's
// loaders would; reading them once also lets the layout be compared line by line. Read
// as the world store reads a level file, so a fifo or a device is refused, not waited on;
// the finding names the path, so the reason does not.
bool read_file(const std::string& path, std::string& text, std::string& reason)
{
    LEVEL_READING result;
    if (read_level_bytes(path, text, result)) return true;
    // "file-missing" is the table's one code for a file that cannot be read; the words say
    // which it is.
    reason = result.missing ? "does not exist" : "is there but cannot be read: " + result.why;
    return false;
}

//-----------------------------------------------------------------------------
// Pictures
//-----------------------------------------------------------------------------

// The first place where a value is used, and how often.
struct USE {
    int line  = 0;
    int map   = -1;
    int x     = -1;
    int y     = -1;
    int count = 0;
};

// The pictures of a data folder as the editor's own texture bank loads them, into
// textures of a software renderer on a one-pixel surface: a slot left empty is a picture
// the editor cannot show. A world of its own holds the bank, so the world checked is
// never touched by it.
class PICTURES {
public:
    explicit PICTURES(const std::string& data_dir)
    {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!renderer_) {
            reason_ = SDL_GetError();
            return;
        }
        bank_->data_dir = data_dir;
        bank_->quiet = true;  // what is missing is the check's to say, as findings
        bank_->renderer = renderer_;
        bank_->tex = new TEXBANK;
        bank_->load_texture();
    }
    ~PICTURES()
    {
        bank_->unload();  // while the renderer of its textures still exists
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    PICTURES(const PICTURES&) = delete;
    PICTURES& operator=(const PICTURES&) = delete;

    bool               loaded() const { return renderer_ != nullptr; }
    const std::string& reason() const { return reason_; }
    const TEXBANK&     tex() const { return *bank_->tex; }
    int                bg_count() const { return bank_->bg_count; }

private:
    std::unique_ptr<MEMORY> bank_ = std::make_unique<MEMORY>();  // only its bank is used
    SDL_Surface*            surface_  = nullptr;                  // owned
    SDL_Renderer*           renderer_ = nullptr;                  // owned
    std::string             reason_;                              // why no renderer could be made
};

void note_use(std::map<int, USE>& uses, int value, int line, int map, int x = -1, int y = -1)
{
    USE& u = uses[value];
    if (u.count++ == 0) u = USE{line, map, x, y, 1};
}

std::string first_of(int count, const std::string& thing)
{
    return count == 1 ? std::string("used once, here") : "used by " + counted(count, thing) + ", the first here";
}

// One finding per picture the world uses and the editor cannot show, at its first use.
void check_pictures(CHECKER& c, const PICTURES& pictures)
{
    if (!pictures.loaded()) {
        c.add(FINDING_CODE::FILE_MISSING, c.mem.data_dir, -1, "the pictures cannot be loaded: " + pictures.reason());
        return;
    }
    const TEXBANK& tex = pictures.tex();
    const int read = read_values(c);

    std::map<int, USE> backgrounds, tiles, sprites;
    for (int m = 0; m < MAP_COUNT; ++m) {
        const int first = m * MAP_BLOCK_LINES;
        if (first < read && tex.background_missing(c.mem.map[m].bg))
            note_use(backgrounds, c.mem.map[m].bg, value_line(c, first), m);
        for (int x = 0; x < MAP_COLS; ++x) {
            for (int y = 0; y < MAP_ROWS; ++y) {
                const int t = c.mem.map[m].tile[x][y];
                const int v = first + 1 + x * MAP_ROWS + y;
                if (v < read && tex.tile_missing(t))
                    note_use(tiles, t, value_line(c, v), m, x, y);
            }
        }
    }
    for (const LEVEL_READ_REPORT::RECORD& rec : c.mobs_report.records) {
        const int id = c.mem.mobs[rec.mapid][rec.index].id;
        if (tex.sprite_missing(id)) note_use(sprites, id, rec.line, rec.mapid);
    }

    const int bg_count = pictures.bg_count();
    for (const auto& [b, u] : backgrounds) {
        const std::string why =
            b >= 0 && b < bg_count ? background_path(b, c.mem.data_dir) + " cannot be loaded"
            : bg_count == 0        ? "the data folder has no background pictures"
                                   : "the data folder has " + counted(bg_count, "background picture") +
                                  ", 0.." + std::to_string(bg_count - 1);
        c.add(FINDING_CODE::BG_MISSING, c.map_file, u.line,
              "background " + std::to_string(b) + " has no picture: " + why + "; " + first_of(u.count, "map"),
              u.map);
    }
    for (const auto& [t, u] : tiles)
        c.add(FINDING_CODE::TILE_MISSING, c.map_file, u.line,
              "tile id " + std::to_string(t) + " has no picture: " + tile_path(t, c.mem.data_dir) +
                  " cannot be loaded; " + first_of(u.count, "cell"),
              u.map, u.x, u.y);
    for (const auto& [k, u] : sprites)
        c.add(FINDING_CODE::SPRITE_MISSING, c.mob_file, u.line,
              "mob type " + std::to_string(k) + " has no sprite: " + sprite_path(k, c.mem.data_dir) +
                  " cannot be loaded; " + first_of(u.count, "mob"),
              u.map);
}

// The picture files themselves, whatever the world uses: one warning per file that is
// there but cannot be loaded (with SDL's reason), per tile or sprite that is not 32 × 32,
// and per background file that is not numbered as the bank loads them, with the index it
// takes in the count.
void check_picture_files(CHECKER& c, const PICTURES& pictures)
{
    if (!pictures.loaded()) return;
    namespace fs = std::filesystem;
    const TEXBANK& tex = pictures.tex();
    const std::string& data = c.mem.data_dir;

    // Backgrounds: the bank counts every .bmp of the folder and loads 0.bmp..N-1.bmp by
    // number, so the n files of other names stand for the n numbers with no file.
    const int count = pictures.bg_count();
    std::vector<std::string> names = get_all_files_names_within_folder(background_dir_path(data));
    std::sort(names.begin(), names.end());
    std::vector<bool> numbered(static_cast<size_t>(count), false);
    std::vector<std::string> others;
    for (const std::string& name : names) {
        bool is_number = false;
        for (int i = 0; i < count && !is_number; ++i)
            if (name == NTS(i) + ".bmp") numbered[static_cast<size_t>(i)] = is_number = true;
        if (!is_number) others.push_back(name);
    }
    size_t next = 0;
    for (int i = 0; i < count && next < others.size(); ++i) {
        if (numbered[static_cast<size_t>(i)]) continue;
        c.add(FINDING_CODE::BG_NUMBERING, background_dir_path(data) + others[next++], -1,
              "not one of 0.bmp.." + NTS(count - 1) + ".bmp, the names the editor loads: it counts as background " +
                  NTS(i) + ", which has no picture (" + NTS(i) + ".bmp) and is drawn as a placeholder");
    }

    std::error_code ec;
    for (const MISSING_PICTURE& p : tex.missing)
        if (fs::exists(p.path, ec))
            c.add(FINDING_CODE::PICTURE_UNREADABLE, p.path, -1,
                  "cannot be loaded: " + p.reason + "; the editor draws a placeholder instead");

    auto size_of = [&](SDL_Texture* t, const std::string& path, const std::string& what) {
        int w = 0, h = 0;
        if (!t || SDL_QueryTexture(t, nullptr, nullptr, &w, &h) != 0 || (w == TILE_PX && h == TILE_PX)) return;
        c.add(FINDING_CODE::PICTURE_SIZE, path, -1,
              what + " is " + std::to_string(w) + " × " + std::to_string(h) + ", not " + std::to_string(TILE_PX) +
                  " × " + std::to_string(TILE_PX) + ": the editor stretches it to that");
    };
    for (int n = 1; n < TILE_TYPES; ++n)
        if (!tex.tile_missing(n)) size_of(tex.tile(TILESET_OPAQUE, n), tile_path(n, data), "the picture of tile " + NTS(n));
    for (int k = 0; k < MOB_TYPES; ++k)
        if (!tex.sprite_missing(k)) size_of(tex.sprite(k), sprite_path(k, data), "the sprite of mob type " + NTS(k));
}

//-----------------------------------------------------------------------------
// A world as the editor writes it
//-----------------------------------------------------------------------------

// Whether every byte of `text` is one of `bytes`. The writers write only digits, "-" and
// line ends (LF or CR LF) in a map file, and "pnj(", ",", ");" in a mob file besides: a
// file with any other byte (a blank, a tab, another separator) cannot be their text, and
// is known so at the cost of one look at each byte instead of a read and a write of the world.
bool only_bytes(const std::string& text, const char* bytes)
{
    bool allowed[256] = {};
    for (const char* b = bytes; *b; ++b) allowed[static_cast<unsigned char>(*b)] = true;
    for (const char ch : text)
        if (!allowed[static_cast<unsigned char>(ch)]) return false;
    return true;
}

// True when the texts are byte for byte what the editor's writers write for the world the
// plain readers make of them, and every value of it can be shown: then no finding can
// arise (no form to find fault with, no value out of range, no picture missing), and the
// world is checked at the cost of a load and a save's text, without the reports that say
// where each value stood. `mem` then holds the world, and the result its figures; when
// false, the world must be read afresh by the full check.
bool clean_as_written(CHECKER& c, const std::string& maps_text, const std::string& mobs_text,
                      const PICTURES* pictures)
{
    MEMORY& mem = c.mem;
    // File by file, so that a map file laid out otherwise costs no read of the mobs here;
    // each in the line end it keeps, since LF and CR LF are both as the editor writes a file.
    TEXTIN maps_buf(maps_text), mobs_buf(mobs_text);
    std::istream maps(&maps_buf), mobs(&mobs_buf);
    if (!mem.read_maps(maps) || map_text(mem, line_end_of(maps_text)) != maps_text) return false;
    if (mem.read_mobs(mobs) != 0 || mob_text(mem, line_end_of(mobs_text)) != mobs_text) return false;

    const TEXBANK* tex = pictures && pictures->loaded() ? &pictures->tex() : nullptr;
    if (pictures && !tex) return false;
    int tiles = 0, count = 0;
    for (int m = 0; m < MAP_COUNT; ++m) {
        if (tex && tex->background_missing(mem.map[m].bg)) return false;
        for (const auto& column : mem.map[m].tile) {
            for (int t : column) {
                if (t < 0 || t >= TILE_TYPES) return false;
                if (t == 0) continue;
                ++tiles;
                if (tex && tex->tile_missing(t)) return false;
            }
        }
        if (has_twin_mob(mem.mobs[m])) return false;  // a duplicate-mob warning to give
        for (const MOBDATA& mob : mem.mobs[m]) {
            if (mob.id < 0 || mob.id >= MOB_TYPES || !box_on_map(mob)) return false;
            if (tex && tex->sprite_missing(mob.id)) return false;
            ++count;
        }
    }
    c.result.maps = MAP_COUNT;
    c.result.tiles = tiles;
    c.result.mobs = count;
    return true;
}

}  // namespace

//-----------------------------------------------------------------------------
// Checking a world
//-----------------------------------------------------------------------------

CHECK_RESULT check_world(const CHECK_INPUT& input, MEMORY* world)
{
    CHECK_RESULT result;
    auto own = std::make_unique<MEMORY>();
    MEMORY& mem = world ? *world : *own;
    // The editor reads into a world that has just been made.
    auto made_afresh = [&mem] {
        for (MAPDATA& m : mem.map) m = MAPDATA{};
        for (auto& list : mem.mobs) list.clear();
    };
    made_afresh();
    mem.data_dir = input.data_dir;
    CHECKER c{result, mem, input.map_file.empty() ? map_file_path(input.data_dir) : input.map_file,
              input.mob_file.empty() ? mob_file_path(input.data_dir) : input.mob_file, {}, {}};

    // A save stopped between its two files is finished (or kept aside) first, as the
    // editor's start does: half of one save with half of another is no world to check.
    if (input.map_file.empty() && input.mob_file.empty())
        for (std::string said : settle_stopped_saves(input.data_dir)) {
            std::replace(said.begin(), said.end(), '\n', ' ');
            std::cerr << "tirna: " << said << "\n";
        }
    std::string text[2], reason[2];  // the map file's, the mob file's
    const bool read[2] = {read_file(c.map_file, text[0], reason[0]), read_file(c.mob_file, text[1], reason[1])};
    std::unique_ptr<PICTURES> pictures;
    if (input.pictures) pictures = std::make_unique<PICTURES>(mem.data_dir);
    result.readable = read[0] && read[1];
    if (result.readable && only_bytes(text[0], "0123456789-\r\n") && only_bytes(text[1], "0123456789-pnj(,);\r\n") &&
        clean_as_written(c, text[0], text[1], pictures.get())) {
        if (pictures) check_picture_files(c, *pictures);
        return result;
    }

    made_afresh();
    for (const bool is_maps : {true, false}) {
        const std::string& file = is_maps ? c.map_file : c.mob_file;
        const int i = is_maps ? 0 : 1;
        if (!read[i]) {
            c.add(FINDING_CODE::FILE_MISSING, file, -1,
                  std::string(is_maps ? "the map file " : "the mob file ") + reason[i] +
                      (is_maps ? ": the editor starts with an empty world" : ": the editor starts without mobs"));
            continue;
        }
        if (is_maps) check_maps(c, text[i]);
        else check_mobs(c, text[i]);
    }
    if (pictures) {
        check_pictures(c, *pictures);
        check_picture_files(c, *pictures);
    }

    // By file (the map file, the mob file, then any other) and by line in each, as a
    // compiler lists them; a finding about a whole file comes first.
    auto rank = [&](const FINDING& f) { return f.file == c.map_file ? 0 : f.file == c.mob_file ? 1 : 2; };
    std::stable_sort(result.findings.begin(), result.findings.end(), [&](const FINDING& a, const FINDING& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a.line < b.line;
    });
    return result;
}

//-----------------------------------------------------------------------------
// The command
//-----------------------------------------------------------------------------

COMMAND add_check(CLI::App& parent)
{
    struct OPTIONS {
        CHECK_INPUT input;
        std::string format = "text";
        bool        strict = false;
    };
    auto options = std::make_shared<OPTIONS>();
    CLI::App* cmd =
        parent.add_subcommand("check", "Check a world: is it what the editor loads, and can the game show it?");
    add_data_option(cmd, options->input.data_dir);
    cmd->add_option("--map-file", options->input.map_file, "map file to check instead of DIR/level/0")
        ->type_name("PATH");
    cmd->add_option("--mob-file", options->input.mob_file, "mob file to check instead of DIR/level/0M")
        ->type_name("PATH");
    cmd->add_option("--format", options->format, "text: one line per finding and a summary; json: a JSON array")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    cmd->add_flag("--strict", options->strict, "count warnings as errors");
    return COMMAND{cmd, [options]() {
                       const CHECK_RESULT r = check_world(options->input);
                       if (options->format == "json") {
                           std::cout << findings_json(r.findings) << "\n";
                       } else {
                           for (const FINDING& f : r.findings) std::cout << finding_line(f) << "\n";
                           std::cout << summary_line(r) << "\n";
                       }
                       return r.status(options->strict);
                   }};
}
