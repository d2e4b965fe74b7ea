#!/usr/bin/env bash
# Runs each level-file fuzzer (the readers', the checker's) for SECONDS seconds, and the two of
# the Tiled import's reader (a TMX and a JSON map) for half as long each, so that all of them
# together take about what three took before; each on a scratch copy of its seeds, so the
# committed seed folders stay as they are. Fails when a fuzzer finds a crash, a leak or a
# hang; the input that did it is kept in BUILD_DIR/fuzz-artifacts.
#
#   tests/fuzz/run_fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
seconds="$2"
seeds="$(cd "$(dirname "$0")" && pwd)/seeds"
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 40 KB covers the first maps of a map file and the turns between them, and crosses the
# readers' 16 KB chunks twice.
max_len=40000

status=0
for entry in maps:1 mobs:1 check:1 tiled_tmx:2 tiled_json:2; do
  name="${entry%%:*}"
  share="${entry##*:}"  # the fuzzer runs for SECONDS / share
  run_seconds=$(( seconds / share > 0 ? seconds / share : 1 ))
  exe="$build/fuzz_$name"
  if [ ! -x "$exe" ]; then
    echo "$exe is missing: configure with -DTIRNA_FUZZ=ON and build first" >&2
    exit 1
  fi
  corpus="$work/$name"
  mkdir -p "$corpus"
  cp "$seeds/$name"/* "$corpus"/
  echo "== fuzz_$name, ${run_seconds} s"
  if ! ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
       UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
       "$exe" -max_total_time="$run_seconds" -max_len="$max_len" -timeout=10 \
              -print_final_stats=1 -artifact_prefix="$artifacts/fuzz_$name-" "$corpus"; then
    echo "fuzz_$name failed; the input is in $artifacts" >&2
    status=1
  fi
done
exit $status
