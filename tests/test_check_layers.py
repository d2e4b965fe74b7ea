#!/usr/bin/env python3
"""check_layers.py on small trees: a tree whose includes all go down a floor, and whose
long files mark their sections one way, passes; each way of reaching up a floor, of giving
two headers one name, or of marking sections another way is refused by name.

    tests/test_check_layers.py
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

RULE = "//" + "-" * 77


def banner(title):
    return f"{RULE}\n// {title}\n{RULE}\n"


# A file cut into sections as the sources are: its index names each banner, the one with
# a colon as it stands, the others with what they hold, one of them on two lines.
SECTIONED = ("// atomic_file — the checked writer.\n//\n// Index\n//   Where the bytes go: LINKS, temp names\n"
             "//   Opening: the temporary file beside the target,\n//     never through a link\n"
             "//   Finishing: sync, rename\n"
             '#include "atomic_file.h"\n#include "files.h"\n\n'
             + banner("Where the bytes go") + "\n" + banner("Opening") + "\n"
             + banner("Finishing: sync, rename"))

# One file or two on every floor, each including the floor below it; prog.cpp takes
# everything, as the program does, and so does recovery_copy.cpp, a part of PROG.
TREE = {
    "src/platform/files.h": "#pragma once\n#include <string>\n",
    "src/platform/files_posix.cpp": '#include "files.h"\n',
    "src/memory.h": '#pragma once\n#include "atomic_file.h"\n',
    "src/world/atomic_file.h": '#pragma once\n#include "files.h"\n',
    "src/world/atomic_file.cpp": SECTIONED,
    "src/view/mob_index.h": '#pragma once\n#include "memory.h"\n',
    "src/shell/frame_wait.h": '#pragma once\n#include "memory.h"\n',
    "src/shell/frame_wait.cpp": '#include "frame_wait.h"\n#include "files.h"\n',
    "src/map.h": '#pragma once\n#include "mob_index.h"\n#include "frame_wait.h"\n',
    "src/editing/tools.h": '#pragma once\n#include "map.h"\n',
    "src/overview/overview.h": '#pragma once\n#include "tools.h"\n',
    "src/shell/recovery_copy.h": '#pragma once\n#include "frame_wait.h"\n',
    "src/shell/recovery_copy.cpp": '#include "recovery_copy.h"\n#include "prog.h"\n#include "tools.h"\n',  # a part of PROG
    "src/prog.h": '#pragma once\n#include "frame_wait.h"\n#include "recovery_copy.h"\n',
    "src/prog.cpp": "".join(f'#include "{h}"\n' for h in
                            ("prog.h", "overview.h", "tools.h", "map.h", "mob_index.h", "memory.h", "files.h")),
    "tiled/tiled_layout.h": '#pragma once\n#include "memory.h"\n',
    "tirna/check.h": '#pragma once\n#include "tiled_layout.h"\n',
    "tirna/render.cpp": '#include "check.h"\n#include "prog.h"\n',
    "tests/support/support.h": "#pragma once\n",
    "tests/world/test_memory.cpp": '#include "memory.h"\n#include "support.h"\n',
    "tests/shell/shell_fixture.h": '#pragma once\n#include "prog.h"\n',
    "tests/shell/test_map.cpp": '#include "map.h"\n#include "shell_fixture.h"\n',
    "tests/test_new.cpp": '#include "prog.h"\n',  # a new test not yet in its folder
}

# name, files added to the tree (or replacing its own), whether the check passes, and a
# line its output must hold.
CASES = [
    ("every include goes down a floor, every index names its banners", {}, True, "0 faults"),
    ("a shell unit takes the program's header",
     {"src/shell/frame_wait.cpp": '#include "frame_wait.h"\n#include "prog.h"\n'}, False,
     "src/shell/frame_wait.cpp:2: the shell layer includes prog.h of the prog layer"),
    ("a shell unit takes a tool",
     {"src/shell/frame_wait.h": '#pragma once\n#include "tools.h"\n'}, False,
     "src/shell/frame_wait.h:2: the shell layer includes tools.h of the editing layer"),
    ("the map view takes the overview",
     {"src/map.h": '#pragma once\n#include "overview.h"\n'}, False,
     "src/map.h:2: the src layer includes overview.h of the overview layer"),
    ("the tools' header takes the overview",
     {"src/editing/tools.h": '#pragma once\n#include "map.h"\n#include "overview.h"\n'}, False,
     "src/editing/tools.h:3: the editing layer includes overview.h of the overview layer"),
    ("a view takes the shell beside it",
     {"src/view/mob_index.h": '#pragma once\n#include "frame_wait.h"\n'}, False,
     "src/view/mob_index.h:2: the view layer includes frame_wait.h of the shell layer"),
    ("the world store takes a view",
     {"src/world/atomic_file.cpp": '#include "mob_index.h"\n'}, False,
     "src/world/atomic_file.cpp:1: the world layer includes mob_index.h of the view layer"),
    ("the platform room takes the world store",
     {"src/platform/files_posix.cpp": '#include "files.h"\n#include "atomic_file.h"\n'}, False,
     "src/platform/files_posix.cpp:2: the platform layer includes atomic_file.h of the world layer"),
    ("the Tiled formats take the shell",
     {"tiled/tiled_layout.h": '#pragma once\n#include "map.h"\n'}, False,
     "tiled/tiled_layout.h:2: the tiled layer includes map.h of the src layer"),
    ("a test header of a source header's name",
     {"tests/shell/map.h": "#pragma once\n"}, False,
     "tests/shell/map.h: a header of this name is also src/map.h"),
    ("two test headers of one name",
     {"tests/world/fixture.h": "#pragma once\n", "tests/shell/fixture.h": "#pragma once\n"}, False,
     "tests/world/fixture.h: a header of this name is also tests/shell/fixture.h"),
    ("a world test takes the shell",
     {"tests/world/test_memory.cpp": '#include "memory.h"\n#include "shell_fixture.h"\n'}, False,
     "tests/world/test_memory.cpp:2: the world layer includes shell_fixture.h of the prog layer"),
    ("a shared test header takes the shell",
     {"tests/support/support.h": '#pragma once\n#include "map.h"\n'}, False,
     "tests/support/support.h:2: the world layer includes map.h of the src layer"),
    ("an index spelled as a list of sections",
     {"tests/support/support.h": "// support — helpers.\n//\n// Sections:\n//   Scratch\n#pragma once\n" + banner("Scratch")},
     False, "tests/support/support.h:3: a section index is spelled '// Index'"),
    ("an index that says what it is of",
     {"tirna/check.h": "// check\n//\n// Index of this file:\n// - Scratch\n#pragma once\n" + banner("Scratch")},
     False, "tirna/check.h:3: a section index is spelled '// Index'"),
    ("a banner marked as a section",
     {"src/map.h": '#pragma once\n#include "mob_index.h"\n' + banner("[SECTION] Drawing")},
     False, "src/map.h:4: a section index is spelled '// Index'"),
    ("an index that misses a banner",
     {"src/world/atomic_file.cpp": SECTIONED.replace("//   Opening: the temporary file beside the target,\n//     never through a link\n", "")},
     False, "src/world/atomic_file.cpp:3: the index's entry 2 is 'Finishing: sync, rename', the section there is 'Opening'"),
    ("an index that names a section no banner has",
     {"src/world/atomic_file.cpp": SECTIONED.replace(banner("Finishing: sync, rename"), "")},
     False, "src/world/atomic_file.cpp:3: the index's entry 3 is 'Finishing: sync, rename', the section there is None"),
    ("a folder no row names",
     {"src/sound/mixer.cpp": '#include "memory.h"\n'}, False,
     "src/sound/mixer.cpp: no layer names this file"),
    ("a part of PROG's header takes the program's header",
     {"src/shell/recovery_copy.h": '#pragma once\n#include "prog.h"\n'}, False,
     "src/shell/recovery_copy.h:2: the shell layer includes prog.h of the prog layer"),
    ("a unit beside a part of PROG takes the program's header",
     {"src/editing/overlay_help.cpp": '#include "tools.h"\n#include "prog.h"\n'}, False,
     "src/editing/overlay_help.cpp:2: the editing layer includes prog.h of the prog layer"),
]


class CheckLayers(unittest.TestCase):
    def test_trees(self):
        for name, files, passes, line in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, text in {**TREE, **files}.items():
                    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                        f.write(text)
                run = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, timeout=60)
                self.assertEqual(run.returncode == 0, passes, f"status {run.returncode}:\n{run.stdout}{run.stderr}")
                self.assertIn(line, run.stdout, f"wanted the line {line!r} in:\n{run.stdout}{run.stderr}")


if __name__ == "__main__":
    unittest.main()
