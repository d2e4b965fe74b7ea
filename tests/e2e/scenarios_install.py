"""The installed editor, as a menu starts it: installed into a scratch DESTDIR by the
build's own `cmake --install`, started in a home folder without data/."""
import os
import subprocess

from harness import DEADLINE, Editor, Failure, scenario, wait_until


def install(ctx):
    """The build installed under a scratch root with the Debian prefix; the root."""
    root = ctx.scratch()
    run = subprocess.run([ctx.tools["cmake"], "--install", ctx.tools["build"], "--prefix", "/usr"],
                         env=dict(os.environ, DESTDIR=root), capture_output=True, text=True, timeout=DEADLINE)
    if run.returncode != 0:
        raise Failure(f"cmake --install: status {run.returncode}: {run.stderr[-2000:]}")
    return root


def black_share(shot, x0, y0, w, h, step=7):
    """The share of black pixels in a region, sampled every `step` pixels."""
    seen = black = 0
    for y in range(y0, y0 + h, step):
        for x in range(x0, x0 + w, step):
            seen += 1
            black += shot.pixel(x, y) == (0, 0, 0)
    return black / seen


@scenario
def the_installed_editor_started_without_a_world_makes_one_in_the_data_home(ctx):
    exe = f"{install(ctx)}/usr/bin/tirna-tools"
    home = ctx.scratch()  # the menu starts the editor here: no data/
    data_home = f"{home}/.local/share"
    ed = Editor(exe, ctx.display, home, env={"HOME": home, "XDG_DATA_HOME": data_home})
    try:
        box = ed.wait_box("the offer to make a world")
        # Its text is broken into lines: the box fits a small screen.
        width, _ = ed.box_size(box)
        if width > 1000:
            raise Failure(f"the offer's box is {width} px wide")
        ed.answer_box(box, "Return")  # the default: in the data home
        ed.find_window()
        world = f"{data_home}/tirna-tools/data"
        for name in ("map/1/0.bmp", "character/0/0.bmp", "background/0.bmp", "font/0.ttf"):
            if not os.path.isfile(f"{world}/{name}"):
                raise Failure(f"the new world lacks {name}")
        if os.path.exists(f"{home}/data"):
            raise Failure("a world was made in the home folder too")
        # What the user sees: the map area shows the default background 0 behind an empty
        # world, the panel its lines; no black window.
        shot = wait_until("a drawn map area and panel",
                          lambda: (lambda s: s if black_share(s, 0, 0, 800, 600) < 0.2 else None)(ed.shot()))
        ed.shot(ctx.shot_path("installed-editor-new-world.png"))
        colours = {shot.pixel(x, y) for x in range(0, 1000, 5) for y in range(0, 600, 5)}
        if len(colours) < 20:
            raise Failure(f"only {len(colours)} colours on screen: not the default pictures")
        ed.key("ctrl+s")
        wait_until("the level saved in the new world", lambda: os.path.isfile(f"{world}/level/0"))
        ed.quit()
    finally:
        ed.kill()

    # Started again from the menu, the same world is offered and opened.
    ed = Editor(exe, ctx.display, home, env={"HOME": home, "XDG_DATA_HOME": data_home})
    try:
        ed.answer_box(ed.wait_box("the offer to open the world"), "Return")
        ed.find_window()
        if not os.path.isfile(f"{world}/level/0"):
            raise Failure("the world saved before is gone")
        ed.quit()
    finally:
        ed.kill()
