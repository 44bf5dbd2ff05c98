#!/usr/bin/env bash
# The scale benchmark: for each company size (default 1000 10000 100000),
# whole web-mode runs with the trace off and on, on SQLite and on a private
# PostgreSQL cluster, each with its lower bound (one ordered scan of the
# history rows the run needs) measured in the same process. Prints one
# table row a run (the lines about the indexes a first run makes go to
# standard error). The companies are made once, in build-bench/data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 100000)

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLT3_TESTS=OFF >/dev/null
cmake --build build-bench --target kolt3_scale --parallel "${KOLT3_JOBS:-$(nproc)}" >&2
bench=build-bench/kolt3_scale
data=build-bench/data
mkdir -p "$data"

cluster=$(scripts/pg-start.sh)
eval "$cluster"
trap 'scripts/pg-stop.sh "$KOLT3_PG_DIR"' EXIT
server=${KOLT3_PG_URL%/*}

echo "| host | employees | trace | run (s) | employees/s | statements/employee | scan (s) | rows scanned | run/scan | peak RSS (MiB) |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  file="$data/company-$n.db"
  [ -f "$file" ] || "$bench" make --employees "$n" "$file" 2>/dev/null
  # Each run writes: a fresh copy of the file for each.
  psql -q "$KOLT3_PG_URL" -c "CREATE DATABASE kolt3_$n" >/dev/null
  "$bench" load "$file" "$server/kolt3_$n" 2>/dev/null
  for trace in "" --trace; do
    cp "$file" "$data/run.db"
    "$bench" run --db "$data/run.db" $trace 2>/dev/null
    "$bench" run --db "$server/kolt3_$n" $trace 2>/dev/null
  done
  rm -f "$data/run.db"
done
