#!/usr/bin/env bash
# Builds and runs the settings-file fuzzer and one fuzzer per spreadsheet
# reader (.xlsx, .xls, web page, text), the seconds shared among the five:
#   scripts/fuzz.sh [SECONDS (60)] [libFuzzer options, e.g. -len_control=0]
# Exits non-zero when libFuzzer reports a finding.
set -euo pipefail
secs=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz

if ! command -v clang++ >/dev/null || ! dpkg -s libclang-rt-14-dev >/dev/null 2>&1; then
    sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update
    $sudo apt-get install -y clang libclang-rt-14-dev
fi

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

artifacts=$build/artifacts
mkdir -p "$artifacts"
share=$(( secs / 5 > 0 ? secs / 5 : 1 ))
# Each input is written, saved and read back through a scratch file: on a
# memory file system its sync costs nothing and the fuzzer runs twice as fast.
[ -w /dev/shm ] && export TMPDIR=/dev/shm

# Runs one fuzzer on its corpus for its share of the time.
run() {
    local name=$1 corpus=$2
    shift 2
    echo "== $name (${share}s)"
    "$build/$name" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/$name-" -print_final_stats=1 "$@" "$corpus" 2>&1 |
        tee "$build/$name.log"
    local rc=${PIPESTATUS[0]}
    [ "$rc" -eq 0 ] || { echo "fuzzer finding in $name (exit $rc), inputs in $artifacts"; exit "$rc"; }
}

corpus=$build/corpus
mkdir -p "$corpus"
# Seeds: a typical settings file, GBK text (printf so the bytes stay GBK),
# and edge cases the reader treats specially.
printf '[config]\r\nATltle=2024 Annual Party\r\niTime=5\r\nIsMusic=1\r\n' >"$corpus/valid.ini"
printf '[config]\r\nATltle=\xc4\xea\xd6\xd5\xb3\xe9\xbd\xb1\r\niTime=0x1F\r\nIsMusic=$0\r\n; \xd7\xa2\xca\xcd\r\n' >"$corpus/gbk.ini"
printf '[Other]\nkey="quoted"\n[CONFIG]\nATLTLE = '"'"'x'"'"'\niTime=-2147483648\n[config]\niTime=9\n' >"$corpus/dups.ini"
printf '[config\nATltle\n=\n\xff\xfe\x81\n' >"$corpus/broken.ini"

cd "$build"
run fuzz_profile_file "$corpus" -max_len=65536 "$@"

# Spreadsheet seeds: the committed fixtures, and for .xlsx also bare parts
# (sheet, shared strings, styles split by \x01) that the fuzzer packs itself.
fixtures=$root/tests/fixtures/sheets
for reader in xlsx xls html text; do
    mkdir -p "$build/corpus-$reader"
done
cp "$fixtures"/*.xlsx "$build/corpus-xlsx/"
printf '<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c s="1"><v>45356.5</v></c><c t="inlineStr"><is><t>a</t></is></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c></row><row><c><v>1.5</v></c></row></sheetData></worksheet>\x01<sst><si><r><t>x</t></r><rPh><t>y</t></rPh></si></sst>\x01<styleSheet><numFmts><numFmt numFmtId="164" formatCode="yyyy&quot;\xe5\xb9\xb4&quot;m"/></numFmts><cellXfs><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>' >"$build/corpus-xlsx/parts"
cp "$fixtures"/*.xls "$build/corpus-xls/"
cp "$fixtures"/html-table.xls "$build/corpus-html/"
printf '<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet" xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet"><Worksheet><Table><Row><Cell ss:MergeAcross="1"><Data ss:Type="String">a</Data></Cell><Cell ss:Index="4"><Data ss:Type="Number">1.5</Data></Cell></Row><Row ss:Index="3"><Cell><Data ss:Type="DateTime">2024-03-05T08:30:00.000</Data></Cell><Cell><Data ss:Type="Boolean">1</Data></Cell><Cell><Data ss:Type="Error">#N/A</Data></Cell></Row></Table></Worksheet></Workbook>' >"$build/corpus-html/workbook2003.xml"
cp "$fixtures"/*.csv "$fixtures"/*.txt "$build/corpus-text/"
run fuzz_sheet_xlsx "$build/corpus-xlsx" -max_len=65536 "$@"
run fuzz_sheet_xls "$build/corpus-xls" -max_len=65536 "$@"
run fuzz_sheet_html "$build/corpus-html" -max_len=16384 "$@"
run fuzz_sheet_text "$build/corpus-text" -max_len=16384 "$@"
echo "no findings in ${secs}s"
