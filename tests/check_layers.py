#!/usr/bin/env python3
"""The floors of the sources, the includes that would reach up a floor, and the one way a
long file marks its sections.

Each layer is a set of files (by folder or name) and the layers it stands on; it may
include from those and, through them, from every layer below. The platform room holds
what differs between systems and includes nothing of the project. The world store reads,
checks and writes worlds without a window. The editor's shell stands on it floor by floor:
the views and the shell's own services (window, frame, boxes), the map view, panel and
brush of src/, the editing tools, the overview, and the program (prog, main) on top. The
Tiled formats, the data tool and the command-line checks use the world store only (the
checks and git's drivers the Tiled formats too); `tirna render` and `tirna diff` draw
with the shell; the tirna program may use everything.

The tests are held to the layer of their folder (tests/platform to the platform room,
tests/world to the world store, and so on); a shared header of tests/support stands as
low as what it includes, so a test of any floor may take one that takes nothing above
it. No header name stands twice anywhere, sources and tests together: the sources
and tests include by name alone, so a second header of one name would make the
compiler's pick, and its layer, a matter of include order.

A few sources of the shell's folders are parts of the program itself: they define PROG's
methods, or functions that take the PROG they act on, while their headers (which name PROG
only as a declared class) stay on their folder's floor for the units that call them. Those
sources are named one by one on the program's floor, above its header; a new one is a row
here, not an include that slips through.

An include that reaches up a floor is printed as file:line and fails the run.

A long file is cut into sections, each under a banner (a title between two rules of 79
columns), and its index, where its opening comment ends, is "// Index": a line
"//   Title" per banner, in the banners' order, the title as the banner has it, what the
section holds after a colon if the banner does not say (a line indented further goes on
the entry above). An index spelled another way ("Sections:", "Index:", "Index of this
file:", "[SECTION]" in a banner) is refused where it stands, and so is an index that does
not name the banners; a file with banners and no index is not asked for one.

    tests/check_layers.py [SOURCE_DIR]
"""
import fnmatch
import os
import re
import sys

# name, the files (globs relative to the source folder), the layers it stands on. Order
# matters only where globs overlap: the first that matches names a file's layer.
LAYERS = [
    # The parts of PROG: what PROG does, each kept in the shell folder of its topic.
    ("prog parts", ["src/shell/outside_changes.cpp", "src/shell/outside_merge.cpp",
                    "src/shell/partial_read_box.cpp", "src/shell/recovery_copy.cpp",
                    "src/editing/tools.cpp", "src/overview/overview.cpp"], ["prog"]),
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
    ("support", "world"), ("platform", "platform"), ("world", "world"), ("tiled", "tiled"), ("mkdata", "mkdata"),
    ("shell", "prog"), ("tirna", "tirna"), ("fuzz", "tirna"), ("bench", "tirna"),
]

SOURCE = re.compile(r".*\.(h|cpp|c)$")
BANNER = "//" + "-" * 77
INDEX = "// Index"
OTHER_INDEX = re.compile(r"^\s*//.*(\bSections:|\bIndex:|\bIndex of\b|\[SECTION\])")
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


def takes(root, header, header_path, seen=None):
    """The layers a shared test header takes: those of what it includes, through the
    shared headers it includes in turn."""
    seen = set() if seen is None else seen
    seen.add(header)
    layers = set()
    with open(os.path.join(root, header), encoding="utf-8") as text:
        for line in text:
            m = INCLUDE.match(line)
            path = header_path.get(os.path.basename(m.group(1))) if m else None
            if path is None or path in seen:
                continue
            if path.startswith("tests/support/"):
                layers |= takes(root, path, header_path, seen)
            elif layer_of(path):
                layers.add(layer_of(path))
    return layers


def section_faults(f, lines):
    """What is wrong with the section marks of `f` (its lines without their ends)."""
    faults = [f"{f}:{number}: a section index is spelled {INDEX!r}, a banner's title plain"
              for number, line in enumerate(lines, 1) if OTHER_INDEX.match(line)]
    banners = [lines[i + 1][3:] for i in range(len(lines) - 2)
               if lines[i] == BANNER and lines[i + 2] == BANNER and lines[i + 1].startswith("// ")]
    if INDEX not in lines:
        return faults
    at = lines.index(INDEX)
    entries = []
    for line in lines[at + 1:]:
        if line.startswith("//     ") and entries:
            entries[-1] += " " + line[2:].strip()
        elif line.startswith("//   ") and line[5:6] != " ":
            entries.append(line[5:])
        else:
            break
    for n in range(max(len(entries), len(banners))):
        entry = entries[n] if n < len(entries) else None
        banner = banners[n] if n < len(banners) else None
        if entry is None or banner is None or not (entry == banner or entry.startswith(banner + ":")):
            faults.append(f"{f}:{at + 1}: the index's entry {n + 1} is {entry!r}, the section there is {banner!r}")
            break
    return faults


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
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8") as text:
            for told in section_faults(f, text.read().splitlines()):
                print(told)
                faults += 1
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
                path = header_path[os.path.basename(m.group(1))]
                if path.startswith("tests/support/") and not f.startswith("tests/support/"):
                    above = takes(root, path, header_path) - allowed[mine]
                    if not above:
                        continue
                    theirs = sorted(above)[0]
                else:
                    theirs = layer_of(path)
                if theirs is None or theirs in allowed[mine]:
                    continue
                print(f"{f}:{number}: the {mine} layer includes {m.group(1)} of the {theirs} layer")
                faults += 1
    print(f"{len(files)} files, {faults} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
