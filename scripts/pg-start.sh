#!/usr/bin/env bash
# Starts a private PostgreSQL cluster for the tests and benchmarks: initdb
# into a new temporary folder, the server on a free loopback port, its unix
# socket in the same folder, a database "kolt3". Prints the lines
#   KOLT3_PG_DIR=<folder>
#   KOLT3_PG_URL=postgresql://...       the cluster's superuser, database "kolt3"
#   KOLT3_PG_RUN_URL=postgresql://...   a role without superuser, database "nomina"
# for `eval "$(scripts/pg-start.sh)"`. scripts/pg-stop.sh <folder> stops it.
# Runs connect as the role without superuser: a run's filter is SQL, and a
# superuser's SQL can read and write the server's files. The superuser URL
# is for making and dropping databases (the tests do).
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pg-start: PostgreSQL server not installed (package postgresql)" >&2
  exit 1
fi

dir=$(mktemp -d /tmp/kolt3-pg.XXXXXX)
# The server refuses to run as root: it runs as the postgres user then.
run=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$dir"
  run=(runuser -u postgres --)
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
"${run[@]}" "$bindir/initdb" -D "$dir/data" -U kolt3 -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
"${run[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off" \
  start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
"$bindir/createdb" -h "$dir" -p "$port" -U kolt3 kolt3
"$bindir/psql" -h "$dir" -p "$port" -U kolt3 -d kolt3 -q -v ON_ERROR_STOP=1 \
  -c "CREATE ROLE kolt3_run LOGIN NOSUPERUSER NOCREATEROLE" >/dev/null
"$bindir/createdb" -h "$dir" -p "$port" -U kolt3 -O kolt3_run nomina

# For the tests of a lost connection: stop the server at once (keeping its
# data) and start it again on the same port.
cat >"$dir/stop-now" <<EOS
#!/usr/bin/env bash
${run[*]} "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
EOS
cat >"$dir/start-again" <<EOS
#!/usr/bin/env bash
${run[*]} "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
  -o "-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$dir -c fsync=off" start >/dev/null
EOS
chmod +x "$dir/stop-now" "$dir/start-again"

echo "KOLT3_PG_DIR=$dir"
echo "KOLT3_PG_URL=postgresql://kolt3@127.0.0.1:$port/kolt3"
echo "KOLT3_PG_RUN_URL=postgresql://kolt3_run@127.0.0.1:$port/nomina"
