#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them under Xvfb; fails
# naming every benchmark that reported an error or ended with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLVANE_BUILD_TESTS=ON >/dev/null
cmake --build build-bench
export LIBGL_ALWAYS_SOFTWARE=1
# Every benchmark's results, kept for a look and read for its failures: a case
# that reports an error (a wrong picture, "nothing was drawn") measured
# nothing, and the run fails naming it once all have run.
out=build-bench/results
rm -rf "$out"
mkdir -p "$out"
statuses=()
for b in build-bench/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue # not the build's own folders
  name=$(basename "$b")
  echo "== $name"
  rc=0
  dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$b" "$@" \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json || rc=$?
  statuses+=(--status "$name=$rc")
done
python3 bench/table.py --failures "$out" "${statuses[@]}"
