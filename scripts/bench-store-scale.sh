#!/usr/bin/env bash
# Scale benchmark of the store (run by hand; not a test, not run by CI). On this machine,
# loopback only, it measures the single server process on its SQLite file (directly, as
# bench-store-server.sh does, and through nginx), then nginx with the shipped site in front of
# 1, 2 and 4 server processes on one database, and prints for each:
#   - catalogue requests per second (and p50/p99) at 200 connections (bench-store-load.cpp);
#     through nginx also nginx's own count and times of the requests (p50/p99 of the whole
#     request and of the server process's part), from an access log with the shipped site's
#     buffering; and the seconds the server processes and nginx (and the reference) waited
#     for a core while they could run, which on a busy machine is where the time goes,
#   - 200 logins sent at once: how many succeeded, their p50/p99 (bench-store-logins.py),
#   - a normal request's latency while 500 slow clients dribble at the front (bench-store-slow.py).
# Usage: scripts/bench-store-scale.sh [--database postgresql|sqlite] [--seconds N]
#        [--processes "1 2 4"] [--catalogue-only] [--paged-list] [--no-sqlite] [--close-each]
#        [--no-pin] [--logins-only] [--help]
#   --paged-list measures the paged package list alone (implies --catalogue-only) and, after each
#   run of the store, nginx serving the same reply from a file on the store's cores with as many
#   workers as the store has cores, so the two stand side by side in one run;
#   --catalogue-only measures the catalogue alone (no logins, no slow clients); --logins-only
#   measures the 200 logins alone (no catalogue run, no slow clients); --no-sqlite
#   leaves out the single SQLite process; --close-each makes the load generator open a new
#   connection for every catalogue request instead of keeping its connections open; --no-pin
#   leaves the parts where the scheduler puts them (on a machine other work shares, pinned
#   parts cannot move off a busy core).
# What it measures is the server processes, not the machine's other parts: the load generator
# keeps its 200 connections open as browsers do, and on 8 cores or more every part runs on
# cores of its own (taskset): the load generator and the login and slow-client scripts on
# cores 0-1, nginx (2 workers) on cores 2-3, PostgreSQL on cores 0-3 beside them, and server
# process i on core 3+i alone (the single SQLite process on core 4), each with WORKERS worker
# threads (default 4) for its one core. The layout is printed with the figures.
#   --database postgresql (the default when the server takes --database and PostgreSQL's
#   initdb is installed) runs a PostgreSQL cluster of its own in a temporary folder on a free
#   loopback port, as the postgres user when run as root; sqlite measures the single process
#   only, as several processes on one SQLite file are not a supported setup.
# SERVER overrides the server program (build/bin/zekra-store-server by default), SEED_DIR the
# demo catalogue. Everything it starts is stopped and removed when it ends, however it ends;
# each measurement is bounded in time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
server=${SERVER:-$here/build/bin/zekra-store-server}
seed=${SEED_DIR:-$here/build/bin/store-seed}
seconds=10
warmup=5
processes="1 2 4"
database=""
catalogue_only=0
logins_only=0
paged_list=0
with_sqlite=1
close_each=()
allow_pin=1
workers=${WORKERS:-4}
while [ $# -gt 0 ]; do
    case $1 in
    --database) database=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --processes) processes=$2; shift 2 ;;
    --catalogue-only) catalogue_only=1; shift ;;
    --logins-only) logins_only=1; shift ;;
    --paged-list) paged_list=1; catalogue_only=1; shift ;;
    --help | -h) sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//'; exit 0 ;;
    --no-sqlite) with_sqlite=0; shift ;;
    --close-each) close_each=(--close); shift ;;
    --no-pin) allow_pin=0; shift ;;
    *) echo "usage: $0 [--database postgresql|sqlite] [--seconds N] [--processes \"1 2 4\"]" \
           "[--catalogue-only] [--paged-list] [--no-sqlite] [--close-each] [--no-pin]" \
           "[--logins-only]" >&2
       exit 2 ;;
    esac
done
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$database" ]; then
    if "$server" --help | grep -q -- '--database' && [ -x "$pgbin/initdb" ]; then
        database=postgresql
    else
        database=sqlite
    fi
fi
case $database in
postgresql)
    "$server" --help | grep -q -- '--database' ||
        { echo "this server has no --database option" >&2; exit 2; }
    [ -x "$pgbin/initdb" ] || { echo "PostgreSQL's initdb is not installed" >&2; exit 2; } ;;
sqlite) ;;
*) echo "--database takes postgresql or sqlite" >&2; exit 2 ;;
esac
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] ||
    { echo "nginx is not installed (scripts/install-deps.sh)" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)

# The cores of each part; without 8 cores nothing is pinned.
pin=0
if [ "$allow_pin" -eq 1 ] && [ "$(nproc)" -ge 8 ] && command -v taskset >/dev/null; then
    pin=1
fi
load_cpus=0-1
nginx_cpus=2-3
pg_cpus=0-3
# Sets the array on_cpus to the prefix that runs a command on the given cores (empty without
# pinning). taskset runs the command in its own process, so $! of "${on_cpus[@]}" CMD & is the
# command's own id.
cpus() {
    on_cpus=()
    [ "$pin" -eq 1 ] && on_cpus=(taskset -c "$1")
    return 0
}
# The core of the next server process started; start_server advances it.
server_cpu=4

work=$(mktemp -d)
chmod 755 "$work"
pids=()
nginx_pid=""
pg_data=""
as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}
stop_servers() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
stop_nginx() {
    if [ -n "$nginx_pid" ]; then
        kill -TERM "$nginx_pid" 2>/dev/null || true
        wait "$nginx_pid" 2>/dev/null || true
        nginx_pid=""
    fi
}
# The site writes its access log at most a second late: waits until the lines of the requests
# so far are in the file.
settle_nginx_log() {
    sleep 1.5 # the site's flush time and a margin
}
ref_pid=""
stop_reference() {
    if [ -n "$ref_pid" ]; then
        kill -TERM "$ref_pid" 2>/dev/null || true
        wait "$ref_pid" 2>/dev/null || true
        ref_pid=""
    fi
}
cleanup() {
    stop_reference
    stop_nginx
    stop_servers
    if [ -n "$pg_data" ]; then
        as_postgres "$pgbin/pg_ctl" -D "$pg_data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits up to 30 s for the port while the process PID runs.
wait_for_port() {
    local until=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$until" ] && kill -0 "$2" 2>/dev/null; do
        if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then
            return 0
        fi
        sleep 0.1 # the step of a poll for the port
    done
    echo "nothing listens on port $1" >&2
    return 1
}

c++ -O2 -std=c++17 -pthread -o "$work/load" "$here/scripts/bench-store-load.cpp"
# Behind nginx the processes leave the package files to it, when the server can.
accel=()
if "$server" --help | grep -q -- '--accel-redirect'; then
    accel=(--accel-redirect /internal-packages/)
fi
paths=(/api/v1/store/categories /api/v1/store/initParas
    "/api/v1/store/goods?cateCount=4" "/api/v1/store/boutiques?cateCount=4"
    "/api/v1/store/tops/documents?count=10" "/api/v1/store/tops/symbols?count=10"
    "/api/v1/store/tags/random?count=10" "/api/v1/store/goods/title?title=x")
paged_path="/api/v1/store/packages?pageIndex=1&pageMax=20"
[ "$paged_list" -eq 1 ] && paths=("$paged_path")

# Starts a server process on a free port with the given extra options, on core server_cpu
# (then the next one); sets started_port.
start_server() {
    local data=$1 name=$2
    shift 2
    cpus "$server_cpu"
    "${on_cpus[@]}" "$server" --data "$data" --port 0 --address-hourly-limit 100000 \
        --workers "$workers" "$@" >"$work/$name.out" 2>"$work/$name.err" &
    pids+=($!)
    server_cpu=$((server_cpu + 1))
    for _ in $(seq 300); do
        grep -q '^listening on' "$work/$name.out" 2>/dev/null && break
        sleep 0.1 # the step of a poll for the server's first line, up to 30 s
    done
    started_port=$(sed -n 's/^listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/$name.out")
    [ -n "$started_port" ] ||
        { echo "the server did not start:" >&2; cat "$work/$name.err" >&2; exit 1; }
}

# nginx with the shipped site in front of the given server ports. All load comes from the one
# loopback address, so the per-address limits are lifted; the access log goes to the work
# folder; everything else is as shipped. Sets front_port.
start_nginx() {
    local data=$1
    shift
    local port upstream=""
    port=$(free_port)
    for p in "$@"; do
        upstream+="    server 127.0.0.1:$p max_fails=0;\n"
    done
    mkdir -p "$work/nginx"
    # The shipped upstream lines (with their parameters) give way to the started processes'.
    sed -e "s#^    listen 80\([ ;]\)#    listen 127.0.0.1:$port backlog=4096\1#" \
        -e "/^    server 127\.0\.0\.1:[0-9]*[ ;]/d" \
        -e "s#^upstream zekra_store {#&\n$upstream#" \
        -e "s#/var/lib/zekra-store/#$data/#" \
        -e "s#rate=[0-9]*r/s#rate=1000000r/s#" \
        -e "s#burst=[0-9]*#burst=100000#" \
        -e "s#limit_conn zekra_store_connections [0-9]*#limit_conn zekra_store_connections 60000#" \
        -e "s#/var/log/nginx/zekra-store.access.log zekra_store#$work/nginx/access.log zekra_store_bench#" \
        "$here/server/deploy/zekra-store.nginx.conf" >"$work/nginx/site.conf"
    # nginx must send the load to the started processes alone: a shipped port left in the
    # upstream would take its turn of the requests, refused or answered by whatever else
    # listens there on this machine.
    local listed
    listed=$(grep -c '^    server 127\.0\.0\.1:' "$work/nginx/site.conf" || true)
    if [ "$listed" -ne "$#" ]; then
        echo "the nginx site lists $listed upstream servers, not the $# started:" >&2
        grep '^    server ' "$work/nginx/site.conf" >&2
        exit 1
    fi
    local user=""
    [ "$(id -u)" -eq 0 ] && user="user root;"
    cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
$user
worker_processes 2;
worker_rlimit_nofile 16384;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 8192; }
http {
    access_log off;
    # The shipped site's lines with nginx's own times: the whole request, and the part the
    # server process took from the request's sending to its reply's end.
    log_format zekra_store_bench '\$status \$request_time \$upstream_response_time';
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    include $work/nginx/site.conf;
}
EOF
    cpus "$nginx_cpus"
    "${on_cpus[@]}" "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" \
        -e "$work/nginx/error.log" &
    nginx_pid=$!
    wait_for_port "$port" "$nginx_pid" || { cat "$work/nginx/error.log" >&2; exit 1; }
    front_port=$port
}

# CPU seconds (user and system) used so far by the given processes and their children.
cpu_seconds() {
    local pid all=() ticks=0
    for pid in "$@"; do
        [ -n "$pid" ] && all+=("$pid") && all+=($(pgrep -P "$pid" || true))
    done
    for pid in "${all[@]}"; do
        if [ -r "/proc/$pid/stat" ]; then
            ticks=$((ticks + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)))
        fi
    done
    awk -v t="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t / hz }'
}

# Seconds the given processes' and their children's threads have waited so far for a core while
# they could run (the scheduler's run-queue delay): on a busy machine, where a request's time
# goes that is no process's work.
wait_seconds() {
    local pid all=() ns=0 task
    for pid in "$@"; do
        [ -n "$pid" ] && all+=("$pid") && all+=($(pgrep -P "$pid" || true))
    done
    for pid in "${all[@]}"; do
        for task in /proc/"$pid"/task/*/schedstat; do
            [ -r "$task" ] && ns=$((ns + $(awk '{ print $2 }' "$task" 2>/dev/null || echo 0)))
        done
    done
    awk -v n="$ns" 'BEGIN { printf "%.2f", n / 1e9 }'
}

# Prints LABEL: the microseconds of CPU per answered request, from CPU seconds and the load
# generator's output in FILE.
per_request() {
    local answered
    answered=$(sed -n 's/.*answered \([0-9]*\).*/\1/p' "$3")
    [ -n "$answered" ] && [ "$answered" -gt 0 ] &&
        awk -v c="$2" -v n="$answered" -v l="$1" \
            'BEGIN { printf "%s: %.1f us of CPU per request\n", l, c * 1e6 / n }'
    return 0
}

measure() {
    local label=$1 port=$2 prefix=$3
    local pg_pid="" before_servers before_nginx before_pg
    [ -n "$pg_data" ] && [ -r "$pg_data/postmaster.pid" ] && pg_pid=$(head -n 1 "$pg_data/postmaster.pid")
    echo "== $label"
    if [ "$logins_only" -eq 1 ]; then
        cpus "$load_cpus"
        PORT=$port PREFIX=$prefix "${on_cpus[@]}" timeout 600 \
            python3 "$here/scripts/bench-store-logins.py" 200 |
            grep -E '^(registered|logins|login latency)' | sed 's/^/logins: /'
        echo "logins: load average $(cut -d' ' -f1-3 /proc/loadavg)"
        return 0
    fi
    # A short run first: every worker of every process opens its database connection on its
    # first request (on PostgreSQL a server process of its own, started and filled with the
    # catalogue's tables), a cost that a running store paid long ago.
    cpus "$load_cpus"
    "${on_cpus[@]}" timeout 60 "$work/load" "${close_each[@]}" "$port" 200 "$warmup" \
        "${paths[@]}" >/dev/null
    before_servers=$(cpu_seconds "${pids[@]}")
    before_nginx=$(cpu_seconds "$nginx_pid")
    before_pg=$(cpu_seconds "$pg_pid")
    local backends_before=0
    [ -n "$pg_pid" ] && backends_before=$(pgrep -c -P "$pg_pid" || true)
    local TIMEFORMAT="%U %S"
    if [ -n "$nginx_pid" ]; then
        settle_nginx_log
        : >"$work/nginx/access.log"
    fi
    local waited_servers waited_nginx
    waited_servers=$(wait_seconds "${pids[@]}")
    waited_nginx=$(wait_seconds "$nginx_pid")
    { time "${on_cpus[@]}" timeout 120 "$work/load" "${close_each[@]}" "$port" 200 \
        "$seconds" "${paths[@]}" |
        sed 's/^/catalogue: /' >"$work/load.out"; } 2>"$work/load.cpu"
    waited_servers=$(awk -v a="$(wait_seconds "${pids[@]}")" -v b="$waited_servers" \
        'BEGIN { printf "%.1f", a - b }')
    waited_nginx=$(awk -v a="$(wait_seconds "$nginx_pid")" -v b="$waited_nginx" \
        'BEGIN { printf "%.1f", a - b }')
    cat "$work/load.out"
    echo "catalogue seconds waiting for a core in ${seconds} s (all threads): servers" \
        "$waited_servers$([ -n "$nginx_pid" ] && echo ", nginx $waited_nginx")"
    # nginx's own count of the run's requests and of those it did not answer 200 (499: the
    # load generator gave up waiting), which tells a slow upstream from a slow client; and its
    # times (milliseconds, p50 and p99): the whole request against the server process's part,
    # which tells time spent in the server from time spent waiting in nginx or the machine.
    if [ -n "$nginx_pid" ]; then
        settle_nginx_log
        awk '{ n++; if ($1 != "200") bad++ }
            END { printf "nginx: %d requests logged, %d not answered 200\n", n, bad }' \
            "$work/nginx/access.log"
        for column in 2 3; do
            awk -v c="$column" '$c ~ /^[0-9.]+$/ { print $c * 1000 }' "$work/nginx/access.log" |
                sort -n | awk -v c="$column" '{ v[NR] = $1 } END {
                    if (NR == 0) exit
                    printf "nginx: %s p50 %.0f ms, p99 %.0f ms\n",
                        c == 2 ? "request time" : "server process time",
                        v[int(NR * 0.5) + (NR * 0.5 > int(NR * 0.5))],
                        v[int(NR * 0.99) + (NR * 0.99 > int(NR * 0.99))] }'
        done
    fi
    # Where the machine's time went during the catalogue run: the load generator competes with
    # the server, nginx and PostgreSQL for the same cores.
    echo "catalogue CPU seconds in ${seconds} s:" \
        "load generator $(awk '{ printf "%.1f", $1 + $2 }' "$work/load.cpu")," \
        "servers $(awk -v a="$(cpu_seconds "${pids[@]}")" -v b="$before_servers" 'BEGIN { printf "%.1f", a - b }')," \
        "nginx $(awk -v a="$(cpu_seconds "$nginx_pid")" -v b="$before_nginx" 'BEGIN { printf "%.1f", a - b }')," \
        "postgresql $(awk -v a="$(cpu_seconds "$pg_pid")" -v b="$before_pg" 'BEGIN { printf "%.1f", a - b }');" \
        "load average $(cut -d' ' -f1-3 /proc/loadavg)"
    [ -n "$pg_pid" ] && echo "postgresql processes: $backends_before before the catalogue run," \
        "$(pgrep -c -P "$pg_pid" || true) after"
    # The CPU each request cost the server processes (and nginx in front of them), which a busy
    # machine changes far less than the rate; the reference prints the same for nginx.
    [ "$paged_list" -eq 1 ] && per_request "catalogue" \
        "$(awk -v a="$(cpu_seconds "${pids[@]}")" -v b="$before_servers" 'BEGIN { print a - b }')" \
        "$work/load.out"
    [ "$paged_list" -eq 1 ] && [ -n "$nginx_pid" ] && per_request "nginx in front" \
        "$(awk -v a="$(cpu_seconds "$nginx_pid")" -v b="$before_nginx" 'BEGIN { print a - b }')" \
        "$work/load.out"
    [ "$paged_list" -eq 1 ] && reference "$port"
    [ "$catalogue_only" -eq 1 ] && return 0
    PORT=$port PREFIX=$prefix "${on_cpus[@]}" timeout 600 \
        python3 "$here/scripts/bench-store-logins.py" 200 |
        grep -E '^(registered|logins|login latency)' | sed 's/^/logins: /'
    "${on_cpus[@]}" timeout 120 python3 "$here/scripts/bench-store-slow.py" "$port" 500 \
        "$seconds" |
        sed 's/^/slow: /'
}

# nginx alone serving the reply the store gave for the paged list, as a file, on the cores the
# store's processes ran on (four workers unpinned), one worker per core, loaded as the store was.
reference() {
    local port=$1 ref_port first=4 last=$((server_cpu - 1)) count
    mkdir -p "$work/ref"
    curl -sf "http://127.0.0.1:$port$paged_path" -o "$work/ref/reply.json" ||
        { echo "reference: the store did not answer the paged list" >&2; return 1; }
    count=$((last - first + 1))
    [ "$pin" -eq 1 ] || count=4
    ref_port=$(free_port)
    local user=""
    [ "$(id -u)" -eq 0 ] && user="user root;"
    cat >"$work/ref/nginx.conf" <<EOF
daemon off;
$user
worker_processes $count;
worker_rlimit_nofile 16384;
pid $work/ref/nginx.pid;
error_log $work/ref/error.log;
events { worker_connections 8192; }
http {
    access_log off;
    client_body_temp_path $work/ref/body;
    proxy_temp_path $work/ref/proxy;
    fastcgi_temp_path $work/ref/fastcgi;
    uwsgi_temp_path $work/ref/uwsgi;
    scgi_temp_path $work/ref/scgi;
    keepalive_requests 1000000;
    server {
        listen 127.0.0.1:$ref_port backlog=4096;
        location = /api/v1/store/packages {
            default_type application/json;
            alias $work/ref/reply.json;
        }
    }
}
EOF
    cpus "$first-$last"
    "${on_cpus[@]}" "$nginx" -p "$work/ref" -c "$work/ref/nginx.conf" -e "$work/ref/error.log" &
    ref_pid=$!
    wait_for_port "$ref_port" "$ref_pid" || { cat "$work/ref/error.log" >&2; exit 1; }
    cpus "$load_cpus"
    "${on_cpus[@]}" timeout 60 "$work/load" "${close_each[@]}" "$ref_port" 200 "$warmup" \
        "${paths[@]}" >/dev/null
    echo "reference: nginx serving the same $(stat -c %s "$work/ref/reply.json")-byte reply" \
        "from a file, $count worker(s)$([ "$pin" -eq 1 ] && echo " on cores $first-$last"):"
    local before_ref waited_ref
    before_ref=$(cpu_seconds "$ref_pid")
    waited_ref=$(wait_seconds "$ref_pid")
    "${on_cpus[@]}" timeout 120 "$work/load" "${close_each[@]}" "$ref_port" 200 "$seconds" \
        "${paths[@]}" | sed 's/^/reference: /' >"$work/ref/load.out"
    waited_ref=$(awk -v a="$(wait_seconds "$ref_pid")" -v b="$waited_ref" \
        'BEGIN { printf "%.1f", a - b }')
    cat "$work/ref/load.out"
    echo "reference: seconds waiting for a core in ${seconds} s (all threads): $waited_ref"
    per_request "reference" \
        "$(awk -v a="$(cpu_seconds "$ref_pid")" -v b="$before_ref" 'BEGIN { print a - b }')" \
        "$work/ref/load.out"
    echo "reference: load average $(cut -d' ' -f1-3 /proc/loadavg)"
    stop_reference
}

echo "machine: $(nproc) cores; $(uptime)"
echo "server: $server; database for several processes: $database"
if [ "$pin" -eq 1 ]; then
    echo "layout: load generator, logins and slow clients on cores $load_cpus; nginx (2 workers)" \
        "on cores $nginx_cpus; PostgreSQL on cores $pg_cpus; server process i on core 3+i" \
        "(SQLite: core 4), $workers workers each"
else
    echo "layout: not pinned (--no-pin, fewer than 8 cores or no taskset);" \
        "$workers workers per process"
fi
echo "load generator: connections $([ ${#close_each[@]} -eq 0 ] && echo kept open ||
    echo one per request)"

if [ "$with_sqlite" -eq 1 ]; then
    # The single process on its own SQLite file, as the embedded default runs.
    mkdir -p "$work/sqlite"
    server_cpu=4
    start_server "$work/sqlite/data" sqlite --seed-dir "$seed"
    measure "sqlite, 1 process, direct" "$started_port" direct
    stop_servers
    # The same process as deployed: behind nginx, which sends the package files.
    server_cpu=4
    start_server "$work/sqlite/data" sqlite-proxied --trusted-proxy 127.0.0.1 "${accel[@]}"
    start_nginx "$work/sqlite/data" "$started_port"
    measure "sqlite, 1 process, through nginx" "$front_port" proxied
    stop_nginx
    stop_servers
fi

if [ "$database" = postgresql ]; then
    pg_port=$(free_port)
    pg_data="$work/pg"
    mkdir -p "$pg_data"
    chown postgres: "$pg_data" 2>/dev/null || true
    as_postgres "$pgbin/initdb" -D "$pg_data" -U zekra --auth=trust -E UTF8 >/dev/null
    cpus "$pg_cpus"
    as_postgres "${on_cpus[@]}" "$pgbin/pg_ctl" -D "$pg_data" -w -l "$pg_data/log" \
        -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $pg_data -c max_connections=400" \
        start >/dev/null
    for n in $processes; do
        db="store$n"
        as_postgres "$pgbin/createdb" -h 127.0.0.1 -p "$pg_port" -U zekra "$db"
        url="postgresql://zekra@127.0.0.1:$pg_port/$db"
        data="$work/pg-data-$n"
        ports=()
        # The first process fills the empty database with the demo catalogue; the others
        # start once it has.
        server_cpu=4
        start_server "$data" "pg$n-1" --database "$url" --seed-dir "$seed" \
            --trusted-proxy 127.0.0.1 "${accel[@]}"
        ports+=("$started_port")
        for i in $(seq 2 "$n"); do
            start_server "$data" "pg$n-$i" --database "$url" \
                --trusted-proxy 127.0.0.1 "${accel[@]}"
            ports+=("$started_port")
        done
        start_nginx "$data" "${ports[@]}"
        measure "postgresql, $n process(es), through nginx" "$front_port" "p$n"
        stop_nginx
        stop_servers
    done
else
    echo "== several processes: not measured (--database sqlite)"
fi
echo "after: $(uptime)"
