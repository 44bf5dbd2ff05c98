#!/usr/bin/env bash
# Builds and runs every test: once as a normal build, once with the address
# and undefined-behaviour sanitizers; then each fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)

scripts/build.sh build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build-test --output-on-failure -j "$jobs"

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLT3_SANITIZE=ON -DKOLT3_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The fuzz targets, 20 seconds each, as many at once as there are cores.
scripts/fuzz.sh -t 20 -j "$jobs"
