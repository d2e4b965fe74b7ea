#!/usr/bin/env python3
"""The floors of the sources, and the includes that would reach up a floor.

Each layer is a set of files (by folder or name) and the layers it stands on; it may
include from those and, through them, from every layer below. The platform room holds
what differs between systems and includes nothing of the project. The world store reads,
checks and writes worlds without a window. The editor's shell stands on it floor by floor:
the views and the shell's own services (window, frame, boxes), the map view, panel and
brush of src/, the editing tools, the overview, and the program (prog, main) on top. The
Tiled formats, the data tool and the command-line checks use the world store only (the
checks and git's drivers the Tiled formats too); `tirna render` and `tirna diff` draw
with the shell; the tirna program may use everything.

The tests are held to the layer of their folder (tests/world to the world store, and so
on), and no header name stands twice anywhere, sources and tests together: the sources
and tests include by name alone, so a second header of one name would make the
compiler's pick, and its layer, a matter of include order.

An include that reaches up a floor is printed as file:line and fails the run, unless
REACHES_UP names it: those are today's, printed on every run until they are mended.

    tests/check_layers.py [SOURCE_DIR]
"""
import fnmatch
import os
import re
import sys

# name, the files (globs relative to the source folder), the layers it stands on. Order
# matters only where globs overlap: the first that matches names a file's layer.
LAYERS = [
    ("platform", ["src/platform/*"], []),
    ("world",    ["src/memory.*", "src/prog_support.*", "src/world/*"], ["platform"]),
    ("tiled",    ["tiled/*"], ["world"]),
    ("mkdata",   ["tools/mkdata/*"], ["world"]),
    ("checks",   ["tirna/check*", "tirna/finding.*", "tirna/command.h", "tirna/tiled_commands.*",
                  "tirna/git_commands.*"], ["tiled"]),
    ("view",     ["src/view/*"], ["world"]),
    ("shell",    ["src/shell/*"], ["world"]),
    ("src",      ["src/map.*", "src/hud.*", "src/editor.*", "src/editor_mob.*"], ["view", "shell"]),
    ("editing",  ["src/editing/*"], ["src"]),
    ("overview", ["src/overview/*"], ["editing"]),
    ("prog",     ["src/prog.*", "src/main.*"], ["overview"]),
    ("render",   ["tirna/render.*", "tirna/diff_command.*"], ["checks", "prog"]),
    ("tirna",    ["tirna/*"], ["render"]),
]

# The test folders and the layer each is held to; support/ is shared, so it takes the
# world store at most.
TEST_LAYERS = [
    ("support", "world"), ("world", "world"), ("tiled", "tiled"), ("mkdata", "mkdata"),
    ("shell", "prog"), ("tirna", "tirna"), ("fuzz", "tirna"), ("bench", "tirna"),
]

# Today's includes that reach up a floor, as (file, header): each is told on every run. A
# shell unit takes prog.h for PROG's methods (the shell/ units that are parts of PROG), for
# PRGDATA, or for a constant; recovery_copy and outside_merge reach the editor and tools.
REACHES_UP = {
    ("src/editing/overlay_help.cpp", "prog.h"),
    ("src/editing/tools.cpp", "prog.h"),
    ("src/editor.cpp", "prog.h"),
    ("src/editor_mob.cpp", "prog.h"),
    ("src/hud.cpp", "prog.h"),
    ("src/map.cpp", "prog.h"),
    ("src/overview/overview.cpp", "prog.h"),
    ("src/shell/message_box.cpp", "prog.h"),
    ("src/shell/outside_changes.cpp", "prog.h"),
    ("src/shell/outside_merge.cpp", "editor.h"),
    ("src/shell/outside_merge.cpp", "prog.h"),
    ("src/shell/partial_read_box.cpp", "prog.h"),
    ("src/shell/recovery_copy.cpp", "editor.h"),
    ("src/shell/recovery_copy.cpp", "prog.h"),
    ("src/shell/recovery_copy.cpp", "tools.h"),
    ("src/shell/renderer_cache.cpp", "prog.h"),
    ("src/shell/renderer_choice.cpp", "prog.h"),
    ("src/shell/world_folder.cpp", "prog.h"),
}

SOURCE = re.compile(r".*\.(h|cpp|c)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TOPS = ("src", "tiled", "tirna", "tools/mkdata", "tests")


def layer_of(path):
    """The layer of a source or test file, or None for a file no layer names."""
    parts = path.split("/")
    if parts[0] == "tests":
        folder = parts[1] if len(parts) > 2 else None
        return dict(TEST_LAYERS).get(folder)
    for name, globs, _ in LAYERS:
        if any(fnmatch.fnmatch(path, g) and path.count("/") == g.count("/") for g in globs):
            return name
    return None


def below(name, stands_on):
    """The layers `name` may include from: itself and every layer under it."""
    seen, todo = {name}, list(stands_on[name])
    while todo:
        n = todo.pop()
        if n not in seen:
            seen.add(n)
            todo += stands_on[n]
    return seen


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = []
    for top in TOPS:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            files += [os.path.relpath(os.path.join(folder, n), root).replace(os.sep, "/")
                      for n in sorted(names) if SOURCE.match(n)]
    faults = 0
    header_path = {}
    for f in files:
        if f.endswith(".h"):
            name = os.path.basename(f)
            if name in header_path:
                print(f"{f}: a header of this name is also {header_path[name]}")
                faults += 1
            else:
                header_path[name] = f
    stands_on = {name: uses for name, _, uses in LAYERS}
    allowed = {name: below(name, stands_on) for name in stands_on}
    known, told_known = 0, set()
    for f in files:
        mine = layer_of(f)
        if mine is None:
            if not f.startswith("tests/") or f.count("/") > 1:
                print(f"{f}: no layer names this file: give it a row in tests/check_layers.py")
                faults += 1
            continue
        with open(os.path.join(root, f), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m or os.path.basename(m.group(1)) not in header_path:
                    continue
                theirs = layer_of(header_path[os.path.basename(m.group(1))])
                if theirs is None or theirs in allowed[mine]:
                    continue
                told = f"{f}:{number}: the {mine} layer includes {m.group(1)} of the {theirs} layer"
                if (f, os.path.basename(m.group(1))) in REACHES_UP:
                    print(f"{told} (known, to be mended)")
                    known += 1
                    told_known.add((f, os.path.basename(m.group(1))))
                else:
                    print(told)
                    faults += 1
    for f, header in sorted(REACHES_UP - told_known):
        if f in files:
            print(f"{f}: REACHES_UP names its include of {header}, which is gone: take the row out")
    print(f"{len(files)} files, {faults} faults, {known} known includes that reach up a floor")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
