#!/usr/bin/env bash
# Starts or stops the PostgreSQL cluster the store tests run against on PostgreSQL: a cluster of
# its own in FOLDER, made with the initdb and pg_ctl of the Debian postgresql package, which
# listens on a Unix socket in FOLDER only (no TCP port) and lets in the user "zekra" without a
# password: only the owner of FOLDER (mode 0700) reaches the socket. Each test makes a database
# of its own in it. "stop" ends the cluster and removes FOLDER. initdb refuses to run as root,
# so as root the cluster belongs to the package's "postgres" user.
# Usage: store-postgres.sh start|stop FOLDER
set -euo pipefail
if [ "$#" -ne 2 ] || { [ "$1" != start ] && [ "$1" != stop ]; }; then
    echo "usage: store-postgres.sh start|stop FOLDER" >&2
    exit 2
fi
action=$1
folder=$2
bin=""
for candidate in /usr/lib/postgresql/*/bin; do
    if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then
        bin=$candidate
    fi
done
if [ -z "$bin" ]; then
    echo "store-postgres: no initdb under /usr/lib/postgresql (install postgresql)" >&2
    exit 1
fi
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

# A cluster left by an interrupted run is stopped before its folder goes.
if [ -f "$folder/data/postmaster.pid" ]; then
    as_owner "$bin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
fi
case "$folder" in
    /tmp/zekra-store-pg-*) rm -rf "$folder" ;;
    *)
        echo "store-postgres: $folder is not a folder this script makes" >&2
        exit 2
        ;;
esac
if [ "$action" = stop ]; then
    exit 0
fi

mkdir -m 0700 "$folder"
if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$folder"
fi
as_owner "$bin/initdb" --pgdata="$folder/data" --username=zekra --auth=trust \
    --encoding=UTF8 --locale=C.UTF-8 >"$folder/initdb.log" 2>&1 || {
    cat "$folder/initdb.log" >&2
    exit 1
}
# Every test starts server processes of up to 48 workers, each with a connection of its own,
# and the tests run side by side. Durability to the disk does not matter for a cluster that
# ends with the run.
as_owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$folder' -c max_connections=1000 \
        -c shared_buffers=64MB -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null || {
    cat "$folder/server.log" >&2
    exit 1
}
echo "store-postgres: cluster ready on the socket in $folder"
