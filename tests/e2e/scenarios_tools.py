"""The editing tools as a user meets them: the tile palette, the bucket fill, rectangles
with the middle button, a stamp copied on one map and pasted on another, a map duplicated
with its background and mobs, the help overlay; each edit saved and read back from the
map file's lines, then undone and redone whole.
"""
import os
import time

from harness import (BG_COLORS, CELL, Failure, hl, hover, map_file, mobs_of, park,
                     scenario, spot, tile_color, tiles_of, wait_cell, wait_until)


NOTE_SPOT = (2, 596)        # a pixel of the note line's strip, at the map area's bottom-left
NOTE_STRIP = (20, 20, 30)   # its colour


def find_color(shot, color, x0=0, y0=0, x1=800, y1=600, step=3):
    """A pixel of exactly `color` in the map area, or None."""
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            if shot.pixel(x, y) == color:
                return x, y
    return None


def painted(map_text, m):
    """{(x, y): id} of the non-empty cells of map m in a saved map file."""
    _, tiles = tiles_of(map_text, m)
    return {(x, y): tiles[x][y] for x in range(20) for y in range(15) if tiles[x][y]}


def expect(ed, what, want):
    """Saves and compares maps {m: {(x, y): id}} with the file's lines."""
    map_text, mob_text = ed.save_and_read()
    for m, cells in want.items():
        got = painted(map_text, m)
        if got != cells:
            missing = {k: v for k, v in cells.items() if got.get(k) != v}
            extra = {k: v for k, v in got.items() if cells.get(k) != v}
            raise Failure(f"{what}: map {m} differs; expected but not saved {sorted(missing.items())[:8]}, "
                          f"saved but not expected {sorted(extra.items())[:8]}")
    return map_text, mob_text


def drag(ed, button, start, end, under_start):
    hover(ed, *start, under_start)
    ed.down(button)
    ed.move(*spot(*end))
    ed.up(button)


@scenario
def palette_fill_and_rectangles_are_steps_undone_and_redone_whole(ctx):
    wall = {(0, 10, y): 3 for y in range(15)}  # splits map 0 into two regions
    root = ctx.folder(level=(map_file(tiles=wall), ""))
    bg = BG_COLORS[0]
    left = {(x, y): 9 for x in range(10) for y in range(15)}
    walled = {(10, y): 3 for y in range(15)}
    rect = {(x, y): 9 for x in range(12, 15) for y in range(2, 5)}
    with ctx.running(root) as ed:
        # Escape closes the palette, and the editor goes on.
        park(ed)
        ed.key("p")
        wait_until("the palette", lambda: find_color(ed.shot(), tile_color(9)))
        ed.key("Escape")
        ed.wait_pixel(*spot(0, 14), bg, "the map again after Escape")
        if ed.proc.poll() is not None:
            raise Failure("Escape with the palette open ended the editor")

        # The palette shows tile 9; a click on it selects it and closes the palette.
        ed.key("p")
        ed.shot(ctx.shot_path("palette.png"))
        at = wait_until("tile 9 in the palette", lambda: find_color(ed.shot(), tile_color(9)))
        ed.move(*at)
        ed.click(1)
        ed.wait_pixel(*spot(0, 14), bg, "the palette closed by the pick")

        hover(ed, 4, 4, bg)
        ed.keydown("f")  # held, it lights the region it would fill
        wait_until("the region lit while f is held", lambda: ed.shot().pixel(*spot(2, 2)) != bg)
        if ed.shot().pixel(*spot(15, 7)) != bg:
            raise Failure("the region lit beyond the wall")
        ed.keyup("f")
        wait_cell(ed, 4, 4, tile_color(9), True, "the fill under the pointer")
        park(ed)
        ed.wait_pixel(*spot(15, 7), bg, "the fill stops at the wall")
        expect(ed, "after the fill", {0: {**left, **walled}})

        # Middle drag between two corners in either order; with Shift it erases.
        drag(ed, 2, (14, 4), (12, 2), bg)
        park(ed)
        ed.wait_pixel(*spot(13, 3), tile_color(9), "the rectangle")
        # Held as a user holds it, through the X server's keyboard: SDL reads the modifier
        # state back from the server when the pointer moves in.
        ed.xdotool("keydown", "shift")
        drag(ed, 2, (0, 0), (1, 1), tile_color(9))
        ed.xdotool("keyup", "shift")
        park(ed)
        ed.wait_pixel(*spot(1, 1), bg, "the erased rectangle")
        erased = {k: v for k, v in left.items() if k not in {(0, 0), (1, 0), (0, 1), (1, 1)}}
        expect(ed, "after two rectangles", {0: {**erased, **walled, **rect}})

        ed.key("ctrl+z", "ctrl+z", "ctrl+z")  # the erase, the rectangle, the fill
        ed.wait_pixel(*spot(4, 4), bg, "the fill undone")
        expect(ed, "after three undos", {0: walled})
        ed.key("ctrl+y", "ctrl+shift+z")
        ed.wait_pixel(*spot(13, 3), tile_color(9), "the rectangle redone")
        expect(ed, "after two redos", {0: {**left, **walled, **rect}})
        # Ctrl+o's clear is a step like the others.
        ed.key("ctrl+o")
        ed.wait_pixel(*spot(13, 3), bg, "the map cleared")
        ed.key("ctrl+z")
        ed.wait_pixel(*spot(13, 3), tile_color(9), "the clear undone")
        expect(ed, "after the clear's undo", {0: {**left, **walled, **rect}})

        # F1: the help over the map; any key closes it and does nothing else.
        before = ed.shot().region(*spot(0, 14), 4, 4)
        ed.key("F1")
        ed.wait_changed(*spot(0, 14), 4, 4, before, "the help's backdrop")
        ed.shot(ctx.shot_path("help.png"))
        ed.key("i")
        ed.wait_pixel(*spot(0, 14), tile_color(9), "the map after the help")
        ed.wait_pixel(*spot(16, 10), bg, "background 0 still: the closing i did not step it")
        ed.key("i")
        ed.wait_pixel(*spot(16, 10), BG_COLORS[1], "i steps the background once the help is closed")
        ed.quit()


@scenario
def a_stamp_goes_on_another_map_and_a_map_is_duplicated(ctx):
    cells = {(1, 1): 11, (2, 1): 12, (1, 2): 13, (2, 2): 14, (7, 9): 20}
    level = map_file(bgs={0: 1}, tiles={(0, x, y): t for (x, y), t in cells.items()})
    root = ctx.folder(level=(level, "pnj(2,0,100,60);\n"))
    bg0 = BG_COLORS[0]
    stamp = {(5, 6): 11, (6, 6): 12, (5, 7): 13, (6, 7): 14}
    with ctx.running(root) as ed:
        ed.key("g")
        drag(ed, 1, (1, 1), (2, 2), tile_color(11))
        park(ed)
        ed.key("Right")  # map 16
        ed.wait_pixel(*spot(10, 10), bg0, "map 16 shown")
        ed.key("v")
        ed.move(*spot(5, 6))
        wait_until("the translucent stamp under the pointer",
                   lambda: ed.shot().pixel(*spot(6, 7)) not in (bg0, tile_color(14)))
        ed.click(1)
        ed.wait_pixel(*spot(6, 7), tile_color(14), "the stamp put down", tolerance=3)
        ed.click(3)  # ends the pasting
        park(ed)
        expect(ed, "the stamp on map 16", {0: cells, 16: stamp})

        ed.key("Left", "shift+g", "Down", "shift+b")  # map 0 copied whole onto map 1
        ed.wait_pixel(*spot(7, 9), tile_color(20), "map 1 a duplicate of map 0")
        map_text, mob_text = expect(ed, "the duplicate", {0: cells, 1: cells, 16: stamp})
        if tiles_of(map_text, 1)[0] != 1:
            raise Failure(f"the duplicate has background {tiles_of(map_text, 1)[0]}, expected 1")
        if sorted(mobs_of(mob_text)) != [(0, 2, 100, 60), (1, 2, 100, 60)]:
            raise Failure(f"mobs after the duplicate: {mob_text!r}")

        ed.key("ctrl+z")
        ed.wait_pixel(*spot(7, 9), bg0, "the duplicate undone")
        map_text, mob_text = expect(ed, "the duplicate undone", {0: cells, 1: {}, 16: stamp})
        if tiles_of(map_text, 1)[0] != 0 or mobs_of(mob_text) != [(0, 2, 100, 60)]:
            raise Failure(f"map 1 keeps background {tiles_of(map_text, 1)[0]} and mobs {mob_text!r}")
        ed.key("ctrl+z", "Up", "Right")  # the stamp undone; to map 16
        ed.wait_pixel(*spot(6, 7), bg0, "the stamp undone")
        expect(ed, "both undone", {0: cells, 1: {}, 16: {}})
        ed.key("ctrl+y", "ctrl+y")
        ed.wait_pixel(*spot(6, 7), tile_color(14), "the stamp redone", tolerance=3)
        map_text, mob_text = expect(ed, "both redone", {0: cells, 1: cells, 16: stamp})
        if len(mobs_of(mob_text)) != 2:
            raise Failure(f"mobs after the redo: {mob_text!r}")
        ed.quit()


@scenario
def a_held_escape_that_closed_the_palette_never_quits_and_a_missing_copy_is_told(ctx):
    root = ctx.folder(level=(map_file(tiles={(0, 3, 3): 9}), ""))
    bg = BG_COLORS[0]
    with ctx.running(root) as ed:
        park(ed)
        # v with no stamp, Shift+v with no map copied: the note line at the map area's foot
        # says so, the title stays, the map stays; the next key takes the note away.
        for keys in (("v",), ("shift+v",)):
            ed.key(*keys)
            ed.wait_pixel(*NOTE_SPOT, NOTE_STRIP, f"the note line after {keys[0]}")
            if ed.xdotool("getwindowname", ed.window) != "Tirna Tools":
                raise Failure(f"the title changed: {ed.xdotool('getwindowname', ed.window)!r}")
            ed.key("k")
            ed.wait_pixel(*NOTE_SPOT, bg, "the note line gone after the next key")
        # The server repeats a held key; the repeats of the Escape that closed the palette
        # must not end the editor. Held well past the repeat delay, as a user's hand would.
        ed.key("p")
        wait_until("the palette", lambda: find_color(ed.shot(), tile_color(9), 0, 0, 800, 600) is not None
                   and ed.shot().pixel(*spot(0, 14)) != bg)
        ed.keydown("Escape")
        ed.wait_pixel(*spot(0, 14), bg, "the palette closed by Escape")
        until = time.monotonic() + 1.5
        wait_until("the repeats of the held Escape", lambda: ed.proc.poll() is not None or time.monotonic() > until)
        ed.keyup("Escape")
        if ed.proc.poll() is not None:
            raise Failure("a held Escape that closed the palette also quit the editor")
        expect(ed, "after the held Escape", {0: {(3, 3): 9}})
        ed.quit()


def blend(top, under, alpha=150):
    """What a picture drawn with alpha over `under` gives."""
    return tuple((t * alpha + u * (255 - alpha)) // 255 for t, u in zip(top, under))


@scenario
def r_draws_rectangles_without_a_middle_button_and_e_replaces_a_tile(ctx):
    level = map_file(tiles={(0, 1, 1): 5, (0, 18, 13): 5, (16, 3, 3): 5})
    root = ctx.folder(level=(level, ""))
    bg = BG_COLORS[0]
    with ctx.running(root) as ed:
        park(ed)
        ed.key("k")  # tile 2 selected
        ed.key("r")
        hover(ed, 4, 4, bg)
        ed.down(1)
        ed.move(*spot(7, 6))
        # The preview: tile 2 translucent over the background, outlined white between
        # black lines, before anything is painted.
        ed.wait_pixel(*spot(5, 5), blend(tile_color(2), bg), "tile 2 translucent in the rectangle", tolerance=4)
        shot = ed.shot(ctx.shot_path("rectangle-preview.png"))
        edge = shot.pixel(4 * CELL, 5 * CELL + 20)
        if edge != (255, 255, 255) or shot.pixel(4 * CELL - 1, 5 * CELL + 20) != (0, 0, 0):
            raise Failure(f"the rectangle's outline: {edge} with {shot.pixel(4 * CELL - 1, 5 * CELL + 20)} outside it")
        ed.up(1)
        park(ed)
        ed.wait_pixel(*spot(5, 5), tile_color(2), "the rectangle painted")
        rect = {(x, y): 2 for x in range(4, 8) for y in range(4, 7)}
        expect(ed, "after r and a drag", {0: {(1, 1): 5, (18, 13): 5, **rect}})

        # Shift+r erases; Escape before the release gives up.
        ed.key("shift+r")
        drag(ed, 1, (4, 4), (5, 4), tile_color(2))
        park(ed)
        ed.wait_pixel(*spot(5, 4), bg, "the erased rectangle")
        ed.key("r")
        hover(ed, 6, 5, tile_color(2))
        ed.down(1)
        ed.move(*spot(7, 6))
        ed.key("Escape")
        ed.up(1)
        park(ed)
        del rect[(4, 4)], rect[(5, 4)]
        expect(ed, "after an erase and a cancelled one", {0: {(1, 1): 5, (18, 13): 5, **rect}})

        # e over a tile 5: every 5 of this map becomes the selected 2, one step; the note
        # line tells it. Shift+e: the whole world.
        hover(ed, 1, 1, tile_color(5))
        ed.key("e")
        ed.wait_pixel(*NOTE_SPOT, NOTE_STRIP, "the note line counting the cells")
        ed.shot(ctx.shot_path("replace-note.png"))
        park(ed)
        ed.wait_pixel(*spot(18, 13), tile_color(2), "the far 5 replaced too")
        expect(ed, "after e", {0: {(1, 1): 2, (18, 13): 2, **rect}, 16: {(3, 3): 5}})
        ed.key("ctrl+z")
        ed.wait_pixel(*spot(18, 13), tile_color(5), "the replace undone whole")
        hover(ed, 1, 1, tile_color(5))
        ed.key("shift+e")
        park(ed)
        ed.wait_pixel(*spot(18, 13), tile_color(2), "replaced in the world")
        expect(ed, "after Shift+e", {0: {(1, 1): 2, (18, 13): 2, **rect}, 16: {(3, 3): 2}})
        ed.quit()


@scenario
def a_stamp_flips_turns_hangs_over_the_edge_carries_its_mobs_and_keeps_in_a_slot(ctx):
    # 11 12 / 13 0 at (1..2, 1..2), a mob on the 13.
    cells = {(1, 1): 11, (2, 1): 12, (1, 2): 13}
    root = ctx.folder(level=(map_file(tiles={(0, x, y): t for (x, y), t in cells.items()}),
                             "pnj(4,0,32,64);\n"))
    config = ctx.scratch()
    env = {"XDG_CONFIG_HOME": config}
    bg = BG_COLORS[0]
    with ctx.running(root, env=env) as ed:
        ed.key("g")
        drag(ed, 1, (2, 2), (1, 1), bg)  # begun on the bottom-right: the stamp hangs from it
        park(ed)
        ed.key("Right")  # map 16
        ed.wait_pixel(*spot(1, 1), bg, "map 16 shown")
        ed.key("v", "x")  # flipped left-right: 12 11 / 0 13, hanging from its bottom-left
        ed.move(*spot(0, 0))  # over the top-left corner: only its bottom row lands, the 13 on (1, 0)
        wait_until("the stamp's preview at the corner",
                   lambda: ed.shot().pixel(*spot(1, 0)) not in (bg, hl(bg)))
        ed.click(1)
        ed.key("h")  # empty cells now leave what is there
        ed.key("t")  # a quarter turn clockwise: 0 12 / 13 11, hanging from its top-left
        ed.move(*spot(10, 10))
        ed.click(1)
        ed.key("ctrl+3")  # kept in slot 3
        wait_until("the slots' file", lambda: os.path.exists(os.path.join(config, "tirna-tools", "stamps")))
        ed.key("Escape")
        park(ed)
        map_text, mob_text = expect(ed, "two pastes", {0: cells, 16: {(1, 0): 13, (10, 11): 13, (11, 11): 11,
                                                                   (11, 10): 12}})
        carried = sorted(m for m in mobs_of(mob_text) if m[0] == 16)
        if carried != [(16, 4, 32, 0), (16, 4, 10 * 32, 11 * 32)]:
            raise Failure(f"the mobs the stamp carried: {carried}, in {mob_text!r}")
        # Alt+z does not see a stamp's mobs; Ctrl+z takes the last paste away, its mob with it.
        ed.key("alt+z")
        ed.key("ctrl+z")
        map_text, mob_text = expect(ed, "the last paste undone", {0: cells, 16: {(1, 0): 13}})
        if sorted(m for m in mobs_of(mob_text) if m[0] == 16) != [(16, 4, 32, 0)]:
            raise Failure(f"after Alt+z and Ctrl+z: {mob_text!r}")
        ed.key("ctrl+y")  # and Ctrl+y puts it back, its mob with it
        map_text, mob_text = expect(ed, "the last paste redone", {16: {(1, 0): 13, (10, 11): 13, (11, 11): 11,
                                                                       (11, 10): 12}})
        if sorted(m for m in mobs_of(mob_text) if m[0] == 16) != carried:
            raise Failure(f"after Ctrl+y: {mob_text!r}")
        ed.quit()

    # The next start: 3 pastes the kept stamp.
    with ctx.running(root, env=env) as ed:
        ed.key("Down")  # map 1
        ed.key("3")
        ed.move(*spot(5, 5))
        wait_until("the slot's stamp", lambda: ed.shot().pixel(*spot(6, 6)) not in (bg, hl(bg)))
        ed.click(1)
        ed.key("Escape")
        park(ed)
        expect(ed, "the slot after a restart", {1: {(5, 6): 13, (6, 6): 11, (6, 5): 12}})
        ed.quit()


@scenario
def mob_modes_palette_picks_a_type_alt_z_and_alt_y_undo_and_redo_mob_edits_and_y_flips(ctx):
    from harness import mob_color
    root = ctx.folder(level=(map_file(tiles={(0, 1, 1): 11, (0, 1, 2): 13}), ""))
    bg = BG_COLORS[0]
    with ctx.running(root) as ed:
        park(ed)
        ed.key("alt+m", "p")  # Mob mode's palette: the 11 types in one row of 72-pixel cells
        seven = (4 + 7 * 72 + 36, (600 - 72) // 2 + 36)
        wait_until("mob type 7's picture in the palette",
                   lambda: find_color(ed.shot(), mob_color(7), seven[0] - 30, seven[1] - 30, seven[0] + 30,
                                      seven[1] + 30, 1) is not None)
        ed.shot(ctx.shot_path("mob-palette.png"))
        ed.move(*seven)
        ed.click(1)
        ed.wait_pixel(*spot(10, 10), bg, "the palette closed by the pick")
        hover(ed, 5, 5, bg)
        ed.click(1)  # a mob of type 7 centred on the pointer
        park(ed)
        want = [(0, 7, (5 * CELL + 30) * 4 // 5 - 16, (5 * CELL + 30) * 4 // 5 - 16)]
        _, mob_text = ed.save_and_read()
        if mobs_of(mob_text) != want:
            raise Failure(f"the mob placed after the pick: {mob_text!r}, expected {want}")
        ed.key("alt+z")
        _, mob_text = ed.save_and_read()
        if mobs_of(mob_text) != []:
            raise Failure(f"after Alt+z: {mob_text!r}")
        ed.key("alt+y")
        _, mob_text = ed.save_and_read()
        if mobs_of(mob_text) != want:
            raise Failure(f"after Alt+y: {mob_text!r}")

        # Back in Map mode: a two-cell stamp flipped up-down by y while pasting.
        ed.key("alt+m", "g")
        drag(ed, 1, (1, 1), (1, 2), tile_color(11))
        park(ed)
        ed.key("v", "y")  # 13 over 11, hanging from its bottom cell now
        ed.move(*spot(8, 8))
        wait_until("the flipped stamp's preview above the pointer",
                   lambda: ed.shot().pixel(*spot(8, 7)) not in (bg, hl(bg)))
        ed.click(1)
        ed.key("Escape")
        park(ed)
        expect(ed, "the flipped stamp", {0: {(1, 1): 11, (1, 2): 13, (8, 7): 13, (8, 8): 11}})
        ed.quit()


@scenario
def a_stamps_mobs_pasted_over_themselves_go_only_with_ctrl_z_in_either_order(ctx):
    # Two mobs inside the copied rectangle (1..3, 1..2), none over cell (1, 1).
    root = ctx.folder(level=(map_file(tiles={(0, 1, 1): 11, (0, 2, 1): 12}),
                             "pnj(4,0,64,32);\npnj(5,0,96,64);\n"))
    before = [(0, 4, 64, 32), (0, 5, 96, 64)]
    with ctx.running(root) as ed:
        ed.key("g")
        drag(ed, 1, (1, 1), (3, 2), tile_color(11))
        park(ed)
        hover(ed, 1, 1, tile_color(11))  # the cell the drag began: the stamp goes down on itself
        ed.key("v")
        ed.click(1)
        ed.key("Escape")
        park(ed)

        def mobs_now():
            return sorted(mobs_of(ed.save_and_read()[1]))

        if mobs_now() != sorted(before * 2):
            raise Failure(f"the paste's mobs: {mobs_now()}")
        for keys in (("ctrl+z", "alt+z"), ("ctrl+y",), ("alt+z", "ctrl+z")):
            ed.key(*keys)
            want = sorted(before * 2) if keys == ("ctrl+y",) else before
            if mobs_now() != want:
                raise Failure(f"after {' '.join(keys)}: {mobs_now()}, expected {want}")
        ed.quit()
