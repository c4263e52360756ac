#!/usr/bin/env bash
# Start time and memory of the real program with a large employee list.
#
#   bash bench/startup-real.sh [-r RUNS] BIN_DIR [EMPLOYEES ...]
#
# BIN_DIR is a built program directory (build/bin): Tombolix, tombolix-db,
# config.ini and the media. For each size (100000 1000000 by default) the
# script makes a demo database with tombolix-db (not timed), then per run
# copies the program, its media, config.ini and that database into a fresh
# directory and starts it under a private Xvfb (1920x1080x24, no window
# manager, no session bus). It prints:
#   - window on view: ms from starting the process until its main window is
#     mapped and viewable: the idle draw screen with its status line; the
#     employee list is read and the draw pool built after it shows, while
#     the operator's keys wait;
#   - ready: ms from starting the process until the program logs the end
#     of its start (category tombolix.start): the pool built, the record
#     checked, and a key pressed meanwhile answered; and each step it logged,
#     with the milliseconds since main() it ended at;
#   - idle VmHWM/VmRSS: /proc/PID/status one second after ready;
#   - F10 -> settings dialog: ms from the F10 key press (XTEST, into the
#     focused main window) until the settings dialog is viewable;
#   - with dialog VmHWM/VmRSS: two seconds after the dialog shows;
#   - two plain scans of the same database with the stock sqlcipher shell,
#     each from the shell's start to its end, measured just before each run,
#     and the start as a multiple of each: "scan" reads every employee's
#     fields once (select count(*), max(length(EmpName||EmpCode||CompCode||
#     DartNo)) from EmpNo), "rows" prints every employee row in the draw
#     screen's order (its own query, output thrown away);
# Windows are found by polling the X server with xdotool about every 10 ms
# (each poll costs some 4 ms), so the times are good to a few tens of ms. The
# database copy has just been written, so it starts from the page cache.
# RUNS (option -r, or the RUNS variable; 1 by default) repeats every
# measurement and prints each run: start times are noisy on a small machine.
# Memory in MiB; CPU is the user and system time the program has used so far.
set -euo pipefail

usage() {
    echo "usage: bash $0 [-r RUNS] BIN_DIR [EMPLOYEES ...]" >&2
    exit 2
}

RUNS=${RUNS:-1}
while getopts "r:" opt; do
    case $opt in
    r) RUNS=$OPTARG ;;
    *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || usage
[[ $RUNS =~ ^[1-9][0-9]*$ ]] || usage
BIN_DIR=$(cd "$1" && pwd)
shift
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(100000 1000000)

MAIN_TITLE='员工抽奖系统'
SETUP_TITLE='系统设置'
# The longest wait for a window before a run counts as failed.
TIMEOUT_MS=${TIMEOUT_MS:-300000}
MEDIA=(Tombolix config.ini back.wma backgroup.jpg begin.wav end.wav)
# The key the program opens its database with.
DB_KEY=TrueGate742

for f in Tombolix tombolix-db config.ini; do
    [ -e "$BIN_DIR/$f" ] || {
        echo "$BIN_DIR/$f is missing" >&2
        exit 2
    }
done

WORK=$(mktemp -d)
APP_PID=""
XVFB_PID=""

stop_app() {
    [ -n "$APP_PID" ] || return 0
    kill "$APP_PID" 2>/dev/null || true
    for _ in $(seq 20); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

stop_xvfb() {
    [ -n "$XVFB_PID" ] || return 0
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
}

cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Milliseconds on the wall clock, into NOW_MS, without a subshell.
now_ms() {
    local t=${EPOCHREALTIME/[.,]/}
    NOW_MS=$((t / 1000))
}

# A private X server on a free display; DISPLAY is set once a client has
# talked to it (a stale lock of another namespace can fool Xvfb itself).
start_xvfb() {
    local n start=$((200 + RANDOM % 400))
    for n in $(seq "$start" $((start + 40))); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp -noreset \
            >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        export DISPLAY=":$n"
        for _ in $(seq 100); do
            xdpyinfo >/dev/null 2>&1 && return 0
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        stop_xvfb
    done
    echo "no X server could be started:" >&2
    cat "$WORK/xvfb.log" >&2
    return 1
}

# Waits for a viewable window of the program other than those listed in
# $1 (ids separated by blanks). Sets WIN_ID and WIN_NAME; fails if the
# program ends or TIMEOUT_MS passes.
wait_new_window() {
    local known=" $1 " ids id deadline
    now_ms
    deadline=$((NOW_MS + TIMEOUT_MS))
    while :; do
        ids=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null || true)
        for id in $ids; do
            [[ $known == *" $id "* ]] && continue
            WIN_ID=$id
            WIN_NAME=$(xdotool getwindowname "$id" 2>/dev/null || true)
            return 0
        done
        kill -0 "$APP_PID" 2>/dev/null || {
            echo "the program ended" >&2
            return 1
        }
        now_ms
        [ "$NOW_MS" -lt "$deadline" ] || {
            echo "no window after $((TIMEOUT_MS / 1000)) s" >&2
            return 1
        }
        sleep 0.01
    done
}

# Waits until the program logs the end of its start; NOW_MS is then when
# it was seen. A program that logs no steps is ready once its window shows.
# Fails if the program ends or TIMEOUT_MS passes.
wait_ready() {
    local deadline
    now_ms
    grep -q '^tombolix\.start:' "$WORK/app/out.log" || return 0
    deadline=$((NOW_MS + TIMEOUT_MS))
    until grep -q '^tombolix\.start: .* ready$' "$WORK/app/out.log"; do
        kill -0 "$APP_PID" 2>/dev/null || return 1
        now_ms
        [ "$NOW_MS" -lt "$deadline" ] || return 1
        sleep 0.01
    done
    now_ms
}

# Other viewable windows of the program beside $1, by name.
other_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null || true); do
        [ "$id" = "$1" ] || printf ' "%s"' "$(xdotool getwindowname "$id" 2>/dev/null || true)"
    done
}

# "VmHWM N MiB (RSS M MiB, CPU S s)" of the program; the CPU time so far
# shows work that goes on after a window is on view.
memory() {
    local ticks cpu
    ticks=$(getconf CLK_TCK)
    # utime and stime: fields 14 and 15, counted after the ") " that ends
    # the command name.
    cpu=$(awk -v hz="$ticks" '{ sub(/.*\) /, ""); printf "%.1f", ($12 + $13) / hz }' \
        "/proc/$APP_PID/stat")
    awk -v cpu="$cpu" '/^VmHWM:/ { hwm = $2 } /^VmRSS:/ { rss = $2 }
         END { printf "VmHWM %d MiB (RSS %d MiB, CPU %s s)", hwm / 1024 + 0.5, rss / 1024 + 0.5, cpu }' \
        "/proc/$APP_PID/status"
}

# Milliseconds the stock shell takes for one statement on the run's copy of
# the database, from its start to its end, output thrown away.
shell_ms() {
    local begin
    now_ms
    begin=$NOW_MS
    printf "PRAGMA key='%s';\n%s\n" "$DB_KEY" "$1" | sqlcipher "$WORK/app/config.dll" >/dev/null
    now_ms
    echo $((NOW_MS - begin))
}

# The steps the program logged, "ms step" each, on one line.
start_steps() {
    sed -n 's/^tombolix\.start: *\([0-9.]*\) ms  \(.*\)$/ \1 \2;/p' "$WORK/app/out.log" | tr -d '\n'
}

# $1 as a multiple of $2, to one decimal.
times_of() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / (b > 0 ? b : 1) }'
}

fail_run() {
    echo "$1 employees (run $2/$RUNS): $3"
    echo "  the program said:" && sed 's/^/    /' "$WORK/app/out.log" | tail -n 20
    stop_app
    stop_xvfb
}

# One measurement of the program with the database of $1 employees.
run_once() {
    local n=$1 run=$2 start main shown ready idle f10 setup dialog others
    rm -rf "$WORK/app"
    mkdir -p "$WORK/app" "$WORK/xdg"
    chmod 700 "$WORK/xdg"
    for f in "${MEDIA[@]}"; do
        if [ -e "$BIN_DIR/$f" ]; then cp "$BIN_DIR/$f" "$WORK/app/"; fi
    done
    cp "$WORK/db-$n.dll" "$WORK/app/config.dll"
    local scan="" rows=""
    if command -v sqlcipher >/dev/null; then
        scan=$(shell_ms "select count(*), max(length(EmpName||EmpCode||CompCode||DartNo)) from EmpNo;")
        rows=$(shell_ms "select * from EmpNo order by RecNo;")
    fi
    start_xvfb

    now_ms
    start=$NOW_MS
    env -u DBUS_SESSION_BUS_ADDRESS -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON \
        NO_AT_BRIDGE=1 XDG_RUNTIME_DIR="$WORK/xdg" QT_LOGGING_RULES="tombolix.start.debug=true" \
        "$WORK/app/Tombolix" -platform xcb >"$WORK/app/out.log" 2>&1 &
    APP_PID=$!
    wait_new_window "" || {
        fail_run "$n" "$run" "no window"
        return 0
    }
    now_ms
    shown=$((NOW_MS - start))
    main=$WIN_ID
    if [ "$WIN_NAME" != "$MAIN_TITLE" ]; then
        fail_run "$n" "$run" "after $shown ms a window \"$WIN_NAME\" showed in place of the main window"
        return 0
    fi
    wait_ready || {
        fail_run "$n" "$run" "window on view $shown ms; the start never logged \"ready\""
        return 0
    }
    ready=$((NOW_MS - start))
    sleep 1
    idle=$(memory)
    others=$(other_windows "$main")
    if [ -n "$others" ]; then
        fail_run "$n" "$run" "window on view $shown ms; idle $idle; then a window showed:$others"
        return 0
    fi

    xdotool windowfocus --sync "$main" 2>/dev/null || true
    now_ms
    f10=$NOW_MS
    xdotool key F10
    wait_new_window "$main" || {
        fail_run "$n" "$run" "window on view $shown ms; idle $idle; F10 opened no window"
        return 0
    }
    now_ms
    setup=$((NOW_MS - f10))
    # Qt adds the program's name to a dialog's title: "系统设置 — 员工抽奖系统".
    if [[ $WIN_NAME != "$SETUP_TITLE"* ]]; then
        fail_run "$n" "$run" "window on view $shown ms; idle $idle; F10 showed \"$WIN_NAME\" after $setup ms"
        return 0
    fi
    sleep 2
    dialog=$(memory)
    local versus="no sqlcipher shell for the plain scans"
    [ -z "$scan" ] || versus="scan $scan ms, start $(times_of "$shown" "$scan")x it; rows $rows ms, $(times_of "$shown" "$rows")x"
    echo "$n employees (run $run/$RUNS): window on view $shown ms ($versus); ready $ready ms;" \
        "idle $idle; F10 -> settings dialog $setup ms; with dialog $dialog"
    echo "  steps, ms since main():$(start_steps)"
    stop_app
    stop_xvfb
}

echo "Tombolix in $BIN_DIR under Xvfb 1920x1080x24, no window manager; times by polling"
echo "the X server every ~10 ms for the program's viewable windows; MiB from /proc/PID/status."
for n in "${SIZES[@]}"; do
    now_ms
    t=$NOW_MS
    "$BIN_DIR/tombolix-db" demo "$WORK/db-$n.dll" "$n" >/dev/null
    now_ms
    echo "($n employees: database made in $(((NOW_MS - t) / 1000)) s, not measured)"
    for run in $(seq "$RUNS"); do
        run_once "$n" "$run"
    done
    rm -f "$WORK/db-$n.dll"
done
