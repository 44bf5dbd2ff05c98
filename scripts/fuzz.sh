#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, address and undefined-
# behaviour sanitizers) and runs each one, in parallel:
#   scripts/fuzz.sh [-t SECONDS | -n RUNS] [-j JOBS] [TARGET...]
# -t runs each target for a fixed time (default 20 s), -n for a number of
# inputs. The seed corpora in fuzz/corpus stay as they are: each run works
# on a copy in build-fuzz/work. A crash, leak or sanitizer report fails the
# script and leaves the input and the log in build-fuzz/work/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=20
runs=""
jobs=$(nproc)
while getopts "t:n:j:" opt; do
  case $opt in
    t) seconds=$OPTARG ;;
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "uso: $0 [-t SEGUNDOS | -n ENTRADAS] [-j TRABAJOS] [OBJETIVO...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

build=build-fuzz  # the fuzz preset's folder
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}" >/dev/null

limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$runs")

run_one() {
  local target=$1 work=$build/work/$1
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp fuzz/corpus/"$target"/* "$work/corpus/"
  local dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="$PWD/fuzz/$target.dict")
  local start=$SECONDS
  if (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "../../$target" "${limit[@]}" "${dict[@]}" -max_len=512 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
        corpus > log 2>&1); then
    local done_line
    done_line=$(grep -E '^Done [0-9]+ runs' "$work/log" | tail -1 || true)
    echo "$target: ${done_line:-terminado} ($((SECONDS - start)) s)"
  else
    echo "$target: FALLÓ; vea $work/log" >&2
    tail -30 "$work/log" >&2
    return 1
  fi
}

failed=0
pids=()
running=0
for target in "${targets[@]}"; do
  if [ ! -x "$build/$target" ]; then echo "objetivo desconocido: $target" >&2; exit 2; fi
  run_one "$target" &
  pids+=($!)
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
