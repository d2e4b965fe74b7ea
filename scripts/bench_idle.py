#!/usr/bin/env python3
"""Idle cost of the editor next to a bare SDL window and Tiled: CPU, X server CPU, memory, launch.

Each program runs alone in one private Xvfb, in turn, round after round, so that all see
the same machine load: the editor (tirna-tools) on the default world (the pictures and
demo world of tirna-mkdata, the DejaVu font); tirna-bare-window, which opens a window
of the editor's size with the editor's first-choice renderer flags and paces its frames the
same way (clear, present, 16 ms pause) with nothing drawn; the same bare window on SDL's
software renderer, which the editor ends up with on a machine without a GPU; that window
with --loop-only ("loop only": the event pump and the 16 ms pause, nothing drawn, the
least any program with the editor's frame loop can cost); and, when it
is installed, Tiled (tiled --new-instance, on xcb) with map 0 of the default world open as
tirna export-tiled writes it. The script times the launch until the program's window is
mapped; once it has settled, it reads the CPU time of the process (all threads) and of the
X server over the sample interval, with the times the program's threads woke (their context
switches, /proc/PID/task/*/status), then VmRSS from /proc/PID/status, and ends the program.
CPU time is the nanoseconds each thread ran (/proc/PID/task/*/schedstat); where the kernel
keeps no such count, utime + stime of /proc/PID/stat, whose clock ticks of 10 ms make a
step of 0.2 % over a 5 s sample (--sample lengthens it). A thread that ends during the
sample takes its time with it; the programs measured keep theirs. Each editor is measured in its map view as it starts, and again with
the world overview open (Tab pressed once its window is up); --keys (xdotool key names: "p"
for the tile palette, "F1" for the help) adds a measure with those keys pressed.

    scripts/bench_idle.py [--build build] [--editor LABEL=PATH ...] [--keys KEYS ...] [--runs 5] [--no-tiled]

--mobs N adds N mobs to map 0, the map the editor starts on, spread over its area so that
all are in view (--mobs 20000: 20,000 mobs in view; --mobs 2000000: a world of two million
mobs, whose overview opens in parts); Tiled then opens map 0 with them, up to 100,000 mobs,
and the default world's map 0 beyond.

Another build of the editor (the one before a change, say) is compared in the same run
with a second --editor. The medians of every program are printed, with the ratios to the
bare window. This is a benchmark, not a test: it is not part of CI, and on a shared machine
its figures move by several per cent from run to run.
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# The X server and the waiting of the end-to-end tests: one way to start a private Xvfb.
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from harness import DEADLINE, Display, Failure, wait_until  # noqa: E402


# Mobs Tiled is given at most: a map of millions of objects measures Tiled's loading, not its idle.
TILED_MOBS_MAX = 100000


def default_world(mkdata, mobs=0):
    """A working folder holding data/ as the editor's default world, with `mobs` more mobs on
    map 0, all in view: positions spread over the map's 640 × 480 pixels, every type."""
    root = tempfile.mkdtemp(prefix="tirna-idle-")
    data = os.path.join(root, "data")
    for step in ("pictures", "demo-world"):
        subprocess.run([mkdata, step, data], check=True, stdout=subprocess.DEVNULL)
    os.makedirs(os.path.join(data, "font"), exist_ok=True)
    shutil.copyfile(FONT, os.path.join(data, "font", "0.ttf"))
    if mobs:
        mob_file = os.path.join(data, "level", "0M")
        with open(mob_file) as f:
            rest = f.read()
        # Map 0 is number 0 in the mob file: its records come first.
        with open(mob_file, "w") as f:
            f.write("".join(f"pnj({i % 11},0,{(i * 37) % 608},{(i * 53) % 448});\n" for i in range(mobs)))
            f.write(rest)
    return root


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The name in parentheses may hold spaces; the fields after it are fixed.
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime: fields 14 and 15 of stat(5)


def cpu_seconds(pid):
    """CPU time of all threads of process pid so far, in seconds, as finely as the kernel counts it."""
    total, read = 0, False
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])  # nanoseconds on the CPU
                    read = True
            except (FileNotFoundError, ProcessLookupError):
                pass  # the thread ended meanwhile
    except FileNotFoundError:
        pass
    if read:
        return total / 1e9
    return cpu_ticks(pid) / os.sysconf("SC_CLK_TCK")


def wakeups(pid):
    """Times the threads of process pid were put back on a CPU so far: the context switches
    of /proc/PID/task/*/status, voluntary (a sleep that ended) and not."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/status") as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                            total += int(line.split()[1])
            except (FileNotFoundError, ProcessLookupError):
                pass  # the thread ended meanwhile
    except FileNotFoundError:
        pass
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure(f"no VmRSS for process {pid}")


def measure(command, title, cwd, display, settle, sample, extra_env=None, keys=()):
    """(CPU %, X server CPU %, RSS in MiB, launch s, wake-ups a second) of a program once its window is up, `keys`
    pressed in it, and settled.

    CPU is per cent of one core; launch is from the start of the process until its window
    is mapped, polled every few milliseconds."""
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("SDL_VIDEODRIVER", None)
    env.update(extra_env or {})
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        def window():
            if proc.poll() is not None:
                raise Failure(f"{command[0]} ended with {proc.returncode}: "
                              f"{proc.stderr.read().decode(errors='replace')}")
            out = subprocess.run(["xdotool", "search", "--onlyvisible", *title], env=env,
                                 capture_output=True, text=True, timeout=DEADLINE).stdout.split()
            return out[0] if out else None
        win = wait_until(f"the window {' '.join(title)!r}", window, interval=0.002)
        launch = time.monotonic() - start
        if keys:
            subprocess.run(["xdotool", "key", "--window", win, *keys], env=env, check=True, timeout=DEADLINE)
        time.sleep(settle)  # start-up work is not idle work
        t0, c0, x0, w0 = time.monotonic(), cpu_seconds(proc.pid), cpu_seconds(display.proc.pid), wakeups(proc.pid)
        time.sleep(sample)
        t1, c1, x1, w1 = time.monotonic(), cpu_seconds(proc.pid), cpu_seconds(display.proc.pid), wakeups(proc.pid)
        rss = rss_kib(proc.pid) / 1024.0
        if proc.poll() is not None:
            raise Failure(f"{command[0]} ended during the sample")
        per_cent = 100.0 / (t1 - t0)
        return (c1 - c0) * per_cent, (x1 - x0) * per_cent, rss, launch, (w1 - w0) / (t1 - t0)
    finally:
        if proc.poll() is None:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="build folder (default: build)")
    parser.add_argument("--editor", action="append", default=[], metavar="LABEL=PATH",
                        help="an editor to measure (default: editor=BUILD/tirna-tools); repeatable")
    parser.add_argument("--runs", type=int, default=5, help="rounds, at least 5 (default 5)")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after the window appears")
    parser.add_argument("--sample", type=float, default=5.0, help="seconds of CPU sampled")
    parser.add_argument("--no-tiled", action="store_true", help="leave Tiled out even when it is installed")
    parser.add_argument("--mobs", type=int, default=0, metavar="N",
                        help="N more mobs on map 0, all in view (e.g. 20000, 2000000)")
    parser.add_argument("--keys", action="append", default=[], metavar="KEYS",
                        help="also measure every editor with these keys pressed (e.g. p, F1); repeatable")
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
            sys.exit(f"bench_idle: {path} is not built")

    software = {"SDL_RENDER_DRIVER": "software", "SDL_FRAMEBUFFER_ACCELERATION": "0"}
    # xdotool's search by name cannot read a title outside Latin-1, as Tiled's: its class then.
    editor_title = ("--name", "^Tirna Tools$")
    programs = [(label, [path], editor_title, None, ()) for label, path in editors]
    programs += [(f"{label} overview", [path], editor_title, None, ("Tab",)) for label, path in editors]
    programs += [(f"{label} [{keys}]", [path], editor_title, None, tuple(keys.split()))
                 for label, path in editors for keys in args.keys]
    programs += [("bare window", [bare], ("--name", "^Tirna bare window$"), None, ()),
                 ("bare sw", [bare], ("--name", "^Tirna bare window$"), software, ()),
                 ("loop only", [bare, "--loop-only"], ("--name", "^Tirna bare window$"), software, ())]
    world = default_world(mkdata, args.mobs)
    # The editor's renderer verdict (and Tiled's cache) kept beside the world, never in the
    # user's cache folder; the first start of a run finds none, the later ones find it.
    os.environ["XDG_CACHE_HOME"] = os.path.join(world, "cache")
    tirna = os.path.join(args.build, "tirna")
    tiled = None if args.no_tiled else shutil.which("tiled")
    scratch = [world]
    if tiled and os.access(tirna, os.X_OK):
        out = os.path.join(world, "tiled")
        tiled_data = os.path.join(world, "data")
        if args.mobs > TILED_MOBS_MAX:
            print(f"tiled opens the default world's map 0: {args.mobs} mobs are past the {TILED_MOBS_MAX} it is given")
            scratch.append(default_world(mkdata))
            tiled_data = os.path.join(scratch[-1], "data")
        subprocess.run([tirna, "export-tiled", "--data", tiled_data, out], check=True,
                       stdout=subprocess.DEVNULL)
        tmx = sorted(f for f in os.listdir(out) if f.endswith(".tmx"))[0]
        programs.append(("tiled", [tiled, "--new-instance", os.path.join(out, tmx)], ("--class", "^tiled$"),
                         {"QT_QPA_PLATFORM": "xcb"}, ()))
    results = {label: [] for label, *_ in programs}
    display = Display()
    try:
        for run in range(args.runs):
            for label, command, title, extra, keys in programs:
                cpu, xcpu, rss, launch, wakes = measure(command, title, world, display, args.settle, args.sample,
                                                        extra, keys)
                results[label].append((cpu, xcpu, rss, launch, wakes))
                print(f"run {run + 1}/{args.runs}  {label:<16} CPU {cpu:6.2f} %  X server {xcpu:5.2f} %  "
                      f"RSS {rss:6.1f} MiB  launch {launch:6.3f} s  wake-ups {wakes:6.1f}/s", flush=True)
    finally:
        display.close()
        for root in scratch:
            shutil.rmtree(root, ignore_errors=True)

    def med(label, i):
        return statistics.median(r[i] for r in results[label])

    bare_cpu, bare_rss = med("bare window", 0), med("bare window", 2)
    print(f"\nmedians of {args.runs} interleaved runs, {args.sample:g} s samples (CPU: all threads, % of one core), "
          f"{os.cpu_count()} cores, {args.mobs} mobs more on map 0")
    print(f"{'program':<16} {'CPU %':>7} {'X srv %':>8} {'RSS MiB':>8} {'launch s':>9} {'CPU / bare':>11} "
          f"{'RSS / bare':>11} {'launch / sw':>12} {'wakes/s':>8}" + (f" {'CPU / tiled':>12}" if "tiled" in results else ""))
    for label, *_ in programs:
        cpu, xcpu, rss, launch = (med(label, i) for i in range(4))
        line = (f"{label:<16} {cpu:7.2f} {xcpu:8.2f} {rss:8.1f} {launch:9.3f} "
                f"{cpu / bare_cpu if bare_cpu else float('nan'):11.2f} {rss / bare_rss:11.2f} "
                f"{launch / med('bare sw', 3):12.2f} {med(label, 4):8.1f}")
        if "tiled" in results:
            line += f" {cpu / med('tiled', 0) if med('tiled', 0) else float('nan'):12.2f}"
        print(line)
    print("goals for the editor on a machine without a GPU: CPU / bare and RSS / bare at most 0.5, "
          "CPU / tiled at most 0.5, X server at most 0.5 %, launch / sw at most 1.2, wake-ups at most 5 a second")


if __name__ == "__main__":
    try:
        main()
    except Failure as why:
        sys.exit(f"bench_idle: {why}")
