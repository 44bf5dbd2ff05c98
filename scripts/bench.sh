#!/usr/bin/env bash
# The scale benchmark as a user meets it: the kolt3 command itself, one
# process a run (the history recorded, the listing written), on two kinds of
# company of each size: the demo company (`kolt3 demo`) and the same rows as
# another program leaves them (keys in the default collation, only the
# schema's own indexes). For each: web runs with the trace off and on,
# the interactive destinations Disco and MetaFile, `history`,
# `history --employee`, `view` and `undo`, and on a private PostgreSQL
# cluster the web runs again. Beside each run, one ordered scan of the
# history rows it reads, and the peak resident memory of the process.
# It prints a table and the ratios against the targets; it asserts nothing.
#
#   scripts/bench.sh                 10,000 and 30,000 employees
#   scripts/bench.sh 10000 100000    other sizes (the first is the base of
#                                    the linearity ratios)
#   KOLT3_BENCH_PG=0 scripts/bench.sh   without PostgreSQL
#   KOLT3_BENCH_PAGE=0 scripts/bench.sh without the run page in Chromium
#
# Last, scripts/bench-page.sh times the run page in headless Chromium (first
# rows, a sort, a filter) at 1,000, 10,000 and 100,000 employees.
#
# The companies are made once, in build-bench/data; each size's runs work on
# a copy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 30000)

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLT3_TESTS=OFF >/dev/null
cmake --build build-bench --target kolt3 kolt3_scale --parallel "${KOLT3_JOBS:-6}" >&2
kolt3=$PWD/build-bench/kolt3
scale=$PWD/build-bench/kolt3_scale
data=$PWD/build-bench/data
work=$PWD/build-bench/work
results=$work/results.tsv
mkdir -p "$data"
rm -rf "$work"
mkdir -p "$work"
: >"$results"

pg=${KOLT3_BENCH_PG:-1}
if [ "$pg" = 1 ]; then
  cluster=$(scripts/pg-start.sh)
  eval "$cluster"
  trap 'scripts/pg-stop.sh "$KOLT3_PG_DIR"' EXIT
  server=${KOLT3_PG_URL%/*}
fi

period=(--concept RF01 --from 2025-07-01 --to 2026-06-30 --user BENCH --quiet)

# measure COMPANY HOST WHAT EMPLOYEES SCAN COMMAND...: runs the command once
# and keeps its wall time and peak RSS.
measure() {
  local company=$1 host=$2 what=$3 n=$4 scan=$5
  shift 5
  local t=$work/time.txt
  if ! /usr/bin/time -f "%e %M" -o "$t" "$@" </dev/null >"$work/out.txt" 2>"$work/err.txt"; then
    echo "  ($company $host $what: exit $(tail -1 "$t" | cut -d' ' -f3-), see $work/err.txt)" >&2
  fi
  read -r secs kib < <(grep -E '^[0-9.]+ [0-9]+$' "$t" | tail -1)
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$company" "$host" "$what" "$n" "$secs" "$scan" "$kib" >>"$results"
}

# The first code and the latest run's number of a file.
firstCode() { python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute('SELECT rtrim(EMPLEADO) FROM EMP ORDER BY rowid LIMIT 1').fetchone()[0])" "$1"; }

for n in "${sizes[@]}"; do
  [ -f "$data/demo-$n.db" ] || "$kolt3" demo "$data/demo-$n.db" --employees "$n" >/dev/null
  [ -f "$data/foreign-$n.db" ] || "$scale" make --employees "$n" "$data/foreign-$n.db" 2>/dev/null
  for company in demo foreign; do
    db=$work/$company-$n.db
    cp "$data/$company-$n.db" "$db"
    # The first run makes the lookup indexes and sets everyone's
    # percentage: run 1, the one the undo puts back.
    "$kolt3" run --db "$db" --web --pathbase "$work" "${period[@]}" >/dev/null
    read -r scan rows < <("$scale" scan --db "$db" 2>/dev/null)
    measure "$company" sqlite "web, trace off" "$n" "$scan" \
      "$kolt3" run --db "$db" --web --pathbase "$work" "${period[@]}"
    "$kolt3" params set --db "$db" --concept RF01 RetDebug 1 >/dev/null
    measure "$company" sqlite "web, trace on" "$n" "$scan" \
      "$kolt3" run --db "$db" --web --pathbase "$work" --trace "$work/traced.trace" "${period[@]}"
    "$kolt3" params set --db "$db" --concept RF01 RetDebug 0 >/dev/null
    for destination in Disco MetaFile; do
      measure "$company" sqlite "$destination" "$n" "$scan" \
        "$kolt3" run --db "$db" --destination "$destination" --tmpfile "$work/listado" --pathbase "$work" \
        --yes --no-print "${period[@]}"
    done
    measure "$company" sqlite "history" "$n" "" "$kolt3" history --db "$db"
    measure "$company" sqlite "history --employee" "$n" "" \
      "$kolt3" history --db "$db" --employee "$(firstCode "$db")"
    measure "$company" sqlite "view (traced run)" "$n" "" "$kolt3" view --db "$db" --run 3 --out "$work/page.html"
    measure "$company" sqlite "view" "$n" "" "$kolt3" view --db "$db" --run 2 --out "$work/page.html"
    measure "$company" sqlite "undo" "$n" "" "$kolt3" undo --db "$db" 1 --user BENCH
    rm -f "$work"/*.trace "$work"/listado* "$work/page.html" "$work"/KOLT3*

    if [ "$pg" = 1 ]; then
      url=$server/kolt3_${company}_$n
      psql -q "$KOLT3_PG_URL" -c "DROP DATABASE IF EXISTS kolt3_${company}_$n" -c "CREATE DATABASE kolt3_${company}_$n" >/dev/null
      if [ "$company" = demo ]; then
        "$kolt3" demo "$url" --employees "$n" >/dev/null
      else
        "$scale" load "$data/$company-$n.db" "$url" 2>/dev/null
      fi
      "$kolt3" run --db "$url" --web --pathbase "$work" "${period[@]}" >/dev/null
      read -r scan rows < <("$scale" scan --db "$url" 2>/dev/null)
      measure "$company" postgresql "web, trace off" "$n" "$scan" \
        "$kolt3" run --db "$url" --web --pathbase "$work" "${period[@]}"
      "$kolt3" params set --db "$url" --concept RF01 RetDebug 1 >/dev/null
      measure "$company" postgresql "web, trace on" "$n" "$scan" \
        "$kolt3" run --db "$url" --web --pathbase "$work" --trace "$work/traced.trace" "${period[@]}"
      measure "$company" postgresql "view" "$n" "" "$kolt3" view --db "$url" --run 2 --out "$work/page.html"
      rm -f "$work"/*.trace "$work"/KOLT3* "$work/page.html"
    fi
    rm -f "$db"
  done
done

# ---- the table and the ratios --------------------------------------------------------
awk -F'\t' -v base="${sizes[0]}" '
function pick(c, h, w, n) { return t[c SUBSEP h SUBSEP w SUBSEP n] }
function say(text, value, target) {
  if (value == "") return
  printf "| %s | %.2f | %s |\n", text, value, target
}
{
  key = $1 SUBSEP $2 SUBSEP $3 SUBSEP $4
  t[key] = $5; rss[key] = $7 / 1024
  if ($6 != "") scan[$1 SUBSEP $2 SUBSEP $4] = $6
  if (!($1 in seenc)) { seenc[$1] = 1; companies[++nc] = $1 }
  if (!($4 in seenn)) { seenn[$4] = 1; ns[++nn] = $4 }
  if (!($3 in seenw)) { seenw[$3] = 1; whats[++nw] = $3 }
  rows[++nr] = $0
}
END {
  print "| company | host | what | employees | time (s) | scan (s) | time/scan | peak RSS (MiB) |"
  print "|---|---|---|---|---|---|---|---|"
  for (i = 1; i <= nr; i++) {
    split(rows[i], f, "\t")
    ratio = (f[6] != "" && f[6] > 0) ? sprintf("%.2f", f[5] / f[6]) : ""
    printf "| %s | %s | %s | %s | %.2f | %s | %s | %.1f |\n", f[1], f[2], f[3], f[4], f[5], f[6], ratio, f[7] / 1024
  }
  print ""
  print "| ratio | measured | target |"
  print "|---|---|---|"
  for (c = 1; c <= nc; c++) for (k = 1; k <= nn; k++) {
    co = companies[c]; n = ns[k]
    off = pick(co, "sqlite", "web, trace off", n); on = pick(co, "sqlite", "web, trace on", n)
    s = scan[co SUBSEP "sqlite" SUBSEP n]
    if (s + 0 > 0) say(co " " n ": SQLite web run / scan", off / s, "<= 1.5 (aim 1.2)")
    if (off > 0) say(co " " n ": trace on / trace off", on / off, "<= 2")
    if (off > 0) say(co " " n ": Disco / web run", pick(co, "sqlite", "Disco", n) / off, "<= 3")
    if (off > 0) say(co " " n ": MetaFile / web run", pick(co, "sqlite", "MetaFile", n) / off, "<= 1.5")
    pgoff = pick(co, "postgresql", "web, trace off", n)
    if (off > 0 && pgoff != "") say(co " " n ": PostgreSQL / SQLite, web run", pgoff / off, "<= 1.5")
    for (w = 1; w <= nw; w++) {
      key = co SUBSEP "sqlite" SUBSEP whats[w] SUBSEP n
      if (whats[w] ~ /^web/ && rss[key] != "") say(co " " n ": peak RSS (MiB), " whats[w], rss[key], "< 64")
      if (whats[w] ~ /^(view|Disco|MetaFile)/ && rss[key] != "") say(co " " n ": peak RSS (MiB), " whats[w], rss[key], "< 128")
    }
  }
  for (k = 2; k <= nn; k++) for (c = 1; c <= nc; c++) for (w = 1; w <= nw; w++) {
    co = companies[c]; n = ns[k]
    for (h = 1; h <= 2; h++) {
      host = h == 1 ? "sqlite" : "postgresql"
      small = pick(co, host, whats[w], base); big = pick(co, host, whats[w], n)
      if (small > 0 && big != "")
        say(co " " host ", " whats[w] ": " n " / " base, big / small, sprintf("<= %.1f (1.1 x the size)", 1.1 * n / base))
    }
  }
}' "$results"

if [ "${KOLT3_BENCH_PAGE:-1}" = 1 ]; then
  echo
  scripts/bench-page.sh
fi
