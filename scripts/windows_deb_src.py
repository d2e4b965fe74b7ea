#!/usr/bin/env python3
"""Prints the deb-src twins of the machine's enabled Debian apt entries.

Reads /etc/apt/sources.list, /etc/apt/sources.list.d/*.list and *.sources (deb822).
An entry counts as Debian's when its suite is the release's codename or one of its
-updates, -security, -backports suites (os-release's VERSION_CODENAME). Entries that
already have a deb-src twin are left out. Prints a deb822 file on stdout; nothing when
every twin is there.
"""
import glob
import os
import re
import sys

# Other roots for the tests
ROOT = os.environ.get("TIRNA_APT_ROOT", "/etc/apt")
OS_RELEASE = os.environ.get("TIRNA_OS_RELEASE", "/etc/os-release")


def codename():
    try:
        with open(OS_RELEASE, encoding="utf-8") as f:
            for line in f:
                if line.startswith("VERSION_CODENAME="):
                    return line.split("=", 1)[1].strip().strip('"')
    except OSError:
        pass
    return ""


def debian_suite(suite, name):
    return bool(name) and re.fullmatch(re.escape(name) + r"(-updates|-security|-backports)?", suite) is not None


def one_line_entries(path):
    """(type, options, uri, suite, components) of each line of a one-line list."""
    out = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            m = re.match(r"(deb|deb-src)\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)", line)
            if m:
                out.append((m.group(1), (m.group(2) or "").strip(), m.group(3), m.group(4), m.group(5).split()))
    return out


def deb822_stanzas(path):
    stanzas, cur, key = [], {}, None
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if not line.strip():
                if cur:
                    stanzas.append(cur)
                cur, key = {}, None
                continue
            if line[0] in " \t" and key:
                cur[key] += "\n" + line
                continue
            if ":" in line:
                key, value = line.split(":", 1)
                key = key.strip().lower()
                cur[key] = value.strip()
    if cur:
        stanzas.append(cur)
    return stanzas


def main():
    name = codename()
    have_src, wanted = set(), []  # (uri, suite) pairs; wanted: (uri, suites, components, signed_by)
    lists = [os.path.join(ROOT, "sources.list")] + sorted(glob.glob(os.path.join(ROOT, "sources.list.d", "*.list")))
    for path in lists:
        if not os.path.isfile(path):
            continue
        for kind, opts, uri, suite, comps in one_line_entries(path):
            if kind == "deb-src":
                have_src.add((uri.rstrip("/"), suite))
            elif debian_suite(suite, name):
                signed = re.search(r"signed-by=(\S+?)[\s\]]", opts + "]")
                wanted.append((uri, [suite], comps, signed.group(1) if signed else ""))
    for path in sorted(glob.glob(os.path.join(ROOT, "sources.list.d", "*.sources"))):
        for st in deb822_stanzas(path):
            if st.get("enabled", "yes").lower() == "no":
                continue
            types = st.get("types", "").split()
            uris = st.get("uris", "").split()
            suites = st.get("suites", "").split()
            comps = st.get("components", "").split()
            for uri in uris:
                for suite in suites:
                    if "deb-src" in types:
                        have_src.add((uri.rstrip("/"), suite))
                if "deb" in types:
                    mine = [s for s in suites if debian_suite(s, name)]
                    if mine:
                        wanted.append((uri, mine, comps, st.get("signed-by", "")))
    out = []
    for uri, suites, comps, signed in wanted:
        missing = [s for s in suites if (uri.rstrip("/"), s) not in have_src]
        if not missing:
            continue
        stanza = ["Types: deb-src", "URIs: " + uri, "Suites: " + " ".join(missing),
                  "Components: " + " ".join(comps)]
        if signed and "\n" not in signed:
            stanza.append("Signed-By: " + signed)
        out.append("\n".join(stanza))
    if out:
        sys.stdout.write("\n\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
