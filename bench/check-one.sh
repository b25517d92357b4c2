#!/usr/bin/env bash
# Runs one benchmark once, at its smallest, for its own checks of what it
# measured (the picture, the values, "nothing was drawn"): the test command's
# use of the benchmarks. Fails naming every case that reported an error, and
# when the benchmark itself failed or wrote no result.
# Usage: check-one.sh <benchmark executable> <results folder> [benchmark flags]
set -u
exe=$1
out=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$exe")
mkdir -p "$out"
json="$out/$name.json"
rm -f "$json"
# The smallest studies the benchmarks take: a few slices, a small disc, one round.
export SOLVANE_BENCH_SLICES=${SOLVANE_BENCH_SLICES:-24}
export SOLVANE_BENCH_IMAGES=${SOLVANE_BENCH_IMAGES:-100}
export SOLVANE_BENCH_ROUNDS=${SOLVANE_BENCH_ROUNDS:-1}
# The texts the benchmarks draw come from the tests' own fonts.
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$here/../tests/fixtures/fonts.conf}
SOLVANE_BENCH_CHECK=1 "$exe" --benchmark_min_time=0.000001 --benchmark_repetitions=1 \
  --benchmark_out="$json" --benchmark_out_format=json "$@"
rc=$?
python3 "$here/table.py" --failures "$json" --status "$name=$rc"
