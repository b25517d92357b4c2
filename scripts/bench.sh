#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLVANE_BUILD_TESTS=ON >/dev/null
cmake --build build-bench
export LIBGL_ALWAYS_SOFTWARE=1
for b in build-bench/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue # not the build's own folders
  echo "== $(basename "$b")"
  dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$b" "$@"
done
