#!/usr/bin/env bash
# Installs what the project builds with, from Debian's packages, when it is
# missing. Safe to run again.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libsqlite3-dev sqlite3 libfmt-dev libcli11-dev
          zlib1g-dev  # the run page keeps its traces compressed
          libgtest-dev libgmock-dev libbenchmark-dev
          libcairo2-dev libpango1.0-dev libfontconfig-dev libcups2-dev fonts-liberation
          libwmf-bin fonts-urw-base35 poppler-utils
          inkscape  # a second reader of the page images, beside libwmf
          chromium  # the run page's tests open it in headless Chromium
          time      # scripts/bench-page.sh: the peak memory of `kolt3 view`
          tmux)     # the terminal sessions' tests drive the command through it
# The fuzz targets: clang with its libFuzzer and sanitizer runtimes.
packages+=(clang libclang-rt-dev)
# The checks on how the code is written (scripts/lint.sh).
packages+=(clang-format clang-tidy)
# The PostgreSQL host: the client library, and the server the tests and
# benchmarks start a private cluster of (scripts/pg-start.sh).
packages+=(libpq-dev postgresql python3)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Instalando: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
