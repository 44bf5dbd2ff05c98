#!/usr/bin/env bash
# Stops the private PostgreSQL cluster that scripts/pg-start.sh started in
# the given folder and removes the folder.
set -euo pipefail
dir=${1:?usage: pg-stop.sh FOLDER}
case "$dir" in /tmp/kolt3-pg.*) ;; *) echo "pg-stop: not a cluster folder: $dir" >&2; exit 1 ;; esac
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
run=()
[ "$(id -u)" -eq 0 ] && run=(runuser -u postgres --)
if [ -f "$dir/data/postmaster.pid" ]; then
  "${run[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
fi
rm -rf "$dir"
