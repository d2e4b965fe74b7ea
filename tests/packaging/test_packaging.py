#!/usr/bin/env python3
"""The install and the Debian package, as a user and Debian's tools see them.

    tests/test_packaging.py --build BUILD_DIR --cmake CMAKE --cpack CPACK --mkdata TIRNA_MKDATA

1. `cmake --install` into a scratch DESTDIR: every file where GNUInstallDirs puts it, the
   menu entry through desktop-file-validate, the AppStream metadata through appstreamcli
   validate, each manual page through man -l, holding every option its program's --help
   lists; the installed programs' --version and the changelog's newest entry the
   project's one version; the installed `tirna check` on a world made from the installed
   pictures, and `tirna render` and `check` on a world with only its own tiles.
2. `cpack -G DEB` into a scratch folder: dpkg-deb -c lists the install, its dependencies
   came from the linked libraries, dpkg installs it into a root of its own and removes it
   without a trace, dpkg -x unpacks programs that run, and lintian finds no error.
A tool this needs that is not installed fails the test with its name (scripts/setup.sh
installs them all).
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

DEADLINE = 120  # seconds any one command may take


class Failure(Exception):
    pass


def run(args, env=None, cwd=None, status=0):
    try:
        done = subprocess.run(args, env=env, cwd=cwd, capture_output=True, text=True, timeout=DEADLINE)
    except FileNotFoundError:
        raise Failure(f"{args[0]} is not installed (scripts/setup.sh installs it)")
    if status is not None and done.returncode != status:
        raise Failure(f"{' '.join(map(str, args))}: status {done.returncode}, expected {status}\n"
                      f"{done.stdout[-3000:]}{done.stderr[-3000:]}")
    return done


def version_of(build):
    with open(os.path.join(build, "generated", "tirna_version.h")) as f:
        return re.search(r'TIRNA_TOOLS_VERSION "([^"]+)"', f.read()).group(1)


# Where the install puts its files, relative to the prefix.
INSTALLED = [
    "bin/tirna-tools", "bin/tirna",
    "share/tirna-tools/font/0.ttf", "share/tirna-tools/ico/ico.bmp", "share/tirna-tools/background/0.bmp",
    "share/tirna-tools/map/60/0.bmp", "share/tirna-tools/character/10/0.bmp",
    "share/applications/org.tirnatools.TirnaTools.desktop",
    "share/metainfo/org.tirnatools.TirnaTools.metainfo.xml",
    "share/icons/hicolor/32x32/apps/tirna-tools.png", "share/icons/hicolor/128x128/apps/tirna-tools.png",
    "share/man/man1/tirna-tools.1.gz", "share/man/man1/tirna.1.gz",
    "share/doc/tirna-tools/copyright", "share/doc/tirna-tools/changelog.gz",
]


def options_of(help_text):
    """The long options a --help lists: "--data", "--version", ..."""
    return sorted(set(re.findall(r"(?m)^\s+(?:-\w,)?(--[a-z][a-z-]*)", help_text)))


def check_programs(prefix, version, mkdata, scratch):
    """The programs under prefix run on their own: versions, help, a check of a world."""
    for name in ("tirna-tools", "tirna"):
        out = run([f"{prefix}/bin/{name}", "--version"]).stdout
        if out.strip() != f"{name} {version}":
            raise Failure(f"{name} --version: {out!r}, expected '{name} {version}'")
    # A world from the installed pictures and the demo world, as a user's.
    world = os.path.join(scratch, "world")
    shutil.rmtree(world, ignore_errors=True)
    shutil.copytree(f"{prefix}/share/tirna-tools", f"{world}/data")
    run([mkdata, "demo-world", f"{world}/data"])
    out = run([f"{prefix}/bin/tirna", "check"], cwd=world).stdout
    if not re.search(r"256 maps, \d+ non-empty tiles?, \d+ mobs?: 0 errors, 0 warnings", out):
        raise Failure(f"tirna check on the demo world with the installed pictures: {out!r}")
    # A world with only its own tiles: render draws the installed backgrounds and sprites
    # in their place, as the editor shows them, and says so; check reports what it lacks.
    shutil.rmtree(f"{world}/data/background")
    shutil.rmtree(f"{world}/data/character")
    done = run([f"{prefix}/bin/tirna", "render", "map.png", "--map", "0"], cwd=world)
    if "has no background/, character/ of its own" not in done.stderr:
        raise Failure(f"tirna render on a world with only its tiles: {done.stderr!r}")
    done = run([f"{prefix}/bin/tirna", "check"], cwd=world, status=None)
    if done.returncode == 0 or "bg-missing" not in done.stdout:
        raise Failure(f"tirna check on a world without backgrounds: status {done.returncode}, {done.stdout!r}")


def check_install(args, scratch, version):
    root = os.path.join(scratch, "destdir")
    prefix_in_root = "/opt/tirna"  # any prefix
    run([args.cmake, "--install", args.build, "--prefix", prefix_in_root], env=dict(os.environ, DESTDIR=root))
    prefix = root + prefix_in_root
    missing = [p for p in INSTALLED if not os.path.isfile(os.path.join(prefix, p))]
    if missing:
        raise Failure(f"not installed: {missing}")
    run(["desktop-file-validate", f"{prefix}/share/applications/org.tirnatools.TirnaTools.desktop"])
    run(["appstreamcli", "validate", "--no-net", f"{prefix}/share/metainfo/org.tirnatools.TirnaTools.metainfo.xml"])
    for name in ("tirna-tools", "tirna"):
        page = f"{prefix}/share/man/man1/{name}.1.gz"
        shown = run(["man", "-l", page], env=dict(os.environ, MANWIDTH="200", MAN_KEEP_FORMATTING="0")).stdout
        shown = re.sub(r".\x08", "", shown)  # overstrike bold and underline
        help_text = run([f"{prefix}/bin/{name}", "--help"]).stdout
        for option in options_of(help_text):
            if option not in shown:
                raise Failure(f"{name}(1) lacks {option}, which {name} --help lists")
        if f"{name} {version}" not in shown:
            raise Failure(f"{name}(1) does not name version {version}")
        with gzip.open(page, "rt") as f:
            source = f.read()
        if not source.startswith(".\\\""):
            raise Failure(f"{page} is not a manual page")
        # The editor's headings after its options are sections of their own, not
        # subsections of OPTIONS.
        for section in (['"WORLD SCRAMBLER"', '"EXIT STATUS"'] if name == "tirna-tools" else []):
            if f".SH {section}" not in source:
                raise Failure(f"{name}(1) has no section {section}")
    # The changelog's newest entry is the project's one version.
    with gzip.open(f"{prefix}/share/doc/tirna-tools/changelog.gz", "rt") as f:
        first = f.readline()
    if not first.startswith(f"tirna-tools ({version}) "):
        raise Failure(f"packaging/changelog's newest entry is {first.strip()!r}, not version {version}"
                      " (project(VERSION) in CMakeLists.txt)")
    check_programs(prefix, version, args.mkdata, scratch)


def check_install_and_remove(deb, fields, scratch):
    """dpkg installs the package into a root of its own and removes it, leaving nothing;
    each dependency names a package this Debian has (installed here, as the build links it)."""
    root = os.path.join(scratch, "root")
    for d in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"):
        os.makedirs(os.path.join(root, d))
    for f in ("status", "available"):
        open(os.path.join(root, "var/lib/dpkg", f), "w").close()
    # The scratch root holds no other package: its dependencies are looked for below.
    dpkg = ["dpkg", f"--root={root}", "--force-script-chrootless", "--force-not-root"]
    run(dpkg + ["--force-depends", "-i", deb])
    if not os.path.isfile(f"{root}/usr/bin/tirna-tools"):
        raise Failure("dpkg -i installed no /usr/bin/tirna-tools")
    run(dpkg + ["-r", "tirna-tools"])
    left = [os.path.relpath(os.path.join(d, n), root) for d, dirs, files in os.walk(root)
            for n in dirs + files if not os.path.relpath(os.path.join(d, n), root).startswith("var")]
    if left:
        raise Failure(f"dpkg -r left {left}")
    depends = re.search(r"(?m)^Depends: (.*)$", fields).group(1)
    for name in re.findall(r"(?:^|, )([a-z0-9][a-z0-9.+-]*)", depends):
        if run(["dpkg-query", "-W", "-f=${Status}", name], status=None).stdout != "install ok installed":
            raise Failure(f"the package depends on {name}, which this Debian does not have installed")


def check_package(args, scratch, version):
    out = os.path.join(scratch, "package")
    run([args.cpack, "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B", out])
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if len(debs) != 1:
        raise Failure(f"cpack made {debs}, expected one .deb")
    deb = os.path.join(out, debs[0])
    listing = run(["dpkg-deb", "-c", deb]).stdout
    for p in INSTALLED:
        if f"./usr/{p}" not in listing:
            raise Failure(f"the package lacks /usr/{p}:\n{listing}")
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Depends"]).stdout
    if f"Version: {version}" not in fields or "libsdl2-2.0-0" not in fields or "libsdl2-image" not in fields:
        raise Failure(f"the package's fields: {fields}")
    check_install_and_remove(deb, fields, scratch)
    unpacked = os.path.join(scratch, "unpacked")
    run(["dpkg", "-x", deb, unpacked])
    check_programs(f"{unpacked}/usr", version, args.mkdata, scratch)
    lintian = ["lintian", "--fail-on", "error"]
    if os.geteuid() == 0:
        lintian.append("--allow-root")
    run(lintian + [deb])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cpack", required=True)
    parser.add_argument("--mkdata", required=True)
    args = parser.parse_args()
    version = version_of(args.build)
    scratch = tempfile.mkdtemp(prefix="tirna-packaging-")
    try:
        check_install(args, scratch, version)
        check_package(args, scratch, version)
    except Failure as e:
        print(f"FAIL {e}", flush=True)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print("PASS the install and the package", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
