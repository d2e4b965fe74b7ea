#!/usr/bin/env python3
"""Idle cost of the editor next to a bare SDL window: CPU of all threads and resident memory.

Each program runs alone in one private Xvfb, in turn, round after round, so that both see
the same machine load: the editor (tirna-tools) on the default world (the pictures and
demo world of tirna-mkdata, the DejaVu font), and tirna-bare-window, which opens a window
of the editor's size with the editor's first-choice renderer flags and paces its frames the
same way (clear, present, 16 ms pause) with nothing drawn. Once a window is up and has
settled, the script reads the process's utime + stime (all threads) from /proc/PID/stat
over the sample interval, then VmRSS from /proc/PID/status, and ends the program. Each
editor is measured twice: in its map view as it starts, and with the world overview open
(Tab pressed once its window is up, so the sample holds only idle frames of the overview).

    scripts/bench_idle.py [--build build] [--editor LABEL=PATH ...] [--keys KEYS ...] [--runs 5]

Another build of the editor (the one before a change, say) is compared in the same run
with a second --editor; --keys (xdotool key names: "p" for the tile palette, "F1" for
the help) measures each editor once more with those keys pressed once its window is up,
so that the idle cost of an open overlay stands beside the plain one. The medians of every program are printed, with the ratios to the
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


def default_world(mkdata):
    """A working folder holding data/ as the editor's default world."""
    root = tempfile.mkdtemp(prefix="tirna-idle-")
    data = os.path.join(root, "data")
    for step in ("pictures", "demo-world"):
        subprocess.run([mkdata, step, data], check=True, stdout=subprocess.DEVNULL)
    os.makedirs(os.path.join(data, "font"), exist_ok=True)
    shutil.copyfile(FONT, os.path.join(data, "font", "0.ttf"))
    return root


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        # The name in parentheses may hold spaces; the fields after it are fixed.
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime: fields 14 and 15 of stat(5)


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise Failure(f"no VmRSS for process {pid}")


def measure(exe, title, cwd, display, settle, sample, keys=()):
    """(CPU per cent of one core, RSS in MiB) of exe once its window is up, `keys` pressed
    in it, and settled."""
    env = dict(os.environ, DISPLAY=display.name)
    env.pop("SDL_VIDEODRIVER", None)
    proc = subprocess.Popen([exe], cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        def window():
            if proc.poll() is not None:
                raise Failure(f"{exe} ended with {proc.returncode}: {proc.stderr.read().decode(errors='replace')}")
            out = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env,
                                 capture_output=True, text=True, timeout=DEADLINE).stdout.split()
            return out[0] if out else None
        win = wait_until(f"the window {title!r}", window)
        if keys:
            subprocess.run(["xdotool", "key", "--window", win, *keys], env=env, check=True, timeout=DEADLINE)
        time.sleep(settle)  # start-up work is not idle work
        tck = os.sysconf("SC_CLK_TCK")
        t0, c0 = time.monotonic(), cpu_ticks(proc.pid)
        time.sleep(sample)
        t1, c1 = time.monotonic(), cpu_ticks(proc.pid)
        rss = rss_kib(proc.pid) / 1024.0
        if proc.poll() is not None:
            raise Failure(f"{exe} ended during the sample")
        return 100.0 * (c1 - c0) / tck / (t1 - t0), rss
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
    parser.add_argument("--keys", action="append", default=[], metavar="KEYS",
                        help="also measure every editor with these keys pressed (e.g. p, F1); repeatable")
    parser.add_argument("--runs", type=int, default=5, help="rounds, at least 5 (default 5)")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after the window appears")
    parser.add_argument("--sample", type=float, default=5.0, help="seconds of CPU sampled")
    args = parser.parse_args()
    if args.runs < 5:
        parser.error("--runs: medians of at least 5 runs")

    editors = []
    for e in args.editor or [f"editor={os.path.join(args.build, 'tirna-tools')}"]:
        label, sep, path = e.partition("=")
        if not sep:
            parser.error(f"--editor: expected LABEL=PATH, got {e!r}")
        editors.append((label, os.path.abspath(path)))
    # Absolute: the programs run in the world's folder.
    bare = os.path.abspath(os.path.join(args.build, "tirna-bare-window"))
    mkdata = os.path.abspath(os.path.join(args.build, "tirna-mkdata"))
    for _, path in editors + [("", bare), ("", mkdata)]:
        if not os.access(path, os.X_OK):
            sys.exit(f"bench_idle: {path} is not built")

    programs = [(label, path, "Tirna Tools", ()) for label, path in editors]
    programs += [(f"{label} overview", path, "Tirna Tools", ("Tab",)) for label, path in editors]
    programs += [(f"{label} [{keys}]", path, "Tirna Tools", tuple(keys.split())) for label, path in editors
                 for keys in args.keys]
    programs += [("bare window", bare, "Tirna bare window", ())]
    results = {label: [] for label, _, _, _ in programs}
    world = default_world(mkdata)
    display = Display()
    try:
        for run in range(args.runs):
            for label, path, title, keys in programs:
                cpu, rss = measure(path, title, world, display, args.settle, args.sample, keys)
                results[label].append((cpu, rss))
                print(f"run {run + 1}/{args.runs}  {label:<16} CPU {cpu:6.1f} %  RSS {rss:6.1f} MiB", flush=True)
    finally:
        display.close()
        shutil.rmtree(world, ignore_errors=True)

    bare_cpu = statistics.median(c for c, _ in results["bare window"])
    bare_rss = statistics.median(r for _, r in results["bare window"])
    print(f"\nmedians of {args.runs} interleaved runs, {args.sample:.0f} s samples (CPU: all threads, % of one core)")
    print(f"{'program':<16} {'CPU %':>7} {'RSS MiB':>8} {'CPU / bare':>11} {'RSS / bare':>11}")
    for label, _, _, _ in programs:
        cpu = statistics.median(c for c, _ in results[label])
        rss = statistics.median(r for _, r in results[label])
        print(f"{label:<16} {cpu:7.1f} {rss:8.1f} {cpu / bare_cpu if bare_cpu else float('nan'):11.2f} "
              f"{rss / bare_rss:11.2f}")
    print("goal for the editor on a machine without a GPU: both ratios at most 0.5")


if __name__ == "__main__":
    try:
        main()
    except Failure as why:
        sys.exit(f"bench_idle: {why}")
