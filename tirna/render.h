// render — `tirna render`: draws one map, or the whole world on its 16 × 16 grid, into a
// PNG picture with SDL's software renderer on a surface: no window and no display. The
// map view's own drawing code draws every map, so a picture shows what the editor shows.
#pragma once

struct COMMAND;
namespace CLI {
class App;
}

// `tirna render`, added to `parent` (command.h).
COMMAND add_render(CLI::App& parent);
