#!/usr/bin/env bash
# Idle memory of the real program on a private X desktop (Xvfb with icewm):
# for a hidden start (in the tray) and a shown one, each started RUNS times,
# 20 s after the start it reads VmRSS (/proc/PID/status) and Pss
# (/proc/PID/smaps_rollup) of the program and of every process below it.
# The program runs from a folder of its own with the delivered database, its
# sources emptied, and every address of its settings file on a closed
# loopback port: nothing is fetched from the internet.
#
#   bench/bench_idle_memory.sh [build folder, default build] [runs, default 3]
#
# Prints one line per run and the min/median of each mode, in MB. With
# HYT_BENCH_SHORT=1 it reads 5 s after the start: only to see that it runs.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
RUNS="${2:-3}"
SETTLE_S=20
[ "${HYT_BENCH_SHORT:-0}" = 1 ] && SETTLE_S=5
for tool in Xvfb icewm sqlite3; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian packages xvfb, icewm, sqlite3)" >&2; exit 1; }
done

WORK="$(mktemp -d)"
XVFB=""; WM=""
cleanup() {
    [ -n "$WM" ] && kill "$WM" 2>/dev/null || true
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -screen 0 1280x800x24 -nolisten tcp -displayfd 1 >"$WORK/display" 2>/dev/null &
XVFB=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -1 "$WORK/display")"
export DISPLAY QT_QPA_PLATFORM=xcb
unset XAUTHORITY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QTWEBENGINE_CHROMIUM_FLAGS \
      http_proxy https_proxy all_proxy HTTP_PROXY HTTPS_PROXY ALL_PROXY
HOME="$WORK/home" icewm >/dev/null 2>&1 &
WM=$!
sleep 2

# The descendants of a process, the process first.
tree() {
    local pid="$1" child
    echo "$pid"
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do tree "$child"; done
}
kb() { awk -v key="$1:" '$1 == key { print $2 }' "$2" 2>/dev/null || echo 0; }

# One start: prints "main_rss main_pss tree_rss tree_pss engines" in kB.
measure() {
    local hidden="$1" run="$WORK/run"
    rm -rf "$run"
    mkdir -p "$run/program" "$run/home" "$run/runtime"
    chmod 700 "$run/runtime"
    cp "$BUILD/hongyuetai" "$run/program/"
    cp "$BUILD/delivered/rss.mdb" "$run/program/rss.mdb"
    chmod u+w "$run/program/rss.mdb"
    sqlite3 "$run/program/rss.mdb" "DELETE FROM rssid; UPDATE csb SET cs = $hidden WHERE csm = 'yc';"
    local closed="http://127.0.0.1:1/"
    printf '[addresses]\nbanner=%s\npromotionList=%s\nkeywordFeed=%s\n' "$closed" "$closed" "$closed" \
        >"$run/program/hongyuetai.ini"
    HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_CACHE_HOME="$run/home/.cache" \
        XDG_DATA_HOME="$run/home/.local/share" XDG_RUNTIME_DIR="$run/runtime" \
        "$run/program/hongyuetai" >/dev/null 2>&1 &
    local pid=$!
    sleep "$SETTLE_S"
    local main_rss main_pss tree_rss=0 tree_pss=0 engines=0 p
    main_rss=$(kb VmRSS /proc/$pid/status)
    main_pss=$(kb Pss /proc/$pid/smaps_rollup)
    for p in $(tree "$pid"); do
        tree_rss=$((tree_rss + $(kb VmRSS /proc/$p/status)))
        tree_pss=$((tree_pss + $(kb Pss /proc/$p/smaps_rollup)))
        grep -q QtWebEngineProcess /proc/$p/cmdline 2>/dev/null && engines=$((engines + 1))
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$main_rss $main_pss $tree_rss $tree_pss $engines"
}

# min/median of one column of the runs, kB in, MB out.
summary() {
    sort -n | awk '{ v[NR] = $1 } END { printf "%.1f/%.1f", v[1] / 1024, v[int((NR + 1) / 2)] / 1024 }'
}

echo "load: $(cat /proc/loadavg)"
for mode in hidden shown; do
    hidden=0; [ "$mode" = hidden ] && hidden=1
    : >"$WORK/$mode"
    for i in $(seq "$RUNS"); do
        line=$(measure "$hidden")
        echo "$line" >>"$WORK/$mode"
        awk -v mode="$mode" -v i="$i" '{ printf "%s run %d: main RSS %.1f MB, main PSS %.1f MB, tree RSS %.1f MB, tree PSS %.1f MB, web-engine processes %d\n", mode, i, $1 / 1024, $2 / 1024, $3 / 1024, $4 / 1024, $5 }' <<<"$line"
    done
    printf '%s (min/median of %d): main RSS %s MB, tree PSS %s MB, web-engine processes %s\n' "$mode" "$RUNS" \
        "$(cut -d' ' -f1 "$WORK/$mode" | summary)" "$(cut -d' ' -f4 "$WORK/$mode" | summary)" \
        "$(cut -d' ' -f5 "$WORK/$mode" | sort -n | tr '\n' ' ')"
done
echo "load: $(cat /proc/loadavg)"
