#!/usr/bin/env bash
# The zipped Windows program under Wine and Xvfb, as an organiser meets it:
# unpacked into a folder named in Chinese and Korean, run by a Windows user
# named in Chinese; an employee workbook named in Chinese imported through the
# file chooser; a draw; the winners list exported and the report printed into
# a folder named in Chinese, both read back here; a second start asked and
# ended; Esc and Yes; tombolix-db.exe's verdict in a console window; a start
# after a power cut.
#
#   bash tests/windows/wine-smoke.sh ZIP SCREENSHOT.png
#
# Every step leaves a screenshot SCREENSHOT-NN-step.png beside SCREENSHOT.png
# (a former run's are removed first), and the verdict SCREENSHOT-verify.txt.
# Wine gives no accessibility bus: the program is driven by real key presses
# and clicks (xdotool) into windows found by their titles, and names are
# pasted, as xdotool cannot type Chinese into a Wine program.
set -euo pipefail
# A step that fails without a word of its own says where it stopped.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND (exit $?)"' ERR

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
zip=$1
shot=$2
base=${shot%.png}
rm -f "$shot" "$base"-*
. "$ROOT/tests/e2e/xvfb-lib.sh"

unpacked=$(mktemp -d)
# Unpacked into a folder whose name the Chinese code page cannot spell:
# the program finds its event, media and settings by the name Windows gives.
folder="年会 한국"
(cd "$unpacked" && unzip -q "$zip" && mv Tombolix "$folder")
e2e_start "$unpacked" 1280 720
rm -rf "$unpacked"
home=$E2E_DIR/$folder
[ -f "$home/使用说明.txt" ] || { echo "FAIL: the zip's names were not unpacked as written"; exit 1; }

# A workbook LibreOffice made, under a Chinese name in a Chinese folder, and
# a Chinese folder for what the program writes.
sheets=$E2E_DIR/员工资料
results=$E2E_DIR/抽奖结果
mkdir "$sheets" "$results"
cp "$ROOT/tests/fixtures/sheets/libreoffice.xlsx" "$sheets/员工名单.xlsx"
# Wine shows the Unix file system as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Wine names the Windows user after USER: the profile, with the temporary
# folder and the application data in it, is C:\users\抽奖员. No .NET or
# browser engine: Wine would offer to download them on its first start. Of
# Wine's own messages only its errors: they say why a program did not start
# (a DLL it could not find).
export WINEPREFIX=$E2E_DIR/.wine WINEDEBUG=-all,err+all WINEDLLOVERRIDES=mscoree,mshtml=d USER=抽奖员
trap 'wineserver -k 2>/dev/null || true; e2e_stop' EXIT
wineboot -i >/dev/null 2>&1 || true
[ -d "$WINEPREFIX/drive_c/users/抽奖员/AppData" ] || {
    echo "FAIL: Wine made no user profile named 抽奖员"; exit 1; }

step=0
screenshot() {
    step=$((step + 1))
    local file
    file=$(printf '%s-%02d-%s.png' "$base" "$step" "$1")
    import -display "$DISPLAY" -window root "$file"
    echo "screenshot: $file"
}
fail() {
    import -display "$DISPLAY" -window root "$base-failed.png" 2>/dev/null || true
    echo "FAIL: $* (screen: $base-failed.png)"
    exit 1
}
# A window of the program by its title: Wine titles a dialog "TITLE - 员工抽奖系统",
# a message box " TITLE - 员工抽奖系统".
window() { e2e_wait_window "$1( - 员工抽奖系统)?\$" "${2:-30}"; }
gone() {
    for _ in $(seq $((${2:-10} * 10))); do
        xdotool search --onlyvisible --name "$1( - 员工抽奖系统)?\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# A click at a point of a dialog's client area; Wine draws no frame round a
# window when no window manager runs.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}
# The file chooser's name box has the focus when it opens; the name goes in
# through the clipboard, and Enter takes it. The chooser is shot before when
# $3 names the screenshot.
choose_file() {
    local chooser=$1 path=$2
    printf '%s' "$path" | xclip -selection clipboard
    xdotool windowfocus --sync "$chooser" 2>/dev/null || true
    xdotool key ctrl+a ctrl+v
    sleep 1
    [ -z "${3:-}" ] || screenshot "$3"
    xdotool key Return
}
# The box 系统提示 that ends a piece of work ($1), shot as $2 and closed with
# Enter.
close_done_box() {
    local box
    box=$(window 系统提示 60) || fail "the $1 ended with no box"
    sleep 1
    screenshot "$2"
    e2e_key "$box" Return
    gone 系统提示 || fail "the $1's box stayed"
}
# The draw screen of the program started as E2E_PID, its id into E2E_WINDOW;
# when it does not show within 120 s, or the program ends first, fails with
# $2 and what Wine and the program wrote into $1.
draw_screen() {
    E2E_WINDOW=""
    for _ in $(seq 1200); do
        E2E_WINDOW=$(xdotool search --onlyvisible --name '^员工抽奖系统$' 2>/dev/null | head -n1 || true)
        [ -n "$E2E_WINDOW" ] && return 0
        kill -0 "$E2E_PID" 2>/dev/null || break
        sleep 0.1
    done
    local why="within 120 s"
    kill -0 "$E2E_PID" 2>/dev/null || why="the program ended"
    if [ -s "$1" ]; then
        fail "$2 ($why); Wine and the program said:
$(cat "$1")"
    fi
    fail "$2 ($why); neither Wine nor the program said a word"
}
sql() {
    printf "PRAGMA key = 'TrueGate742';\n%s\n" "$1" | sqlcipher -batch "$home/config.dll" | grep -v '^ok$'
}

(cd "$home" && wine Tombolix.exe >"$E2E_DIR/out.log" 2>&1) &
E2E_PID=$!
draw_screen "$E2E_DIR/out.log" "the window 员工抽奖系统 did not appear"
eval "$(xdotool getwindowgeometry --shell "$E2E_WINDOW")"
echo "window at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 720 ] || {
    echo "FAIL: the window does not fill the 1280x720 screen"; exit 1; }
sleep 2
screenshot draw-screen

# Wine's Media Foundation opens no media file (Wine 8: "Failed to load
# source" for WMA, MP3 and WAV alike), so the background music is told as not
# playing, on the operator's screen; closed as the operator would.
if box=$(window 系统提示 20); then
    screenshot music-notice
    e2e_key "$box" Return
    gone 系统提示 || fail "the music notice stayed"
fi

# F10, 导入员工列表, the workbook's Windows path, Enter: the import ends with
# its box, and the employee list holds the workbook's people.
employees_before=$(sql "SELECT count(*) FROM EmpNo;")
e2e_key "$E2E_WINDOW" F10
setup=$(window 系统设置) || fail "F10 opened no 系统设置"
sleep 1
click "$setup" 263 78
chooser=$(window 导入员工列表) || fail "导入员工列表 opened no file chooser"
sleep 1
choose_file "$chooser" "$(windows_path "$sheets/员工名单.xlsx")" import-chooser
close_done_box import import-done
imported=$(sql "SELECT count(*) FROM EmpNo WHERE EmpName='赵六' AND CompCode='深圳工厂' AND DartNo='质检部';")
employees=$(sql "SELECT count(*) FROM EmpNo;")
echo "employees: $employees_before before the import, $employees after; 赵六 of 深圳工厂 质检部: $imported"
[ "$imported" = 1 ] && [ "$employees" -eq $((employees_before + 5)) ] || fail "员工名单.xlsx was not imported"
sleep 1
# 确认 stands at (472, 377) of the dialog as drawn, 628 wide; where the item
# grid's columns need more room in this font, the dialog and 确认 move right
# by what they lacked.
setup_width=$(xdotool getwindowgeometry --shell "$setup" | sed -n 's/^WIDTH=//p')
click "$setup" $((472 + setup_width - 628)) 377
gone 系统设置 || fail "确认 did not close 系统设置"

winners() { sql "SELECT count(*) FROM AwardList;"; }
before=$(winners)
# Enter starts the names rolling, Enter again fixes and records the winners.
# Under Wine the first key after 系统设置 closes may only bring the keys back
# to the draw screen: Enter is pressed until the rolling number moves.
rolling() {
    import -display "$DISPLAY" -window root -crop 600x90+340+410 "$E2E_DIR/roll-a.png"
    sleep 0.5
    import -display "$DISPLAY" -window root -crop 600x90+340+410 "$E2E_DIR/roll-b.png"
    ! compare -metric AE "$E2E_DIR/roll-a.png" "$E2E_DIR/roll-b.png" null: 2>/dev/null
}
sleep 2
for _ in 1 2 3 4; do
    e2e_key "$E2E_WINDOW" Return
    sleep 2
    rolling && break
done
rolling || fail "Enter did not start the names rolling"
sleep 2
e2e_key "$E2E_WINDOW" Return
for _ in $(seq 60); do
    after=$(winners 2>/dev/null || true)
    [ -n "$after" ] && [ "$after" -gt "$before" ] && break
    sleep 1
done
echo "winners recorded: $before before the draw, $after after (read with Debian's sqlcipher)"
[ "$after" -gt "$before" ] || fail "no winner recorded"
# The draw goes on to fix the rest of its winners, a second apart; it is
# over once the count has stood still for a few seconds, and only then
# does Esc ask to quit rather than stop the draw.
last=$after still=0
for _ in $(seq 120); do
    sleep 1
    after=$(winners 2>/dev/null || echo "$last")
    if [ "$after" = "$last" ]; then still=$((still + 1)); else still=0; last=$after; fi
    [ "$still" -ge 5 ] && break
done
echo "winners recorded by the whole draw: $after"
screenshot draw
names=$(sql "SELECT sName FROM AwardList ORDER BY RecNo;")

# F11, then F10 into 抽奖结果\获奖名单: the worksheet holds every winner.
e2e_key "$E2E_WINDOW" F11
list=$(window 获奖名单) || fail "F11 opened no 获奖名单"
sleep 1
screenshot winners-list
e2e_key "$list" F10
chooser=$(window 另存为) || fail "F10 opened no save chooser"
sleep 1
choose_file "$chooser" "$(windows_path "$results/获奖名单")" export-chooser
sheet=$results/获奖名单.xls
for _ in $(seq 100); do [ -s "$sheet" ] && gone 另存为 1 && break; sleep 0.1; done
[ -s "$sheet" ] || fail "F10 wrote no $sheet"
# The worksheet read by xlrd, as another program reads it.
/usr/bin/python3 - "$sheet" "$names" <<'EOF' || fail "$sheet does not list the winners"
import sys
import xlrd

sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
header = sheet.row_values(0)
column = header.index("姓名")
listed = [sheet.cell_value(r, column) for r in range(1, sheet.nrows)]
winners = sys.argv[2].split("\n")
print(f"获奖名单.xls: {sheet.nrows - 1} rows under {header}")
missing = [name for name in winners if name not in listed]
sys.exit(f"winners missing: {missing}" if missing else 0)
EOF

# F9 into 抽奖结果\抽奖结果报告: a PDF that names the winners.
e2e_key "$list" F9
chooser=$(window 另存为) || fail "F9 opened no save chooser"
sleep 1
choose_file "$chooser" "$(windows_path "$results/抽奖结果报告")"
close_done_box report report-saved
pdf=$results/抽奖结果报告.pdf
[ "$(head -c 5 "$pdf" 2>/dev/null)" = "%PDF-" ] || fail "F9 wrote no PDF $pdf"
text=$(pdftotext -enc UTF-8 "$pdf" - 2>/dev/null) || fail "pdftotext cannot read $pdf"
first=$(head -n1 <<<"$names")
grep -q "抽奖结果报告" <<<"$text" && grep -q "$first" <<<"$text" ||
    fail "$pdf does not read 抽奖结果报告 and the winner $first"
echo "抽奖结果报告.pdf: $(du -k "$pdf" | cut -f1) KiB, pdftotext reads 抽奖结果报告 and the winner $first"
e2e_key "$list" Escape
gone 获奖名单 || fail "Esc did not close 获奖名单"

# Wine names a box that has no window manager to frame it by no title
# an X search can match, so a question is the window that appears.
# A window closing while xdotool lists them makes it fail; the windows it has
# found are listed all the same.
visible() { { xdotool search --onlyvisible --name '' 2>/dev/null || true; } | sort; }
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
question=""
# A second start on the same folder asks whether to open the event
# anyway; Enter takes No and ends it, the running copy stays.
shown=$(visible)
(cd "$home" && wine Tombolix.exe >"$E2E_DIR/second.log" 2>&1) &
second=$!
for _ in $(seq 600); do
    new=$(comm -13 <(echo "$shown") <(visible))
    question=$(box_among "$new") && break
    kill -0 "$second" 2>/dev/null || break
    sleep 0.1
done
[ -n "$question" ] || {
    cat "$E2E_DIR/second.log"
    fail "a second start asked nothing"
}
sleep 1
screenshot second-start
for _ in 1 2 3; do
    e2e_key "$question" Return
    for _ in $(seq 100); do
        kill -0 "$second" 2>/dev/null || break 2
        sleep 0.1
    done
done
kill -0 "$second" 2>/dev/null && fail "Enter (No) did not end the second start"
kill -0 "$E2E_PID" 2>/dev/null || fail "the first copy ended with the second"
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
[ -n "$question" ] || fail "Esc brought no exit question"
sleep 1
screenshot exit-question
# A box that has just appeared may not take the first key yet: the key
# is pressed again while the box is still there.
closed=no
for _ in 1 2 3; do
    e2e_key "$question" y
    e2e_wait_exit 20 && break
    if ! xdotool search --onlyvisible --name '^员工抽奖系统$' >/dev/null 2>&1; then
        closed=yes
        break
    fi
done
if kill -0 "$E2E_PID" 2>/dev/null; then
    [ "$closed" = yes ] || fail "Yes did not end the program"
    # Seen in about one run of five: the program has closed its window,
    # and Wine's process exit waits forever in its graphics layer (Mesa's
    # llvmpipe threads are all that is left). Windows itself is checked
    # by hand (README).
    echo "WARNING: the window closed on Yes, but Wine did not end the process within 20 s"
fi
E2E_PID=""
wineserver -k 2>/dev/null || true

# The Windows tool checks the journal of the event the draw wrote to and
# says so in Chinese: into a file as UTF-8, kept beside the screenshots, with
# none of Wine's words in it...
verdict=$base-verify.txt
rc=0
(cd "$home" && WINEDEBUG=-all wine tombolix-db.exe verify config.dll) >"$verdict" 2>&1 || rc=$?
echo "tombolix-db.exe verify config.dll (exit $rc): $(cat "$verdict")"
[ "$rc" -eq 0 ] && grep -q "^OK 日志共 [0-9]* 条，指纹 [0-9a-f]\{16\}" "$verdict" ||
    fail "tombolix-db.exe did not accept the event's journal in Chinese"
# ...and in a console window as a user opens one, where the screenshot shows
# it; in a font with Chinese letters, as a Chinese Windows' console has.
wine reg add 'HKCU\Console' /v FaceName /t REG_SZ /d 'WenQuanYi Micro Hei Mono' /f >/dev/null 2>&1 || true
(cd "$home" && wineconsole cmd /c "tombolix-db.exe verify config.dll & pause" >/dev/null 2>&1) &
console=$!
window 'C:\\windows\\system32\\cmd.exe' 60 >/dev/null || fail "no console window opened"
sleep 2
screenshot verify-console
xdotool key Return
for _ in $(seq 100); do kill -0 "$console" 2>/dev/null || break; sleep 0.1; done
wineserver -k 2>/dev/null || true

# A power cut: the program is killed with all of Windows, whose restart hands
# the process ids out again (Wine's do so from its first). The start after
# it opens the event without asking whether the program is already running
# (the question comes before the draw screen, which waits for the answer).
start_after_power_cut() {
    (cd "$home" && wine Tombolix.exe >"$E2E_DIR/out.log" 2>&1) &
    E2E_PID=$!
    draw_screen "$E2E_DIR/out.log" "the start after a power cut showed no draw screen"
}
start_after_power_cut
sleep 1
wineserver -k 2>/dev/null || true
wait "$E2E_PID" 2>/dev/null || true
[ -f "$home/config.dll.lock" ] || fail "the killed program left no lock to find"
start_after_power_cut
sleep 2
screenshot after-power-cut
wineserver -k 2>/dev/null || true
wait "$E2E_PID" 2>/dev/null || true
E2E_PID=""
echo "smoke test passed: started from $folder as user 抽奖员, 员工名单.xlsx imported, winners recorded," \
    "获奖名单.xls and 抽奖结果报告.pdf written into 抽奖结果 and read back, a second start asked and" \
    "ended, Esc and Yes ended it, tombolix-db.exe verified the journal, a start after a power cut" \
    "opened without a question"
