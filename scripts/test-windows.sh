#!/usr/bin/env bash
# The Windows build under wine, headless, against the Linux build:
#   scripts/test-windows.sh [--no-build]
# Builds both (scripts/build-windows.sh --keep-going, and the Linux build folder
# TIRNA_LINUX_BUILD, default build), then runs under wine (its prefix in the cache folder,
# no display: SDL's offscreen driver and software renderer):
#   - every unit test program the Windows build has;
#   - --version of the programs; the data tool's pictures, byte for byte as the Linux
#     tool's, and its demo world, equal once line ends are set aside;
#   - tirna check (text and JSON, and the status), render (a map and the world),
#     export-tiled and import-tiled on the default world and on worlds of edge cases, each
#     compared with the Linux build's: pictures and the export byte for byte, level files
#     equal once line ends are set aside, check's text once CR LF is read as LF;
#   - kills during the scrambler's save and during import-tiled's pair save: the level
#     files whole, old or new, one save's, and a journal left finished by the editor's start;
#   - the zip, unpacked into a fresh folder: tirna --version and tirna check there, the
#     editor started there.
# A part whose program did not compile is listed as not built. The status is 1 when a
# run or a comparison failed, or, with TIRNA_WINDOWS_REQUIRE_ALL=1, when a part was not built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${TIRNA_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tirna-tools/windows}"
win="${TIRNA_WINDOWS_BUILD:-$root/build-windows}"
linux="${TIRNA_LINUX_BUILD:-$root/build}"
jobs="${TIRNA_WINDOWS_JOBS:-$(nproc)}"
[ "$jobs" -gt 8 ] && jobs=8
wine="${TIRNA_WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}"
[ -x "$wine" ] || { echo "wine64 is missing: run scripts/setup.sh" >&2; exit 1; }

if [ "${1:-}" != "--no-build" ]; then
  bash "$root/scripts/build-windows.sh" --keep-going
  [ -f "$linux/CMakeCache.txt" ] || cmake -S "$root" -B "$linux" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux" --parallel "$jobs" --target tirna tirna-mkdata tirna-tools >/dev/null
fi

# wine without a display, its programs as headless as the Linux tests
export WINEPREFIX="${WINEPREFIX:-$cache/wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY WINEPATH
export SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy
mkdir -p "$WINEPREFIX"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=()
not_built=()
passed=0
pass() { passed=$((passed + 1)); echo "   ok    $1"; }
fail() { failures+=("$1"); echo "   FAIL  $1${2:+: $2}"; }
have() { [ -f "$win/$1.exe" ] || { not_built+=("$1"); return 1; }; }
# A Windows program of the build folder, whose DLLs stand beside it.
run_win() { local exe="$1"; shift; timeout 300 "$wine" "$win/$exe.exe" "$@"; }
# Text with CR LF line ends read as LF.
lf() { sed 's/\r$//' "$@"; }
# Two folders' files, byte for byte (the names and every file's bytes).
same_tree() { diff -r "$1" "$2" >/dev/null; }
# Two level folders equal once line ends are set aside.
same_levels() {
  local f
  for f in 0 0M; do
    [ -f "$1/$f" ] || [ -f "$2/$f" ] || continue
    [ -f "$1/$f" ] && [ -f "$2/$f" ] || return 1
    cmp -s <(lf "$1/$f") <(lf "$2/$f") || return 1
  done
}

echo "== unit tests under wine"
# Every unit test program of the Windows build, each in a scratch folder of its own, up to
# $jobs at once. A case that fails is a failure unless scripts/windows-known-failures.txt
# names it (then it is counted apart); a named case that passes is told, so its line goes.
known="$(sed -n 's/^\([A-Za-z0-9_]*\.[A-Za-z0-9_]*\)\s.*/\1/p' "$root/scripts/windows-known-failures.txt" | sort -u)"
unit_one() {  # exe: its log in $scratch/unit/<name>/log
  local t; t="$(basename "$1" .exe)"
  mkdir -p "$scratch/unit/$t"
  (cd "$scratch/unit/$t" && timeout 600 "$wine" "$1" > log 2>&1; echo "$?" > status)
}
export -f unit_one; export scratch wine
t_unit=$(date +%s)
find "$win" -maxdepth 1 -name 'test_*.exe' -print0 | sort -z | xargs -0 -r -P "$jobs" -I{} bash -c 'unit_one "$1"' _ {}
unit_ran=0; unit_known=0
for log in "$scratch"/unit/*/log; do
  [ -f "$log" ] || continue
  t="$(basename "$(dirname "$log")")"
  ran="$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | tail -n 1)"
  failed="$(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_]*\.[A-Za-z0-9_/]*\) (.*/\1/p' "$log" | sort -u)"
  unexpected="$(comm -23 <(printf '%s\n' "$failed" | sed '/^$/d') <(printf '%s\n' "$known"))"
  n_known=$(( $(printf '%s\n' "$failed" | sed '/^$/d' | wc -l) - $(printf '%s\n' "$unexpected" | sed '/^$/d' | wc -l) ))
  unit_ran=$((unit_ran + ${ran:-0})); unit_known=$((unit_known + n_known))
  if [ -z "$ran" ]; then
    fail "$t" "it ran no tests (status $(cat "$(dirname "$log")/status")): $(tail -n 2 "$log" | tr '\n' ' ')"
  elif [ -n "$unexpected" ]; then
    fail "$t" "$(echo "$unexpected" | tr '\n' ' ')"
  else
    if [ "$n_known" -gt 0 ]; then pass "$t: $ran cases, $n_known known to fail under wine"; else pass "$t: $ran cases"; fi
  fi
  for k in $known; do
    grep -q "^\[       OK \] $k " "$log" && echo "   note  $k passes now: its line in scripts/windows-known-failures.txt can go"
  done
done
echo "   unit tests under wine: $unit_ran cases ran, $unit_known of them known to fail, in $(( $(date +%s) - t_unit )) s"

echo "== the programs"
for p in tirna-tools tirna tirna-mkdata; do have "$p" || continue; done
for p in tirna-tools tirna; do
  [ -f "$win/$p.exe" ] || continue
  if [ "$(run_win "$p" --version | lf)" = "$("$linux/$p" --version)" ]; then
    pass "$p --version"
  else
    fail "$p --version"
  fi
done

# The worlds: the default world (the data tool's pictures and demo world) and worlds of
# edge cases made from it.
w="$scratch/worlds"
mkdir -p "$w"
"$linux/tirna-mkdata" pictures "$w/demo" >/dev/null
mkdir -p "$w/demo/font" && cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$w/demo/font/0.ttf"
"$linux/tirna-mkdata" demo-world "$w/demo" >/dev/null
if [ -f "$win/tirna-mkdata.exe" ]; then
  echo "== the data tool"
  (cd "$scratch" && run_win tirna-mkdata pictures win-pictures >/dev/null && run_win tirna-mkdata demo-world win-pictures >/dev/null) || true
  "$linux/tirna-mkdata" pictures "$scratch/linux-pictures" >/dev/null
  if diff -r -x level "$scratch/linux-pictures" "$scratch/win-pictures" >/dev/null; then
    pass "tirna-mkdata pictures: byte for byte"
  else
    fail "tirna-mkdata pictures: byte for byte"
  fi
  if same_levels "$w/demo/level" "$scratch/win-pictures/level"; then
    pass "tirna-mkdata demo-world: the same world"
  else
    fail "tirna-mkdata demo-world: the same world"
  fi
fi

# Level files written by the Windows build end their lines with CR LF.
# Every line of a file ends in CR LF (an empty file has none to end).
crlf_lines() { python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); sys.exit(0 if d.count(b"\r\n") == d.count(b"\n") else 1)' "$1"; }
# The level files the Windows build wrote into $1 (those that are not still $2's) in CR LF.
written_in_crlf() {
  local f
  for f in 0 0M; do
    [ -f "$1/$f" ] || continue
    cmp -s "$1/$f" "$2/$f" 2>/dev/null || crlf_lines "$1/$f" || return 1
  done
}
if [ -f "$win/tirna-mkdata.exe" ] && [ -f "$scratch/win-pictures/level/0" ]; then
  if crlf_lines "$scratch/win-pictures/level/0" && crlf_lines "$scratch/win-pictures/level/0M"; then
    pass "level files written on Windows: CR LF"
  else
    fail "level files written on Windows: CR LF" "a line ends with LF alone"
  fi
fi

if [ -f "$win/tirna-tools.exe" ]; then
  echo "== the editor's scrambler"
  # Any argument: no window, 256 random maps in the map file's form in data/level/0.corrupt,
  # which the Linux build reads as a whole world.
  mkdir -p "$scratch/scramble/data/level"
  if (cd "$scratch/scramble" && run_win tirna-tools scramble >/dev/null 2>&1) &&
     "$linux/tirna" check --data "$w/demo" --map-file "$scratch/scramble/data/level/0.corrupt" \
                   --mob-file "$w/demo/level/0M" > "$scratch/scramble/check" 2>&1; then
    pass "tirna-tools scramble: a whole world, read by the Linux build"
  else
    fail "tirna-tools scramble" "$(tail -n 2 "$scratch/scramble/check" 2>/dev/null | tr '\n' ' ')"
  fi
fi

if [ -f "$win/tirna-tools.exe" ]; then
  # A kill during the save leaves the map file whole, old or new: the scrambler saves
  # through the editor's own map file writer, killed at points spread over a run (the
  # first one's length measured), each time over the demo world's map file.
  k="$scratch/kill"
  mkdir -p "$k/data/level"
  cp "$w/demo/level/0" "$k/data/level/0.corrupt"
  t0=$(date +%s%N)
  (cd "$k" && run_win tirna-tools scramble >/dev/null 2>&1) || true
  run_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  whole=1
  kept_old=0
  for percent in 50 70 80 85 90 93 96 98 100 105; do
    cp "$w/demo/level/0" "$k/data/level/0.corrupt"
    at=$(( run_ms * percent / 100 ))
    { (cd "$k" && timeout -s KILL "$(printf '%d.%03d' $((at / 1000)) $((at % 1000)))" \
                 "$wine" "$win/tirna-tools.exe" scramble >/dev/null 2>&1) || true; } 2>/dev/null
    if cmp -s "$w/demo/level/0" "$k/data/level/0.corrupt"; then kept_old=$((kept_old + 1)); fi
    if ! cmp -s "$w/demo/level/0" "$k/data/level/0.corrupt" &&
       ! "$linux/tirna" check --data "$w/demo" --map-file "$k/data/level/0.corrupt" --mob-file "$w/demo/level/0M" >/dev/null 2>&1; then
      whole=0
      fail "killed at ${percent}% of a scramble (${run_ms} ms)" "the map file is neither the old one nor a whole world"
    fi
  done
  [ "$whole" = 1 ] && pass "the map file whole, old or new, after 10 kills during the scrambler's save ($kept_old old)"
fi

python3 - "$w" <<'PY'
import os, shutil, sys
w = sys.argv[1]
demo = os.path.join(w, "demo")
def world(name, edit):
    d = os.path.join(w, name)
    shutil.copytree(demo, d)
    edit(os.path.join(d, "level"))
def odd_values(level):
    # values outside the pictures' ranges, and a mob partly off its map
    with open(os.path.join(level, "0"), newline="") as f:
        lines = f.read().split("\n")
    lines[0], lines[1], lines[2] = "99", "61", "-1"
    lines[302 * 17 + 5] = "2147483647"
    with open(os.path.join(level, "0"), "w", newline="") as f:
        f.write("\n".join(lines))
    with open(os.path.join(level, "0M"), "a", newline="") as f:
        f.write("pnj(11,0,-40,-40);\npnj(-1,255,700,500);\n")
def crlf(level):
    for name in ("0", "0M"):
        p = os.path.join(level, name)
        with open(p, "rb") as f:
            data = f.read()
        with open(p, "wb") as f:
            f.write(data.replace(b"\n", b"\r\n"))
def short(level):
    # a map file cut in the middle of a map, a mob line cut
    p = os.path.join(level, "0")
    with open(p, "rb") as f:
        data = f.read()
    with open(p, "wb") as f:
        f.write(data[: len(data) // 3 + 1])
    with open(os.path.join(level, "0M"), "ab") as f:
        f.write(b"pnj(3,4,")
def empty(level):
    shutil.rmtree(level)
world("odd-values", odd_values)
world("crlf", crlf)
world("short", short)
world("empty", empty)
PY

if [ -f "$win/tirna.exe" ]; then
  echo "== tirna check, render, export-tiled, import-tiled against the Linux build"
  for name in demo odd-values crlf short empty; do
    # Each side in a folder of its own, on the same relative names, so their texts and
    # the export's references name the same paths.
    for side in L W; do rm -rf "$scratch/$side" && mkdir -p "$scratch/$side" && cp -r "$w/$name" "$scratch/$side/data"; done
    tool() {  # L|W args...
      local side="$1"; shift
      if [ "$side" = L ]; then (cd "$scratch/L" && "$linux/tirna" "$@"); else (cd "$scratch/W" && run_win tirna "$@"); fi
    }
    both() {  # what args...: runs both sides, outputs in $scratch/{L,W}/out, statuses in s_l, s_w
      s_l=0; s_w=0
      tool L "$@" > "$scratch/L/out" 2>&1 || s_l=$?
      tool W "$@" > "$scratch/W/out" 2>&1 || s_w=$?
    }
    for format in text json; do
      both check --format "$format"
      if [ "$s_l" = "$s_w" ] && cmp -s "$scratch/L/out" <(lf "$scratch/W/out"); then
        pass "$name: check --format $format (status $s_l)"
      else
        fail "$name: check --format $format" "status $s_l / $s_w; $(diff "$scratch/L/out" <(lf "$scratch/W/out") | head -4 | tr '\n' ' ')"
      fi
    done
    for what in "--map 0" "--world --labels" "--map 17 --tileset opaque --plain"; do
      # shellcheck disable=SC2086
      both render $what out.png
      if [ "$s_l" = "$s_w" ] && { [ "$s_l" != 0 ] || cmp -s "$scratch/L/out.png" "$scratch/W/out.png"; }; then
        pass "$name: render $what (status $s_l)"
      else
        fail "$name: render $what" "status $s_l / $s_w"
      fi
      rm -f "$scratch/L/out.png" "$scratch/W/out.png"
    done
    both export-tiled tiled
    if [ "$s_l" = "$s_w" ] && { [ "$s_l" != 0 ] || same_tree "$scratch/L/tiled" "$scratch/W/tiled"; }; then
      pass "$name: export-tiled (status $s_l)"
    else
      fail "$name: export-tiled" "status $s_l / $s_w; $(diff -rq "$scratch/L/tiled" "$scratch/W/tiled" 2>&1 | head -3 | tr '\n' ' ')"
    fi
    if [ "$s_l" = 0 ] && [ "$s_w" = 0 ]; then
      # A second export into the first, untouched: the same again.
      both export-tiled tiled
      # The old export gone whole, not left beside the new one.
      left="$(cd "$scratch/W" && ls -A | grep -v -x -e data -e tiled -e out || true)"
      if [ "$s_l" = "$s_w" ] && same_tree "$scratch/L/tiled" "$scratch/W/tiled" && [ -z "$left" ]; then
        pass "$name: export-tiled again into its own export (status $s_l)"
      else
        fail "$name: export-tiled again into its own export" "status $s_l / $s_w${left:+, left beside it: $left}: $(tail -c 300 "$scratch/W/out" | tr '\n' ' ')"
      fi
      # The same export (byte for byte, above) read back by each build into its world,
      # which the Windows build saves in CR LF through the editor's own pair save.
      both import-tiled tiled/world.world
      if [ "$s_l" = "$s_w" ] && same_levels "$scratch/L/data/level" "$scratch/W/data/level" &&
         written_in_crlf "$scratch/W/data/level" "$w/$name/level"; then
        pass "$name: import-tiled (status $s_l)"
      else
        fail "$name: import-tiled" "status $s_l / $s_w"
      fi
    fi
  done
  rm -rf "$scratch/L" "$scratch/W"
fi

if [ -f "$win/tirna.exe" ]; then
  echo "== a kill of the pair save"
  # import-tiled writes both level files through the pair save. Killed at points spread
  # over a run (the first one's length measured), each time over the same old pair, each
  # file is left whole, old or new (line ends aside), and the two are one save's, or the
  # map file is the new one with the save's journal beside it: the half-done pair the
  # editor's next start finishes. The Linux build reads what is left as it reads either.
  p="$scratch/pair"
  mkdir -p "$p" && cp -r "$w/demo" "$p/data"
  (cd "$p" && "$linux/tirna" export-tiled tiled >/dev/null 2>&1)
  mkdir -p "$p/old" "$p/new"
  cp "$w/odd-values/level/0" "$w/odd-values/level/0M" "$p/old/"
  reset_pair() { rm -rf "$p/data/level" && mkdir -p "$p/data/level" && cp "$p/old/0" "$p/old/0M" "$p/data/level/"; }
  reset_pair
  (cd "$p" && "$linux/tirna" import-tiled tiled/world.world >/dev/null 2>&1) || true
  cp "$p/data/level/0" "$p/data/level/0M" "$p/new/"
  reset_pair
  t0=$(date +%s%N)
  (cd "$p" && run_win tirna import-tiled tiled/world.world >/dev/null 2>&1) || true
  run_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  if same_levels "$p/data/level" "$p/new"; then
    pass "import-tiled into a world: the new pair"
  else
    fail "import-tiled into a world: the new pair"
  fi
  side() {  # file: old|new|torn, line ends aside
    if cmp -s <(lf "$p/data/level/$1") <(lf "$p/old/$1"); then echo old
    elif cmp -s <(lf "$p/data/level/$1") <(lf "$p/new/$1"); then echo new
    else echo torn; fi
  }
  # The Linux build's tirna check of the old and of the new pair: its status on either.
  reset_pair; s_old=0; (cd "$p" && "$linux/tirna" check >/dev/null 2>&1) || s_old=$?
  cp "$p/new/0" "$p/new/0M" "$p/data/level/"; s_new=0; (cd "$p" && "$linux/tirna" check >/dev/null 2>&1) || s_new=$?
  # A journal left: the Windows editor's next start finishes a half-done pair (the map file
  # the new one: the mob file's temporary file renamed over the old one) or keeps the old
  # pair (the save's files kept as a copy), removes the journal, and then runs.
  finish_pair() {  # percent, the pair it leaves: new/new or old/old
    rm -f "$p/debug.txt"
    (cd "$p" && exec "$wine" "$win/tirna-tools.exe" >/dev/null 2>&1) &
    local editor=$! up=0
    for _ in $(seq 300); do  # at most 30 s
      if grep -q '^frames:' "$p/debug.txt" 2>/dev/null; then up=1; break; fi
      kill -0 "$editor" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$editor" 2>/dev/null || true
    wait "$editor" 2>/dev/null || true
    if [ "$up" != 1 ] || [ "$(side 0)/$(side 0M)" != "$2" ] || ls "$p/data/level" | grep -q -F '0.pair-'; then
      whole=0; fail "the editor's start after a pair save killed at $1%" "map $(side 0), mob $(side 0M): $(tail -n 2 "$p/debug.txt" 2>/dev/null | tr '\n' ' ')"
    else
      seen="$seen(start: $2)"
    fi
  }
  whole=1
  seen=""
  for percent in 80 88 92 94 96 97 98 99 100 101 102 104 108; do
    reset_pair
    at=$(( run_ms * percent / 100 ))
    { (cd "$p" && timeout -s KILL "$(printf '%d.%03d' $((at / 1000)) $((at % 1000)))" \
                 "$wine" "$win/tirna.exe" import-tiled tiled/world.world >/dev/null 2>&1) || true; } 2>/dev/null
    m="$(side 0)"; b="$(side 0M)"
    journal="$(ls "$p/data/level" | grep -F '0.pair-' || true)"
    seen="$seen $m/$b${journal:+/journal}"
    if [ "$m" = torn ] || [ "$b" = torn ]; then
      whole=0; fail "pair save killed at ${percent}% of an import (${run_ms} ms)" "map $m, mob $b"
    elif [ "$m" != "$b" ] && ! { [ "$m" = new ] && [ -n "$journal" ]; }; then
      whole=0; fail "pair save killed at ${percent}% of an import (${run_ms} ms)" "map $m, mob $b and no journal"
    else
      s=0; (cd "$p" && "$linux/tirna" check >/dev/null 2>&1) || s=$?
      if [ "$m" = "$b" ] && [ "$s" != "$(eval echo "\$s_$m")" ]; then
        whole=0; fail "pair save killed at ${percent}% of an import" "tirna check of the Linux build: status $s"
      fi
      if [ -n "$journal" ]; then finish_pair "$percent" "$m/$m"; fi
    fi
  done
  [ "$whole" = 1 ] && pass "both level files whole and one save's after 13 kills during a ${run_ms} ms import (map/mob:$seen)"
fi

version="$(sed -n 's/^project(tirna_tools VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
zip="$win/tirna-tools-$version-windows-x64.zip"
if [ -f "$zip" ]; then
  echo "== the zip, unpacked into a fresh folder"
  mkdir -p "$scratch/unpacked"
  python3 -m zipfile -e "$zip" "$scratch/unpacked"
  here="$scratch/unpacked/tirna-tools-$version-windows-x64"
  if (cd "$here" && timeout 300 "$wine" ./tirna.exe --version | grep -q "$version"); then
    pass "zip: tirna --version"
  else
    fail "zip: tirna --version"
  fi
  # Started where it was unpacked, tirna check finds the zip's data/ and says what the
  # Linux build says of the same folder.
  s_w=0; s_l=0
  (cd "$here" && timeout 300 "$wine" ./tirna.exe check > "$scratch/zip-check-win" 2>&1) || s_w=$?
  (cd "$here" && "$linux/tirna" check > "$scratch/zip-check-linux" 2>&1) || s_l=$?
  if [ "$s_w" = "$s_l" ] && cmp -s <(lf "$scratch/zip-check-win") "$scratch/zip-check-linux"; then
    pass "zip: tirna check (status $s_w)"
  else
    fail "zip: tirna check" "status $s_w / $s_l: $(head -3 "$scratch/zip-check-win" | tr '\n' ' ')"
  fi
  # The editor, started there with no argument, opens its window on the zip's data/ and
  # keeps running: its log says how it draws frames once the window is up.
  rm -f "$here/debug.txt"
  (cd "$here" && exec "$wine" ./tirna-tools.exe >/dev/null 2>&1) &
  editor=$!
  up=0
  for _ in $(seq 300); do  # at most 30 s
    if grep -q '^frames:' "$here/debug.txt" 2>/dev/null; then up=1; break; fi
    kill -0 "$editor" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$up" = 1 ] && kill -0 "$editor" 2>/dev/null; then
    pass "zip: the editor opens its window and runs"
  else
    fail "zip: the editor opens its window and runs" "$(tail -n 3 "$here/debug.txt" 2>/dev/null | tr '\n' ' ')"
  fi
  kill -KILL "$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
  [ -d "$here/data/level" ] && pass "zip: data/ with its level/ folder" || fail "zip: data/ with its level/ folder"
else
  not_built+=("the zip")
fi

echo "== windows: $passed passed, ${#failures[@]} failed"
[ ${#not_built[@]} -eq 0 ] || echo "   not built: ${not_built[*]}"
for f in "${failures[@]}"; do echo "   failed: $f"; done
[ ${#failures[@]} -eq 0 ] || exit 1
if [ ${#not_built[@]} -gt 0 ] && [ "${TIRNA_WINDOWS_REQUIRE_ALL:-0}" = 1 ]; then exit 1; fi
exit 0
