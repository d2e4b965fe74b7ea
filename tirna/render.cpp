// render — pictures of the world. The world is loaded by the editor's own loaders, its
// pictures by the editor's own texture bank, and a map is drawn by the map view's own
// render into a software renderer on a surface. The world picture draws each map as the
// editor's overview draws its thumbnails (thumbnail.h), into one canvas the size of a map
// in the picture, copies that into the map's place on the grid, then draws the lines
// between maps. The PNG goes to disk through the one checked writer (atomic_file.h).
//
// Index
//   What to draw
//   The output file, through the one checked writer
//   The editor's world and map view on a surface
//   The world picture
//   One command run
//   Drawing for other commands
//   The command
#include "render.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>


#include "atomic_file.h"
#include "command.h"
#include "hud.h"
#include "map.h"
#include "memory.h"
#include "platform.h"
#include "prog.h"
#include "thumbnail.h"
#include "world_folder.h"

namespace {

constexpr int MAX_SIDE = 16384;                      // longest side of a picture, pixels
constexpr int AREA_W   = START_WIN_W - START_PANEL_W;  // the editor's map area, window pixels
constexpr int AREA_H   = START_WIN_H;
constexpr int LABEL_INSET = 3;                        // pixels between a label and its map's corner
constexpr SDL_Color LABEL_BACK = {0, 0, 0, 255};      // behind a label, so it reads on any map

//-----------------------------------------------------------------------------
// What to draw
//-----------------------------------------------------------------------------

struct REQUEST {
    std::string data_dir = DATA_DIR;  // the world and its pictures
    std::string out;                  // the PNG to write
    int         map      = -1;        // the map to draw, 0..255; -1 with world
    bool        world    = false;     // all 256 maps on the grid
    std::string tileset_name = "keyed";  // --tileset as given: "opaque" or "keyed"
    int         tileset  = TILESET_KEYED;  // MEMORY::tileset
    bool        plain    = false;     // mobs without outlines
    double      scale    = 0.25;      // world: picture pixels per map-area pixel
    bool        labels   = false;     // world: each map's number in its corner
    bool        progress = false;     // maps done on standard error (a terminal)
};

// The size of one map in the picture; the world picture is 16 of them each way, side by
// side (the line between two maps is drawn over the second's first column or row), so
// every map gets the same whole number of pixels.
struct LAYOUT {
    int map_w   = AREA_W;  // pixels of one map
    int map_h   = AREA_H;
    int picture_w = AREA_W;
    int picture_h = AREA_H;
};

// A scale as the user would have typed it: 6, 0.25.
std::string scale_text(double scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

// The layout of the picture asked for; false, with the line to print, when it cannot be
// drawn as asked.
bool plan(const REQUEST& req, LAYOUT& out, std::string& refusal)
{
    if (!req.world) return true;
    if (!(req.scale > 0) || !std::isfinite(req.scale)) {
        refusal = "--scale must be a number above 0";
        return false;
    }
    const double w = std::round(AREA_W * req.scale), h = std::round(AREA_H * req.scale);
    if (w < 1 || h < 1) {
        refusal = "at --scale " + scale_text(req.scale) + " a map would be smaller than one pixel";
        return false;
    }
    if (w * GRID_SIDE > MAX_SIDE || h * GRID_SIDE > MAX_SIDE) {
        refusal = "at --scale " + scale_text(req.scale) + " the picture would be " +
                  std::to_string(static_cast<long long>(w * GRID_SIDE)) + " x " +
                  std::to_string(static_cast<long long>(h * GRID_SIDE)) + " pixels, more than " +
                  std::to_string(MAX_SIDE) + " on a side";
        return false;
    }
    out.map_w = static_cast<int>(w);
    out.map_h = static_cast<int>(h);
    out.picture_w = out.map_w * GRID_SIDE;
    out.picture_h = out.map_h * GRID_SIDE;
    return true;
}

//-----------------------------------------------------------------------------
// The output file, through the one checked writer
//-----------------------------------------------------------------------------

// Opened before any drawing, so that a folder that cannot be written is found at once;
// the target changes only when the whole picture is on disk. A link at the name is
// replaced, never written through.
class OUTPUT {
public:
    explicit OUTPUT(const std::string& target) { file_.open(target, LINKS::REPLACE, reason_); }

    bool               ready() const { return file_.is_open(); }
    const std::string& reason() const { return reason_; }

    // The PNG writer's own result is not enough: every byte it hands over is checked by
    // the writer beneath it, and the sync and rename after.
    bool write(SDL_Surface* picture)
    {
        if (IMG_SavePNG_RW(picture, file_.rwops(), 0) == 0) return file_.commit(reason_);
        // A failed write below says why better than the PNG writer does.
        if (file_.finish(reason_)) reason_ = file_.target() + ": the PNG writer failed: " + SDL_GetError();
        file_.abandon();
        return false;
    }

private:
    ATOMIC_FILE file_;
    std::string reason_;  // why the last step failed: "<file>: <what failed>: <the system's words>"
};

//-----------------------------------------------------------------------------
// The editor's world and map view on a surface
//-----------------------------------------------------------------------------

class CANVAS {
public:
    CANVAS(int w, int h)
    {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, MAP_PICTURE_FORMAT);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        // As the editor sets its renderer, so that the map view draws here as it does there.
        if (renderer) SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    ~CANVAS()
    {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    CANVAS(const CANVAS&) = delete;
    CANVAS& operator=(const CANVAS&) = delete;

    SDL_Surface*  surface  = nullptr;  // owned; the pixels
    SDL_Renderer* renderer = nullptr;  // owned; draws into surface
};

// The world as the editor loads it, with its texture bank made through `renderer`, and
// a map view at the editor's starting layout.
class VIEW {
public:
    // `world`, when given, is drawn instead of the level files' world: its maps and mobs.
    VIEW(SDL_Renderer* renderer, const REQUEST& req, const MEMORY* world = nullptr)
    {
        mem = std::make_unique<MEMORY>();
        mem->data_dir = req.data_dir;
        mem->quiet = true;  // what the files hold is `tirna check`'s to say; nothing here saves
        mem->renderer = renderer;
        mem->tex = new TEXBANK;
        mem->load_texture();
        if (world) {
            for (int m = 0; m < MAP_COUNT; ++m) mem->map[m] = world->map[m], mem->mobs[m] = world->mobs[m];
        } else {
            mem->load_maps();
            mem->load_mobs();
        }
        mem->tileset = req.tileset;
        gmap.init_gmap(renderer, mem.get(), nullptr);
        gmap.outlines = !req.plain;
    }
    ~VIEW() { mem->unload(); }
    VIEW(const VIEW&) = delete;
    VIEW& operator=(const VIEW&) = delete;

    // As one frame of the editor draws its map area: cleared to black, then the map.
    void draw(int mapid)
    {
        SDL_SetRenderDrawColor(gmap.renderer, 0, 0, 0, 255);
        SDL_RenderClear(gmap.renderer);
        gmap.mapid = mapid;
        gmap.render(nullptr);
    }

    std::unique_ptr<MEMORY> mem;   // the world; its bank's textures belong to the renderer
    GMAP                    gmap;  // the map view
};

// The level files as the editor would find them; the editor starts with an empty world
// when one is missing, but a picture of nothing is more likely a wrong --data. Read as
// the world store reads them, so a fifo or a device is refused, not waited on.
bool level_files_readable(const std::string& data_dir, std::string& reason)
{
    for (const std::string& path : {map_file_path(data_dir), mob_file_path(data_dir)}) {
        std::string why;
        bool missing = false;
        // Read through to the end, a piece at a time: a read error shows, a huge file is
        // never held.
        const auto drain = [](std::istream& in) {
            char piece[1 << 16];
            while (in.read(piece, sizeof piece) || in.gcount() > 0) {
            }
        };
        if (read_level_stream(path, drain, why, &missing)) continue;
        reason = "cannot read " + (missing ? path + ": it does not exist" : why);
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// The world picture
//-----------------------------------------------------------------------------

}  // namespace

// The panel's font and colour for the map numbers (and PICTURE_WORDS's words).
class LABELS {
public:
    explicit LABELS(const std::string& data_dir)
    {
        if (TTF_Init() != 0) {
            reason_ = TTF_GetError();
            return;
        }
        started_ = true;
        font_ = TTF_OpenFont(font_path(data_dir).c_str(), PANEL_FONT_PT);
        if (!font_) reason_ = "cannot open the panel font " + font_path(data_dir) + ": " + TTF_GetError();
    }
    ~LABELS()
    {
        if (font_) TTF_CloseFont(font_);
        if (started_) TTF_Quit();
    }
    LABELS(const LABELS&) = delete;
    LABELS& operator=(const LABELS&) = delete;

    bool               ready() const { return font_ != nullptr; }
    const std::string& reason() const { return reason_; }

    // The number of map `mapid` on a dark box in the top-left corner of `cell`.
    void draw(SDL_Surface* picture, const SDL_Rect& cell, int mapid)
    {
        write(picture, SDL_Point{cell.x + LABEL_INSET, cell.y + LABEL_INSET}, NTS(mapid));
    }
    // `words` on a dark box whose top left corner is `corner`.
    void write(SDL_Surface* picture, SDL_Point corner, const std::string& words)
    {
        const SDL_Color white = {255, 255, 255, 255};  // the panel's text colour
        SDL_Surface* text = TTF_RenderText_Solid(font_, words.c_str(), white);
        if (!text) return;
        SDL_Rect box = {corner.x, corner.y, text->w + 2, text->h};
        SDL_FillRect(picture, &box, SDL_MapRGB(picture->format, LABEL_BACK.r, LABEL_BACK.g, LABEL_BACK.b));
        SDL_Rect at = {box.x + 1, box.y, text->w, text->h};
        SDL_BlitSurface(text, nullptr, picture, &at);
        SDL_FreeSurface(text);
    }

private:
    TTF_Font*   font_    = nullptr;  // owned
    bool        started_ = false;    // TTF_Init succeeded; TTF_Quit owed
    std::string reason_;             // why there is no font
};

namespace {

// "37 of 256 maps" on one line of a terminal, rewritten in place.
void show_progress(int done)
{
    std::fprintf(stderr, "\rtirna render: %d of %d maps", done, MAP_COUNT);
    if (done == MAP_COUNT) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

SDL_Rect cell_of(int mapid, const LAYOUT& lay) { return thumbnail_cell(mapid, THUMBSIZE{lay.map_w, lay.map_h}); }

// Map `mapid` as the overview draws it, lay.map_w × lay.map_h, into `picture` at `at`;
// `canvas` is that size.
void draw_map_at(VIEW& view, CANVAS& canvas, const LAYOUT& lay, int mapid, SDL_Surface* picture, SDL_Point at)
{
    draw_thumbnail(view.gmap, mapid, THUMBSIZE{lay.map_w, lay.map_h});
    SDL_RenderFlush(canvas.renderer);
    SDL_Rect cell = {at.x, at.y, lay.map_w, lay.map_h};
    SDL_BlitSurface(canvas.surface, nullptr, picture, &cell);
}

// All 256 maps in their places on the grid, with the lines between them, the grid's top
// left corner at `at` of `picture`.
void draw_grid(VIEW& view, CANVAS& canvas, const LAYOUT& lay, SDL_Surface* picture, SDL_Point at, bool progress)
{
    for (int mapid = 0; mapid < MAP_COUNT; ++mapid) {
        const SDL_Rect cell = cell_of(mapid, lay);
        draw_map_at(view, canvas, lay, mapid, picture, SDL_Point{at.x + cell.x, at.y + cell.y});
        if (progress) show_progress(mapid + 1);
    }
    const Uint32 line = SDL_MapRGB(picture->format, GRID_LINE.r, GRID_LINE.g, GRID_LINE.b);
    SDL_Rect lines[GRID_LINES];
    grid_lines(THUMBSIZE{lay.map_w, lay.map_h}, lines);
    for (SDL_Rect& r : lines) r.x += at.x, r.y += at.y;
    SDL_FillRects(picture, lines, GRID_LINES, line);
}

std::vector<std::string> placeholders_drawn(const MEMORY& mem, int first, int last);

bool draw_world(const REQUEST& req, const LAYOUT& lay, SDL_Surface* picture, LABELS* labels,
                std::vector<std::string>& placeholders, std::string& reason)
{
    CANVAS canvas(lay.map_w, lay.map_h);
    if (!canvas.renderer) {
        reason = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    VIEW view(canvas.renderer, req);
    draw_grid(view, canvas, lay, picture, SDL_Point{0, 0}, req.progress);
    placeholders = placeholders_drawn(*view.mem, 0, MAP_COUNT - 1);
    if (labels)
        for (int mapid = 0; mapid < MAP_COUNT; ++mapid) labels->draw(picture, cell_of(mapid, lay), mapid);
    return true;
}

//-----------------------------------------------------------------------------
// One command run
//-----------------------------------------------------------------------------

int fail(int status, const std::string& line)
{
    std::cerr << "tirna render: " << line << "\n";
    return status;
}

// The pictures the maps drawn showed as placeholders, by path, backgrounds first (in
// index order), then tiles and sprites: the picture is then not what the game shows.
// "Missing" is the bank's own answer (background_missing, tile_missing, sprite_missing).
std::vector<std::string> placeholders_drawn(const MEMORY& mem, int first, int last)
{
    const TEXBANK& tex = *mem.tex;
    std::vector<int> bgs;
    std::vector<char> used_tile(TILE_TYPES, 0), used_sprite(MOB_TYPES, 0);
    for (int m = first; m <= last; ++m) {
        const int bg = mem.map[m].bg;
        if (tex.background_missing(bg) && std::find(bgs.begin(), bgs.end(), bg) == bgs.end()) bgs.push_back(bg);
        for (const auto& column : mem.map[m].tile)
            for (int t : column)
                if (tex.tile_missing(t)) used_tile[static_cast<size_t>(t)] = 1;
        for (const MOBDATA& mob : mem.mobs[m])
            if (tex.sprite_missing(mob.id)) used_sprite[static_cast<size_t>(mob.id)] = 1;
    }
    std::sort(bgs.begin(), bgs.end());
    std::vector<std::string> paths;
    for (int b : bgs) paths.push_back(background_path(b, mem.data_dir));
    for (int t = 1; t < TILE_TYPES; ++t)
        if (used_tile[static_cast<size_t>(t)]) paths.push_back(tile_path(t, mem.data_dir));
    for (int k = 0; k < MOB_TYPES; ++k)
        if (used_sprite[static_cast<size_t>(k)]) paths.push_back(sprite_path(k, mem.data_dir));
    return paths;
}

// The status of a picture written whole: a placeholder in it is a finding, told by name.
int written_status(const std::vector<std::string>& placeholders, const std::string& out)
{
    if (placeholders.empty()) return EXIT_CLEAN;
    std::string names;
    for (const std::string& p : placeholders) names += (names.empty() ? "" : ", ") + p;
    return fail(EXIT_FINDINGS, out + " shows " + counted(static_cast<long long>(placeholders.size()), "placeholder") +
                                   " for pictures that cannot be loaded: " + names + " (tirna check says why)");
}

// Whether `name` ends in ".png", in any case: the writer writes PNG, and a file named
// otherwise would hold bytes its name does not promise.
bool png_name(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& ch : tail) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    return tail == ".png";
}

// Installed, render draws a world as the editor shows it: each picture folder (and the
// font) the world lacks is read from the installed share folder, said in one line. A
// folder the world has stays its own; `tirna check` still reports what it lacks.
void serve_installed_pictures(const std::string& data)
{
    const std::string share = installed_share_dir();
    std::string names;
    for (const std::string& dir : serve_missing_folders(data, share))
        if (dir != ICON_DIR && dir != FONT_DIR) names += (names.empty() ? "" : ", ") + dir + "/";
    if (!names.empty())
        std::cerr << "tirna render: " << data << " has no " << names << " of its own: the default pictures installed in "
                  << share << " are drawn in their place, as the editor shows them\n";
}

int render(const REQUEST& req)
{
    LAYOUT lay;
    std::string reason;
    if (!png_name(req.out)) return fail(EXIT_USAGE, "the picture is written as PNG, so its name must end in .png: " + req.out);
    if (!plan(req, lay, reason)) return fail(EXIT_USAGE, reason);
    if (!level_files_readable(req.data_dir, reason)) return fail(EXIT_USAGE, reason);
    serve_installed_pictures(req.data_dir);
    std::unique_ptr<LABELS> labels;
    if (req.labels) {
        labels = std::make_unique<LABELS>(req.data_dir);
        if (!labels->ready()) return fail(EXIT_USAGE, labels->reason());
    }

    OUTPUT out(req.out);
    if (!out.ready()) return fail(EXIT_FINDINGS, out.reason());

    if (!req.world) {
        CANVAS canvas(AREA_W, AREA_H);
        if (!canvas.renderer) return fail(EXIT_FINDINGS, std::string("cannot make a renderer: ") + SDL_GetError());
        VIEW view(canvas.renderer, req);
        view.draw(req.map);
        SDL_RenderFlush(canvas.renderer);
        if (!out.write(canvas.surface)) return fail(EXIT_FINDINGS, out.reason());
        return written_status(placeholders_drawn(*view.mem, req.map, req.map), req.out);
    }

    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, lay.picture_w, lay.picture_h, 32, MAP_PICTURE_FORMAT);
    if (!picture)
        return fail(EXIT_FINDINGS, "no room for a " + std::to_string(lay.picture_w) + " x " +
                                       std::to_string(lay.picture_h) + " picture: " + SDL_GetError());
    std::vector<std::string> placeholders;
    const bool drawn = draw_world(req, lay, picture, labels.get(), placeholders, reason);
    const bool written = drawn && out.write(picture);
    SDL_FreeSurface(picture);
    if (!drawn) return fail(EXIT_FINDINGS, reason);
    if (!written) return fail(EXIT_FINDINGS, out.reason());
    return written_status(placeholders, req.out);
}

}  // namespace

//-----------------------------------------------------------------------------
// Drawing for other commands
//-----------------------------------------------------------------------------

struct WORLD_DRAWING::PARTS {
    REQUEST               req;
    LAYOUT                lay;
    std::unique_ptr<CANVAS> canvas;
    std::unique_ptr<VIEW>   view;
};

WORLD_DRAWING::WORLD_DRAWING(const MEMORY& world, const std::string& data_dir, int map_w, int map_h)
    : parts_(std::make_unique<PARTS>())
{
    parts_->req.data_dir = data_dir;
    parts_->lay.map_w = map_w;
    parts_->lay.map_h = map_h;
    parts_->canvas = std::make_unique<CANVAS>(map_w, map_h);
    if (!parts_->canvas->renderer) {
        reason_ = std::string("cannot make a renderer: ") + SDL_GetError();
        return;
    }
    parts_->view = std::make_unique<VIEW>(parts_->canvas->renderer, parts_->req, &world);
}

WORLD_DRAWING::~WORLD_DRAWING() = default;

bool WORLD_DRAWING::ready() const { return parts_->view != nullptr; }

void WORLD_DRAWING::draw_map(int mapid, SDL_Surface* picture, SDL_Point at)
{
    if (ready()) draw_map_at(*parts_->view, *parts_->canvas, parts_->lay, mapid, picture, at);
}

void WORLD_DRAWING::draw_world(SDL_Surface* picture, SDL_Point at)
{
    if (ready()) draw_grid(*parts_->view, *parts_->canvas, parts_->lay, picture, at, false);
}

PICTURE_WORDS::PICTURE_WORDS(const std::string& data_dir) : labels_(std::make_unique<LABELS>(data_dir)) {}
PICTURE_WORDS::~PICTURE_WORDS() = default;
bool               PICTURE_WORDS::ready() const { return labels_->ready(); }
const std::string& PICTURE_WORDS::reason() const { return labels_->reason(); }
void PICTURE_WORDS::write(SDL_Surface* picture, SDL_Point corner, const std::string& words)
{
    if (ready()) labels_->write(picture, corner, words);
}

bool write_png(const std::string& path, SDL_Surface* picture, std::string& reason)
{
    OUTPUT out(path);
    if (!out.ready() || !out.write(picture)) {
        reason = out.reason();
        return false;
    }
    return true;
}

//-----------------------------------------------------------------------------
// The command
//-----------------------------------------------------------------------------

COMMAND add_render(CLI::App& parent)
{
    auto req = std::make_shared<REQUEST>();
    CLI::App* cmd = parent.add_subcommand("render", "Draw a map, or the whole world, into a PNG picture.");
    add_data_option(cmd, req->data_dir);
    cmd->add_option("OUT.png", req->out, "the picture to write")->required();
    CLI::Option* map = cmd->add_option("--map", req->map, "draw map N, 800 x 600, as the editor's map area shows it")
                           ->type_name("N")
                           ->check(CLI::Range(0, MAP_COUNT - 1));
    CLI::Option* world = cmd->add_flag("--world", req->world, "draw all 256 maps on the 16 x 16 grid");
    map->excludes(world);
    cmd->add_option("--tileset", req->tileset_name, "opaque, or keyed as the game shows tiles")
        ->transform(CLI::IsMember({"opaque", "keyed"}, CLI::ignore_case))
        ->capture_default_str();
    cmd->add_flag("--plain", req->plain, "leave out the mob outlines, as a game shows the map");
    cmd->add_option("--scale", req->scale, "with --world: size of a map, 0.25 gives 200 x 150 (3200 x 2400 in all)")
        ->needs(world)
        ->capture_default_str();
    cmd->add_flag("--labels", req->labels, "with --world: each map's number in its corner")->needs(world);
    cmd->callback([cmd, world]() {
        if (cmd->count("--map") == 0 && world->count() == 0)
            throw CLI::ValidationError("render needs --map N or --world");
    });
    return COMMAND{cmd, [req]() {
                       req->progress = req->world && platform::error_is_terminal();
                       req->tileset = req->tileset_name == "opaque" ? TILESET_OPAQUE : TILESET_KEYED;
                       return render(*req);
                   }};
}
