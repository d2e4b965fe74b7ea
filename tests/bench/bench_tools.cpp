// bench_tools — the cost of the editing tools that change a whole map at once, and of
// their undo and redo, next to a frame's clear + present (BM_FrameClearPresentOnly in
// bench_render): a fill of a map of one id, a rectangle over the whole map, a whole-map
// paste with its background and 200 mobs; and a frame with the palette open. Then the
// gestures of the designer's tools on a full map: a replace on one map and in the whole
// world, a whole-map stamp turned and flipped, pasted with its mobs, a mob edit undone and
// redone; and a change of the window scale to its largest row, relayout and pictures.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include "bench_rig.h"
#include "edit_tools.h"
#include "history.h"
#include "mob_history.h"
#include "map.h"
#include "memory.h"
#include "overlay_palette.h"
#include "tools.h"

namespace {

// The world of the rig with a history, as the editor's MEMORY has one.
struct ToolWorld {
    MEMORY* mem = new MEMORY;
    ToolWorld()
    {
        mem->actions = new ACTIONMEM;
        mem->actions->create(nullptr);
    }
    ~ToolWorld()
    {
        mem->actions->destroy();
        delete mem->actions;
        mem->actions = nullptr;
        delete mem;
    }
};

// Every iteration changes all 300 cells: the map alternates between two ids, and the
// history stays full, dropping its oldest step each time, as in a long session.
void BM_ToolFillWholeMap(benchmark::State& state)
{
    ToolWorld w;
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(fill_at(*w.mem, 0, 7, 7, 1 + (++n & 1)));
}
BENCHMARK(BM_ToolFillWholeMap)->Unit(benchmark::kMicrosecond);

void BM_ToolRectangleWholeMap(benchmark::State& state)
{
    ToolWorld w;
    int n = 0;
    const CELLRECT all = cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1);
    for (auto _ : state) benchmark::DoNotOptimize(fill_rect(*w.mem, 0, all, 1 + (++n & 1)));
}
BENCHMARK(BM_ToolRectangleWholeMap)->Unit(benchmark::kMicrosecond);

// Two maps with every cell different, 200 mobs each, pasted over map 0 in turn.
void BM_ToolPasteWholeMapWithMobs(benchmark::State& state)
{
    ToolWorld w;
    for (int m : {1, 2}) {
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) w.mem->map[m].tile[x][y] = m;
        w.mem->map[m].bg = m;
        for (int k = 0; k < 200; ++k) w.mem->mobs[m].push_back(MOBDATA{k % MOB_TYPES, k * 3, m * 10});
    }
    const STAMP stamps[2] = {copy_map(*w.mem, 1), copy_map(*w.mem, 2)};
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(paste_map(*w.mem, 0, stamps[++n & 1], true));
}
BENCHMARK(BM_ToolPasteWholeMapWithMobs)->Unit(benchmark::kMicrosecond);

// One iteration is an undo and a redo of the same whole-map step: twice the cost of either.
void undo_redo(benchmark::State& state, ToolWorld& w)
{
    for (auto _ : state) {
        history_undo(*w.mem);
        history_redo(*w.mem);
    }
}

void BM_ToolUndoRedoFillWholeMap(benchmark::State& state)
{
    ToolWorld w;
    fill_at(*w.mem, 0, 0, 0, 5);
    undo_redo(state, w);
}
BENCHMARK(BM_ToolUndoRedoFillWholeMap)->Unit(benchmark::kMicrosecond);

void BM_ToolUndoRedoRectangleWholeMap(benchmark::State& state)
{
    ToolWorld w;
    fill_rect(*w.mem, 0, cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1), 5);
    undo_redo(state, w);
}
BENCHMARK(BM_ToolUndoRedoRectangleWholeMap)->Unit(benchmark::kMicrosecond);

void BM_ToolUndoRedoPasteWholeMapWithMobs(benchmark::State& state)
{
    ToolWorld w;
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) w.mem->map[1].tile[x][y] = 1 + x;
    for (int k = 0; k < 200; ++k) w.mem->mobs[1].push_back(MOBDATA{k % MOB_TYPES, k * 3, 10});
    w.mem->map[1].bg = 1;
    paste_map(*w.mem, 0, copy_map(*w.mem, 1), true);
    undo_redo(state, w);
}
BENCHMARK(BM_ToolUndoRedoPasteWholeMapWithMobs)->Unit(benchmark::kMicrosecond);

// A frame with the palette open over the kept map picture, as an idle editor draws it
// (kept:1), and with the palette drawn afresh every frame (kept:0, as while the pointer
// moves over it).
void BM_FramePaletteOpen(benchmark::State& state)
{
    benchrig::BenchRig rig;
    if (rig.open(state)) {
        rig.fill_world(0);
        rig.gmap->keep_layer = true;
        TTF_Init();
        TTF_Font* font = TTF_OpenFont(font_path().c_str(), 12);  // from the working directory's data, if any
        PALETTELABELS labels;
        const PALETTELAYOUT layout = palette_layout(800, 600);
        KEPTPICTURE pic;
        TOOLVIEW view;
        view.palette = true;
        view.area_w = 800;
        view.area_h = 600;
        for (auto _ : state) {
            rig.clear();
            rig.gmap->render(nullptr);
            if (state.range(0) == 0) view.hover = (view.hover + 1) % TILE_TYPES;
            draw_kept(rig.renderer, pic, view, [&] {
                palette_render(rig.renderer, rig.mem->tex, TILESET_KEYED, 5, view.hover, layout, 800, 600, font, labels);
            });
            SDL_RenderPresent(rig.renderer);
        }
        pic.release();
        state.counters["labels"] = font ? 1 : 0;
        labels.free_labels();
        if (font) TTF_CloseFont(font);
        TTF_Quit();
    }
    rig.close();
}
BENCHMARK(BM_FramePaletteOpen)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Every cell of the map (or of every map) holds the id replaced: 300 (76,800) cells a step.
void BM_ToolReplace(benchmark::State& state)
{
    ToolWorld w;
    const bool world = state.range(0) != 0;
    for (int m = 0; m < MAP_COUNT; ++m)
        for (int x = 0; x < MAP_COLS; ++x)
            for (int y = 0; y < MAP_ROWS; ++y) w.mem->map[m].tile[x][y] = 1;
    int n = 0;
    for (auto _ : state) {
        const int from = 1 + (n & 1), to = 2 - (n & 1);
        ++n;
        benchmark::DoNotOptimize(replace_tile(*w.mem, world ? ALL_MAPS : 0, from, to));
    }
}
BENCHMARK(BM_ToolReplace)->ArgName("world")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A stamp of a whole full map with 200 mobs standing on it: turned a quarter, flipped both
// ways, and put down with its mobs where it hangs over two edges, one step each.
void BM_ToolStampTurnFlipAndPasteWithMobs(benchmark::State& state)
{
    ToolWorld w;
    for (int x = 0; x < MAP_COLS; ++x)
        for (int y = 0; y < MAP_ROWS; ++y) w.mem->map[1].tile[x][y] = 1 + (x + y) % (TILE_TYPES - 1);
    for (int k = 0; k < 200; ++k) w.mem->mobs[1].push_back(MOBDATA{k % MOB_TYPES, (k * 3) % 600, (k * 7) % 440});
    STAMP s = copy_stamp(*w.mem, 1, cell_rect(0, 0, MAP_COLS - 1, MAP_ROWS - 1), 10, 7);
    for (auto _ : state) {
        stamp_turn(s);
        stamp_flip_x(s);
        stamp_flip_y(s);
        benchmark::DoNotOptimize(paste_stamp(*w.mem, 0, -3, -2, s));
        state.PauseTiming();
        w.mem->mobs[0].clear();  // the mob list stays the size a designer's map has
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ToolStampTurnFlipAndPasteWithMobs)->Unit(benchmark::kMicrosecond);

// The mob history full (64 edits) on a map of 20,000 mobs: an undo and a redo of a move of
// its last mob, each finding the mob where it left it.
void BM_ToolMobUndoRedo(benchmark::State& state)
{
    ToolWorld w;
    for (int k = 0; k < 20000; ++k) w.mem->mobs[0].push_back(MOBDATA{k % MOB_TYPES, k % 600, k % 440});
    MOBHISTORY h;
    for (int i = 0; i < 64; ++i) {
        MOBEDIT e;
        e.kind = MOBEDITKIND::MOVE;
        e.mapid = 0;
        e.index = w.mem->mobs[0].size() - 1;
        e.before = w.mem->mobs[0].back();
        w.mem->mobs[0].back().x += 1;
        e.after = w.mem->mobs[0].back();
        h.record(e);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(h.undo(*w.mem));
        benchmark::DoNotOptimize(h.redo(*w.mem));
    }
}
BENCHMARK(BM_ToolMobUndoRedo)->Unit(benchmark::kMicrosecond);

// A scale change to the largest row, 1800 × 1080, from 1200 × 720 (not timed back): the
// window resized, the map view laid out anew, its pictures scaled and its picture of the
// map area drawn at the new size, and presented.
void BM_WindowScaleToLargestRow(benchmark::State& state)
{
    benchrig::BenchRig rig;
    if (rig.open(state)) {
        rig.fill_world(0);
        rig.gmap->keep_layer = true;
        for (int k = 0; k < 200; ++k) rig.mem->mobs[0].push_back(MOBDATA{k % MOB_TYPES, (k * 3) % 600, (k * 7) % 440});
        auto relayout = [&](int w, int h, int panel) {
            SDL_SetWindowSize(rig.window, w, h);
            SDL_PumpEvents();  // the renderer takes in the new size from the window's event
            rig.gmap->update_size(w, h, panel);
            rig.clear();
            rig.gmap->render(nullptr);
            SDL_RenderPresent(rig.renderer);
        };
        for (auto _ : state) {
            relayout(1800, 1080, 360);
            state.PauseTiming();
            relayout(1200, 720, 240);
            state.ResumeTiming();
        }
    }
    rig.close();
}
BENCHMARK(BM_WindowScaleToLargestRow)->Unit(benchmark::kMillisecond);

}  // namespace
