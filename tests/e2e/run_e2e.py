#!/usr/bin/env python3
"""End-to-end tests: the real tirna-tools in a private X server, used as a person would.

Each scenario starts the editor in a scratch working folder (fixture pictures of known
colours, or the default data drawn by tirna-mkdata), drives it with xdotool, and checks
what the user sees (screenshots) and what the editor saved (data/level/0 and 0M).
"""
import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import (DEADLINE, Display, Editor, Failure, make_fixture_data, map_file,  # noqa: E402
                     scratch, wait_until)

SCENARIOS = []


def scenario(fn):
    SCENARIOS.append(fn)
    return fn


class Context:
    def __init__(self, args, display):
        self.exe, self.mkdata = os.path.abspath(args.exe), os.path.abspath(args.mkdata)
        self.font, self.shots = args.font, os.path.abspath(args.shots)
        self.display = display
        self.folders = []

    def folder(self, fixture=True, level=None):
        """A scratch working folder with data/; level = (map text, mob text) or None."""
        root = scratch()
        self.folders.append(root)
        if fixture:
            make_fixture_data(root, self.font)
        else:
            subprocess.run([self.mkdata, "pictures", f"{root}/data"], check=True, capture_output=True)
            os.makedirs(f"{root}/data/font", exist_ok=True)
            shutil.copy(self.font, f"{root}/data/font/0.ttf")
            subprocess.run([self.mkdata, "demo-world", f"{root}/data"], check=True, capture_output=True)
        if level:
            os.makedirs(f"{root}/data/level", exist_ok=True)
            with open(f"{root}/data/level/0", "w") as f:
                f.write(level[0])
            with open(f"{root}/data/level/0M", "w") as f:
                f.write(level[1])
        return root

    def editor(self, root, args=()):
        return Editor(self.exe, self.display, root, args)

    def shot_path(self, name):
        os.makedirs(self.shots, exist_ok=True)
        return os.path.join(self.shots, name)

    def cleanup(self):
        for f in self.folders:
            shutil.rmtree(f, ignore_errors=True)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


#-----------------------------------------------------------------------------
# Start, window and end
#-----------------------------------------------------------------------------

@scenario
def window_is_titled_sized_centred_and_escape_ends_with_0(ctx):
    root = ctx.folder()
    ed = ctx.editor(root)
    try:
        ed.find_window()
        x, y, w, h = ed.geometry()
        want = ((ctx.display.width - 1000) // 2, (ctx.display.height - 600) // 2, 1000, 600)
        if (x, y, w, h) != want:
            raise Failure(f"window at {x},{y} size {w}x{h}, expected at {want[0]},{want[1]} size 1000x600")
        status = ed.quit()
        if status != 0:
            raise Failure(f"Escape ended the editor with status {status}, expected 0")
    finally:
        ed.kill()


@scenario
def an_argument_runs_the_scrambler_without_a_window(ctx):
    level = (map_file(bgs={0: 2}, tiles={(0, 3, 4): 7}), "pnj(1,0,10,20);\n")
    for args in (["x"], ["--help", "two"]):
        root = ctx.folder(level=level)
        before = {n: digest(f"{root}/data/level/{n}") for n in ("0", "0M")}
        env = dict(os.environ)
        env.pop("DISPLAY", None)  # no window can open: the run must not need one
        run = subprocess.run([ctx.exe, *args], cwd=root, env=env, capture_output=True, timeout=DEADLINE)
        if run.returncode != 0:
            raise Failure(f"scrambler {args}: status {run.returncode}, stderr {run.stderr!r}")
        lines = open(f"{root}/data/level/0.corrupt").read().split("\n")
        if len(lines) != 256 * 302 + 1:
            raise Failure(f"scrambler {args}: {len(lines) - 1} lines written, expected {256 * 302}")
        for n, d in before.items():
            if digest(f"{root}/data/level/{n}") != d:
                raise Failure(f"scrambler {args} changed data/level/{n}")


@scenario
def the_scrambler_without_a_level_folder_fails_with_1(ctx):
    root = ctx.folder()
    shutil.rmtree(f"{root}/data/level")
    run = subprocess.run([ctx.exe, "x"], cwd=root, capture_output=True, text=True, timeout=DEADLINE)
    if run.returncode != 1:
        raise Failure(f"status {run.returncode}, expected 1")
    if len(run.stderr.strip().splitlines()) != 1 or "0.corrupt" not in run.stderr:
        raise Failure(f"expected one line naming the file on stderr, got {run.stderr!r}")


#-----------------------------------------------------------------------------
# Runner
#-----------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--mkdata", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("-k", dest="only", default="", help="run scenarios whose name holds this text")
    args = parser.parse_args()

    display = Display()
    ctx = Context(args, display)
    passed = failed = 0
    try:
        for fn in SCENARIOS:
            if args.only not in fn.__name__:
                continue
            start = time.monotonic()
            try:
                fn(ctx)
                passed += 1
                print(f"PASS {fn.__name__} ({time.monotonic() - start:.1f} s)", flush=True)
            except Exception:
                failed += 1
                print(f"FAIL {fn.__name__}", flush=True)
                traceback.print_exc()
    finally:
        display.close()
        ctx.cleanup()
    print(f"e2e: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
