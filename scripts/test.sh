#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds and runs every test: the unit and end-to-end
# tests, the Windows build tested under wine against the Linux build
# (scripts/test-windows.sh: its unit tests and programs, the zip), each
# level-file fuzzer for a bounded time (FUZZ_SECONDS, 60 by default), and the
# unit and end-to-end tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# with leak detection on, the real editor's included.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-60}"

bash scripts/setup.sh

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"

echo "== unit and end-to-end tests"
ctest --test-dir build --no-tests=error --output-on-failure -j "$jobs"

echo "== the Windows build under wine, against the Linux build"
TIRNA_LINUX_BUILD="$root/build" bash scripts/test-windows.sh

echo "== fuzzers, ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
      -DTIRNA_FUZZ=ON -DBUILD_TESTING=OFF -DTIRNA_MAKE_DATA=OFF -DTIRNA_BENCH=OFF >/dev/null
cmake --build build-fuzz --parallel "$jobs"
bash tests/fuzz/run_fuzzers.sh build-fuzz "$fuzz_seconds"

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTIRNA_SANITIZE=ON \
      -DTIRNA_MAKE_DATA=OFF -DTIRNA_BENCH=OFF >/dev/null
cmake --build build-asan --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs" -L unit

# Every scenario that ends the editor checks its status, so an error or a leak of ours
# fails it. The editor draws as a user without a GPU gets it: its probe of the first-choice
# renderer runs in a child process, so no GL driver is loaded into the editor, whose leaks
# LeakSanitizer could then no longer name.
echo "== end-to-end tests against the sanitized editor, leak detection on"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --no-tests=error --output-on-failure -j "$jobs" -L e2e

echo "== all tests passed"
