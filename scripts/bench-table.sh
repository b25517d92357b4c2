#!/usr/bin/env bash
# Reruns the full table of bench/README.md: builds the benchmarks in
# release mode, runs the ones the table draws on under Xvfb (interleaved
# repetitions where a benchmark does not interleave its own rounds), keeps
# their JSON results in build-bench/table/ and prints the table in the
# README's form. Run it on a machine nothing else is using.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSOLVANE_BUILD_TESTS=ON >/dev/null
cmake --build build-bench
out=build-bench/table
rm -rf "$out"
mkdir -p "$out"
export LIBGL_ALWAYS_SOFTWARE=1
statuses=()
# The load average lags: right after the build or a benchmark that kept every
# core busy it still reads high on an idle host. Let it fall below 4 first
# (at most three minutes), so that the load the table prints is the host's;
# a benchmark that still starts above it, or a round that begins above it,
# gives no figure in the table (bench/table.py lists them under it).
settle() {
  local waited=0
  while awk '{ exit !($1 >= 4) }' /proc/loadavg && [ "$waited" -lt 180 ]; do
    sleep 5
    waited=$((waited + 5))
  done
}
run() {
  local name=$1 rc=0
  shift
  settle
  echo "== $name"
  dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "build-bench/bench/$name" \
    --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" || rc=$?
  statuses+=(--status "$name=$rc")
}
# The results keep every repetition, for the spread the table prints; the
# terminal shows their aggregates.
interleaved=(--benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true)
# These three interleave their own rounds (launches; reads, loads and uploads).
run StartUpBench
run StudyLoadBench
run DicomReadBench --benchmark_filter='syntax:(0|2)'
run VolumeRenderBench --benchmark_repetitions=5 "${interleaved[@]}" \
  --benchmark_filter='BM_(CtRayCast|CtSlicesLit_BareGL|CtRayCast_BareGL|CtRayCast_VtkCpu|SampleRayCast|SampleRayCast_VtkCpu|SampleSlicesLit)/'
run PanoramaBench --benchmark_repetitions=5 "${interleaved[@]}"
run InteractionBench --benchmark_repetitions=3 "${interleaved[@]}"
# The table, then every failure named: a case that reported an error or a
# benchmark that failed makes the run fail.
rc=0
python3 bench/table.py "$out" || rc=$?
python3 bench/table.py --failures "$out" "${statuses[@]}"
exit $rc
