#!/usr/bin/env bash
# The build's check of the layers: an include up the layers, or from a folder
# in no layer, fails it; includes within a layer and downwards pass; the
# program's own sources pass.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../cmake/check-layers.cmake
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

# expect pass|fail <file in the tree> <its include>
expect() {
    local verdict=$1 file=$2 include=$3 rc=0 output
    rm -rf "${tree:?}"/*
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include "%s"\n' "$include" >"$tree/$file"
    output=$(cmake -DSRC="$tree" -P "$check" 2>&1) || rc=$?
    if { [ "$verdict" = pass ] && [ $rc -ne 0 ]; } || { [ "$verdict" = fail ] && [ $rc -eq 0 ]; }; then
        echo "FAIL: $file including $include should $verdict"
        echo "$output"
        failures=$((failures + 1))
    fi
}

expect fail engine/DrawFixing.cpp admin/SystemSetup.h
expect fail platform/ErrorGuard.cpp store/FailureText.h
expect fail store/Journal.cpp engine/DrawEngine.h
expect fail dialogs/Setup.cpp screen/StartFrm.h
expect fail engine/Draw.cpp signin/Server.h
expect fail engine/DrawEngine.cpp widgets/ScreenWidgets.h
expect fail admin/SystemSetup.cpp photos/PhotoFile.h
expect fail photos/PhotoFile.cpp report/Report.h
expect fail extras/Thing.cpp platform/Error.h
expect fail engine/Draw.cpp extras/Thing.h
expect pass engine/DrawFixing.cpp store/Settings.h
expect pass widgets/DataGrid.cpp layout/ColumnWidths.h
expect pass screen/StartFrm.cpp console/ConsoleHost.h
expect pass app/main.cpp screen/StartFrm.h

if ! cmake -DSRC="$here/../../src" -P "$check"; then
    echo "FAIL: the program's own sources"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "layer check: all cases as expected"
exit $failures
