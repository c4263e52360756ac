#!/usr/bin/env bash
# The Windows build under Wine.
#
#   bash scripts/test-windows.sh core   the core tests, cross-built, run by CTest through Wine
#   bash scripts/test-windows.sh smoke  dist/Tombolix-win64.zip unzipped and run under Wine and
#                                       Xvfb by a user named in Chinese: an import, a draw, the
#                                       export and the report, a second start's question, exit,
#                                       tombolix-db.exe verify (tests/windows/wine-smoke.sh);
#                                       a screenshot of each step in dist/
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
    ctest --test-dir "$BUILD" -R '^core\.' -E '^core\.test_draw_fairness$' \
        -j"$JOBS" --output-on-failure --no-tests=error
}

smoke() {
    local zip=$ROOT/dist/Tombolix-win64.zip
    [ -f "$zip" ] || { echo "no $zip: run scripts/build-windows.sh first"; exit 1; }
    bash "$ROOT/tests/windows/wine-smoke.sh" "$zip" "${TOMBOLIX_WIN_SCREENSHOT:-$ROOT/dist/wine-smoke.png}"
}

case "${1:-}" in
    core) core ;;
    smoke) smoke ;;
    *) echo "usage: $0 core|smoke" >&2; exit 2 ;;
esac
