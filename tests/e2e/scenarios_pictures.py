"""Pictures of a game's own as the editor shows them: one that cannot be loaded is a
placeholder (a checker of its kind's colour and dark grey) in the map view and the palette,
never the nothing of the empty tile, and its file is named on standard error."""
import os
import shutil

from harness import Failure, map_file, near, park, scenario, wait_until

PLACEHOLDER_TILE = (255, 200, 0)   # PLACEHOLDER_TILE in src/memory.h
PLACEHOLDER_SPRITE = (0, 220, 255)  # PLACEHOLDER_SPRITE
PLACEHOLDER_DARK = (40, 40, 40)     # PLACEHOLDER_DARK


def find_near(shot, colour, x0, y0, x1, y1, step=3):
    """A pixel near `colour` in the region, or None."""
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            if near(shot.pixel(x, y), colour, 3):
                return x, y
    return None


@scenario
def a_picture_that_cannot_be_loaded_shows_as_a_placeholder(ctx):
    # Tile 9 at cell (2, 3), window {80, 120, 40, 40}; a mob of type 1 at window {250, 250, 40, 40}.
    root = ctx.folder(level=(map_file(tiles={(0, 2, 3): 9}), "pnj(1,0,200,200);\n"))
    os.remove(f"{root}/data/map/9/0.bmp")
    with open(f"{root}/data/character/1/0.bmp", "wb") as f:
        f.write(b"BM not a picture")
    with ctx.running(root) as ed:
        park(ed)
        # The placeholder's squares are a quarter of the cell: 10 window pixels.
        ed.wait_pixel(85, 125, PLACEHOLDER_TILE, "the tile's placeholder, its top-left square", tolerance=3)
        ed.wait_pixel(95, 125, PLACEHOLDER_DARK, "the tile's placeholder, the square beside it", tolerance=3)
        ed.wait_pixel(255, 255, PLACEHOLDER_SPRITE, "the sprite's placeholder", tolerance=3)
        ed.shot(ctx.shot_path("placeholders.png"))

        # The palette's cells are 72 pixels, 11 a row from x 4, y 84: tile 9's is {652, 84, 72, 72},
        # far from the map's cell (2, 3).
        ed.key("p")
        wait_until("the placeholder of tile 9 in the palette",
                   lambda: find_near(ed.shot(), PLACEHOLDER_TILE, 652, 84, 724, 156))
        ed.key("Escape")
        ed.wait_pixel(85, 125, PLACEHOLDER_TILE, "the map again after the palette", tolerance=3)
        ed.quit()
        err = ed.proc.stderr.read().decode(errors="replace")
    for path, what in (("data/map/9/0.bmp", "tile 9"), ("data/character/1/0.bmp", "mob type 1")):
        lines = [line for line in err.splitlines() if path in line]
        if len(lines) != 1 or "placeholder" not in lines[0] or "(" not in lines[0]:
            raise Failure(f"expected one line on stderr naming {path} with SDL's reason, got {err!r}")


PLACEHOLDER_BG = (255, 110, 0)  # PLACEHOLDER_BG


@scenario
def a_world_without_backgrounds_shows_the_background_placeholder(ctx):
    # map/ but no background/: background 0 has no file behind it.
    root = ctx.folder(level=(map_file(), ""))
    shutil.rmtree(f"{root}/data/background")
    with ctx.running(root) as ed:
        park(ed)
        # The map area is 800 x 600: squares of 200 x 150.
        ed.wait_pixel(20, 20, PLACEHOLDER_BG, "the background's placeholder, its top-left square", tolerance=3)
        ed.wait_pixel(20, 170, PLACEHOLDER_DARK, "the background's placeholder, the square below it", tolerance=3)
        ed.shot(ctx.shot_path("background-placeholder.png"))
        ed.quit()
        err = ed.proc.stderr.read().decode(errors="replace")
    lines = [line for line in err.splitlines() if "data/background/0.bmp" in line]
    if len(lines) != 1 or "placeholder" not in lines[0]:
        raise Failure(f"expected one line on stderr naming data/background/0.bmp, got {err!r}")
