#!/usr/bin/env bash
# Installs what is missing, builds everything (the viewer, the tools, the tests
# and the benchmarks) and runs every test under Xvfb.
# SOLVANE_SANITIZE=0 builds without AddressSanitizer/UBSan (on by default).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

SANITIZE=${SOLVANE_SANITIZE:-1}
if [ "$SANITIZE" = "1" ]; then
  BUILD_DIR=build-asan
  # -g1 keeps the line tables sanitizer reports need, not the full debug
  # information that made the build tree several gigabytes.
  CMAKE_FLAGS=(-DCMAKE_BUILD_TYPE=Debug -DSOLVANE_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1")
else
  BUILD_DIR=build-test
  CMAKE_FLAGS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
JOBS=${JOBS:-$(nproc)}

# The benchmarks are built too (not run): a README command builds them, so a
# fault in them must fail here.
cmake -S . -B "$BUILD_DIR" -G Ninja "${CMAKE_FLAGS[@]}" -DSOLVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"

# Mesa's llvmpipe stands in for a GPU; leaks inside the GL and font stacks are not ours.
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="qt.qpa.*=false"

cd "$BUILD_DIR"
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure -j "$JOBS" --timeout 3600
