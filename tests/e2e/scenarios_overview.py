"""The world overview under Tab: all 256 maps in their grid places at 50 x 37 pixels each,
a map opened by a click or by the arrow keys and Enter, Escape back to the map view with
the editor still running.
"""
from harness import (BG_COLORS, PARK, Failure, park, paint, parse_map_file, scenario, spot, tile_color, wait_until,
                     world_level)

THUMB_W, THUMB_H = 50, 37  # the 800 x 600 map area over 16 x 16 maps
FRAME = (255, 220, 0)      # the frame the arrow keys move


def place(m):
    """The middle of map m's place in the overview: column m // 16 across, row m % 16 down."""
    return (m // 16) * THUMB_W + THUMB_W // 2, (m % 16) * THUMB_H + THUMB_H // 2


def wait_framed(ed, m, what):
    """The frame on map m: the top edge of its place, between the grid's corners."""
    ed.wait_pixel((m // 16) * THUMB_W + THUMB_W // 2, (m % 16) * THUMB_H, FRAME, what)


@scenario
def overview_click_opens_map_136_whose_painted_tile_is_saved_in_its_lines(ctx):
    root = ctx.folder(level=world_level(bgs={136: 1, 0: 2}))
    with ctx.running(root) as ed:
        park(ed)
        ed.wait_pixel(*spot(10, 10), BG_COLORS[2], "map 0 in the map view")
        ed.key("Tab")
        ed.wait_pixel(*place(136), BG_COLORS[1], "map 136's background in its place of the overview")
        ed.wait_pixel(*place(0), BG_COLORS[2], "map 0's in its place")
        ed.wait_pixel(*place(137), BG_COLORS[0], "map 137's in its place")
        ed.move(*place(136))
        ed.click(1)
        park(ed)
        ed.wait_pixel(*spot(10, 10), BG_COLORS[1], "map 136 opened in the map view")
        paint(ed, 4, 5, BG_COLORS[1], tile_color(1), "tile 1 painted on map 136")
        map_text, _ = ed.save_and_read()
        lines = map_text.split("\n")
        line = 136 * 302 + 4 * 15 + 5 + 2  # tile (4, 5) of map 136, counted from 1
        if lines[line - 1] != "1":
            raise Failure(f"line {line} of the map file holds {lines[line - 1]!r}, expected 1")
        world = parse_map_file(map_text)
        painted = [(m, x, y) for m, (_, tiles) in world.items() for x in range(20) for y in range(15) if tiles[x][y]]
        if painted != [(136, 4, 5)]:
            raise Failure(f"tiles in the saved world: {painted}")
        ed.quit()


@scenario
def overview_arrows_and_enter_open_the_framed_map_and_escape_leaves_it_running(ctx):
    root = ctx.folder(level=world_level(bgs={17: 1, 240: 2}))
    with ctx.running(root) as ed:
        ed.move(*PARK)  # the pointer over the panel: no map hovered
        ed.key("Tab")
        wait_framed(ed, 0, "the frame on the current map, 0")
        ed.key("Right", "Down")
        wait_framed(ed, 17, "the frame moved to map 17")
        ed.key("Return")
        ed.wait_pixel(*spot(10, 10), BG_COLORS[1], "map 17 opened by Enter")

        # The frame wraps as the map view does: up from row 1 to 16, left to 0, left to 240.
        ed.key("Tab")
        wait_framed(ed, 17, "the frame on the current map, 17")
        ed.key("Up", "Left", "Left")
        wait_framed(ed, 240, "the frame wrapped to map 240")
        ed.key("Escape")
        ed.wait_pixel(*spot(10, 10), BG_COLORS[1], "Escape back to map 17, unchanged")
        if ed.proc.poll() is not None:
            raise Failure(f"Escape in the overview ended the editor with {ed.proc.returncode}")

        ed.key("Tab")
        wait_framed(ed, 17, "the overview open again")
        ed.key("Up", "Left", "Left", "Return")
        ed.wait_pixel(*spot(10, 10), BG_COLORS[2], "map 240 opened by Enter")
        ed.key("Tab")
        wait_framed(ed, 240, "the overview open on map 240")
        ed.key("Tab")
        ed.wait_pixel(*spot(10, 10), BG_COLORS[2], "Tab back to map 240")
        ed.quit()  # in the map view, Escape still ends the editor


@scenario
def overview_names_the_framed_map_outlines_the_unsaved_mark_and_f1_lists_its_keys(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        park(ed)
        paint(ed, 4, 5, BG_COLORS[0], tile_color(1), "tile 1 painted on map 0: unsaved")
        ed.move(*place(200))  # the pointer far from the frame
        ed.key("Tab")
        wait_framed(ed, 0, "the frame on map 0")
        # The unsaved mark in map 0's top-right corner, orange within a black rim.
        ed.wait_pixel(THUMB_W - 4, 4, (255, 120, 0), "the unsaved mark")
        shot = ed.shot()
        # (Its top edge lies under the frame, which stands on this map.)
        if shot.pixel(THUMB_W - 8, 4) != (0, 0, 0) or shot.pixel(THUMB_W - 5, 7) != (0, 0, 0):
            raise Failure(f"the mark's rim: {shot.pixel(THUMB_W - 8, 4)}, {shot.pixel(THUMB_W - 5, 7)}")
        # The framed map's line below the frame follows the arrows.
        before = shot.region(2 * THUMB_W + 2, 3 * THUMB_H + 2, 60, 10)
        ed.key("Right", "Right", "Down", "Down")  # map 34
        wait_framed(ed, 34, "the frame on map 34")
        ed.wait_changed(2 * THUMB_W + 2, 3 * THUMB_H + 2, 60, 10, before, "the framed map's line below map 34")
        ed.shot(ctx.shot_path("overview-framed.png"))
        # F1: the overview's keys over it; the next key closes them and moves nothing.
        backdrop = ed.shot().pixel(*place(120))
        ed.key("F1")
        wait_until("the overview's help", lambda: ed.shot().pixel(*place(120)) != backdrop)
        ed.shot(ctx.shot_path("overview-help.png"))
        ed.key("Right")
        ed.wait_pixel(*place(120), backdrop, "the overview again after the help")
        wait_framed(ed, 34, "the frame still on map 34")
        ed.key("Escape")
        ed.wait_pixel(*spot(10, 10), BG_COLORS[0], "back in the map view")
        ed.quit()
