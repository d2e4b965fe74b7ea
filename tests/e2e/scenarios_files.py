"""The editor and the user's files when something is wrong with them: no display, level
paths that are not files, a level read short and what the first save over it keeps.
"""
import os
import subprocess

from harness import DEADLINE, Failure, map_file, marker, scenario


def said(ed):
    """The editor's own lines on stderr once it has ended (libraries may add their own)."""
    text = ed.proc.stderr.read().decode(errors="replace")
    return [line[len("tirna-tools: "):] for line in text.splitlines() if line.startswith("tirna-tools: ")]


@scenario
def without_a_display_the_editor_says_so_and_ends_with_1(ctx):
    root = ctx.folder()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    run = subprocess.run([ctx.exe], cwd=root, env=env, capture_output=True, text=True, timeout=DEADLINE)
    ours = [line for line in run.stderr.splitlines() if line.startswith("tirna-tools: ")]
    if run.returncode != 1 or len(ours) != 1 or "no display" not in ours[0]:
        raise Failure(f"status {run.returncode}, stderr {run.stderr!r}; expected 1 and one line saying no display")


@scenario
def level_paths_that_are_not_files_are_told_and_never_block(ctx):
    root = ctx.folder()
    os.mkfifo(f"{root}/data/level/0")  # an open that waited on it would never draw a frame
    os.makedirs(f"{root}/data/level/0M")
    with ctx.running(root) as ed:
        ed.key("ctrl+r")  # the reload meets the fifo again, and says so in a box
        ed.answer_box(ed.wait_box("the box of the reload"), "Return")
        marker(ed, 0, 1)
        ed.quit()
    lines = said(ed)
    want = ["cannot read data/level/0: it is a fifo, not a file; the world keeps what it held",
            "cannot read data/level/0M: it is a folder, not a file; the world keeps what it held"]
    if lines != [want[0], want[1], want[0]]:
        raise Failure(f"told {lines!r}, expected the fifo, the folder, then the fifo again on Ctrl+r")


@scenario
def the_first_save_over_files_read_short_keeps_them_and_says_so_in_a_box(ctx):
    lines = map_file(bgs={m: 1 + m % 2 for m in range(256)}).split("\n")
    lines[302] = "\0"  # map 1's background: maps 1..255 are never read
    map_text = "\n".join(lines).encode()
    mob_text = b"pnj(1,0,10,20);\npnj(2,0,x,5);\n" + b"pnj(3,0,30,40);\n" * 500
    root = ctx.folder()
    with open(f"{root}/data/level/0", "wb") as f:
        f.write(map_text)
    with open(f"{root}/data/level/0M", "wb") as f:
        f.write(mob_text)
    with ctx.running(root, window=False) as ed:
        # The box at start tells what was not read; the copies are kept by the first save.
        ed.click_box_button(ed.wait_box("the box of files read in part"), 0, 2)  # Open anyway
        ed.find_window()
        ed.key("ctrl+s")
        for n, name in enumerate(("0", "0M")):
            box = ed.wait_box(f"the box of the copy of data/level/{name}")
            if n == 0:
                subprocess.run(["import", "-window", box, ctx.shot_path("kept-copy-box.png")], env=ed.env,
                               timeout=DEADLINE)
            ed.answer_box(box, "Return")
        level = [f"{root}/data/level/{n}" for n in ("0", "0M")]
        for name, text in (("0", map_text), ("0M", mob_text)):
            with open(f"{root}/data/level/{name}.orig", "rb") as f:
                if f.read() != text:
                    raise Failure(f"data/level/{name}.orig is not the file as it was")
        ed.key("ctrl+s")  # once: no copy and no box the second time
        marker(ed, 1, 2)
        if ed.boxes() or any(os.path.exists(f"{p}.orig.2") for p in level):
            raise Failure("the second save kept another copy or showed a box")
        ed.quit()
    told = said(ed)
    for name, line in (("0", 303), ("0M", 2)):
        want = (f"data/level/{name}: its reading stopped at line {line}; what stood after it was not read. "
                f"Before saving over it, the file was kept as it was, untouched, in data/level/{name}.orig.")
        if want not in told:
            raise Failure(f"expected {want!r} among {told!r}")
    with open(f"{root}/data/level/0M", "rb") as f:
        if f.read() != b"pnj(1,0,10,20);\n":
            raise Failure("the saved mob file does not hold the one mob read")


@scenario
def a_save_killed_between_its_renames_is_finished_at_the_next_start(ctx):
    old_mob = b"pnj(1,0,10,20);\n\n"  # read as one record, written back without the blank line
    new_mob = b"pnj(1,0,10,20);\n"
    root = ctx.folder(level=(map_file(), old_mob.decode()))
    level = f"{root}/data/level"
    # The save's test seam ends the editor right after its first rename, as a kill there would.
    with ctx.running(root, env={"TIRNA_STOP_BETWEEN_RENAMES": "1"}) as ed:
        marker(ed, 0, 1)
        ed.key("ctrl+s")
        try:
            status = ed.proc.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            raise Failure("the editor did not stop between the renames")
        if status != 86:
            raise Failure(f"the editor ended with status {status}, expected the seam's 86")
    with open(f"{level}/0M", "rb") as f:
        if f.read() != old_mob:
            raise Failure("the mob file changed before the start: the kill did not fall between the renames")
    if not any(".pair-" in n for n in os.listdir(level)):
        raise Failure("no journal beside the map file after the kill")
    # The box comes before the first frame: the save is finished before the level is loaded.
    with ctx.running(root, window=False) as ed:
        box = ed.wait_box("the box saying the save was finished")
        subprocess.run(["import", "-window", box, ctx.shot_path("finished-save-box.png")], env=ed.env,
                       timeout=DEADLINE)
        ed.answer_box(box, "Return")
        ed.find_window()
        marker(ed, 1, 2)  # the map file the killed save wrote is what the editor loaded
        ed.quit()
    told = said(ed)
    want = ("The last save was stopped between its two files: data/level/0 was saved, data/level/0M was not. "
            "The save has been finished now: data/level/0M holds that save's mobs.")
    if want not in told:
        raise Failure(f"expected {want!r} among {told!r}")
    with open(f"{level}/0M", "rb") as f:
        if f.read() != new_mob:
            raise Failure("the mob file is not the one the killed save wrote")
    left = [n for n in os.listdir(level) if ".tmp" in n or ".pair-" in n or n.endswith(".unfinished")]
    if left:
        raise Failure(f"left in data/level: {left}")
