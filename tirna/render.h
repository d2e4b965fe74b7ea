// render — `tirna render`: draws one map, or the whole world on its 16 × 16 grid, into a
// PNG picture with SDL's software renderer on a surface: no window and no display. The
// map view's own drawing code draws every map, so a picture shows what the editor shows.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

class MEMORY;
struct COMMAND;
namespace CLI {
class App;
}

// `tirna render`, added to `parent` (command.h).
COMMAND add_render(CLI::App& parent);

// The same drawing for another command's pictures: `world`'s maps and mobs (not the level
// files'), the pictures of `data_dir`, keyed tiles with the mob outlines, each map
// map_w × map_h as `render --world` draws it at that size.
class WORLD_DRAWING {
public:
    WORLD_DRAWING(const MEMORY& world, const std::string& data_dir, int map_w, int map_h);
    ~WORLD_DRAWING();
    WORLD_DRAWING(const WORLD_DRAWING&) = delete;
    WORLD_DRAWING& operator=(const WORLD_DRAWING&) = delete;

    bool               ready() const;  // false: nothing is drawn, reason() says why
    const std::string& reason() const { return reason_; }

    // Map `mapid` into `picture`, its top left corner at `at`.
    void draw_map(int mapid, SDL_Surface* picture, SDL_Point at);
    // All 256 maps on the grid with the lines between them, 16 map_w × 16 map_h from `at`.
    void draw_world(SDL_Surface* picture, SDL_Point at);

private:
    struct PARTS;
    std::unique_ptr<PARTS> parts_;
    std::string            reason_;
};

// Words on a picture as `render --labels` numbers the maps: the panel's font of
// `data_dir`, white on a dark box.
class LABELS;
class PICTURE_WORDS {
public:
    explicit PICTURE_WORDS(const std::string& data_dir);
    ~PICTURE_WORDS();
    PICTURE_WORDS(const PICTURE_WORDS&) = delete;
    PICTURE_WORDS& operator=(const PICTURE_WORDS&) = delete;

    bool               ready() const;  // false: the font cannot be opened, reason() says why; nothing is written
    const std::string& reason() const;
    // `words` with its box's top left corner at `corner`.
    void write(SDL_Surface* picture, SDL_Point corner, const std::string& words);

private:
    std::unique_ptr<LABELS> labels_;
};

// `picture` as a PNG at `path`, through the checked writer, as render writes its own.
bool write_png(const std::string& path, SDL_Surface* picture, std::string& reason);
