#!/usr/bin/env bash
# Installs what is missing, builds the viewer and starts it. Without
# arguments it opens the bundled sample study.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Installed and built in the checkout; the viewer itself starts in the
# caller's folder, so the paths given here are the caller's.
(
  cd "$root"
  ./scripts/install-deps.sh
  # Configured once; the build itself configures again when a CMakeLists.txt changes.
  if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLVANE_BUILD_TESTS=OFF -DSOLVANE_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build build
)
if [ "$#" -eq 0 ]; then
  set -- "$root/build/Data/SampleStudy"
fi
exec "$root/build/bin/solvaneViewer" "$@"
