#!/usr/bin/env python3
"""Launch: from exec to the window mapped and to its first pixels, the editor next to a bare SDL window.

Every program starts in turn, round after round, in one private Xvfb, so that all see the
same machine load: the editor (tirna-tools) on the default world (tirna-mkdata's pictures
and demo world, the DejaVu font, as bench_idle.py makes it); tirna-bare-window on SDL's
software renderer ("bare sw", the yardstick: what the editor draws with on a machine without
a GPU), and with the editor's first-choice renderer flags ("bare window"); and, when it is
installed, Tiled (tiled --new-instance, on xcb) with map 0 of the default world open as tirna
export-tiled writes it.

The script listens to the X server itself, without polling: before each start it asks for
the root window's structure events (MapNotify) and for the damage of the whole screen
(XDamage on the root window, which takes in every window's drawing), so nothing that the
program does after its exec can be missed; each event is timed as it is read, with no other
work in between. "pixels" is the time from the exec until the first drawing on the screen
while one of the program's windows is mapped, its first frame; "window" until that window
(the one mapped last before it) was mapped. A window made again at once (SDL does so for a
GL renderer) counts from its second mapping, and the screen painted again behind the
first, while nothing is mapped, is no pixel of the program. A program that shows nothing
within --limit seconds fails the run.

Each program runs until its first pixels have settled, is then ended, and the next start
waits until every process it left (the editor's renderer check, say) has ended too, so that
none starts beside another's leftovers. The editor's first start of the run keeps its
renderer verdict in a scratch cache folder (XDG_CACHE_HOME beside the world), which every
later start finds, as a user's every start but the first does: that first start is printed
apart ("cold") and left out of the medians.

    scripts/bench_launch.py [--build build] [--editor LABEL=PATH ...] [--runs 20] [--no-tiled]

Another build of the editor (the one before a change, say) is compared in the same run with
a second --editor. The medians of every program are printed with their range and the ratios
to the bare software window. This is a benchmark, not a test: it is not part of CI, and on a
shared machine its figures move by a few per cent from run to run.
"""
import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from bench_idle import default_world  # noqa: E402  the one way the benchmarks make their world
from harness import Display, Failure  # noqa: E402  the one way to start a private Xvfb

SETTLED_S = 0.15   # the first pixels are followed this long before the program is ended
LEFTOVERS_S = 15.0  # at most this long for what a program left running to end
MARK = "TIRNA_BENCH_LAUNCH"  # set in each start's environment, to find what it left running

# [SECTION] The X libraries

def load(name):
    path = ctypes.util.find_library(name)
    if not path:
        sys.exit(f"bench_launch: lib{name} not found (apt-get install lib{name.lower()}-dev or similar)")
    return ctypes.CDLL(path)


X = load("X11")
XDAMAGE = load("Xdamage")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X.XConnectionNumber.argtypes = [ctypes.c_void_p]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X.XCloseDisplay.argtypes = [ctypes.c_void_p]
XDAMAGE.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
XDAMAGE.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
XDAMAGE.XDamageCreate.restype = ctypes.c_ulong
XDAMAGE.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
XDAMAGE.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]

DESTROY_NOTIFY, UNMAP_NOTIFY, MAP_NOTIFY = 17, 18, 19  # X.h
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19    # X.h
DAMAGE_REPORT_RAW_RECTANGLES = 0      # an event for every drawing
EVENT_TYPE, EVENT_WINDOW = 0, 40      # XMapEvent (and Unmap, Destroy): type, serial, send_event, display, event, window


class Watch:
    """One display connection that hears the root window's children mapped and the screen damaged."""

    def __init__(self, display):
        self.dpy = X.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure(f"cannot open display {display}")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not XDAMAGE.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            raise Failure("the X server has no DAMAGE extension")
        self.damage_event = base.value  # XDamageNotify is the extension's first event
        self.root = X.XDefaultRootWindow(self.dpy)
        self.fd = X.XConnectionNumber(self.dpy)
        self.event = ctypes.create_string_buffer(192)  # an XEvent
        X.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        self.damage = 0

    def arm(self):
        """Forgets what came before; from the server's answer on, every map and drawing is heard."""
        if self.damage:
            XDAMAGE.XDamageDestroy(self.dpy, self.damage)
        self.damage = XDAMAGE.XDamageCreate(self.dpy, self.root, DAMAGE_REPORT_RAW_RECTANGLES)
        X.XSync(self.dpy, 1)  # the damage made, and every event so far thrown away

    def events(self, until):
        """(kind, window or None, monotonic time) of each event until `until`, timed as it is read:
        "map" and "gone" (unmapped or destroyed) for a window, "damage" for any drawing."""
        while True:
            while X.XPending(self.dpy):
                X.XNextEvent(self.dpy, self.event)
                now = time.monotonic()
                kind = ctypes.c_int.from_buffer(self.event, EVENT_TYPE).value
                if kind == MAP_NOTIFY:
                    yield "map", ctypes.c_ulong.from_buffer(self.event, EVENT_WINDOW).value, now
                elif kind in (UNMAP_NOTIFY, DESTROY_NOTIFY):
                    yield "gone", ctypes.c_ulong.from_buffer(self.event, EVENT_WINDOW).value, now
                elif kind == self.damage_event:
                    yield "damage", None, now
            left = until - time.monotonic()
            if left <= 0:
                return
            select.select([self.fd], [], [], left)

    def close(self):
        X.XCloseDisplay(self.dpy)


# [SECTION] One start

def marked_processes(mark):
    """The processes whose environment holds mark (MARK=mark), the program and all it forked."""
    needle = f"{MARK}={mark}".encode() + b"\0"
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if needle in f.read() + b"\0":
                    found.append(int(pid))
        except OSError:
            pass  # ended meanwhile, or not ours to read
    return found


def wait_for_leftovers(mark):
    end = time.monotonic() + LEFTOVERS_S
    while marked_processes(mark):
        if time.monotonic() > end:
            for pid in marked_processes(mark):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            return
        time.sleep(0.02)


def launch(watch, display, command, cwd, extra_env, mark, limit):
    """(seconds from exec to the window mapped, seconds to its first pixels) of one start."""
    env = dict(os.environ, DISPLAY=display, **{MARK: mark})
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WAYLAND_DISPLAY", None)
    env.update(extra_env or {})
    watch.arm()
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # A window may be made again at once (SDL does so for a GL renderer), and the screen
        # behind one that goes is painted again: only drawing while a window is mapped counts.
        mapped = {}  # window: when it was mapped
        for kind, what, when in watch.events(start + limit):
            if kind == "map":
                mapped[what] = when
            elif kind == "gone":
                mapped.pop(what, None)
            elif kind == "damage" and mapped:
                return max(mapped.values()) - start, when - start
            if proc.poll() is not None:
                raise Failure(f"{command[0]} ended with {proc.returncode} before its first pixels")
        raise Failure(f"{command[0]}: {'no pixels' if mapped else 'no window'} within {limit:g} s")
    finally:
        try:
            if proc.poll() is None:
                for _ in watch.events(time.monotonic() + SETTLED_S):
                    pass
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        finally:
            wait_for_leftovers(mark)


# [SECTION] The run

def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder (default: build)")
    parser.add_argument("--editor", action="append", default=[], metavar="LABEL=PATH",
                        help="an editor to measure (default: editor=BUILD/tirna-tools); repeatable")
    parser.add_argument("--runs", type=int, default=20, help="rounds, at least 5 (default 20)")
    parser.add_argument("--limit", type=float, default=20.0, help="seconds a start may take (default 20)")
    parser.add_argument("--no-tiled", action="store_true", help="leave Tiled out even when it is installed")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs: medians of at least 5 runs")

    editors = []
    for e in args.editor or [f"editor={os.path.join(args.build, 'tirna-tools')}"]:
        label, sep, path = e.partition("=")
        if not sep:
            parser.error(f"--editor: expected LABEL=PATH, got {e!r}")
        editors.append((label, os.path.abspath(path)))
    bare = os.path.abspath(os.path.join(args.build, "tirna-bare-window"))
    mkdata = os.path.join(args.build, "tirna-mkdata")
    for _, path in editors + [("", bare), ("", mkdata)]:
        if not os.access(path, os.X_OK):
            sys.exit(f"bench_launch: {path} is not built")
    if not shutil.which("Xvfb"):
        sys.exit("bench_launch: Xvfb is not installed")

    software = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
    programs = [(label, [path], None) for label, path in editors]
    programs += [("bare sw", [bare], software), ("bare window", [bare], None)]
    world = default_world(mkdata)
    scratch = [world]
    tirna = os.path.join(args.build, "tirna")
    tiled = None if args.no_tiled else shutil.which("tiled")
    if tiled and os.access(tirna, os.X_OK):
        out = os.path.join(world, "tiled")
        subprocess.run([tirna, "export-tiled", "--data", os.path.join(world, "data"), out], check=True,
                       stdout=subprocess.DEVNULL)
        tmx = sorted(f for f in os.listdir(out) if f.endswith(".tmx"))[0]
        programs.append(("tiled", [tiled, "--new-instance", os.path.join(out, tmx)], {"QT_QPA_PLATFORM": "xcb"}))
    results = {label: [] for label, *_ in programs}
    cold = {}
    display = Display()
    watch = Watch(display.name)
    try:
        # Each editor keeps its renderer verdict (and Tiled its settings) in a cache folder of
        # its own, never in the user's.
        caches = {label: {"XDG_CACHE_HOME": os.path.join(world, "cache", str(i)),
                          "XDG_CONFIG_HOME": os.path.join(world, "config", str(i))}
                  for i, (label, *_) in enumerate(programs)}
        for label, command, extra in programs:
            if label in dict(editors):
                cold[label] = launch(watch, display.name, command, world, dict(extra or {}, **caches[label]),
                                     f"{os.getpid()}-cold-{label}", args.limit)
                print(f"cold     {label:<12} window {cold[label][0] * 1000:7.1f} ms  "
                      f"pixels {cold[label][1] * 1000:7.1f} ms", flush=True)
        for run in range(args.runs):
            for label, command, extra in programs:
                got = launch(watch, display.name, command, world, dict(extra or {}, **caches[label]),
                             f"{os.getpid()}-{run}-{label}", args.limit)
                results[label].append(got)
                print(f"run {run + 1:>2}/{args.runs} {label:<12} window {got[0] * 1000:7.1f} ms  "
                      f"pixels {got[1] * 1000:7.1f} ms", flush=True)
    finally:
        watch.close()
        display.close()
        for root in scratch:
            shutil.rmtree(root, ignore_errors=True)

    def med(label, i):
        return statistics.median(r[i] for r in results[label])

    def span(label, i):
        values = [r[i] * 1000 for r in results[label]]
        return f"{min(values):.1f}-{max(values):.1f}"

    print(f"\nmedians of {args.runs} interleaved starts, {os.cpu_count()} cores; ratios to the bare software window")
    print(f"{'program':<12} {'window ms':>10} {'(range)':>15} {'pixels ms':>10} {'(range)':>15} "
          f"{'window / sw':>12} {'pixels / sw':>12}")
    for label, *_ in programs:
        print(f"{label:<12} {med(label, 0) * 1000:10.1f} {span(label, 0):>15} {med(label, 1) * 1000:10.1f} "
              f"{span(label, 1):>15} {med(label, 0) / med('bare sw', 0):12.2f} {med(label, 1) / med('bare sw', 1):12.2f}")
    print("goals for the editor: window / sw at most 1.2, pixels / sw at most 1.5")


if __name__ == "__main__":
    try:
        main()
    except Failure as why:
        sys.exit(f"bench_launch: {why}")
