#!/usr/bin/env bash
# The Windows build under Wine.
#
#   bash scripts/test-windows.sh core   the core tests, cross-built, run by CTest through Wine
#   bash scripts/test-windows.sh smoke  dist/Tombolix-win64.zip unzipped and run under Wine and
#                                       Xvfb: the draw screen on the demo event, two draws, a
#                                       second start's question, exit; screenshots in dist/
#
# Both need the cross toolchain that scripts/build-windows.sh makes
# (TOMBOLIX_WIN_TOOLCHAIN, or its cache folder); the smoke test needs the zip.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${TOMBOLIX_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tombolix-win}
PREFIX=${TOMBOLIX_WIN_TOOLCHAIN:-$CACHE/toolchain}
BUILD=${TOMBOLIX_WIN_BUILD:-$ROOT/build-win}
JOBS=${JOBS:-2}

core() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DTOMBOLIX_WIN_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
    local targets
    targets=$(cd "$ROOT/tests/core" && ls test_*.cpp | sed 's/\.cpp$//')
    # The journal's tests check files with the build's own tombolix-db.
    targets="$targets tombolix-db"
    # shellcheck disable=SC2086
    cmake --build "$BUILD" -j"$JOBS" --target $targets
    # Wine makes its prefix on the first start; once, before tests run side by side.
    "$BUILD/wine-run.sh" wineboot -i >/dev/null 2>&1 || true
    # The 320,000 whole draws of the draw statistics take some 3 minutes on
    # this system and hours under Wine, whose heap spends most of the time
    # (measured with perf); they run in the Linux build of the same code,
    # and what differs on Windows, the random source, is tested here by
    # core.test_random_fairness.
    echo "Windows core tests: core.test_draw_fairness left to the Linux build (hours under Wine)"
    ctest --test-dir "$BUILD" -R '^core\.' -E '^core\.test_draw_fairness$' -j"$JOBS" --output-on-failure --no-tests=error
}

smoke() {
    local zip=$ROOT/dist/Tombolix-win64.zip
    [ -f "$zip" ] || { echo "no $zip: run scripts/build-windows.sh first"; exit 1; }
    . "$ROOT/tests/e2e/xvfb-lib.sh"
    # Screenshots and the tool's verdict are kept beside the zip; a former
    # run's are removed first.
    local shot=${TOMBOLIX_WIN_SCREENSHOT:-$ROOT/dist/wine-smoke.png}
    rm -f "$shot" "${shot%.png}"-*
    local unpacked
    unpacked=$(mktemp -d)
    # Unpacked into a folder whose name the Chinese code page cannot spell:
    # the program finds its event, media and settings by the name Windows gives.
    local folder="年会 한국"
    (cd "$unpacked" && unzip -q "$zip" && mv Tombolix "$folder")
    e2e_start "$unpacked" 1280 720
    rm -rf "$unpacked"
    local home=$E2E_DIR/$folder
    [ -f "$home/使用说明.txt" ] || { echo "FAIL: the zip's names were not unpacked as written"; exit 1; }
    # No .NET or browser engine: Wine would offer to download them on its first start.
    export WINEPREFIX=$E2E_DIR/.wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=d
    trap 'wineserver -k 2>/dev/null || true; e2e_stop' EXIT
    wineboot -i >/dev/null 2>&1 || true

    (cd "$home" && wine Tombolix.exe >"$E2E_DIR/out.log" 2>&1) &
    E2E_PID=$!
    E2E_WINDOW=$(e2e_wait_window '^员工抽奖系统$' 120) || {
        echo "FAIL: the window 员工抽奖系统 did not appear; the program said:"
        cat "$E2E_DIR/out.log"
        exit 1
    }
    eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
    echo "window at $X,$Y size ${WIDTH}x${HEIGHT}"
    [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 720 ] || {
        echo "FAIL: the window does not fill the 1280x720 screen"; exit 1; }

    local db=$home/config.dll
    winners() {
        printf "PRAGMA key = 'TrueGate742';\nSELECT count(*) FROM AwardList;\n" |
            sqlcipher -batch "$db" | grep -v '^ok$'
    }
    local before after
    before=$(winners)
    # Enter starts the names rolling, Enter again fixes and records the winners.
    sleep 2
    e2e_key "$E2E_WINDOW" Return
    sleep 3
    e2e_key "$E2E_WINDOW" Return
    for _ in $(seq 60); do
        after=$(winners 2>/dev/null || true)
        [ -n "$after" ] && [ "$after" -gt "$before" ] && break
        sleep 1
    done
    echo "winners recorded: $before before the draw, $after after (read with Debian's sqlcipher)"
    [ "$after" -gt "$before" ] || { echo "FAIL: no winner recorded"; exit 1; }
    # The draw goes on to fix the rest of its winners, a second apart; it is
    # over once the count has stood still for a few seconds, and only then
    # does Esc ask to quit rather than stop the draw.
    local last=$after still=0
    for _ in $(seq 120); do
        sleep 1
        after=$(winners 2>/dev/null || echo "$last")
        if [ "$after" = "$last" ]; then still=$((still + 1)); else still=0; last=$after; fi
        [ "$still" -ge 5 ] && break
    done
    echo "winners recorded by the whole draw: $after"
    import -display "$DISPLAY" -window root "$shot"
    echo "screenshot: $shot"

    # Wine names a box that has no window manager to frame it by no title
    # an X search can match, so a question is the window that appears.
    visible() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
    # Of the windows in $1, the first smaller than the screen: a box. Wine can
    # show a screen-sized window of its own beside it (seen after a second
    # program has ended).
    box_among() {
        local w
        for w in $1; do
            eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
            [ "${WIDTH:-0}" -gt 0 ] && [ "$WIDTH" -lt 1280 ] && { echo "$w"; return 0; }
        done
        return 1
    }
    local question="" shown new
    # A second start on the same folder asks whether to open the event
    # anyway; Enter takes No and ends it, the running copy stays.
    shown=$(visible)
    (cd "$home" && wine Tombolix.exe >"$E2E_DIR/second.log" 2>&1) &
    local second=$!
    for _ in $(seq 600); do
        new=$(comm -13 <(echo "$shown") <(visible))
        question=$(box_among "$new") && break
        kill -0 "$second" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$question" ] || {
        import -display "$DISPLAY" -window root "${shot%.png}-no-second-question.png"
        echo "FAIL: a second start asked nothing (screen: ${shot%.png}-no-second-question.png); it said:"
        cat "$E2E_DIR/second.log"
        exit 1
    }
    sleep 1
    import -display "$DISPLAY" -window root "${shot%.png}-second-start.png"
    echo "screenshot of the second start's question: ${shot%.png}-second-start.png"
    for _ in 1 2 3; do
        e2e_key "$question" Return
        for _ in $(seq 100); do
            kill -0 "$second" 2>/dev/null || break 2
            sleep 0.1
        done
    done
    if kill -0 "$second" 2>/dev/null; then
        echo "FAIL: Enter (No) did not end the second start"
        exit 1
    fi
    kill -0 "$E2E_PID" 2>/dev/null || { echo "FAIL: the first copy ended with the second"; exit 1; }
    echo "second start: asked, and No ended it; the first copy runs on"

    question=""
    shown=$(visible)
    for _ in 1 2 3; do
        e2e_key "$E2E_WINDOW" Escape
        for _ in $(seq 100); do
            new=$(comm -13 <(echo "$shown") <(visible))
            question=$(box_among "$new") && break 2
            sleep 0.1
        done
    done
    [ -n "$question" ] || {
        import -display "$DISPLAY" -window root "${shot%.png}-no-question.png"
        echo "FAIL: Esc brought no exit question (screen: ${shot%.png}-no-question.png)"
        exit 1
    }
    # A box that has just appeared may not take the first key yet: the key
    # is pressed again while the box is still there.
    local closed=no
    for _ in 1 2 3; do
        e2e_key "$question" y
        e2e_wait_exit 20 && break
        if ! xdotool search --onlyvisible --name '^员工抽奖系统$' >/dev/null 2>&1; then
            closed=yes
            break
        fi
    done
    if kill -0 "$E2E_PID" 2>/dev/null; then
        [ "$closed" = yes ] || {
            import -display "$DISPLAY" -window root "${shot%.png}-still-running.png"
            echo "FAIL: Yes did not end the program (screen: ${shot%.png}-still-running.png)"
            exit 1
        }
        # Seen in about one run of five: the program has closed its window,
        # and Wine's process exit waits forever in its graphics layer (Mesa's
        # llvmpipe threads are all that is left). Windows itself is checked
        # by hand (README).
        echo "WARNING: the window closed on Yes, but Wine did not end the process within 20 s"
    fi
    E2E_PID=""
    wineserver -k 2>/dev/null || true

    # The Windows tool checks the journal of the event the draw wrote to: it
    # accepts it and says so in Chinese (UTF-8; lead bytes of the CJK block).
    # The verdict is kept beside the screenshots; the Linux tests check its words.
    local verdict=${shot%.png}-verify.txt rc=0
    (cd "$home" && wine tombolix-db.exe verify config.dll) >"$verdict" 2>&1 || rc=$?
    wineserver -k 2>/dev/null || true
    echo "tombolix-db.exe verify config.dll (exit $rc): $(cat "$verdict")"
    [ "$rc" -eq 0 ] && LC_ALL=C grep -q $'[\xe4-\xe9]' "$verdict" || {
        echo "FAIL: tombolix-db.exe did not accept the event's journal in Chinese"; exit 1; }
    echo "smoke test passed: window full screen, winners recorded, a second start asked and ended, Esc and Yes ended it, tombolix-db.exe verified the journal"
}

case "${1:-}" in
    core) core ;;
    smoke) smoke ;;
    *) echo "usage: $0 core|smoke" >&2; exit 2 ;;
esac
