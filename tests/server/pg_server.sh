#!/bin/sh
# A throwaway PostgreSQL server for the test suite.
#   pg_server.sh start STATEFILE   makes a cluster in a new temporary folder, starts it listening only on
#                                  a socket in that folder, and writes the folder's path into STATEFILE
#   pg_server.sh stop STATEFILE    stops that server and removes the folder
# The server refuses to run as root, so a suite run by root starts it as the postgres user, who then
# owns the folder. Nothing is written to disk durably (fsync=off): the data lives for one run.
set -eu
action=$1
state=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] && command -v pg_ctl >/dev/null; then bindir=$(dirname "$(command -v pg_ctl)"); fi
if [ "$action" = start ] && [ ! -x "$bindir/pg_ctl" ]; then
  echo "PostgreSQL is missing (no pg_ctl): the tests' server runs need it. ./test installs it (Debian package postgresql)." >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

case "$action" in
start)
  dir=$(mktemp -d /tmp/payroll-pg.XXXXXX)
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log"; exit 1; }
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100" \
    start >/dev/null || { cat "$dir/server.log"; exit 1; }
  echo "$dir" >"$state"
  ;;
stop)
  [ -f "$state" ] || exit 0
  dir=$(cat "$state")
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir" "$state"
  ;;
*)
  echo "usage: $0 start|stop STATEFILE" >&2
  exit 2
  ;;
esac
