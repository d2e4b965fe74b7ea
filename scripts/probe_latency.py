#!/usr/bin/env python3
"""Input to pixels: how long the editor (and Tiled) take from an input to the first damage
on their window, under a private Xvfb.

The input goes in through XTest (libXtst), as a user's would; the window's first change
after it comes out through XDamage (libXdamage), both by ctypes on Debian's libraries. Three
kinds of input, each tried --tries times in turn, the medians printed with the range:

  press   a left-button press on a map cell: the brush paints it (released after the
          damage; the next try erases it with the right button, so each try changes it)
  motion  the pointer moved to the next cell: the highlight follows
  key     k or j in turn: the panel shows another selected tile

With each time it prints the pixels the window was sent for that input (the area of its
damage, gathered until the window is quiet again; XFixes regions), and for a press their
ratio to the painted cell's area: one cell, its line and its preview in the panel, not the
whole window.

    scripts/probe_latency.py [--build build] [--editor LABEL=PATH ...] [--tiled MAP.tmx] [--tries 60]

The editor runs on the default world (tirna-mkdata's pictures and demo world, the DejaVu
font), with --mobs N that many more mobs in view on its first map, as bench_idle.py makes
it (20,000: a frame with every mob in view to draw over). With --tiled, Tiled (tiled --new-instance) opens that map (one that tirna
export-tiled wrote) and gets the same motions and presses at its window's middle; a key
changes nothing there that shows, so it is not tried. An input whose window shows no
change within a second counts as lost, and is reported so. This is a benchmark, not a test.
"""
import argparse
import ctypes
import ctypes.util
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_idle import default_world  # noqa: E402  the one way the benchmarks make their world
LOST_AFTER_S = 1.0  # an input whose window shows nothing by then is lost
CELL = 40           # editor map cells at the start layout, pixels

# [SECTION] The X libraries

def load(name):
    path = ctypes.util.find_library(name)
    if not path:
        sys.exit(f"probe_latency: lib{name} not found (apt-get install lib{name.lower()}6 or similar)")
    return ctypes.CDLL(path)


X = load("X11")
XTST = load("Xtst")
XDAMAGE = load("Xdamage")
XFIXES = load("Xfixes")
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XConnectionNumber.argtypes = [ctypes.c_void_p]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XKeysymToKeycode.restype = ctypes.c_ubyte
X.XStringToKeysym.argtypes = [ctypes.c_char_p]
X.XStringToKeysym.restype = ctypes.c_ulong
X.XCloseDisplay.argtypes = [ctypes.c_void_p]
XTST.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
XTST.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
XTST.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
XDAMAGE.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
XDAMAGE.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
XDAMAGE.XDamageCreate.restype = ctypes.c_ulong
XDAMAGE.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
DAMAGE_REPORT_NON_EMPTY = 3  # one event each time the damage goes from empty to not
SENT_QUIET_S = 0.05  # after the first damage, what comes within this is the same input's frame


class XRECTANGLE(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]


XFIXES.XFixesCreateRegion.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_int]
XFIXES.XFixesCreateRegion.restype = ctypes.c_ulong
XFIXES.XFixesFetchRegion.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_int)]
XFIXES.XFixesFetchRegion.restype = ctypes.POINTER(XRECTANGLE)
X.XFree.argtypes = [ctypes.c_void_p]


class Probe:
    """One display connection: XTest in, XDamage of one window out."""

    def __init__(self, display, window):
        self.dpy = X.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit(f"probe_latency: cannot open display {display}")
        base, error = ctypes.c_int(), ctypes.c_int()
        if not XDAMAGE.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            sys.exit("probe_latency: the X server has no DAMAGE extension")
        self.damage_event = base.value  # XDamageNotify is the extension's first event
        self.damage = XDAMAGE.XDamageCreate(self.dpy, window, DAMAGE_REPORT_NON_EMPTY)
        self.parts = XFIXES.XFixesCreateRegion(self.dpy, None, 0)  # the damage taken by each drain
        self.sent = 0  # pixels of the damage drained since the last timed input
        self.fd = X.XConnectionNumber(self.dpy)
        self.event = ctypes.create_string_buffer(192)  # an XEvent
        self.settle()

    def drain(self):
        """True when a damage event was among those pending."""
        damaged = False
        while X.XPending(self.dpy):
            X.XNextEvent(self.dpy, self.event)
            if ctypes.c_int.from_buffer(self.event).value == self.damage_event:
                damaged = True
        XDAMAGE.XDamageSubtract(self.dpy, self.damage, 0, self.parts)
        n = ctypes.c_int()
        rects = XFIXES.XFixesFetchRegion(self.dpy, self.parts, ctypes.byref(n))
        if rects:
            self.sent += sum(rects[i].width * rects[i].height for i in range(n.value))
            X.XFree(rects)
        X.XFlush(self.dpy)
        return damaged

    def settle(self, quiet_s=0.3, limit_s=5.0):
        """Waits until the window has shown no change for quiet_s."""
        end = time.monotonic() + limit_s
        last = time.monotonic()
        while time.monotonic() < end and time.monotonic() - last < quiet_s:
            select.select([self.fd], [], [], quiet_s)
            if self.drain():
                last = time.monotonic()

    def timed(self, send):
        """(milliseconds from the input `send` makes to the first damage, pixels damaged until
        the window is quiet again); (None, 0) when lost."""
        self.drain()
        self.sent = 0
        start = time.monotonic()
        send()
        X.XFlush(self.dpy)
        while True:
            left = start + LOST_AFTER_S - time.monotonic()
            if left <= 0:
                return None, 0
            select.select([self.fd], [], [], left)
            if self.drain():
                ms = (time.monotonic() - start) * 1000.0
                self.settle(quiet_s=SENT_QUIET_S, limit_s=1.0)
                return ms, self.sent

    def move(self, x, y):
        XTST.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)

    def button(self, which, down):
        XTST.XTestFakeButtonEvent(self.dpy, which, 1 if down else 0, 0)

    def key(self, name):
        code = X.XKeysymToKeycode(self.dpy, X.XStringToKeysym(name.encode()))
        XTST.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        XTST.XTestFakeKeyEvent(self.dpy, code, 0, 0)


# [SECTION] The programs under test

def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            sys.exit("probe_latency: Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def find_window(env, search, deadline_s=20.0):
    """The first visible window xdotool finds by `search` ("--name", TEXT or "--class", RE)."""
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", *search], env=env,
                             capture_output=True, text=True).stdout.split()
        if out:
            return int(out[0])
        time.sleep(0.05)
    sys.exit(f"probe_latency: no window {' '.join(search)} appeared")


def window_origin(env, window):
    out = subprocess.run(["xdotool", "getwindowgeometry", str(window)], env=env, capture_output=True,
                         text=True).stdout
    for line in out.splitlines():
        if "Position:" in line:
            x, y = line.split("Position:")[1].split()[0].split(",")
            return int(x), int(y)
    return 0, 0


def measure(label, command, cwd, env, search, inputs, tries):
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(env, search)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=env, capture_output=True)
        ox, oy = window_origin(env, window)
        probe = Probe(env["DISPLAY"], window)
        rows = []
        for kind, make in inputs:
            steps = make(probe, ox, oy)
            tried = [probe.timed(steps[i % len(steps)]) for i in range(tries)]
            if kind == "press":
                probe.button(1, False)
                probe.button(3, False)
            rows.append((kind, [t for t, _ in tried], [px for t, px in tried if t is not None]))
        return [(label, kind, times, sent) for kind, times, sent in rows]
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()


def editor_inputs(cell_x=5, cell_y=5):
    def press(p, ox, oy):
        x, y = ox + cell_x * CELL + CELL // 2, oy + cell_y * CELL + CELL // 2
        p.move(x, y)
        p.settle()

        def paint():
            p.button(3, False)
            p.button(1, True)

        def erase():
            p.button(1, False)
            p.button(3, True)
        return [paint, erase]

    def motion(p, ox, oy):
        y = oy + (cell_y + 2) * CELL + CELL // 2
        return [lambda: p.move(ox + 8 * CELL + CELL // 2, y), lambda: p.move(ox + 9 * CELL + CELL // 2, y)]

    def key(p, ox, oy):
        return [lambda: p.key("k"), lambda: p.key("j")]
    return [("press", press), ("motion", motion), ("key", key)]


def tiled_inputs(w=1000, h=600):
    def press(p, ox, oy):
        x, y = ox + w // 2, oy + h // 2
        p.move(x, y)
        p.settle()
        return [lambda: (p.button(1, False), p.button(1, True)), lambda: (p.button(1, False), p.button(1, True))]

    def motion(p, ox, oy):
        return [lambda: p.move(ox + w // 2 + 32, oy + h // 2), lambda: p.move(ox + w // 2, oy + h // 2)]
    return [("press", press), ("motion", motion)]


def summary(times):
    got = [t for t in times if t is not None]
    lost = len(times) - len(got)
    if not got:
        return f"all {len(times)} lost"
    text = f"median {statistics.median(got):7.2f} ms  ({min(got):.2f}-{max(got):.2f})"
    return text + (f", {lost} of {len(times)} lost" if lost else "")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--editor", action="append", default=[], metavar="LABEL=PATH")
    ap.add_argument("--tiled", metavar="MAP.tmx", help="also measure Tiled with this map open")
    ap.add_argument("--tries", type=int, default=60)
    ap.add_argument("--mobs", type=int, default=0, metavar="N", help="N more mobs in view on the first map")
    args = ap.parse_args()
    editors = [e.split("=", 1) for e in args.editor] or [["tirna-tools", os.path.join(args.build, "tirna-tools")]]
    mkdata = os.path.join(args.build, "tirna-mkdata")

    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    results = []
    work = default_world(mkdata, args.mobs)
    try:
        for label, path in editors:
            # Each editor on a fresh copy of the same world, so that none sees another's edits.
            run = tempfile.mkdtemp(dir=work)
            shutil.copytree(os.path.join(work, "data"), os.path.join(run, "data"))
            results += measure(label, [os.path.abspath(path)], run, env, ("--name", "^Tirna Tools$"),
                               editor_inputs(), args.tries)
        if args.tiled and shutil.which("tiled"):
            tiled_env = dict(env, QT_QPA_PLATFORM="xcb")
            results += measure("tiled", ["tiled", "--new-instance", os.path.abspath(args.tiled)], work, tiled_env,
                               ("--class", "^tiled$"), tiled_inputs(), args.tries)
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"input to first damage, {args.tries} tries each, {os.cpu_count()} cores, {args.mobs} mobs more in view")
    for label, kind, times, sent in results:
        px = statistics.median(sent) if sent else 0
        cells = f" = {px / (CELL * CELL):.2f} x the cell" if kind == "press" and label != "tiled" else ""
        print(f"  {label:<16} {kind:<7} {summary(times)}  sent {px:8.0f} px{cells}")


if __name__ == "__main__":
    main()
