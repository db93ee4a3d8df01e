#!/usr/bin/env bash
# Starts the built ZekraApp (under Xvfb when there is no display) with a store to talk to.
# When neither ZEKRA_STORE_URL nor the setting "store/url" names a store server, a local
# zekra-store-server is started first: on 127.0.0.1 on a free port, its database in
# $XDG_DATA_HOME/Zekra/store and its mail (activation links, codes) in
# $XDG_DATA_HOME/Zekra/store-mail, both owner-only and kept between runs, filled with the demo
# catalogue when empty. ZekraApp gets its address through ZEKRA_STORE_URL, and the server is
# stopped when ZekraApp ends, however it ends. A server the user named is used as it is.
# Each run has a server of its own: two runs started together share the data folder (the
# database allows several servers) but never a server, an address or a log, and a run stops
# only the server it started.
# BUILD_DIR names the build (default: build); arguments go to ZekraApp.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$here/build}/bin
app=$bin/ZekraApp

# True when the user's settings name a store server (the [store] group's "url" key of the
# program's settings file, as the program reads it).
store_setting_names_server() {
    local settings=${XDG_CONFIG_HOME:-$HOME/.config}/Zekra/Kestrow.conf
    [ -f "$settings" ] || return 1
    awk '/^\[/ { group = $0; next }
         group == "[store]" && /^[ \t]*url[ \t]*=/ {
             sub(/^[^=]*=[ \t]*/, ""); gsub(/[ \t"]/, "")
             if ($0 != "") found = 1
         }
         END { exit found ? 0 : 1 }' "$settings"
}

server_pid=
server_log=
stop_server() {
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        # The server ends cleanly on SIGTERM; one that hangs is not left behind.
        for _ in $(seq 50); do
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    server_pid=
    if [ -n "$server_log" ]; then
        rm -f "$server_log"
        server_log=
    fi
}

start_local_server() {
    local data_home=${XDG_DATA_HOME:-$HOME/.local/share}
    local store=$data_home/Zekra/store mail=$data_home/Zekra/store-mail
    (umask 077 && mkdir -p "$store" "$mail")
    chmod 0700 "$store" "$mail"
    # The log is this run's own (created exclusively), so the address read from it is the one
    # of the server this run started, also when another run starts at the same moment.
    local log
    log=$(umask 077 && mktemp "$data_home/Zekra/store-server.XXXXXXXX.log")
    server_log=$log
    # Servers of runs started together start one after the other, so that only one of them
    # fills an empty database with the demo catalogue; the lock is not passed to the server.
    local lock_fd
    exec {lock_fd}>>"$data_home/Zekra/store-start.lock"
    flock -w 60 "$lock_fd" || true
    # Port 0: the server binds a free port itself, which no other program can hold.
    "$bin/zekra-store-server" --data "$store" --mail-dir "$mail" --port 0 --seed \
        >"$log" 2>&1 {lock_fd}>&- &
    server_pid=$!
    # The server writes "listening on HOST:PORT" once its catalogue is in place.
    local line=
    for _ in $(seq 300); do
        line=$(grep -m1 '^listening on ' "$log" || true)
        [ -n "$line" ] && break
        if ! kill -0 "$server_pid" 2>/dev/null; then
            break
        fi
        # Polls the log file the server writes; the server has no other way to say it is up.
        sleep 0.1
    done
    exec {lock_fd}>&-
    if [ -z "$line" ]; then
        # The log stays for the user to read.
        local kept=$data_home/Zekra/store-server.failed.log
        cp "$log" "$kept" 2>/dev/null || kept=$log
        echo "run-app: the local store server did not start (its output: $kept); the store" \
            "stays unreachable" >&2
        stop_server
        return 0
    fi
    export ZEKRA_STORE_URL="http://${line#listening on }"
    echo "run-app: local store server at $ZEKRA_STORE_URL (data: $store, mail: $mail," \
        "log: $log)" >&2
}

app_pid=
# Ends ZekraApp (and, under xvfb-run, the program it started) when this script is told to end.
stop_app() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        pkill -TERM -P "$app_pid" 2>/dev/null || true
        kill -TERM "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT
trap 'stop_app; stop_server; exit 130' INT
trap 'stop_app; stop_server; exit 143' TERM
trap 'stop_app; stop_server; exit 129' HUP

if [ -z "$(printf '%s' "${ZEKRA_STORE_URL:-}" | tr -d '[:space:]')" ] &&
    ! store_setting_names_server; then
    start_local_server
fi

export LC_ALL=${LC_ALL:-C.UTF-8}
# The program runs in the background so that a stop signal reaches this script's traps at once
# instead of after the program's end.
if [ -n "${DISPLAY:-}" ]; then
    "$app" "$@" &
else
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$app" "$@" &
fi
app_pid=$!
code=0
wait "$app_pid" || code=$?
app_pid=
exit "$code"
