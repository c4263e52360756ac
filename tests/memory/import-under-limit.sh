#!/usr/bin/env bash
# The import of a million employees (.csv, .xlsx) and of hostile files (1 MB
# workbooks unpacking to 1,000 MB of blanks or of empty elements, the
# fuzzers' bomb and lying zip, rows of 16,380 cells of one 32,767-character
# shared string, shared strings whose header lies about their packed size,
# a 100 MB one-line .csv), run under an
# address-space cap: each ends with its rows or its own message within
# seconds, its peak under 300 MB.
#   import-under-limit.sh IMPORT_PROBE FIXTURES_DIR
set -euo pipefail
probe=$1
fixtures=$2
# The 300 MB the import may use and room for the libraries; readers that
# held a file or a run of blanks whole needed gigabytes for these files.
limit=$((384 * 1024 * 1024))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$probe" make "$work"
out=$work/out.txt
status=0
prlimit --as=$limit "$probe" import "$work/rows-1000000.csv" "$work/rows-1000000.xlsx" \
    "$work/bomb-1000mb.xlsx" "$work/junk-1000mb.xlsx" "$fixtures/zip-bomb.xlsx" \
    "$fixtures/lying-zip.xlsx" "$fixtures/wide-shared-strings.xlsx" \
    "$fixtures/lying-packed-size.xlsx" \
    "$work/one-line-100mb.csv" | tee "$out" || status=$?
[ "$status" -eq 0 ] || { echo "an import failed or passed 300 MB under the cap"; exit 1; }

expect() {
    grep -q -- "$1" "$out" || { echo "missing: $1"; exit 1; }
}
expect "rows-1000000.csv       completed  1000000 rows"
expect "rows-1000000.xlsx      completed  1000000 rows"
# Bombs, whatever they unpack to and whatever their headers say, are
# refused before a row is stored.
for bomb in bomb-1000mb junk-1000mb zip-bomb lying-zip lying-packed-size; do
    expect "$bomb.xlsx *refused *0 rows .*解压后太大"
done
# Only columns A-D are read: the wide rows cost what four cells do.
expect "wide-shared-strings.xlsx completed *20 rows"
expect "one-line-100mb.csv     failed           0 rows.*第 1 行超过"
echo "every import ended on its own terms under the cap"
