#!/usr/bin/env bash
# The main job on the demo company: builds the command, creates the sample
# company in out/demo.db (replacing the one a previous run of this script
# left there) and runs the web-mode recalculation over the twelve months
# from July 2025 to June 2026.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOLT3_TESTS=OFF -DKOLT3_BENCH=OFF

mkdir -p out
rm -f out/demo.db out/KOLT3DEMO.txt out/KOLT3DEMO.trace
build/kolt3 demo out/demo.db
build/kolt3 run --db out/demo.db --web --concept RF01 \
  --from 2025-07-01 --to 2026-06-30 --user DEMO --pathbase out \
  --trace out/KOLT3DEMO.trace
