#!/usr/bin/env python3
"""The layers of the sources, and the includes that would cross them the wrong way.

Each layer is a set of files (by folder or name) and the layers it may include from. The
world store reads, checks and writes worlds without a window; the editor's shell, views
and tools sit above it; the Tiled formats, the data tool and the command-line checks use
the world store only (the checks the Tiled formats too); `tirna render` draws with the
shell; the program's entry may use everything. A project header
included from a layer it may not use is printed as file:line and fails the run.

    tests/check_layers.py [SOURCE_DIR]
"""
import fnmatch
import os
import re
import sys

# name, the files (globs relative to the source folder), the layers it may use besides itself
LAYERS = [
    ("platform", ["src/platform/*"], []),
    ("world",  ["src/memory.*", "src/prog_support.*", "src/world/*"], ["platform"]),
    ("tiled",  ["tiled/*"], ["platform", "world"]),
    ("mkdata", ["tools/mkdata/*"], ["platform", "world"]),
    ("checks", ["tirna/check*", "tirna/finding.*", "tirna/command.h", "tirna/tiled_commands.*"], ["platform", "world", "tiled"]),
    ("shell",  ["src/*", "src/*/*"], ["platform", "world"]),
    ("render", ["tirna/render.*"], ["platform", "world", "checks", "shell"]),
    ("tirna",  ["tirna/*"], ["platform", "world", "tiled", "checks", "shell", "render"]),
]
SOURCE = re.compile(r".*\.(h|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(path):
    for name, globs, _ in LAYERS:  # the first that matches: the narrower layers come first
        if any(fnmatch.fnmatch(path, g) and path.count("/") == g.count("/") for g in globs):
            return name
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    files = []
    for top in ("src", "tiled", "tirna", "tools/mkdata"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            files += [os.path.relpath(os.path.join(folder, n), root) for n in names if SOURCE.match(n)]
    # The sources include by name alone, so a name is one header: two would make its layer
    # (and the compiler's pick) a matter of include order.
    header_layer, header_path = {}, {}
    for f in files:
        if f.endswith(".h"):
            name = os.path.basename(f)
            if name in header_path:
                print(f"{f}: a header of this name is also {header_path[name]}")
                return 1
            header_layer[name], header_path[name] = layer_of(f), f
    allowed = {name: set(uses) | {name} for name, _, uses in LAYERS}
    crossings = 0
    for f in sorted(files):
        mine = layer_of(f)
        with open(os.path.join(root, f), encoding="utf-8") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m or os.path.basename(m.group(1)) not in header_layer:
                    continue
                theirs = header_layer[os.path.basename(m.group(1))]
                if theirs not in allowed[mine]:
                    print(f"{f}:{number}: the {mine} layer includes {m.group(1)} of the {theirs} layer")
                    crossings += 1
    print(f"{len(files)} files, {crossings} includes across layers the wrong way")
    return 1 if crossings else 0


if __name__ == "__main__":
    sys.exit(main())
