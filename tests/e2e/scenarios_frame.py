"""How the editor draws where there is no GPU, as under Xvfb: SDL's software renderer into
the window, said in one line of the debug log, with no GL driver loaded into the process;
and an idle editor that presents nothing still draws again what another window covered.
"""
import os
import shutil
import subprocess

from harness import BG_COLORS, Failure, Skipped, park, scenario, spot, tile_color, wait_until, world_level

# Parts of a path that belong to a GL driver: Mesa's and LLVM's, or a vendor's.
GL_DRIVER_MARKS = ("_dri.so", "libLLVM", "libGLX_mesa", "libEGL_mesa", "nvidia", "fglrx")


@scenario
def without_a_gpu_it_draws_in_software_and_loads_no_gl(ctx):
    if os.environ.get("SDL_RENDER_DRIVER"):
        # A driver the user names is the one they get; the choice is not made at all.
        raise Skipped("SDL_RENDER_DRIVER is set")
    root = ctx.folder(level=world_level(bgs={0: 2}))
    with ctx.running(root) as ed:
        park(ed)
        ed.wait_pixel(*spot(4, 4), BG_COLORS[2], "map 0's background")
        with open(f"/proc/{ed.proc.pid}/maps") as f:
            drivers = sorted({line.split()[-1] for line in f if any(m in line for m in GL_DRIVER_MARKS)})
        with open(os.path.join(root, "debug.txt")) as f:
            lines = [line for line in f.read().splitlines() if "render" in line]
        ed.quit()
    if drivers:
        raise Failure(f"GL driver code mapped into the editor: {', '.join(drivers)}")
    # Xvfb's GL is Mesa's rasterizer on the CPU, or there is none at all.
    software = ("rasterizes on the CPU; drawing with the software renderer into the window",
                "no accelerated renderer with vertical sync; drawing with software")
    if len(lines) != 1 or not any(s in lines[0] for s in software):
        raise Failure(f"expected one debug-log line on drawing in software, got {lines!r}")


@scenario
def a_window_taken_off_the_editor_leaves_it_drawn_again(ctx):
    # An idle editor presents nothing; what another window covered comes back only if the
    # editor draws again when the window system tells it that its pixels are gone.
    if not shutil.which("xmessage"):
        raise Skipped("needs xmessage (x11-utils)")
    root = ctx.folder(level=world_level(bgs={0: 2}, tiles={(0, 4, 4): 3}))
    with ctx.running(root) as ed:
        park(ed)
        ed.wait_pixel(*spot(4, 4), tile_color(3), "tile 3 at (4, 4)")
        ed.wait_pixel(*spot(8, 8), BG_COLORS[2], "map 0's background")
        before = ed.shot().rgb
        x, y, w, h = ed.geometry()
        cover = subprocess.Popen(["xmessage", "-geometry", f"{w}x{h}+{x}+{y}", "over the editor"], env=ed.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_until("the other window over the editor", lambda: ed.shot().rgb != before)
        finally:
            cover.terminate()
            cover.wait()
        wait_until("the editor drawn again as it was", lambda: ed.shot().rgb == before)
        ed.quit()
