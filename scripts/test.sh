#!/usr/bin/env bash
# Builds and runs every test: once as a normal build, once with the address
# and undefined-behaviour sanitizers, and the concurrent runs once more with
# the thread sanitizer; then each fuzz target for a short time. A private
# PostgreSQL cluster serves the tests of the PostgreSQL host; it is stopped
# however the script ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${KOLT3_JOBS:-$(nproc)}
# A test that hangs fails after this many seconds instead of holding up the
# whole job; the slowest take under a minute under the sanitizers.
timeout=300

cluster=$(scripts/pg-start.sh)
export KOLT3_PG_DIR KOLT3_PG_URL
eval "$cluster"
trap 'scripts/pg-stop.sh "$KOLT3_PG_DIR"' EXIT

scripts/build.sh build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build-test --output-on-failure --timeout "$timeout" -j "$jobs"

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DKOLT3_SANITIZE=ON -DKOLT3_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --timeout "$timeout" -j "$jobs"

# Runs on threads of one process under the thread sanitizer: only the tests
# that exercise threads, to keep the job short.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLT3_SANITIZE_THREAD=ON -DKOLT3_BENCH=OFF >/dev/null
cmake --build build-tsan --target test_concurrency test_policy
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure --timeout "$timeout" -j "$jobs" -R 'ConcurrentRuns|RunsOnEachThread'

# The fuzz targets, 20 seconds each, as many at once as there are cores.
scripts/fuzz.sh -t 20 -j "$jobs"
