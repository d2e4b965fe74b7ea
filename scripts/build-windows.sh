#!/usr/bin/env bash
# The Windows build of Tirna Tools, cross-compiled on Debian 12 with MinGW-w64:
#   scripts/build-windows.sh          libraries (cached), the programs, the unit tests, the zip
#   scripts/build-windows.sh --deps   only the libraries
#   scripts/build-windows.sh --keep-going
#                                     each program and unit test alone: what compiles is
#                                     built, what does not is listed (status 0 unless a
#                                     program or the default data did not build)
# The libraries come from Debian's own source packages (apt-get source), built with the
# same toolchain (cmake/toolchain-mingw-w64.cmake) into a prefix in the cache folder
# TIRNA_WINDOWS_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/tirna-tools/windows), outside
# the checkout. Each package keeps a stamp of its version, its recipe and the stamps of
# what it is built on, so a later run reuses it and a new version rebuilds it and what
# stands on it. Nothing prebuilt is downloaded. A deb-src twin of each enabled Debian
# entry of the machine's apt sources that has none is added first (then apt-get update).
# The build folder is TIRNA_WINDOWS_BUILD (default build-windows); the zip
# tirna-tools-<version>-windows-x64.zip is written into it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TIRNA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tirna-tools/windows}"
build="${TIRNA_WINDOWS_BUILD:-$root/build-windows}"
jobs="${TIRNA_WINDOWS_JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8
triple=x86_64-w64-mingw32
toolchain="$root/cmake/toolchain-mingw-w64.cmake"
prefix="$cache/prefix"
deps_only=0
keep_going=0
for arg in "$@"; do
  case "$arg" in
    --deps) deps_only=1 ;;
    --keep-going) keep_going=1 ;;
    *) echo "usage: $0 [--deps | --keep-going]" >&2; exit 2 ;;
  esac
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export TIRNA_WINDOWS_PREFIX="$prefix"
mkdir -p "$cache/src" "$cache/stamps" "$prefix"

log() { echo "== $*"; }

#------------------------------------------------------------------------------
# Source packages: deb-src lines, versions, apt-get source
#------------------------------------------------------------------------------
deb_src_file=/etc/apt/sources.list.d/tirna-tools-deb-src.sources
apt_updated=0
ensure_deb_src() {
  local twins
  twins="$(python3 "$root/scripts/windows_deb_src.py")"
  if [ -n "$twins" ]; then
    log "adding deb-src twins of the apt sources ($deb_src_file)"
    if [ -s "$deb_src_file" ]; then
      printf '\n%s\n' "$twins" | $sudo tee -a "$deb_src_file" >/dev/null
    else
      printf '%s\n' "$twins" | $sudo tee "$deb_src_file" >/dev/null
    fi
    $sudo apt-get update -q
    apt_updated=1
  fi
}

# The newest version of a source package that apt knows.
src_version() {
  local best="" v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best="$v"; fi
  done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
  if [ -z "$best" ] && [ "$apt_updated" -eq 0 ]; then
    # deb-src lines that apt has not read yet
    $sudo apt-get update -q >&2
    apt_updated=1
    src_version "$1"
    return
  fi
  [ -n "$best" ] || { echo "no source package $1 in the apt sources" >&2; return 1; }
  echo "$best"
}

# Unpacks package $1 at version $2 (patches applied) and prints its folder.
fetch() {
  local dir="$cache/src/$1_${2//:/%}"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -q --only-source "$1=$2" > fetch.log 2>&1) || { cat "$dir/fetch.log" >&2; return 1; }
    touch "$dir/.unpacked"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

#------------------------------------------------------------------------------
# The recipes: one per package, cmake with the toolchain file into the prefix
#------------------------------------------------------------------------------
cmake_package() {  # SRC BUILD [cmake options...]
  local src="$1" bld="$2"; shift 2
  cmake -S "$src" -B "$bld" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DTIRNA_WINDOWS_PREFIX="$prefix" "$@" > "$bld/log" 2>&1 &&
  cmake --build "$bld" --parallel "$jobs" >> "$bld/log" 2>&1 &&
  cmake --install "$bld" >> "$bld/log" 2>&1 || { tail -n 40 "$bld/log" >&2; echo "see $bld/log" >&2; return 1; }
}

build_zlib() {
  # zlib's own CMake build: libzlib.dll, its import library and the static library. The
  # DLL's version resource (win32/) is not in Debian's source: a bare one stands in.
  if [ ! -f "$1/win32/zlib1.rc" ]; then
    mkdir -p "$1/win32"
    printf '1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\nEND\n' > "$1/win32/zlib1.rc"
  fi
  cmake_package "$1" "$2"
}
build_libpng1.6() {
  cmake_package "$1" "$2" -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
}
build_freetype() {
  cmake_package "$1" "$2" -DBUILD_SHARED_LIBS=ON -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
                -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_libsdl2() {
  # Video, the renderers and events: what the editor and tirna render use.
  cmake_package "$1" "$2" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_AUDIO=OFF \
                -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
                -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
}
build_libsdl2-image() {
  # PNG (through libpng, as on Linux, so the pictures come out the same) and BMP only.
  local off=""
  for f in AVIF GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do off+=" -DSDL2IMAGE_$f=OFF"; done
  # shellcheck disable=SC2086
  cmake_package "$1" "$2" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
                -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF -DSDL2IMAGE_PNG=ON \
                -DSDL2IMAGE_BMP=ON $off
}
build_libsdl2-ttf() {
  cmake_package "$1" "$2" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
}
build_pugixml() { cmake_package "$1" "$2" -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF; }
build_googletest() { cmake_package "$1" "$2" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON; }
build_cli11() {
  cmake_package "$1" "$2" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF
}
build_nlohmann-json3() { cmake_package "$1" "$2" -DJSON_BuildTests=OFF -DJSON_Install=ON; }

# package: the packages it is built on
declare -A deps_of=(
  [zlib]="" [libpng1.6]="zlib" [freetype]="" [libsdl2]=""
  [libsdl2-image]="libsdl2 libpng1.6" [libsdl2-ttf]="libsdl2 freetype"
  [pugixml]="" [googletest]="" [cli11]="" [nlohmann-json3]=""
)
order=(zlib libpng1.6 freetype libsdl2 libsdl2-image libsdl2-ttf pugixml googletest cli11 nlohmann-json3)

declare -A key_of=()
build_package() {
  local pkg="$1" version key stamp src bld t0 dep
  version="$(src_version "$pkg")"
  key="$pkg $version $(declare -f "build_$pkg" cmake_package | sha1sum | cut -c1-12) $(sha1sum < "$toolchain" | cut -c1-12)"
  for dep in ${deps_of[$pkg]}; do key+=" [${key_of[$dep]}]"; done
  key_of[$pkg]="$key"
  stamp="$cache/stamps/$pkg"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    echo "   $pkg $version: cached"
    return
  fi
  t0=$(date +%s)
  src="$(fetch "$pkg" "$version")"
  bld="$cache/build/$pkg"
  rm -rf "$bld" && mkdir -p "$bld"
  "build_$pkg" "$src" "$bld"
  printf '%s\n' "$key" > "$stamp"
  echo "   $pkg $version: built in $(( $(date +%s) - t0 )) s"
}

for tool in "$triple-gcc-posix" "$triple-g++-posix" cmake python3 dpkg-source; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

t_start=$(date +%s)
log "libraries for Windows in $prefix"
ensure_deb_src
for pkg in "${order[@]}"; do build_package "$pkg"; done
echo "   libraries: $(( $(date +%s) - t_start )) s"
[ "$deps_only" -eq 1 ] && exit 0

#------------------------------------------------------------------------------
# The programs, the unit tests and the zip
#------------------------------------------------------------------------------
# The DLLs a program loads, found by its imports, recursively, in the prefix and in the
# toolchain's runtime folders; the system's own DLLs are left out.
dll_dirs=("$prefix/bin" "/usr/$triple/lib" /usr/lib/gcc/"$triple"/*-posix)
runtime_dlls() {
  local -A seen=()
  local queue=("$@") file name dir
  while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"; queue=("${queue[@]:1}")
    while read -r name; do
      for dir in "${dll_dirs[@]}"; do
        if [ -f "$dir/$name" ] && [ -z "${seen[$name]:-}" ]; then
          seen[$name]="$dir/$name"; queue+=("$dir/$name"); break
        fi
      done
    done < <("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done
  for name in "${!seen[@]}"; do echo "${seen[$name]}"; done | sort
}

programs=(tirna-tools tirna tirna-mkdata)
version="$(sed -n 's/^project(tirna_tools VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
t_prog=$(date +%s)
log "the programs and unit tests in $build"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DTIRNA_WINDOWS_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTIRNA_BENCH=OFF -DTIRNA_MAKE_DATA=ON -DTIRNA_DATA_DIR="$build/data" \
      -DTIRNA_FONT="$font" >/dev/null
# The DLLs beside the programs, so the build folder runs as it is, as the zip does: the
# default pictures are drawn by the Windows data tool, under wine, while building.
for dll in "$prefix"/bin/*.dll $(runtime_dlls "$prefix"/bin/*.dll) "/usr/$triple/lib/libwinpthread-1.dll"; do
  cp -u "$dll" "$build/"
done
export WINEPREFIX="${WINEPREFIX:-$cache/wine}" WINEDEBUG="${WINEDEBUG:--all}"
if [ "$keep_going" -eq 0 ]; then
  cmake --build "$build" --parallel "$jobs"
else
  # Each program and test alone, so one that does not compile leaves the others built.
  # All that builds, in parallel; then each target alone, which finds what did not.
  cmake --build "$build" --parallel "$jobs" -- -k > "$build/all.log" 2>&1 || true
  failed=()
  targets=("${programs[@]}" $(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(test_[a-z_0-9]*\)$/\1/p'))
  for t in "${targets[@]}" default-data; do
    cmake --build "$build" --parallel "$jobs" --target "$t" > "$build/$t.log" 2>&1 || failed+=("$t")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "   did not compile (the first errors of each; logs in $build/<target>.log):"
    for t in "${failed[@]}"; do
      echo "   - $t"; grep -m 3 -E 'error' "$build/$t.log" | sed 's/^/       /'
    done
  fi
  # The programs compile: one that stops is a failure, a unit test not yet.
  for t in "${failed[@]}"; do
    case " ${programs[*]} default-data " in *" $t "*) echo "$t did not build" >&2; exit 1 ;; esac
  done
fi
echo "   programs: $(( $(date +%s) - t_prog )) s"

# The zip: the programs, their DLLs and the default data in one folder, which runs from
# wherever it is unpacked (the editor and tirna look for data/ in the working folder).
name="tirna-tools-$version-windows-x64"
zip="$build/$name.zip"
missing=()
for p in "${programs[@]}"; do [ -f "$build/$p.exe" ] || missing+=("$p.exe"); done
if [ ${#missing[@]} -gt 0 ] || [ ! -d "$build/data" ]; then
  echo "   no zip: ${missing[*]:-data/} not built"
  rm -f "$zip"
  [ "$keep_going" -eq 1 ] && exit 0
  exit 1
fi
stage="$build/zip/$name"
rm -rf "$build/zip" "$zip" && mkdir -p "$stage"
for p in "${programs[@]}"; do "$triple-strip" -o "$stage/$p.exe" "$build/$p.exe"; done
for dll in $(runtime_dlls "$stage"/*.exe); do cp "$dll" "$stage/"; done
cp -r "$build/data" "$stage/data"
python3 - "$zip" "$build/zip" "$name" <<'PY'
import os, sys, zipfile
zip_path, top, name = sys.argv[1:]
with zipfile.ZipFile(zip_path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for folder, dirs, files in os.walk(os.path.join(top, name)):
        dirs.sort()
        z.write(folder, os.path.relpath(folder, top))  # its entry, so an empty one is kept
        for f in sorted(files):
            path = os.path.join(folder, f)
            z.write(path, os.path.relpath(path, top))
PY
log "$zip ($(( $(stat -c %s "$zip") / 1024 )) KiB)"
echo "   in all: $(( $(date +%s) - t_start )) s"
