"""The editor and the user's files when something is wrong with them: no display, level
paths that are not files, a level read short and what the first save over it keeps.
"""
import os
import subprocess

from harness import DEADLINE, Failure, marker, scenario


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
        ed.key("ctrl+r")  # the reload meets the fifo again
        marker(ed, 0, 1)
        ed.quit()
    lines = said(ed)
    want = ["cannot read data/level/0: it is a fifo, not a file; the world keeps what it held",
            "cannot read data/level/0M: it is a folder, not a file; the world keeps what it held"]
    if lines != [want[0], want[1], want[0]]:
        raise Failure(f"told {lines!r}, expected the fifo, the folder, then the fifo again on Ctrl+r")
