// shell_constants — the editor's name, its window at start, the window-scale rows and the
// editing modes: the constants a shell unit may need without the application shell
// itself (prog.h includes this header, so every one is reached through it too).
#pragma once

// The editor's name: the title of its window and of every message box it shows.
constexpr char APP_NAME[] = "Tirna Tools";

// The window at start: width, height and side panel width, pixels.
constexpr int START_WIN_W   = 1000;
constexpr int START_WIN_H   = 600;
constexpr int START_PANEL_W = 200;

// The rows of the window-scale table.
constexpr int WIN_SCALE_ROWS = 4;

// The editing modes of PRGDATA::mode.
constexpr int MODE_MAP = 0;  // tiles
constexpr int MODE_MOB = 1;  // mobs
