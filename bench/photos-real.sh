#!/usr/bin/env bash
# The real program's memory during 100 draws with a folder of 100,000 photos.
#
#   bash bench/photos-real.sh BIN_DIR [DRAWS] [PHOTOS]
#
# Makes a demo event of PHOTOS employees (100000) numbered 200000 on, a photo
# folder holding one 600 x 800 JPEG (about 200 KB) per employee (hard links to
# a few copies of one file, under $TMPDIR/tombolix-photos-real, kept for the
# next run), starts the program under a private Xvfb with that folder chosen,
# and draws DRAWS (100) winners, one a draw, with real key presses. Prints
# VmHWM and VmRSS (MiB) idle before the first draw and after the last, and
# how many winners the program recorded.
set -euo pipefail
bin_dir=$(realpath "${1:?usage: bash $0 BIN_DIR [DRAWS] [PHOTOS]}")
draws=${2:-100}
count=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/xvfb-lib.sh"

photos=${TMPDIR:-/tmp}/tombolix-photos-real/photos-$count
if [ ! -e "$photos/$((200000 + count - 1)).jpg" ]; then
    mkdir -p "$photos"
    /usr/bin/python3 - "$photos" "$count" <<'PY'
import os, sys
from PIL import Image, ImageDraw
folder, count = sys.argv[1], int(sys.argv[2])
source = None
for i in range(count):
    if i % 50000 == 0:
        source = os.path.join(os.path.dirname(folder), f"source-{count}-{i}.jpg")
        image = Image.effect_noise((600, 800), 40).convert("RGB")
        ImageDraw.Draw(image).ellipse([100, 150, 500, 650], fill=(220, 170, 140))
        image.save(source, quality=92)
    path = os.path.join(folder, f"{200000 + i}.jpg")
    if not os.path.exists(path):
        os.link(source, path)
PY
fi

e2e_start "$bin_dir"
"$E2E_DIR/tombolix-db" demo "$E2E_DIR/config.dll" "$count" >/dev/null
sqlcipher -batch "$E2E_DIR/config.dll" >/dev/null <<SQL
PRAGMA key = 'TrueGate742';
update EmpNo set EmpCode = cast(200000 + RecNo - (select min(RecNo) from EmpNo) as text);
update AwardItem set SumNumber = $draws, iNumber = 1 where iSeq = (select min(iSeq) from AwardItem);
SQL
printf '[config]\r\nIsBlank=0\r\niTime=0\r\nPhotoFolder=%s\r\n' "$photos" >"$E2E_DIR/config.ini"
e2e_launch
sleep 3
status() { awk '/VmHWM|VmRSS/ {printf "%s %.0f MiB  ", $1, $2 / 1024}' "/proc/$E2E_PID/status"; echo; }
echo "idle:            $(status)"
for _ in $(seq "$draws"); do
    e2e_key "$E2E_WINDOW" Return
    sleep 0.3
    e2e_key "$E2E_WINDOW" Return
    sleep 1.6
done
sleep 2
echo "after $draws draws: $(status)"
echo "winners recorded: $(printf "PRAGMA key = 'TrueGate742';\nselect count(*) from AwardList;\n" |
    sqlcipher -batch "$E2E_DIR/config.dll" | tail -n1)"
echo "small copies made: $(find "$E2E_DIR/photo-cache" -type f 2>/dev/null | wc -l)"
