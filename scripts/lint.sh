#!/usr/bin/env bash
# The checks on how the code is written, over the whole tree: every C++
# file as .clang-format lays it out, and clang-tidy's checks (.clang-tidy)
# without a finding. Takes the build folder whose compile_commands.json
# clang-tidy reads (default build-test, the release preset's).
#   scripts/lint.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
jobs=${KOLT3_JOBS:-$(nproc)}

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/kolt3-format.$$; then
  grep -E '^[^ ].*: error' /tmp/kolt3-format.$$ | cut -d: -f1 | sort -u | sed 's/^/fuera de formato (clang-format -i): /' >&2
  rm -f /tmp/kolt3-format.$$
  exit 1
fi
rm -f /tmp/kolt3-format.$$
echo "clang-format: ${#files[@]} archivos en formato"

run-clang-tidy -p "$build" -quiet -j "$jobs" -extra-arg=-Wno-unknown-warning-option \
  "$PWD/(base|host|context|output|calc|policy|cli)/.*\.cpp$" >/tmp/kolt3-tidy.$$ 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' /tmp/kolt3-tidy.$$ | grep -E 'error:|warning:' -A3 >&2
  rm -f /tmp/kolt3-tidy.$$
  exit 1
}
rm -f /tmp/kolt3-tidy.$$
echo "clang-tidy: sin hallazgos"
