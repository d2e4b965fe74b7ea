#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, makes the default data and opens the
# editor from the project root, so it reads and writes the project's data/ folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"
build/tirna-mkdata demo-world data
exec build/tirna-tools
