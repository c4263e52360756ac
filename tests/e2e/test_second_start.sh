#!/usr/bin/env bash
# Two starts on one event folder: the second asks whether to open the event
# anyway, and Enter (No, the default) ends it and brings the running copy's
# window back to the front. A copy killed outright leaves a stale lock that the
# next start takes over without asking.
set -euo pipefail
. "$(dirname "$0")/xvfb-lib.sh"
e2e_start "$1" 1280 720
e2e_launch
first=$E2E_PID

QT_QPA_PLATFORM=xcb "$E2E_DIR/Tombolix" >"$E2E_DIR/second.log" 2>&1 &
second=$!
question=""
for _ in $(seq 200); do
    question=$(xdotool search --all --onlyvisible --pid "$second" --name '^系统提示$' 2>/dev/null | head -n1 || true)
    [ -n "$question" ] && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
[ -n "$question" ] || {
    echo "FAIL: the second start asked nothing; it said:"
    cat "$E2E_DIR/second.log"
    kill "$second" 2>/dev/null || true
    exit 1
}
[ -z "$(xdotool search --all --onlyvisible --pid "$second" --name '^员工抽奖系统$' 2>/dev/null)" ] || {
    echo "FAIL: the second copy opened its draw screen before the question"; exit 1; }

e2e_key "$question" Return
for _ in $(seq 100); do
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$second" 2>/dev/null; then
    kill "$second"
    echo "FAIL: Enter (No) did not end the second copy"
    exit 1
fi
wait "$second" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || { echo "FAIL: the second copy ended with $rc"; exit 1; }
kill -0 "$first" || { echo "FAIL: the first copy ended"; exit 1; }

# The question had the input focus; the running copy takes it back.
focus=""
for _ in $(seq 50); do
    focus=$(xdotool getwindowfocus 2>/dev/null || true)
    [ "$focus" = "$E2E_WINDOW" ] && break
    sleep 0.1
done
[ "$focus" = "$E2E_WINDOW" ] || {
    echo "FAIL: the running copy did not come to the front (focus on $focus, window $E2E_WINDOW)"; exit 1; }
echo "second start: asked, ended on No, the running copy came to the front"

# A copy killed outright: its lock names a process that is gone.
kill -9 "$first"
wait "$first" 2>/dev/null || true
[ -f "$E2E_DIR/config.dll.lock" ] || { echo "FAIL: no lock file beside config.dll"; exit 1; }
e2e_launch
[ -z "$(xdotool search --onlyvisible --name '^系统提示$' 2>/dev/null)" ] || {
    echo "FAIL: a stale lock brought a question"; exit 1; }
echo "after a crash: the next start opened the event without asking"
