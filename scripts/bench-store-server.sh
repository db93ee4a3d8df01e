#!/usr/bin/env bash
# Load benchmark of the store server (run by hand; not a test, not run by CI). Starts the built
# zekra-store-server with the demo catalogue on a free loopback port and a fresh data folder,
# builds the small load generator beside this script, and prints requests per second and the
# p50/p99 latency of the catalogue routes at 50 and 200 connections (one request per connection,
# as the server closes each after its reply; a request unanswered after 30 s counts as timed out).
# Usage: scripts/bench-store-server.sh [SECONDS]   (default 10 per run; SERVER overrides the
#        server program, build/bin/zekra-store-server by default). Run it off the cores a
#        measurement keeps, e.g. `taskset -c 2-7 scripts/bench-store-server.sh`.
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
server=${SERVER:-$here/build/bin/zekra-store-server}
work=$(mktemp -d)
pid=""
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

c++ -O2 -std=c++17 -pthread -o "$work/load" "$here/scripts/bench-store-load.cpp"

"$server" --data "$work/data" --port 0 --seed-dir "${SEED_DIR:-$here/build/bin/store-seed}" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 100); do
    grep -q '^listening on' "$work/out" 2>/dev/null && break
    sleep 0.1
done
port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/out")
[ -n "$port" ] || { echo "the server did not start:" >&2; cat "$work/err" >&2; exit 1; }

paths=(/api/v1/store/categories /api/v1/store/initParas
    "/api/v1/store/goods?cateCount=4" "/api/v1/store/boutiques?cateCount=4"
    "/api/v1/store/tops/documents?count=10" "/api/v1/store/tops/symbols?count=10"
    "/api/v1/store/tags/random?count=10" "/api/v1/store/goods/title?title=x")
echo "machine: $(nproc) cores; $(uptime)"
echo "server: $server"
for connections in 50 200; do
    "$work/load" "$port" "$connections" "$seconds" "${paths[@]}"
done
echo "after: $(uptime)"
