#!/usr/bin/env python3
"""End-to-end tests: the real tirna-tools in a private X server, used as a person would.

Each scenario starts the editor in a scratch working folder (fixture pictures of known
colours, or the default data drawn by tirna-mkdata), drives it with xdotool, and checks
what the user sees (screenshots) and what the editor saved (data/level/0 and 0M).

The scenarios are the @scenario functions of every scenarios_*.py module next to this file;
harness.py tells how to add one. CMake registers each as its own test, e2e.<name>:

    run_e2e.py --list                      the names, one a line
    run_e2e.py --exe build/tirna-tools --font FONT.ttf --shots build/e2e-shots \\
               --tool mkdata=build/tirna-mkdata [--tool NAME=PATH ...] [--scenario NAME ...] [-k TEXT]

Without --scenario (or -k) every scenario runs, one after another. Each gets its own X
server and scratch folders, whether run alone or with the others. The status is 0 when all
passed, 1 when one failed, and SKIPPED when every scenario asked for was skipped for want of
a --tool.
"""
import argparse
import glob
import importlib
import os
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from harness import SCENARIOS, Context, Skipped  # noqa: E402

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests, in CMakeLists.txt


def discover():
    """Imports every scenarios_*.py module, which registers its scenarios."""
    for path in sorted(glob.glob(os.path.join(HERE, "scenarios_*.py"))):
        importlib.import_module(os.path.splitext(os.path.basename(path))[0])
    return SCENARIOS


def tool(text):
    name, sep, path = text.partition("=")
    if not sep or not name or not path:
        raise argparse.ArgumentTypeError(f"expected NAME=PATH, got {text!r}")
    return name, path


def run(name, fn, args):
    """Runs one scenario; 'PASS', 'FAIL' or 'SKIP'."""
    ctx = Context(name, args.exe, args.font, args.shots, dict(args.tools))
    start = time.monotonic()
    try:
        fn(ctx)
        print(f"PASS {name} ({time.monotonic() - start:.1f} s)", flush=True)
        return "PASS"
    except Skipped as why:
        print(f"SKIP {name}: {why}", flush=True)
        return "SKIP"
    except Exception:
        print(f"FAIL {name}", flush=True)
        traceback.print_exc()
        return "FAIL"
    finally:
        ctx.close()


def main():
    parser = argparse.ArgumentParser(description="The end-to-end scenarios.")
    parser.add_argument("--list", action="store_true", help="print the scenario names and stop")
    parser.add_argument("--exe", help="the editor")
    parser.add_argument("--font", help="the panel font copied into each data folder")
    parser.add_argument("--shots", help="the folder for screenshots")
    parser.add_argument("--tool", dest="tools", action="append", type=tool, default=[], metavar="NAME=PATH",
                        help="another program a scenario uses, as ctx.tools[NAME]")
    parser.add_argument("--scenario", dest="names", action="append", default=[], metavar="NAME",
                        help="run this scenario (again for more); all of them by default")
    parser.add_argument("-k", dest="only", default="", help="run scenarios whose name holds this text")
    args = parser.parse_args()

    scenarios = discover()
    if args.list:
        for name in scenarios:
            print(name)
        return 0
    for option in ("exe", "font", "shots"):
        if getattr(args, option) is None:
            parser.error(f"--{option} is needed to run scenarios")
    unknown = [n for n in args.names if n not in scenarios]
    if unknown:
        parser.error(f"no scenario named {', '.join(unknown)}; --list shows them")

    chosen = [n for n in (args.names or scenarios) if args.only in n]
    results = [run(n, scenarios[n], args) for n in chosen]
    counts = {r: results.count(r) for r in ("PASS", "FAIL", "SKIP")}
    print(f"e2e: {counts['PASS']} passed, {counts['FAIL']} failed, {counts['SKIP']} skipped")
    if counts["FAIL"]:
        return 1
    return SKIPPED if results and counts["SKIP"] == len(results) else 0


if __name__ == "__main__":
    sys.exit(main())
