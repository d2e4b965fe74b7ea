"""The harness of the end-to-end tests: a private X server, the real editor in a scratch
working folder, a user's keys and mouse through xdotool, and screenshots read back.

Every wait has a deadline and polls for what it checks (a window, a file, a pixel); no
step relies on a bare sleep, since a test machine may have only two cores.

Adding a scenario: write one function taking the Context, decorated with @scenario, in any
tests/e2e/scenarios_*.py module; a new module is found by itself, and the next build adds
the CTest test e2e.<function name>. Start the editor with the context manager, which ends
it however the block ends and, when the block fails, keeps what the window showed:

    from harness import Failure, scenario, world_level

    @scenario
    def ctrl_s_writes_both_level_files(ctx):
        root = ctx.folder(level=world_level())
        with ctx.running(root) as ed:
            map_text, mob_text = ed.save_and_read()
            if mob_text != "":
                raise Failure(f"mob file {mob_text!r}, expected empty")

A check fails by raising Failure (or any exception). ctx.exe is the editor; ctx.tools[NAME]
is another program, given to the runner as --tool NAME=PATH (CMakeLists.txt passes one for
each such target that is built). A scenario asking for a tool that was not given is
skipped, not failed.
"""
import contextlib
import hashlib
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import time

DEADLINE = 20.0  # seconds any single wait may take before the test fails


# The user's folders a program of ours reads or writes outside the data folder.
XDG_FOLDERS = ("XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME")

class Failure(AssertionError):
    pass


class Skipped(Exception):
    """The scenario cannot run here: something it needs was not given."""


def wait_until(what, check, deadline=DEADLINE, interval=0.03):
    """Polls check() until it returns a true value, which is returned."""
    end = time.monotonic() + deadline
    last = None
    while True:
        try:
            last = check()
        except Failure:
            last = None
        if last:
            return last
        if time.monotonic() > end:
            raise Failure(f"timed out after {deadline:.0f} s waiting for {what}")
        time.sleep(interval)


#-----------------------------------------------------------------------------
# Scenarios
#-----------------------------------------------------------------------------

SCENARIOS = {}  # name: function, in the order the modules define them


def scenario(fn):
    """Registers fn(ctx) as the scenario named after the function."""
    if fn.__name__ in SCENARIOS:
        raise ValueError(f"two scenarios named {fn.__name__}")
    SCENARIOS[fn.__name__] = fn
    return fn


#-----------------------------------------------------------------------------
# Fixture pictures and data folders
#-----------------------------------------------------------------------------

KEY = (125, 25, 125)


def write_bmp(path, w, h, fill, key_rect=None):
    """A 24-bit BMP of one colour; key_rect (x, y, w, h) painted in the colour key."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    row_len = (w * 3 + 3) & ~3
    rows = []
    for y in range(h - 1, -1, -1):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(w):
            c = fill
            if key_rect and key_rect[0] <= x < key_rect[0] + key_rect[2] and key_rect[1] <= y < key_rect[1] + key_rect[3]:
                c = KEY
            row += bytes((c[2], c[1], c[0]))
        row += b"\0" * (row_len - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def tile_color(n):
    """The colour of fixture tile n: distinct for every id, never the key or grey."""
    return (40 + (n * 37) % 200, 30 + (n * 71) % 200, 20 + (n * 113) % 200)


def mob_color(k):
    return (250 - k * 20, 200, 20 + k * 20)


BG_COLORS = [(30, 90, 200), (200, 160, 40), (20, 140, 60)]


def make_fixture_data(root, font):
    """Solid-colour pictures whose pixels a test can predict exactly. Tiles 1..60 have
    a key-coloured top-left quarter, so the keyed set shows the background there."""
    for i, c in enumerate(BG_COLORS):
        write_bmp(f"{root}/data/background/{i}.bmp", 64, 48, c)
    for n in range(1, 61):
        write_bmp(f"{root}/data/map/{n}/0.bmp", 32, 32, tile_color(n), key_rect=(0, 0, 16, 16))
    for k in range(11):
        write_bmp(f"{root}/data/character/{k}/0.bmp", 32, 32, mob_color(k), key_rect=(0, 0, 32, 8))
    write_bmp(f"{root}/data/ico/ico.bmp", 32, 32, (255, 255, 0), key_rect=(0, 0, 8, 8))
    os.makedirs(f"{root}/data/level", exist_ok=True)
    if font:
        os.makedirs(f"{root}/data/font", exist_ok=True)
        shutil.copy(font, f"{root}/data/font/0.ttf")


def map_file(bgs=None, tiles=None):
    """The text of a map file: bgs {mapid: bg}, tiles {(mapid, x, y): id}, zero elsewhere."""
    bgs = bgs or {}
    tiles = tiles or {}
    out = []
    for m in range(256):
        out.append(str(bgs.get(m, 0)))
        for x in range(20):
            for y in range(15):
                out.append(str(tiles.get((m, x, y), 0)))
        out.append("-")
    return "\n".join(out) + "\n"


def parse_map_file(text):
    """{mapid: (bg, [[tile] * 15] * 20)} from a map file the editor wrote."""
    lines = text.split("\n")
    if len(lines) != 256 * 302 + 1 or lines[-1] != "":
        raise Failure(f"map file has {len(lines) - 1} lines, expected {256 * 302}")
    world = {}
    for m in range(256):
        block = lines[m * 302:(m + 1) * 302]
        if block[301] != "-":
            raise Failure(f"map {m}: separator is {block[301]!r}")
        tiles = [[int(block[1 + x * 15 + y]) for y in range(15)] for x in range(20)]
        world[m] = (int(block[0]), tiles)
    return world


#-----------------------------------------------------------------------------
# The X server
#-----------------------------------------------------------------------------

class Display:
    """A private Xvfb; the display number is the one the server picks itself.

    Without -noreset the server resets whenever its last client leaves, and a client that
    connects meanwhile is turned away: the editor starting just as one of our xwininfo or
    xdotool calls ends would find no display.
    """

    def __init__(self, width=1920, height=1080):
        self.width, self.height = width, height
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        with os.fdopen(r) as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start")
        self.name = f":{number}"

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


#-----------------------------------------------------------------------------
# The editor under test
#-----------------------------------------------------------------------------

class Shot:
    """A screenshot of the window as raw RGB."""

    def __init__(self, w, h, rgb):
        self.w, self.h, self.rgb = w, h, rgb

    def pixel(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.rgb[i:i + 3])

    def region(self, x, y, w, h):
        return b"".join(self.rgb[((y + j) * self.w + x) * 3:((y + j) * self.w + x + w) * 3] for j in range(h))


def near(a, b, tolerance=2):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


class Editor:
    def __init__(self, exe, display, workdir, args=(), env=None):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display.name, **(env or {}))
        self.env.pop("SDL_VIDEODRIVER", None)
        self.workdir = workdir
        # A session of its own: SDL shows a message box from a child process, which must
        # end with the editor.
        self.proc = subprocess.Popen([exe, *args], cwd=workdir, env=self.env,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        self.window = None

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True, timeout=DEADLINE)
        return out.stdout.strip()

    def find_window(self):
        def found():
            if self.proc.poll() is not None:
                raise AssertionError(f"editor ended with status {self.proc.returncode} before its window appeared: "
                                     f"{self.proc.stderr.read().decode(errors='replace')}")
            ids = [w for w in self.named_windows() if not self.is_box(w)]
            return ids[0] if ids else None
        self.window = wait_until("the Tirna Tools window", found)
        # The first frames: the window is mapped and something has been presented.
        wait_until("the first frame", lambda: self.shot().pixel(900, 2) != (0, 0, 0))
        self.xdotool("windowfocus", "--sync", self.window)
        return self.window

    # The editor's window and its message boxes bear the same title; a box is a dialog.
    # xdotool's search cannot read the title SDL gives a box (its WM_NAME is in an encoding
    # Xlib does not convert), so top-level windows are listed with xwininfo, which reads
    # _NET_WM_NAME.
    def named_windows(self, visible=False):
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True, text=True,
                             timeout=DEADLINE).stdout
        # The editor's title may carry a short word after its name ("Tirna Tools - ...").
        ids = [line.split()[0] for line in out.splitlines() if '"Tirna Tools"' in line or '"Tirna Tools - ' in line]
        return [str(int(w, 16)) for w in ids if not visible or self.viewable(w)]

    def viewable(self, window):
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env, capture_output=True, text=True,
                             timeout=DEADLINE).stdout
        return "IsViewable" in out

    def is_box(self, window):
        out = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE"], env=self.env,
                             capture_output=True, text=True, timeout=DEADLINE).stdout
        return "_NET_WM_WINDOW_TYPE_DIALOG" in out

    def boxes(self):
        return [w for w in self.named_windows() if self.is_box(w)]

    def box_picture(self, box):
        """What the box shows, as raw RGB; empty once it is gone."""
        return subprocess.run(["import", "-window", str(box), "-depth", "8", "rgb:-"], env=self.env,
                              capture_output=True, timeout=DEADLINE).stdout

    def wait_box(self, what):
        """The message box the editor shows now, once it is mapped and drawn."""
        def drawn():
            shown = [w for w in self.named_windows(visible=True) if self.is_box(w)]
            return shown[0] if shown and self.box_picture(shown[0]).strip(b"\0") else None
        return wait_until(what, drawn)

    def answer_box(self, box, key):
        """A key pressed in the box (Return, Escape); the box must then close.

        The next box the editor shows may get the same window id (the X server hands a new
        connection the ids of one that ended), so the box is known by what it shows too: it
        has closed when its id is gone or shows another picture. A key that found the box
        not yet listening is lost; it goes again while the same box stays.
        """
        before = self.box_picture(box)
        closed = lambda: box not in self.boxes() or self.box_picture(box) != before
        end = time.monotonic() + DEADLINE
        while True:
            self.xdotool("key", "--window", box, key)
            try:
                wait_until(f"the box to close after {key}", closed,
                           deadline=min(2.0, max(0.0, end - time.monotonic())))
                return
            except Failure:
                if time.monotonic() >= end:
                    raise

    def click_box_button(self, box, n, count):
        """A click on button n of the box's `count` buttons, found in a screenshot: they are
        the runs of SDL's button colour along the row through their middle."""
        w, h = self.box_size(box)
        rgb = self.box_picture(box)
        button = (105, 102, 99)  # SDL's default button background
        for y in range(h - 1, -1, -1):
            runs, start = [], None
            for x in range(w + 1):
                inside = x < w and tuple(rgb[(y * w + x) * 3:(y * w + x) * 3 + 3]) == button
                if inside and start is None:
                    start = x
                elif not inside and start is not None:
                    if x - start > 10:
                        runs.append((start, x))
                    start = None
            if len(runs) == count:
                x0, x1 = runs[n]
                self.xdotool("mousemove", "--window", box, (x0 + x1) // 2, y)
                self.xdotool("click", "--window", box, 1)
                wait_until(f"the box to close after a click on button {n}",
                           lambda: box not in self.boxes() or self.box_picture(box) != rgb)
                return
        raise Failure(f"no row of {count} buttons in the box")

    def box_size(self, box):
        out = self.xdotool("getwindowgeometry", "--shell", box)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def shot(self, save_as=None):
        _, _, w, h = self.geometry()
        rgb = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, timeout=DEADLINE).stdout
        if len(rgb) != w * h * 3:
            raise Failure(f"screenshot of {len(rgb)} bytes for a {w}x{h} window")
        if save_as:
            subprocess.run(["import", "-window", str(self.window), save_as], env=self.env, timeout=DEADLINE)
        return Shot(w, h, rgb)

    def wait_pixel(self, x, y, want, what=None, tolerance=2):
        return wait_until(what or f"pixel ({x}, {y}) to become {want}",
                          lambda: near(self.shot().pixel(x, y), want, tolerance))

    def wait_changed(self, x, y, w, h, before, what):
        return wait_until(what, lambda: self.shot().region(x, y, w, h) != before)

    # Input, as a user gives it.
    # xdotool picks its way per press and per release: XTest while the window has the
    # focus, a message sent to the window otherwise. Escape ends the editor at its press,
    # which may close the window before the release goes: xdotool then sends the release
    # to a window that is gone, fails, and leaves the key held in the server, and the
    # next editor on this display loses its next press of that key. The releases go
    # again through XTest, which the server ignores for a key already up.
    def key(self, *keys):
        self.xdotool("key", "--window", self.window, "--delay", "30", *keys)
        self.xdotool("keyup", *keys)

    # xdotool presses Control_L along with a Control_R keysym, which makes both Ctrl keys
    # held; Xvfb's built-in keymap puts Control_R on keycode 105, and a keycode is sent alone.
    RIGHT_CTRL = "105"

    def right_ctrl(self, key):
        self.xdotool("keydown", self.RIGHT_CTRL)
        self.xdotool("key", key)
        self.xdotool("keyup", self.RIGHT_CTRL)

    def keydown(self, key):
        self.xdotool("keydown", "--window", self.window, key)

    def keyup(self, key):
        self.xdotool("keyup", "--window", self.window, key)

    def move(self, x, y):
        self.xdotool("mousemove", "--window", self.window, x, y)

    def down(self, button=1):
        self.xdotool("mousedown", button)

    def up(self, button=1):
        self.xdotool("mouseup", button)

    def click(self, button=1):
        self.xdotool("click", button)

    def quit(self):
        """Escape, and the editor must end with status 0."""
        self.key("Escape")
        try:
            status = self.proc.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure("editor did not end after Escape")
        if status != 0:
            # A sanitized editor says on stderr what it found.
            err = self.proc.stderr.read().decode(errors="replace")[-4000:]
            raise Failure(f"Escape ended the editor with status {status}, expected 0; its stderr ends:\n{err}")

    def kill(self, sig=signal.SIGKILL):
        """The editor and whatever box it has up, at once."""
        try:
            os.killpg(self.proc.pid, sig)
        except ProcessLookupError:
            pass
        self.proc.wait()

    # Files the editor wrote.
    def read(self, name):
        with open(os.path.join(self.workdir, name), encoding="ascii", newline="") as f:
            return f.read()

    def save_and_read(self, keys="ctrl+s"):
        """Presses the save keys ("right ctrl+s" for the right Ctrl) and returns the map and
        mob files once both are rewritten."""
        paths = [os.path.join(self.workdir, "data/level", n) for n in ("0", "0M")]
        for p in paths:
            if os.path.exists(p):
                os.remove(p)
        if keys == "right ctrl+s":
            self.right_ctrl("s")
        else:
            self.key(keys)
        wait_until("both level files after " + keys, lambda: all(os.path.exists(p) for p in paths))
        return self.read("data/level/0"), self.read("data/level/0M")


def scratch(prefix="tirna-e2e-"):
    return tempfile.mkdtemp(prefix=prefix)


#-----------------------------------------------------------------------------
# What one scenario runs with
#-----------------------------------------------------------------------------

class Tools(dict):
    """The programs given as --tool NAME=PATH; asking for a missing one skips the scenario."""

    def __missing__(self, name):
        raise Skipped(f"needs --tool {name}=PATH")


class Context:
    """One scenario's programs, scratch folders and X server. The server is started the
    first time a scenario asks for it, so a scenario without a window needs none."""

    def __init__(self, name, exe, font, shots, tools):
        self.name = name
        self.exe, self.font, self.shots = os.path.abspath(exe), font, os.path.abspath(shots)
        self.tools = Tools({n: os.path.abspath(p) for n, p in tools.items()})
        self.folders = []
        self.failure_shots = 0
        self._display = None
        # The editor keeps its renderer verdict in the user's cache folder, its window size
        # and stamps in the config folder, and a world it makes in the data home: every
        # program the scenario starts, by the harness or by hand, keeps them in scratch
        # ones instead, so a test run neither reads nor replaces the user's.
        self._xdg_before = {name: os.environ.get(name) for name in XDG_FOLDERS}
        for name in XDG_FOLDERS:
            os.environ[name] = self.scratch()

    @property
    def display(self):
        if self._display is None:
            self._display = Display()
        return self._display

    def scratch(self):
        """An empty folder, removed when the scenario ends."""
        root = scratch()
        self.folders.append(root)
        return root

    def folder(self, fixture=True, level=None):
        """A scratch working folder with data/: the fixture pictures, or else the default
        pictures and demo world drawn by tirna-mkdata; level = (map text, mob text) or None."""
        root = self.scratch()
        if fixture:
            make_fixture_data(root, self.font)
        else:
            mkdata = self.tools["mkdata"]
            subprocess.run([mkdata, "pictures", f"{root}/data"], check=True, capture_output=True)
            os.makedirs(f"{root}/data/font", exist_ok=True)
            shutil.copy(self.font, f"{root}/data/font/0.ttf")
            subprocess.run([mkdata, "demo-world", f"{root}/data"], check=True, capture_output=True)
        if level:
            os.makedirs(f"{root}/data/level", exist_ok=True)
            with open(f"{root}/data/level/0", "w") as f:
                f.write(level[0])
            with open(f"{root}/data/level/0M", "w") as f:
                f.write(level[1])
        return root

    @contextlib.contextmanager
    def running(self, root, args=(), window=True, env=None):
        """The editor working in root, its first frame drawn unless window is False; env
        adds to its environment. It is ended however the block ends; if the block fails
        while the window is up, what the window showed is kept as FAIL-<scenario>.png."""
        ed = Editor(self.exe, self.display, root, args, env)
        try:
            if window:
                ed.find_window()
            yield ed
        except BaseException:
            self.keep_failure_shot(ed)
            raise
        finally:
            ed.kill()

    def keep_failure_shot(self, ed):
        if not ed.window or ed.proc.poll() is not None:
            return
        self.failure_shots += 1
        suffix = f"-{self.failure_shots}" if self.failure_shots > 1 else ""
        path = self.shot_path(f"FAIL-{self.name}{suffix}.png")
        try:
            ed.shot(path)
            print(f"  screenshot of the failure: {path}", flush=True)
        except Exception:
            pass  # the failure itself is what gets reported

    def shot_path(self, name):
        os.makedirs(self.shots, exist_ok=True)
        return os.path.join(self.shots, name)

    def close(self):
        if self._display is not None:
            self._display.close()
        for name, before in self._xdg_before.items():
            if before is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = before
        for f in self.folders:
            shutil.rmtree(f, ignore_errors=True)


#-----------------------------------------------------------------------------
# The editor's screen at 1000 x 600: cells, colours, one-cell strokes
#-----------------------------------------------------------------------------

CELL = 40  # window pixels of one tile cell at 1000 x 600
RED, GREY = (255, 0, 0), (80, 80, 80)
PARK = (900, 400)  # a pointer over the panel: no highlight on the map


def spot(x, y):
    """A window pixel in cell (x, y) away from the fixture tiles' key-coloured quarter."""
    return x * CELL + 30, y * CELL + 30


def hl(c):
    """A colour under the half-transparent red highlight of the hovered cell."""
    return (128 + c[0] * 127 // 255, c[1] * 127 // 255, c[2] * 127 // 255)


def world_level(bgs=None, tiles=None, mobs=""):
    return map_file(bgs, tiles), mobs


def park(ed):
    ed.move(*PARK)


def wait_cell(ed, x, y, color, hovered, what):
    px, py = spot(x, y)
    ed.wait_pixel(px, py, hl(color) if hovered else color, what, tolerance=3)


def hover(ed, x, y, under):
    """Moves onto cell (x, y) and waits until the panel highlights it over `under`."""
    ed.move(*spot(x, y))
    wait_cell(ed, x, y, under, True, f"the highlight over cell ({x}, {y})")


def paint(ed, x, y, under, color, what, button=1):
    """A one-cell stroke: onto cell (x, y) over `under`, button held until the cell shows
    `color`, released."""
    hover(ed, x, y, under)
    ed.down(button)
    wait_cell(ed, x, y, color, True, what)
    ed.up(button)


def marker(ed, bg_from, bg_to):
    """Steps the background with i and waits to see it: every key sent before has been
    handled by then, so a shortcut that must do nothing can be checked afterwards."""
    park(ed)
    ed.wait_pixel(*spot(10, 10), BG_COLORS[bg_from], "the background before the marker")
    ed.key("i")
    ed.wait_pixel(*spot(10, 10), BG_COLORS[bg_to], "the marker background")


#-----------------------------------------------------------------------------
# Files the programs wrote
#-----------------------------------------------------------------------------

def tiles_of(map_text, m):
    return parse_map_file(map_text)[m]


def mobs_of(mob_text):
    """[(mapid, id, x, y)] in file order, from a mob file the tools wrote."""
    out = []
    for line in mob_text.splitlines():
        inner = line[line.index("(") + 1:line.index(")")]
        kind, n, x, y = (int(v) for v in inner.split(","))
        out.append(((n % 16) * 16 + n // 16, kind, x, y))
    return out


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def read_bmp_size(path):
    """Width and height of a BMP file; (0, 0) for anything that is not one."""
    with open(path, "rb") as f:
        head = f.read(26)
    if len(head) < 26 or head[:2] != b"BM":
        return 0, 0
    return int.from_bytes(head[18:22], "little", signed=True), int.from_bytes(head[22:26], "little", signed=True)
