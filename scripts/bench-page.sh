#!/usr/bin/env bash
# The run page at size: for each company size (default 1000 10000 100000),
# a web run through the command (history recorded; trace off, and with
# --traced on for everyone too), its `kolt3 view` (time and peak RSS), and
# the page in headless Chromium: the time from opening it to its first rows,
# to a sort (a number column, then the names), to a filter, and to the end
# of the file being read (a traced page's details come last), and the whole
# browser process that opens the page and takes its picture. Prints one table row a page; asserts
# nothing. The companies and runs are made once, in build-bench/page.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
traced=0
sizes=()
for a in "$@"; do
  if [ "$a" = --traced ]; then traced=1; else sizes+=("$a"); fi
done
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000 100000)

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLT3_TESTS=OFF >/dev/null
cmake --build build-bench --target kolt3 kolt3_scale --parallel "${KOLT3_JOBS:-6}" >&2
root=$PWD
kolt3=$root/build-bench/kolt3
data=$root/build-bench/page
mkdir -p "$data"
probe=$root/scripts/bench-page-probe.js

echo "| employees | trace | page (MB) | view (s) | view RSS (MiB) | first row (ms) | sort number (ms) | sort names (ms) | filter (ms) | file read (ms) | browser, to a picture (s) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
  modes=(off)
  [ "$traced" = 1 ] && modes+=(on)
  for trace in "${modes[@]}"; do
    dir=$data/$n-$trace
    mkdir -p "$dir"
    if [ ! -f "$dir/run.db" ]; then
      [ -f "$data/company-$n.db" ] || build-bench/kolt3_scale make --employees "$n" "$data/company-$n.db" 2>/dev/null
      cp "$data/company-$n.db" "$dir/run.db"
      [ "$trace" = on ] && "$kolt3" params set --db "$dir/run.db" --concept RF01 RetDebug 1 >/dev/null
      (cd "$dir" && "$kolt3" run --db run.db --web --concept RF01 --from 2025-07-01 --to 2026-06-30 \
        --user BENCH --pathbase . --trace run.trace --quiet >/dev/null 2>&1)
    fi
    rss=$( { /usr/bin/time -f '%e %M' "$kolt3" view --db "$dir/run.db" --out "$dir/page.html" >/dev/null; } 2>&1 | tail -1)
    # The probe goes right after the page's program, before the details.
    python3 - "$dir/page.html" "$probe" "$dir/bench.html" <<'PY'
import sys
page = open(sys.argv[1], 'rb').read()
probe = b'<script>' + open(sys.argv[2], 'rb').read() + b'</script>\n'
at = page.index(b'<script type="application/', page.index(b'id="datos-corrida"') + 1)
open(sys.argv[3], 'wb').write(page[:at] + probe + page[at:])
PY
    chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$dir/chromium" \
      --window-size=1400,1000 --dump-dom "file://$dir/bench.html" 2>/dev/null > "$dir/dom.html"
    # The whole browser, started, the page opened, laid out and painted.
    start=$(date +%s%N)
    chromium --headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$dir/chromium" \
      --window-size=1400,1000 --virtual-time-budget=1000 --screenshot="$dir/page.png" "file://$dir/page.html" \
      >/dev/null 2>&1
    browser=$(( ($(date +%s%N) - start) / 1000000 ))
    figures=$(grep -o '<pre id="medidas">[^<]*' "$dir/dom.html" | sed 's/<pre id="medidas">//; s/&quot;/"/g')
    python3 - "$n" "$trace" "$dir/page.html" "$rss" "$browser" "$figures" <<'PY'
import json, os, sys
n, trace, page, rss, browser, figures = sys.argv[1:]
m = json.loads(figures) if figures else {}
view, peak = rss.split()
f = lambda k: '%.0f' % m[k] if k in m else '—'
print('| %s | %s | %.1f | %s | %.0f | %s | %s | %s | %s | %s | %.2f |' % (
    n, trace, os.path.getsize(page) / 1e6, view, int(peak) / 1024, f('primeraFila'), f('ordenNumero'),
    f('ordenTexto'), f('filtro'), f('documentoLeido'), int(browser) / 1000))
PY
  done
done
