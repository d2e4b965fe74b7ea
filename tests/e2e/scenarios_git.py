"""The world in a team's git, as the editor meets it: a map file a merge left with conflict
markers is told in a box at start (open anyway or quit), a world git merged through tirna's
driver opens like any other, and Ctrl+s over files changed outside can merge this session's
changes onto the other version.
"""
import os
import shutil
import subprocess

from harness import (BG_COLORS, DEADLINE, Failure, Skipped, digest, map_file, mobs_of, paint, park, scenario,
                     spot, tile_color, tiles_of, wait_until, world_level)

LEVEL = ("data/level/0", "data/level/0M")


def ended_well(ed, how):
    status = ed.proc.wait(DEADLINE)
    if status != 0:
        raise Failure(f"{how} ended the editor with status {status}, expected 0")


def write_like_a_tool(root, level):
    """Both level files replaced by a rename, as a tool's safe writer does."""
    for name, text in zip(LEVEL, level):
        path = os.path.join(root, name)
        with open(path + ".other", "w") as f:
            f.write(text)
        os.replace(path + ".other", path)


def git(root, *args):
    env = dict(os.environ, GIT_CONFIG_GLOBAL="/dev/null", GIT_CONFIG_NOSYSTEM="1")
    return subprocess.run(["git", "-C", root, *args], env=env, capture_output=True, text=True, timeout=DEADLINE)


@scenario
def a_map_file_with_conflict_markers_is_told_at_start_and_quit_leaves_it(ctx):
    lines = map_file(tiles={(0, 2, 2): 1}).split("\n")
    # Map 10's cell (4, 5), as git leaves two versions of it
    at = 10 * 302 + 4 * 15 + 5 + 1
    lines[at:at + 1] = ["<<<<<<< HEAD", "12", "=======", "13", ">>>>>>> other"]
    root = ctx.folder(level=("\n".join(lines), "pnj(1,0,10,10);\n"))
    before = {n: digest(os.path.join(root, n)) for n in LEVEL}
    with ctx.running(root, window=False) as ed:
        box = ed.wait_box("the box of a map file read only in part")
        subprocess.run(["import", "-window", box, ctx.shot_path("conflict-markers-box.png")], env=ed.env,
                       timeout=DEADLINE)
        ed.answer_box(box, "Return")  # Quit, the default
        ended_well(ed, "Quit")
    err = ed.proc.stderr.read().decode(errors="replace")
    if f"reading stopped at line {at + 1}" not in err:
        raise Failure(f"stderr does not tell where reading stopped: {err!r}")
    with ctx.running(root, window=False) as ed:
        ed.click_box_button(ed.wait_box("the box, again"), 0, 2)  # Open anyway
        ed.find_window()
        park(ed)
        ed.wait_pixel(*spot(2, 2), tile_color(1), "map 0 as read, before the markers")
        ed.quit()
    if {n: digest(os.path.join(root, n)) for n in LEVEL} != before:
        raise Failure("the level files changed without a save")


@scenario
def a_mob_file_with_conflict_markers_is_told_at_start_and_kept_before_the_first_save(ctx):
    marked = "pnj(1,0,10,10);\n<<<<<<< HEAD\npnj(2,0,100,100);\n=======\npnj(2,0,200,100);\n>>>>>>> other\n"
    root = ctx.folder(level=(map_file(tiles={(0, 2, 2): 1}), marked))
    with ctx.running(root, window=False) as ed:
        box = ed.wait_box("the box of a mob file holding conflict markers")
        subprocess.run(["import", "-window", box, ctx.shot_path("mob-conflict-markers-box.png")], env=ed.env,
                       timeout=DEADLINE)
        ed.click_box_button(box, 0, 2)  # Open anyway
        ed.find_window()
        park(ed)
        ed.wait_pixel(*spot(2, 2), tile_color(1), "map 0 as read")
        ed.key("ctrl+s")
        ed.answer_box(ed.wait_box("the notice of the file kept before the save"), "Return")
        wait_until("the mob file saved without markers", lambda: "<<<<<<<" not in ed.read(LEVEL[1]))
        if mobs_of(ed.read(LEVEL[1])) != [(0, 1, 10, 10), (0, 2, 100, 100), (0, 2, 200, 100)]:
            raise Failure(f"both sides' records are not all saved: {ed.read(LEVEL[1])!r}")
        if ed.read(LEVEL[1] + ".orig") != marked:
            raise Failure("the mob file with its markers was not kept beside it as .orig")
        ed.quit()


@scenario
def a_world_merged_by_git_through_tirna_opens_in_the_editor(ctx):
    tirna = ctx.tools["tirna"]
    if not shutil.which("git"):
        raise Skipped("git is not installed")
    root = ctx.folder(level=world_level())
    for args in (("init", "-q", "-b", "main"), ("config", "user.email", "t@example.org"), ("config", "user.name", "t")):
        git(root, *args)
    setup = subprocess.run([tirna, "git-setup", root], capture_output=True, text=True, timeout=DEADLINE)
    if setup.returncode != 0:
        raise Failure(f"tirna git-setup: {setup.returncode} {setup.stderr}")
    git(root, "add", "-A")
    git(root, "commit", "-q", "-m", "base")
    # Two branches: a cell and a mob each, on the same map and on two maps.
    for branch, level in (("a", world_level(tiles={(0, 2, 2): 1}, mobs="pnj(1,0,300,300);\n")),
                          ("b", world_level(tiles={(0, 3, 3): 2}, mobs="pnj(2,1,300,300);\n"))):
        git(root, "checkout", "-q", "-b", branch, "main")
        write_like_a_tool(root, level)
        git(root, "commit", "-q", "-am", branch)
    merged = git(root, "merge", "a", "-m", "merged")
    if merged.returncode != 0:
        raise Failure(f"git merge: {merged.returncode}\n{merged.stdout}{merged.stderr}")
    with ctx.running(root) as ed:
        if ed.boxes():
            raise Failure("a box at start over a world merged cleanly")
        park(ed)
        ed.wait_pixel(*spot(2, 2), tile_color(1), "branch a's cell")
        ed.wait_pixel(*spot(3, 3), tile_color(2), "branch b's cell")
        ed.quit()
    with open(os.path.join(root, LEVEL[1])) as f:
        mobs = sorted(mobs_of(f.read()))
    if mobs != [(0, 1, 300, 300), (16, 2, 300, 300)]:
        raise Failure(f"the merged mobs are {mobs}")


@scenario
def merge_of_ctrl_s_over_files_changed_outside_keeps_both_sides_changes(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        paint(ed, 2, 2, BG_COLORS[0], tile_color(1), "tile 1 painted at (2, 2)")
        park(ed)
        theirs = world_level(tiles={(1, 5, 5): 2}, mobs="pnj(3,16,64,64);\n")
        write_like_a_tool(root, theirs)
        ed.key("ctrl+s")
        box = ed.wait_box("the box of Ctrl+s over files changed outside")
        subprocess.run(["import", "-window", box, ctx.shot_path("merge-answer-box.png")], env=ed.env,
                       timeout=DEADLINE)
        ed.click_box_button(box, 2, 4)  # Merge
        for what in ("the notice of the other version kept", "the notice of the merge"):
            ed.answer_box(ed.wait_box(what), "Return")
        wait_until("the merge saved", lambda: tiles_of(ed.read(LEVEL[0]), 1)[1][5][5] == 2)
        saved = ed.read(LEVEL[0])
        if tiles_of(saved, 0)[1][2][2] != 1:
            raise Failure("the merge lost this session's tile")
        if mobs_of(ed.read(LEVEL[1])) != [(1, 3, 64, 64)]:
            raise Failure(f"the merge lost the other version's mob: {ed.read(LEVEL[1])!r}")
        with open(os.path.join(root, LEVEL[0] + ".theirs")) as f:
            if f.read() != theirs[0]:
                raise Failure("the other version was not kept beside the file as .theirs")
        ed.quit()


@scenario
def a_restore_over_a_newer_save_keeps_the_mobs_that_save_added_on_the_same_map(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        paint(ed, 2, 2, BG_COLORS[0], tile_color(1), "tile 1 painted at (2, 2)")
        park(ed)
        ed.quit()  # the unsaved tile goes to the recovery copy
    # Saved after the copy was made: two mobs on the map the copy changed.
    write_like_a_tool(root, world_level(mobs="pnj(1,0,300,300);\npnj(2,0,400,300);\n"))
    with ctx.running(root) as ed:
        ed.click_box_button(ed.wait_box("the recovery box over a newer save"), 0, 3)  # Restore
        park(ed)
        ed.wait_pixel(*spot(2, 2), tile_color(1), "the copy's tile restored")
        saved_map, saved_mobs = ed.save_and_read()
        if tiles_of(saved_map, 0)[1][2][2] != 1:
            raise Failure("the save after the restore lacks the copy's tile")
        if sorted(mobs_of(saved_mobs)) != [(0, 1, 300, 300), (0, 2, 400, 300)]:
            raise Failure(f"the newer save's mobs are not kept: {saved_mobs!r}")
        ed.quit()
