"""Level files shared with other programs: what another program writes while the editor
is open is never written over unseen, a second editor on the same folder is told who has
it, and a recovery copy restored over a newer save takes each map from its own side.

"Another program" is this test writing the level files the way a tool does (a new file
renamed over the old); the editor notices on its tick (shortened here), or before Ctrl+s.
"""
import os
import subprocess

from harness import (BG_COLORS, DEADLINE, Failure, digest, park, scenario, spot, tile_color, tiles_of,
                     wait_until, world_level, mobs_of, paint)

LEVEL = ("data/level/0", "data/level/0M")
COPIES = ("data/level/0.unsaved", "data/level/0M.unsaved")
TICK_ENV = "TIRNA_RECOVERY_TICK_MS"


def write_like_a_tool(root, level):
    """Both level files replaced by a rename, as a tool's safe writer does."""
    for name, text in zip(LEVEL, level):
        path = os.path.join(root, name)
        with open(path + ".other", "w") as f:
            f.write(text)
        os.replace(path + ".other", path)


def digests(root, names):
    return {n: digest(os.path.join(root, n)) if os.path.exists(os.path.join(root, n)) else None for n in names}


# Another program's world: tile 2 on cell (5, 5) of map 0 (seen in the window), or of map
# 1 (another map than the one the editor's session changes), and a mob there.
THEIRS_MAP0 = world_level(tiles={(0, 5, 5): 2}, mobs="pnj(3,0,64,64);\n")
THEIRS_MAP1 = world_level(tiles={(1, 5, 5): 2}, mobs="pnj(3,16,64,64);\n")


def paint_one(ed):
    """Tile 1 on cell (2, 2) of map 0: an unsaved change."""
    paint(ed, 2, 2, BG_COLORS[0], tile_color(1), "tile 1 painted at (2, 2)")
    park(ed)


def ended_well(ed, how):
    status = ed.proc.wait(DEADLINE)
    if status != 0:
        raise Failure(f"{how} ended the editor with status {status}, expected 0")


@scenario
def files_changed_outside_with_nothing_unsaved_reload_or_keep(ctx):
    for key in ("Return", "Escape"):  # Reload (the default), Keep
        root = ctx.folder(level=world_level())
        with ctx.running(root, env={TICK_ENV: "200"}) as ed:
            write_like_a_tool(root, THEIRS_MAP0)
            theirs = digests(root, LEVEL)
            box = ed.wait_box("the box of files changed outside")
            if key == "Return":
                subprocess.run(["import", "-window", box, ctx.shot_path("changed-outside-box.png")], env=ed.env,
                               timeout=DEADLINE)
            ed.answer_box(box, key)
            park(ed)
            if key == "Return":
                ed.wait_pixel(*spot(5, 5), tile_color(2), "the other program's tile, read again")
            else:
                ed.wait_pixel(*spot(5, 5), BG_COLORS[0], "the editor's world, kept")
                # Ctrl+s would write over theirs: it asks again, and Keep writes nothing.
                ed.key("ctrl+s")
                ed.answer_box(ed.wait_box("the box of Ctrl+s over files changed outside"), "Escape")
            if digests(root, LEVEL) != theirs:
                raise Failure(f"after {key} the other program's files were written over")
            ed.quit()
        if digests(root, LEVEL) != theirs:
            raise Failure(f"after {key} and Escape the other program's files were written over")
        if any(os.path.exists(os.path.join(root, c)) for c in COPIES):
            raise Failure("nothing was unsaved, yet a recovery copy was left")


@scenario
def ctrl_s_over_files_changed_outside_asks_save_over_it_reload_or_cancel(ctx):
    for answer in ("Save over it", "Reload", "Cancel"):
        root = ctx.folder(level=world_level())
        with ctx.running(root) as ed:
            paint_one(ed)
            write_like_a_tool(root, THEIRS_MAP1)
            theirs = digests(root, LEVEL)
            ed.key("ctrl+s")
            box = ed.wait_box("the box of Ctrl+s over files changed outside")
            if answer == "Save over it":
                ed.click_box_button(box, 0, 4)
                ed.answer_box(ed.wait_box("the notice of the other version kept"), "Return")
                wait_until("the level files saved over theirs", lambda: digests(root, LEVEL) != theirs)
                kept = digests(root, [n + ".theirs" for n in LEVEL])
                if list(kept.values()) != list(theirs.values()):
                    raise Failure("the other program's files were not kept byte for byte as .theirs")
                saved = ed.read("data/level/0")
                if tiles_of(saved, 0)[1][2][2] != 1 or tiles_of(saved, 1)[1][5][5] != 0:
                    raise Failure("the save over theirs is not the editor's world")
            elif answer == "Reload":
                ed.click_box_button(box, 1, 4)
                ed.wait_pixel(*spot(2, 2), BG_COLORS[0], "the files read again, without the unsaved tile")
                copy = os.path.join(root, COPIES[0])
                wait_until("the recovery copy with the unsaved tile", lambda: os.path.exists(copy))
                with open(copy) as f:
                    if tiles_of(f.read(), 0)[1][2][2] != 1:
                        raise Failure("the recovery copy lacks this session's tile")
                if digests(root, LEVEL) != theirs:
                    raise Failure("Reload wrote the level files")
            else:
                ed.answer_box(box, "Return")  # Cancel is the default
                ed.wait_pixel(*spot(2, 2), tile_color(1), "the unsaved tile still in the editor")
                if digests(root, LEVEL) != theirs:
                    raise Failure("Cancel wrote the level files")
            ed.kill()


@scenario
def a_second_editor_is_told_who_has_the_files_and_may_quit_or_open_anyway(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root):
        with ctx.running(root, window=False) as second:
            box = second.wait_box("the box of the second editor")
            subprocess.run(["import", "-window", box, ctx.shot_path("second-editor-box.png")], env=second.env,
                           timeout=DEADLINE)
            second.answer_box(box, "Return")  # Quit, the default
            ended_well(second, "Quit")
        with ctx.running(root, window=False) as second:
            second.click_box_button(second.wait_box("the box of the second editor, again"), 0, 2)  # Open anyway
            wait_until("the second editor's window",
                       lambda: len([w for w in second.named_windows(visible=True) if not second.is_box(w)]) == 2)
            if second.proc.poll() is not None:
                raise Failure("Open anyway ended the second editor")


@scenario
def a_restore_over_a_newer_save_defaults_to_later_and_takes_each_map_from_its_side(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        paint_one(ed)
        ed.quit()
    write_like_a_tool(root, THEIRS_MAP1)  # saved after the copy was made
    kept = digests(root, COPIES)

    with ctx.running(root) as ed:
        box = ed.wait_box("the recovery box over a newer save")
        subprocess.run(["import", "-window", box, ctx.shot_path("restore-over-newer-box.png")], env=ed.env,
                       timeout=DEADLINE)
        ed.answer_box(box, "Return")  # Later
        park(ed)
        ed.wait_pixel(*spot(2, 2), BG_COLORS[0], "the level files' world: Enter did not restore")
        ed.quit()
    if digests(root, COPIES) != kept:
        raise Failure("Later changed the copy")

    with ctx.running(root) as ed:
        ed.click_box_button(ed.wait_box("the recovery box, again"), 0, 3)  # Restore
        park(ed)
        ed.wait_pixel(*spot(2, 2), tile_color(1), "the copy's own map restored")
        map_text, mob_text = ed.save_and_read()
        if tiles_of(map_text, 0)[1][2][2] != 1:
            raise Failure("the save after Restore lacks the copy's tile on map 0")
        if tiles_of(map_text, 1)[1][5][5] != 2:
            raise Failure("the restore put the older map 1 back over the newer save")
        if mobs_of(mob_text) != [(1, 3, 64, 64)]:
            raise Failure(f"the newer save's mob is not kept: {mob_text!r}")
        ed.quit()
