#!/usr/bin/env bash
# Builds and runs every test through the presets of CMakePresets.json: once
# as an optimised build (release), once under the address and undefined-
# behaviour sanitizers (sanitizers), the concurrent runs once more under the
# thread sanitizer (thread); then each fuzz target (fuzz) for a short time.
# After the release build's tests, scripts/lint.sh checks the formatter and
# clang-tidy over the tree.
# A private PostgreSQL cluster serves the tests of the PostgreSQL host; it
# is stopped however the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${KOLT3_JOBS:-$(nproc)}

cluster=$(scripts/pg-start.sh)
export KOLT3_PG_DIR KOLT3_PG_URL
eval "$cluster"
trap 'scripts/pg-stop.sh "$KOLT3_PG_DIR"' EXIT

# Each preset's tests give a test at most five minutes, so a hang fails the
# job instead of holding it up; the slowest take under a minute under the
# sanitizers.
for preset in release sanitizers thread; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
  # How the code is written: the formatter and clang-tidy, on the release
  # build's compile commands.
  if [ "$preset" = release ]; then scripts/lint.sh build-test; fi
done

# The fuzz targets, 20 seconds each, as many at once as there are cores.
scripts/fuzz.sh -t 20 -j "$jobs"
