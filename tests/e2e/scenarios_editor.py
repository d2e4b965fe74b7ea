"""The editor as a user meets it: its window, the scrambler run by an argument, a session
of painting, mobs and shortcuts with fixture pictures of known colours, the panel, and the
default world (whose first screenshot is the README's picture).
"""
import os
import shutil
import subprocess

from harness import (BG_COLORS, CELL, DEADLINE, GREY, KEY, PARK, RED, Failure, digest, hl,
                     hover, map_file, marker, mob_color, mobs_of, paint, park, parse_map_file,
                     scenario, spot, tile_color, tiles_of, wait_cell, wait_until, world_level)


#-----------------------------------------------------------------------------
# Start, window and end
#-----------------------------------------------------------------------------

@scenario
def window_is_titled_sized_centred_and_escape_ends_with_0(ctx):
    root = ctx.folder()
    with ctx.running(root) as ed:
        x, y, w, h = ed.geometry()
        want = ((ctx.display.width - 1000) // 2, (ctx.display.height - 600) // 2, 1000, 600)
        if (x, y, w, h) != want:
            raise Failure(f"window at {x},{y} size {w}x{h}, expected at {want[0]},{want[1]} size 1000x600")
        # The icon: its key-coloured corner (the fixture's top-left 8 x 8) is transparent.
        out = subprocess.run(["xprop", "-id", ed.window, "-notype", "-f", "_NET_WM_ICON", "32x", " = $0+",
                              "_NET_WM_ICON"], env=ed.env, capture_output=True, text=True, timeout=DEADLINE).stdout
        values = [int(v, 16) for v in out.split("=", 1)[1].split(",")] if "=" in out else []
        if values[:2] != [32, 32] or len(values) < 2 + 32 * 32:
            raise Failure(f"window icon property: {out[:80]!r}")
        argb = values[2:]
        corner, middle = argb[0], argb[20 * 32 + 20]
        if corner >> 24 != 0 or middle >> 24 != 0xFF:
            raise Failure(f"icon alpha: key corner 0x{corner:08x}, middle 0x{middle:08x}")
        ed.quit()


@scenario
def an_argument_runs_the_scrambler_without_a_window(ctx):
    level = (map_file(bgs={0: 2}, tiles={(0, 3, 4): 7}), "pnj(1,0,10,20);\n")
    for args in (["x"], ["--help", "two"]):
        root = ctx.folder(level=level)
        before = {n: digest(f"{root}/data/level/{n}") for n in ("0", "0M")}
        env = dict(os.environ)
        env.pop("DISPLAY", None)  # no window can open: the run must not need one
        run = subprocess.run([ctx.exe, *args], cwd=root, env=env, capture_output=True, timeout=DEADLINE)
        if run.returncode != 0:
            raise Failure(f"scrambler {args}: status {run.returncode}, stderr {run.stderr!r}")
        lines = open(f"{root}/data/level/0.corrupt").read().split("\n")
        if len(lines) != 256 * 302 + 1:
            raise Failure(f"scrambler {args}: {len(lines) - 1} lines written, expected {256 * 302}")
        for n, d in before.items():
            if digest(f"{root}/data/level/{n}") != d:
                raise Failure(f"scrambler {args} changed data/level/{n}")


@scenario
def the_scrambler_without_a_level_folder_fails_with_1(ctx):
    root = ctx.folder()
    shutil.rmtree(f"{root}/data/level")
    run = subprocess.run([ctx.exe, "x"], cwd=root, capture_output=True, text=True, timeout=DEADLINE)
    if run.returncode != 1:
        raise Failure(f"status {run.returncode}, expected 1")
    if len(run.stderr.strip().splitlines()) != 1 or "0.corrupt" not in run.stderr:
        raise Failure(f"expected one line naming the file on stderr, got {run.stderr!r}")


#-----------------------------------------------------------------------------
# A user's session with fixture pictures of known colours
#-----------------------------------------------------------------------------

@scenario
def paint_erase_and_pick_with_the_mouse_and_keys(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        bg = BG_COLORS[0]
        hover(ed, 2, 3, bg)
        ed.key("k")  # select 2
        ed.down(1)
        wait_cell(ed, 2, 3, tile_color(2), True, "tile 2 painted at (2, 3)")
        ed.move(*spot(3, 3))  # the stroke goes on while the button is held
        wait_cell(ed, 3, 3, tile_color(2), True, "tile 2 painted at (3, 3)")
        ed.up(1)
        ed.key("k", "k")  # select 4
        ed.click(4)  # the wheel away from the user: next, 5
        ed.click(5)
        ed.click(5)  # back twice: 3
        paint(ed, 5, 5, bg, tile_color(3), "tile 3 painted with wheel and keys")
        ed.key("j")  # 2
        paint(ed, 3, 3, tile_color(2), bg, "cell (3, 3) erased", button=3)
        hover(ed, 5, 5, tile_color(3))
        ed.key("c")  # pick tile 3
        paint(ed, 7, 2, bg, tile_color(3), "the picked tile painted")
        ed.key("k")  # select 4
        park(ed)
        ed.wait_pixel(*PARK, GREY, "the pointer over the panel")
        ed.key("c")  # over the panel the pick does nothing: 4 stays selected
        paint(ed, 8, 2, bg, tile_color(4), "the selection kept by a pick over the panel")

        map_text, mob_text = ed.save_and_read()
        bgv, tiles = tiles_of(map_text, 0)
        painted = {(x, y): tiles[x][y] for x in range(20) for y in range(15) if tiles[x][y]}
        if painted != {(2, 3): 2, (5, 5): 3, (7, 2): 3, (8, 2): 4}:
            raise Failure(f"saved map 0 holds {painted}")
        if mob_text != "":
            raise Failure(f"mob file {mob_text!r}, expected empty")
        ed.quit()


@scenario
def undo_restores_the_records_map_after_moving_and_the_world_wraps(ctx):
    bgs = {0: 0, 16: 1, 240: 2, 255: 1, 15: 2}
    root = ctx.folder(level=world_level(bgs=bgs))
    with ctx.running(root) as ed:
        paint(ed, 4, 4, BG_COLORS[0], tile_color(1), "tile 1 painted on map 0")
        park(ed)
        ed.key("Right")  # map 16
        ed.wait_pixel(*spot(4, 4), BG_COLORS[1], "map 16 shown")
        ed.key("ctrl+z")
        ed.key("Left", "Left")  # 16 → 0 → 240: the left edge wraps
        ed.wait_pixel(*spot(4, 4), BG_COLORS[2], "map 240 shown after wrapping left")
        ed.key("Down")  # row 0 → row 1: 241 (background 0)
        ed.wait_pixel(*spot(4, 4), BG_COLORS[0], "map 241 shown")
        ed.key("Up", "Up")  # 241 → 240 → 255: the top edge wraps
        ed.wait_pixel(*spot(4, 4), BG_COLORS[1], "map 255 shown after wrapping up")
        ed.key("Right", "Down")  # 255 → 15 → 0
        ed.wait_pixel(*spot(4, 4), BG_COLORS[0], "back on map 0, the undone cell empty")
        map_text, _ = ed.save_and_read()
        if tiles_of(map_text, 0)[1][4][4] != 0:
            raise Failure("Ctrl+z on map 16 did not restore map 0's cell")


@scenario
def clear_backgrounds_reload_and_tile_set(ctx):
    level = world_level(bgs={0: 1}, tiles={(0, 0, 0): 5, (0, 9, 9): 6})
    root = ctx.folder(level=level)
    with ctx.running(root) as ed:
        # Ctrl+t: the key-coloured quarter of a tile shows the background only in the keyed set.
        park(ed)
        ed.wait_pixel(5, 5, KEY, "the opaque set draws the key colour")
        ed.key("ctrl+t")
        ed.wait_pixel(5, 5, BG_COLORS[1], "the keyed set shows the background")
        ed.key("ctrl+t")
        ed.wait_pixel(5, 5, KEY, "back to the opaque set")

        # i and u step the background through 0..2 and wrap.
        for key, bg in (("i", 2), ("i", 0), ("u", 2), ("u", 1)):
            ed.key(key)
            ed.wait_pixel(*spot(10, 10), BG_COLORS[bg], f"background {bg} after {key}")

        # Painting, saving, painting more and a mob, then Ctrl+r: the saved tiles are read
        # back, the unsaved one is gone, the mob stays, and nothing is left to undo.
        paint(ed, 3, 3, BG_COLORS[1], tile_color(1), "a painted tile")
        ed.save_and_read()
        paint(ed, 4, 3, BG_COLORS[1], tile_color(1), "a tile painted after the save")
        ed.key("alt+m")
        hover(ed, 12, 8, BG_COLORS[1])
        ed.click(1)  # place mode: a mob of type 0
        ed.wait_pixel(*spot(12, 8), hl(mob_color(0)), "the placed mob", tolerance=3)
        ed.key("alt+m")
        park(ed)
        ed.key("ctrl+r")
        ed.wait_pixel(*spot(4, 3), BG_COLORS[1], "the unsaved tile gone after Ctrl+r")
        ed.key("ctrl+z", "ctrl+z")  # with a history left, the second would empty (3, 3)
        marker(ed, 1, 2)
        if ed.shot().pixel(*spot(3, 3)) != tile_color(1):
            raise Failure("Ctrl+z after Ctrl+r undid a change: the history was not emptied")
        ed.key("ctrl+o")  # clears map 0's tiles
        ed.wait_pixel(*spot(3, 3), BG_COLORS[2], "map 0 cleared")
        map_text, mob_text = ed.save_and_read()
        bg, tiles = tiles_of(map_text, 0)
        if bg != 2 or any(tiles[x][y] for x in range(20) for y in range(15)):
            raise Failure(f"map 0 after Ctrl+o: background {bg}, tiles not all empty")
        if mob_text != "pnj(0,0,392,264);\n":
            raise Failure(f"mob file {mob_text!r}")


@scenario
def mob_tools_in_both_sub_modes(ctx):
    root = ctx.folder(level=world_level(bgs={0: 0, 1: 2}))
    with ctx.running(root) as ed:
        bg = BG_COLORS[0]
        ed.key("alt+m")
        hover(ed, 10, 7, bg)  # window (430, 310)
        ed.click(1)  # place a type 0 mob at (328, 232)
        ed.wait_pixel(*spot(10, 7), hl(mob_color(0)), "the first mob", tolerance=3)
        ed.key("k")  # type 1 for the next
        hover(ed, 5, 5, bg)  # window (230, 230)
        ed.click(1)  # at (168, 168)
        ed.wait_pixel(*spot(5, 5), hl(mob_color(1)), "the second mob", tolerance=3)
        hover(ed, 10, 7, mob_color(0))
        ed.click(3)  # place mode, right button: delete
        ed.wait_pixel(*spot(10, 7), hl(bg), "the first mob deleted", tolerance=3)

        ed.key("i")  # select mode
        hover(ed, 5, 5, mob_color(1))
        ed.click(1)  # select the second mob: blue outline
        ed.wait_pixel(210, 230, hl((0, 0, 255)), "the blue outline of the selection", tolerance=3)
        ed.key("k")  # retype the selection: 2
        ed.wait_pixel(*spot(5, 5), hl(mob_color(2)), "the retyped mob", tolerance=3)
        ed.key("Down")  # map 1; the selection survives the map change
        ed.wait_pixel(*spot(1, 1), BG_COLORS[2], "map 1 shown")
        ed.move(600, 400)
        ed.wait_pixel(*spot(15, 10), hl(BG_COLORS[2]), "pointer on map 1")
        ed.click(3)  # select mode, right button: move the selection here
        ed.key("Up")
        park(ed)
        ed.wait_pixel(580, 380, (0, 0, 255), "the moved mob's blue outline on map 0")
        _, mob_text = ed.save_and_read()
        if mob_text != "pnj(2,0,464,304);\n":
            raise Failure(f"mob file {mob_text!r}, expected the moved, retyped mob")

        ed.key("u")  # place mode, selection kept
        hover(ed, 2, 12, bg)
        ed.click(1)  # a new mob on the selection's list: the selection is dropped
        ed.wait_pixel(*spot(2, 12), hl(mob_color(1)), "a mob of the type last chosen in place mode", tolerance=3)
        park(ed)
        ed.wait_pixel(580, 380, (255, 0, 0), "the old selection outlined red, no longer blue")


@scenario
def save_with_either_ctrl_and_num_lock_and_shortcuts_that_do_nothing(ctx):
    root = ctx.folder(level=world_level(bgs={0: 0}))
    with ctx.running(root) as ed:
        paint(ed, 1, 1, BG_COLORS[0], tile_color(1), "a painted tile")
        for keys in ("ctrl+s", "right ctrl+s"):
            map_text, _ = ed.save_and_read(keys)
            if tiles_of(map_text, 0)[1][1][1] != 1:
                raise Failure(f"{keys} saved a map 0 without the painted tile")
        ed.key("Num_Lock")
        try:
            ed.save_and_read("ctrl+s")
        finally:
            ed.key("Num_Lock")

        level = os.path.join(ed.workdir, "data/level")
        for p in ("0", "0M"):
            os.remove(os.path.join(level, p))
        ed.key("s", "ctrl+shift+s", "ctrl+alt+s")
        ed.keydown("Control_L")
        ed.keydown("Control_R")
        ed.key("s")
        ed.keyup("Control_R")
        ed.keyup("Control_L")
        ed.key("m", "ctrl+m")  # Alt+m alone switches modes: these must not
        marker(ed, 0, 1)
        written = [p for p in ("0", "0M") if os.path.exists(os.path.join(level, p))]
        if written:
            raise Failure(f"a shortcut with the wrong modifiers wrote {written}")
        paint(ed, 6, 6, BG_COLORS[1], tile_color(1), "Map mode kept")


#-----------------------------------------------------------------------------
# What the user sees: the panel, and the default world
#-----------------------------------------------------------------------------

@scenario
def the_panel_frames_its_previews_and_follows_the_map(ctx):
    root = ctx.folder(level=world_level(bgs={0: 0, 1: 1}))
    with ctx.running(root) as ed:
        park(ed)
        ed.wait_pixel(801, 300, RED, "the panel's red border")
        shot = ed.shot()
        for (x, y), want, what in (((999, 599), RED, "border, bottom right"), ((850, 300), GREY, "grey inside"),
                                   ((897, 250), RED, "frame of the selected tile's preview"),
                                   ((996, 250), RED, "its right edge"),
                                   ((897, 550), RED, "frame of the hovered tile's preview"),
                                   ((940, 540), GREY, "the empty lower preview over the panel"),
                                   ((940, 260), tile_color(1), "the selected tile 1 in its preview")):
            if shot.pixel(x, y) != want:
                raise Failure(f"{what}: pixel ({x}, {y}) is {shot.pixel(x, y)}, expected {want}")
        text = lambda: ed.shot().region(804, 4, 100, 60)  # "Map", "X: Y:", "BG ID:"
        before = text()
        if len(set(before[i:i + 3] for i in range(0, len(before), 3))) < 2:
            raise Failure("no text drawn in the panel's top lines")
        ed.key("Down")
        wait_until("the panel's text to follow the map change", lambda: text() != before)
        ed.shot(ctx.shot_path("panel-map-1.png"))


@scenario
def the_default_world_draws_its_maps_tiles_and_mobs(ctx):
    root = ctx.folder(fixture=False)
    with open(f"{root}/data/level/0") as f:
        world = parse_map_file(f.read())
    with open(f"{root}/data/level/0M") as f:
        mobs = mobs_of(f.read())
    # A map other than the first with tiles and a mob wholly inside the map area.
    inside = [(m, x, y) for m, _, x, y in mobs if 0 <= x and 0 <= y and x * 5 // 4 + 40 <= 800 and y * 5 // 4 + 40 <= 600]
    targets = [m for m in dict.fromkeys(m for m, _, _ in inside) if m != 0 and any(any(c) for c in world[m][1])]
    if not targets:
        raise Failure("the demo world has no second map with tiles and a mob")
    target = targets[0]
    with ctx.running(root) as ed:
        park(ed)
        ed.shot(ctx.shot_path("default-world.png"))
        for _ in range(target // 16):
            ed.key("Right")
        for _ in range(target % 16):
            ed.key("Down")
        # The last mob of the map is drawn over the others: its red outline is whole.
        _, x, y = [t for t in inside if t[0] == target][-1]
        mx, my = x * 5 // 4, y * 5 // 4
        ed.wait_pixel(mx, my + 20, RED, f"the red outline of the mob at map pixels ({x}, {y}) on map {target}")

        def key_pixels(shot):
            """How many key-coloured pixels each non-empty cell shows."""
            counts = {}
            for cx in range(20):
                for cy in range(15):
                    if world[target][1][cx][cy]:
                        cell = shot.region(cx * CELL, cy * CELL, CELL, CELL)
                        counts[(cx, cy)] = sum(1 for i in range(0, len(cell), 3) if tuple(cell[i:i + 3]) == KEY)
            return counts

        opaque = key_pixels(ed.shot(ctx.shot_path("default-world-map.png")))
        keyed_cells = [c for c, n in opaque.items() if n > 0]
        if not keyed_cells:
            raise Failure(f"map {target}: no tile shows its key colour in the opaque set")
        ed.key("ctrl+t")
        wait_until("the colour-keyed set", lambda: not any(key_pixels(ed.shot()).values()))
        ed.shot(ctx.shot_path("default-world-keyed.png"))
        ed.quit()


#-----------------------------------------------------------------------------
# Window scale
#-----------------------------------------------------------------------------

@scenario
def ctrl_equal_and_minus_step_the_window_scale_with_mobs_on_the_grid_and_keep_it(ctx):
    root = ctx.folder(level=world_level(tiles={(0, 2, 2): 9}))
    env = {"XDG_CONFIG_HOME": ctx.scratch()}
    bg = BG_COLORS[0]
    with ctx.running(root, env=env) as ed:
        ed.key("ctrl+equal")  # 1200 x 720: cells of 48, centred on the 1920 x 1080 screen
        wait_until("the window at 1200 x 720, centred", lambda: ed.geometry() == (360, 180, 1200, 720))
        cell = 48
        ed.move(1150, 400)  # over the panel
        ed.wait_pixel(2 * cell + 30, 2 * cell + 30, tile_color(9), "tile (2, 2) in its 48-pixel cell")
        ed.wait_pixel(3 * cell + 30, 2 * cell + 30, bg, "the background beside it")
        ed.shot(ctx.shot_path("scale-1200.png"))
        # A mob placed with its box centred on tile (2, 2)'s middle: map pixel (64, 64), the
        # tile's corner, at this scale as at any other.
        ed.key("alt+m")
        ed.move(2 * cell + 24, 2 * cell + 24)
        # The mob tools take the frame's pointer sample: the click waits for the highlight.
        ed.wait_pixel(2 * cell + 30, 2 * cell + 30, hl(tile_color(9)), "the pointer over tile (2, 2)", tolerance=3)
        ed.click(1)
        ed.move(1150, 400)
        ed.wait_pixel(2 * cell, 2 * cell + 24, RED, "the mob's outline on the tile's left edge")
        _, mob_text = ed.save_and_read()
        if mobs_of(mob_text) != [(0, 0, 64, 64)]:
            raise Failure(f"the mob placed at 1200 x 720: {mob_text!r}")
        ed.key("ctrl+equal")  # 1800 x 1080 fills the screen's height: all of it on the screen
        wait_until("the window at 1800 x 1080, centred", lambda: ed.geometry() == (60, 0, 1800, 1080))
        ed.key("ctrl+minus", "ctrl+minus", "ctrl+minus")  # back past 1000 x 600 to 800 x 480
        wait_until("the window at 800 x 480, centred", lambda: ed.geometry() == (560, 300, 800, 480))
        ed.wait_pixel(2 * 32, 2 * 32 + 16, RED, "the mob's outline on the tile's edge at 800 x 480")
        ed.quit()
    with ctx.running(root, env=env) as ed:
        wait_until("the kept size at the next start", lambda: ed.geometry() == (560, 300, 800, 480))
        # Laid out and drawn whole at the kept size with no event after the start.
        ed.wait_pixel(2 * 32, 2 * 32 + 16, RED, "the saved mob on tile (2, 2)'s edge in 32-pixel cells")
        ed.wait_pixel(3 * 32 + 16, 2 * 32 + 16, bg, "the background beside it")
        ed.wait_pixel(640, 240, RED, "the panel's border at the map area's right edge")
        ed.wait_pixel(639, 470, bg, "the map area to the window's foot")
        ed.quit()
