"""No work lost, no failure hidden: unsaved changes survive Escape, SIGTERM and SIGKILL in a
recovery copy beside the level files and are offered at the next start in a message box;
a save that cannot be written says so in a box and leaves the level files whole.

The boxes are SDL's own, X windows of their own titled like the editor's window; the
harness finds them (Editor.wait_box) and answers them with keys or a click on a button.
"""
import contextlib
import os
import signal
import subprocess

from harness import (BG_COLORS, DEADLINE, Failure, Skipped, digest, marker, paint, park, scenario, spot,
                     tile_color, tiles_of, wait_until, world_level)

COPIES = ("data/level/0.unsaved", "data/level/0M.unsaved")
LEVEL = ("data/level/0", "data/level/0M")
TICK_ENV = "TIRNA_RECOVERY_TICK_MS"  # the editor's tick, shortened for a test


def copy_there(root):
    return [c for c in COPIES if os.path.exists(os.path.join(root, c))]


def level_digests(root):
    return {n: digest(os.path.join(root, n)) for n in LEVEL}


def paint_one(ed):
    """Tile 1 on cell (2, 2) of map 0, which the fixture world leaves empty."""
    paint(ed, 2, 2, BG_COLORS[0], tile_color(1), "tile 1 painted at (2, 2)")
    park(ed)


@contextlib.contextmanager
def restored(ctx, root, shot=None):
    """A new start: the box, Enter (Restore), and the painted tile back in the window."""
    with ctx.running(root) as ed:
        box = ed.wait_box("the recovery box at start")
        if shot:
            subprocess.run(["import", "-window", box, ctx.shot_path(shot)], env=ed.env, timeout=DEADLINE)
        ed.answer_box(box, "Return")
        park(ed)
        ed.wait_pixel(*spot(2, 2), tile_color(1), "the restored tile in the window")
        yield ed


def ended(ed, how):
    try:
        status = ed.proc.wait(DEADLINE)
    except subprocess.TimeoutExpired:
        raise Failure(f"the editor did not end after {how}")
    if status != 0:
        raise Failure(f"{how} ended the editor with status {status}, expected 0")


#-----------------------------------------------------------------------------
# The copy and the offer
#-----------------------------------------------------------------------------

@scenario
def escape_keeps_the_changes_and_restore_brings_them_back(ctx):
    root = ctx.folder(level=world_level())
    before = level_digests(root)
    with ctx.running(root) as ed:
        paint_one(ed)
        ed.quit()
    if len(copy_there(root)) != 2:
        raise Failure(f"after Escape with unsaved changes the copy is {copy_there(root)}")
    if level_digests(root) != before:
        raise Failure("Escape changed the level files")

    with restored(ctx, root, shot="recovery-box.png") as ed:
        if level_digests(root) != before:
            raise Failure("Restore wrote the level files before Ctrl+s")
        map_text, _ = ed.save_and_read()
        if tiles_of(map_text, 0)[1][2][2] != 1:
            raise Failure("the save after Restore lacks the restored tile")
        wait_until("the copy to go after the save", lambda: not copy_there(root))
        ed.quit()
    if copy_there(root):
        raise Failure(f"a saved session left {copy_there(root)}")


@scenario
def sigterm_and_sigint_keep_the_changes_like_escape(ctx):
    for sig in (signal.SIGTERM, signal.SIGINT):  # a logout; Ctrl+C in the terminal
        root = ctx.folder(level=world_level())
        with ctx.running(root) as ed:
            paint_one(ed)
            ed.proc.send_signal(sig)
            ended(ed, sig.name)
        if len(copy_there(root)) != 2:
            raise Failure(f"after {sig.name} the copy is {copy_there(root)}")
        with restored(ctx, root):
            pass


@scenario
def after_sigkill_the_copy_of_the_last_tick_is_offered(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root, env={TICK_ENV: "200"}) as ed:
        paint_one(ed)
        wait_until("the copy written by the tick", lambda: len(copy_there(root)) == 2)
        ed.kill()  # SIGKILL: no way out runs
    with restored(ctx, root):
        pass


@scenario
def later_keeps_the_copy_and_a_signal_never_waits_on_a_box(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        paint_one(ed)
        ed.quit()
    kept = {c: digest(os.path.join(root, c)) for c in COPIES}
    with ctx.running(root, env={TICK_ENV: "200"}) as ed:
        ed.answer_box(ed.wait_box("the recovery box at start"), "Escape")  # Later
        park(ed)
        paint(ed, 3, 3, BG_COLORS[0], tile_color(1), "tile 1 painted at (3, 3)")
        park(ed)
        ed.answer_box(ed.wait_box("the box of the tick that cannot keep a copy"), "Return")
        # Nobody answers a box on a signal: the editor ends, and the copy put off stays.
        ed.proc.send_signal(signal.SIGTERM)
        ended(ed, "SIGTERM")
    if {c: digest(os.path.join(root, c)) for c in COPIES} != kept:
        raise Failure("the copy put off for later was written over")
    with restored(ctx, root):
        pass


@scenario
def a_damaged_copy_is_told_left_alone_and_leaving_without_a_copy_asks(ctx):
    root = ctx.folder(level=world_level())
    with open(os.path.join(root, COPIES[0]), "w") as f:
        f.write("7\n9\n")  # cut short: not the writers' file
    with open(os.path.join(root, COPIES[1]), "w") as f:
        f.write("")
    damaged = {c: digest(os.path.join(root, c)) for c in COPIES}
    with ctx.running(root) as ed:
        box = ed.wait_box("the box of the damaged copy")
        subprocess.run(["import", "-window", box, ctx.shot_path("damaged-copy-box.png")], env=ed.env,
                       timeout=DEADLINE)
        ed.answer_box(box, "Return")
        paint_one(ed)
        ed.key("Escape")
        ed.answer_box(ed.wait_box("the box of a way out without a copy"), "Return")  # Back to the editor
        ed.wait_pixel(*spot(2, 2), tile_color(1), "the editor still running, the tile still there")
        ed.key("Escape")
        ed.click_box_button(ed.wait_box("the box of a way out without a copy, again"), 1, 2)  # Quit
        ended(ed, "Quit")
    if {c: digest(os.path.join(root, c)) for c in COPIES} != damaged:
        raise Failure("the damaged copy was written over or removed")


@scenario
def discard_leaves_no_copy(ctx):
    root = ctx.folder(level=world_level())
    with ctx.running(root) as ed:
        paint_one(ed)
        ed.quit()
    with ctx.running(root) as ed:
        box = ed.wait_box("the recovery box at start")
        ed.click_box_button(box, 1, 3)  # Restore, Discard, Later
        wait_until("the copy to go after Discard", lambda: not copy_there(root))
        park(ed)
        ed.wait_pixel(*spot(2, 2), BG_COLORS[0], "the level files' world, without the tile")
        ed.quit()
    if copy_there(root):
        raise Failure(f"Discard, then Escape with nothing changed, left {copy_there(root)}")


def data_listing(root):
    """Every name under the data folder, with its size: what a run that changed nothing
    leaves as it found it."""
    data = os.path.join(root, "data")
    out = []
    for folder, dirs, files in os.walk(data):
        for name in dirs + files:
            path = os.path.join(folder, name)
            out.append((os.path.relpath(path, data), os.lstat(path).st_size if name in files else -1))
    return sorted(out)


@scenario
def no_copy_and_no_box_when_nothing_changed(ctx):
    root = ctx.folder(level=world_level())
    before = data_listing(root)
    with ctx.running(root) as ed:
        paint_one(ed)
        ed.key("ctrl+z")  # back to what the files hold
        ed.wait_pixel(*spot(2, 2), BG_COLORS[0], "the painted tile undone")
        ed.quit()
    if copy_there(root):
        raise Failure(f"nothing unsaved, yet Escape left {copy_there(root)}")
    if data_listing(root) != before:
        raise Failure(f"a run that changed nothing left the data folder {data_listing(root)}, was {before}")
    with ctx.running(root) as ed:
        marker(ed, 0, 1)  # the frame loop runs: no box holds it
        if ed.boxes():
            raise Failure("a box at a start without a copy")


#-----------------------------------------------------------------------------
# Saves that fail
#-----------------------------------------------------------------------------

@contextlib.contextmanager
def mounted(*commands):
    """Runs the mount commands, and unmounts the last target at the end; skips the
    scenario where mounting is not permitted."""
    if os.geteuid() != 0:
        raise Skipped("mounting needs root")
    target = commands[0][-1]
    done = 0
    try:
        for c in commands:
            run = subprocess.run(["mount", *c], capture_output=True, text=True, timeout=DEADLINE)
            if run.returncode != 0:
                raise Skipped(f"mount {' '.join(c)}: {run.stderr.strip()}")
            done += 1
        yield
    finally:
        if done:
            subprocess.run(["umount", "-l", target], capture_output=True, timeout=DEADLINE)


def failed_save_is_shown(ctx, root, words, shot):
    """Paint, Ctrl+s: a box; the level files whole; the editor goes on; leaving, it asks
    before losing what it cannot keep."""
    before = level_digests(root)
    with ctx.running(root) as ed:
        paint_one(ed)
        ed.key("ctrl+s")
        box = ed.wait_box("the box of the failed save")
        subprocess.run(["import", "-window", box, ctx.shot_path(shot)], env=ed.env, timeout=DEADLINE)
        ed.answer_box(box, "Return")
        if level_digests(root) != before:
            raise Failure("a failed save changed the level files")
        paint(ed, 3, 3, BG_COLORS[0], tile_color(1), "the editor goes on after the box")
        park(ed)
        ed.key("Escape")  # the copy cannot be written either: the editor asks first
        box = ed.wait_box("the box of a way out that cannot keep the changes")
        ed.answer_box(box, "Return")  # back to the editor
        marker(ed, 0, 1)
        if ed.proc.poll() is not None:
            raise Failure("the editor ended although the changes could not be kept")
        ed.kill()
        err = ed.proc.stderr.read().decode(errors="replace")
    for want in ("data/level/0", words):
        if want not in err:
            raise Failure(f"the failure, as told, lacks {want!r}: {err!r}")
    if level_digests(root) != before:
        raise Failure("the level files changed")


@scenario
def a_save_into_a_full_disk_shows_a_box_and_keeps_the_level(ctx):
    root = ctx.folder(level=world_level())
    level = os.path.join(root, "data/level")
    texts = {n: open(os.path.join(root, n)).read() for n in LEVEL}
    # Room for the level files, not for a second map file beside them.
    with mounted(["-t", "tmpfs", "-o", "size=200k", "tmpfs", level]):
        for n, t in texts.items():
            with open(os.path.join(root, n), "w") as f:
                f.write(t)
        failed_save_is_shown(ctx, root, "No space left on device", "failed-save-full-disk.png")


@scenario
def a_save_into_a_read_only_folder_shows_a_box_and_keeps_the_level(ctx):
    root = ctx.folder(level=world_level())
    level = os.path.join(root, "data/level")
    # As root, permissions do not stop a write: the folder is made read-only by a mount.
    with mounted(["--bind", level, level], ["-o", "remount,ro,bind", level]):
        failed_save_is_shown(ctx, root, "Read-only file system", "failed-save-read-only.png")
