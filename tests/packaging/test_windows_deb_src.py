#!/usr/bin/env python3
"""The deb-src twins scripts/build-windows.sh adds: one per enabled Debian entry of the
machine's apt sources that has none, in both list formats; nothing else."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "windows_deb_src.py")

DEBIAN_822 = """Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
"""

CASES = [
    # name, {file: text}, wanted twins as (uri, suites, components) in order
    ("deb822 entry", {"sources.list.d/debian.sources": DEBIAN_822},
     [("http://mirror.example/debian", "bookworm bookworm-updates", "main contrib")]),
    ("deb822 with its deb-src already", {"sources.list.d/debian.sources": DEBIAN_822.replace("Types: deb", "Types: deb deb-src")}, []),
    ("disabled deb822 entry", {"sources.list.d/debian.sources": DEBIAN_822 + "Enabled: no\n"}, []),
    ("one-line list, options and a comment",
     {"sources.list": "# a comment\ndeb [arch=amd64 signed-by=/k.gpg] http://m.example/debian-security bookworm-security main\n"},
     [("http://m.example/debian-security", "bookworm-security", "main")]),
    ("one-line list with its twin", {"sources.list": "deb http://m.example/debian bookworm main\ndeb-src http://m.example/debian bookworm main\n"}, []),
    ("another vendor's suites are left alone",
     {"sources.list.d/node.sources": "Types: deb\nURIs: https://n.example/node\nSuites: nodistro\nComponents: main\n",
      "sources.list.d/cloud.list": "deb https://c.example/apt cloud-sdk-bookworm main\n"}, []),
    ("only the suites without a twin",
     {"sources.list": "deb-src http://mirror.example/debian bookworm main\n", "sources.list.d/debian.sources": DEBIAN_822},
     [("http://mirror.example/debian", "bookworm-updates", "main contrib")]),
    ("a disabled list file is not read", {"sources.list.d/old.list.disabled": "deb http://m.example/debian bookworm main\n"}, []),
]


def twins(text):
    out = []
    for stanza in filter(None, text.strip().split("\n\n")):
        fields = dict(line.split(": ", 1) for line in stanza.splitlines())
        assert fields["Types"] == "deb-src", stanza
        out.append((fields["URIs"], fields["Suites"], fields["Components"]))
    return out


class DebSrcTwins(unittest.TestCase):
    def test_cases(self):
        for name, files, wanted in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, "apt", "sources.list.d"))
                for rel, text in files.items():
                    with open(os.path.join(root, "apt", rel), "w", encoding="utf-8") as f:
                        f.write(text)
                with open(os.path.join(root, "os-release"), "w", encoding="utf-8") as f:
                    f.write('ID=debian\nVERSION_CODENAME=bookworm\n')
                env = dict(os.environ, TIRNA_APT_ROOT=os.path.join(root, "apt"),
                           TIRNA_OS_RELEASE=os.path.join(root, "os-release"))
                run = subprocess.run([sys.executable, SCRIPT], env=env, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(twins(run.stdout), wanted, f"{name}: got {run.stdout!r}")


if __name__ == "__main__":
    unittest.main()
