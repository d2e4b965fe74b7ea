"""How the editor draws where there is no GPU, as under Xvfb: SDL's software renderer into
the window, said in one line of the debug log, with no GL driver loaded into the process.
"""
import os

from harness import BG_COLORS, Failure, Skipped, park, scenario, spot, world_level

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
