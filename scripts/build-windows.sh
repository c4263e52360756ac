#!/usr/bin/env bash
# Builds the Windows program on Debian 12 and packs it as dist/Tombolix-win64.zip.
#
#   bash scripts/build-windows.sh            toolchain (once), program, zip
#   bash scripts/build-windows.sh toolchain [PART...]  only the cross toolchain
#   bash scripts/build-windows.sh program    program and zip, toolchain must be ready
#   bash scripts/build-windows.sh test       core tests under Wine
#   bash scripts/build-windows.sh smoke      the zipped program under Wine and Xvfb
#   bash scripts/build-windows.sh ready      exits 0 when a complete toolchain is at hand
#   bash scripts/build-windows.sh source PACKAGE  Debian's source package, unpacked once
#                                            into the cache; prints its folder
#   bash scripts/build-windows.sh unpack TARBALL  a ready toolchain, checked against
#                                            TARBALL.sha256, unpacked as the toolchain
#   bash scripts/build-windows.sh check-zip ZIP|FOLDER  fails when a DLL that the
#                                            program, tombolix-db or a DLL or plugin
#                                            beside them imports is neither there nor
#                                            Windows' own (program does it on its zip)
#
# The cross toolchain (Qt base and multimedia, OpenSSL's libcrypto, SQLCipher,
# libzip, libxlsxwriter, GoogleTest for the tests) is built from Debian's own
# source packages with Debian's MinGW-w64 compiler into TOMBOLIX_WIN_TOOLCHAIN
# (default: TOMBOLIX_WIN_CACHE/toolchain, TOMBOLIX_WIN_CACHE being
# ~/.cache/tombolix-win). Each finished part leaves a stamp, so an interrupted
# build goes on where it stopped and a ready toolchain is only reused.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${TOMBOLIX_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tombolix-win}
PREFIX=${TOMBOLIX_WIN_TOOLCHAIN:-$CACHE/toolchain}
SRC=$CACHE/src
WORK=$CACHE/build
BUILD=${TOMBOLIX_WIN_BUILD:-$ROOT/build-win}
DIST=$ROOT/dist
JOBS=${JOBS:-2}
NICE="nice -n ${TOMBOLIX_WIN_NICE:-10}"
HOST=x86_64-w64-mingw32
MINGW=/usr/$HOST
QT_HOST_CMAKE=/usr/lib/x86_64-linux-gnu/cmake

# Logs go to standard error: some functions print their result on standard
# output for a caller to capture.
log() { printf '\n== build-windows: %s\n' "$*" >&2; }
stamp() { echo "$PREFIX/.stamps/$1"; }
done_already() { [ -e "$(stamp "$1")" ]; }
mark_done() { mkdir -p "$PREFIX/.stamps" && date -u +%FT%TZ >"$(stamp "$1")"; }

# The toolchain is complete when every part has its stamp.
PARTS=(openssl sqlcipher libzip xlsxwriter googletest qtbase qtmultimedia)
toolchain_ready() {
    local part
    for part in "${PARTS[@]}"; do done_already "$part" || return 1; done
}

host_packages() {
    local packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
        qt6-base-dev qt6-base-dev-tools qt6-shadertools-dev qt6-translations-l10n cmake ninja-build pkg-config
        perl tcl libssl-dev dpkg-dev unzip wine wine64 sqlcipher xvfb xdotool x11-utils imagemagick fonts-wqy-microhei)
    local missing=() p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    log "installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Source packages come from the archives the system's own deb entries name:
# when no deb-src entry is there, one is added beside each deb entry, in the
# places APT reads (APT_CONFIG may name others).
source_entry() {
    local list parts f lists=() stanzas=()
    eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
    for f in "$list" "$parts"*.list; do [ -f "$f" ] && lists+=("$f"); done
    for f in "$parts"*.sources; do [ -f "$f" ] && stanzas+=("$f"); done
    for f in "${lists[@]}" "${stanzas[@]}"; do
        grep -qsE '^(Types:.*deb-src|[[:space:]]*deb-src[[:space:]])' "$f" && return 0
    done
    local one_line="" deb822=""
    [ ${#lists[@]} -eq 0 ] || one_line=$(sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "${lists[@]}")
    # A stanza per paragraph: each enabled one of type deb is copied whole,
    # with its own archive, suites, components and key.
    [ ${#stanzas[@]} -eq 0 ] || deb822=$(for f in "${stanzas[@]}"; do cat "$f" && echo; done | awk '
        BEGIN { RS = ""; FS = OFS = "\n"; ORS = "\n\n" }
        { deb = 0; on = 1
          for (i = 1; i <= NF; i++) {
              if ($i ~ /^Types:/ && (substr($i, 7) " ") ~ /[ \t]deb[ \t]/) { deb = 1; $i = "Types: deb-src" }
              if ($i ~ /^Enabled:[ \t]*[Nn]o/) on = 0
          }
          if (deb && on) print }')
    [ -n "$one_line$deb822" ] || {
        log "no deb entry in $list or $parts: APT names no archive to fetch Debian's sources from"
        exit 1
    }
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    log "adding deb-src entries beside the system's deb entries in $parts"
    [ -z "$one_line" ] || echo "$one_line" | $sudo tee "${parts}tombolix-deb-src.list" >/dev/null
    [ -z "$deb822" ] || echo "$deb822" | $sudo tee "${parts}tombolix-deb-src.sources" >/dev/null
    $sudo apt-get update -qq >&2
}

# fetch PACKAGE: unpacks Debian's source package (patches applied) once and
# prints its folder.
fetch() {
    mkdir -p "$SRC"
    local dir
    dir=$(ls -d "$SRC/$1"-[0-9]*/ 2>/dev/null | head -1 || true)
    if [ -z "$dir" ]; then
        source_entry
        (cd "$SRC" && apt-get source -qq "$1" >&2)
        dir=$(ls -d "$SRC/$1"-[0-9]*/ | head -1)
    fi
    echo "${dir%/}"
}

cross_cmake() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PREFIX/mingw-w64-x86_64.cmake" \
        -DTOMBOLIX_WIN_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release "$@"
}

build_qtbase() {
    local src
    src=$(fetch qt6-base)
    # OpenGL is left out whole (the draw screen paints with the raster engine);
    # DirectWrite 3 and tablets need headers Debian's tarball or MinGW lacks.
    cross_cmake -S "$src" -B "$WORK/qtbase" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$QT_HOST_CMAKE" \
        -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
        -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_opengl_dynamic=OFF -DFEATURE_dynamicgl=OFF \
        -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF -DFEATURE_concurrent=ON \
        -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_vulkan=OFF -DFEATURE_openssl=OFF \
        -DFEATURE_icu=OFF -DFEATURE_glib=OFF
    $NICE cmake --build "$WORK/qtbase" -j"$JOBS"
    cmake --install "$WORK/qtbase"
}

# Windows sources spell some system headers with capitals that MinGW's
# lower-case files do not match on Linux; a folder of links answers for them.
case_links() {
    local dir=$WORK/wincase name lower
    mkdir -p "$dir"
    for name in $(grep -rhoE '#include ?[<"][A-Za-z_]*[A-Z][A-Za-z_]*\.h[>"]' "$1/src" |
        sed -E 's/.*[<"](.*)[>"]/\1/' | sort -u); do
        lower=$(echo "$name" | tr 'A-Z' 'a-z')
        if [ -f "$MINGW/include/$lower" ]; then
            ln -sf "$MINGW/include/$lower" "$dir/$name"
        fi
    done
    ln -sf "$PREFIX/include/QtCore/qurl.h" "$dir/QUrl.h"
    echo "$dir"
}

build_qtmultimedia() {
    local src inc libs=() l
    src=$(fetch qt6-multimedia)
    inc=$(case_links "$src")
    for l in STRMIIDS:strmiids AMSTRMID:amstrmid DMOGUIDS:dmoguids UUID:uuid MSDMO:msdmo \
        OLE32:ole32 OLEAUT32:oleaut32 MF:mf MFUUID:mfuuid MFPLAT:mfplat MFCORE:mfcore PROPSYS:propsys; do
        libs+=("-DWMF_${l%%:*}_LIBRARY=$MINGW/lib/lib${l#*:}.a")
    done
    cross_cmake -S "$src" -B "$WORK/qtmultimedia" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$QT_HOST_CMAKE" \
        -DQt6ShaderTools_DIR="$QT_HOST_CMAKE/Qt6ShaderTools" \
        -DCMAKE_CXX_FLAGS="-I$inc" -DCMAKE_C_FLAGS="-I$inc" \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_ffmpeg=OFF -DFEATURE_spatialaudio=OFF \
        "${libs[@]}"
    $NICE cmake --build "$WORK/qtmultimedia" -j"$JOBS"
    cmake --install "$WORK/qtmultimedia"
}

# libcrypto alone, static: SQLCipher's cipher, key derivation and HMAC.
build_openssl() {
    local src out=$WORK/openssl
    src=$(fetch openssl)
    rm -rf "$out" && cp -a "$src" "$out"
    (cd "$out" &&
        ./Configure mingw64 --cross-compile-prefix=$HOST- CC=gcc-posix --prefix="$PREFIX" \
            --libdir=lib no-shared no-tests no-engine no-module no-legacy &&
        $NICE make -j"$JOBS" build_generated &&
        $NICE make -j"$JOBS" libcrypto.a)
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    cp -r "$out/include/openssl" "$PREFIX/include/"
    cp "$out/libcrypto.a" "$PREFIX/lib/"
}

# SQLCipher as one amalgamated file made on the host, compiled for Windows with
# the same options as Debian's build, so an event file opens on either system.
build_sqlcipher() {
    local src out=$WORK/sqlcipher
    src=$(fetch sqlcipher)
    mkdir -p "$out"
    (cd "$out" && "$src/configure" --disable-tcl --enable-tempstore=yes \
        CFLAGS="-DSQLITE_HAS_CODEC" >/dev/null && $NICE make sqlite3.c >/dev/null)
    local flags=(-O2 -fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA
        -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY
        -DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_MAX_SCHEMA_RETRY=25
        -DSQLITE_HAS_CODEC -DSQLCIPHER_CRYPTO_OPENSSL -DSQLITE_TEMP_STORE=2 -DSQLITE_THREADSAFE=1
        -I"$PREFIX/include")
    $NICE $HOST-gcc-posix "${flags[@]}" -c "$out/sqlite3.c" -o "$out/sqlite3.o"
    $HOST-ar rcs "$PREFIX/lib/libsqlcipher.a" "$out/sqlite3.o"
    mkdir -p "$PREFIX/include/sqlcipher" "$PREFIX/lib/pkgconfig"
    cp "$out/sqlite3.h" "$PREFIX/include/sqlcipher/"
    cat >"$PREFIX/lib/pkgconfig/sqlcipher.pc" <<EOF
prefix=$PREFIX
Name: SQLCipher
Description: SQL database engine with encryption
Version: 3.4.1
Libs: -L\${prefix}/lib -lsqlcipher -lcrypto -lws2_32 -lgdi32 -lcrypt32 -ladvapi32 -luser32 -lbcrypt
Cflags: -I\${prefix}/include/sqlcipher
EOF
}

build_libzip() {
    local src
    src=$(fetch libzip)
    cross_cmake -S "$src" -B "$WORK/libzip" -DBUILD_SHARED_LIBS=ON \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
    $NICE cmake --build "$WORK/libzip" -j"$JOBS"
    cmake --install "$WORK/libzip"
}

build_xlsxwriter() {
    local src
    src=$(fetch libxlsxwriter)
    cross_cmake -S "$src" -B "$WORK/xlsxwriter" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTS=OFF \
        -DBUILD_EXAMPLES=OFF
    $NICE cmake --build "$WORK/xlsxwriter" -j"$JOBS"
    cmake --install "$WORK/xlsxwriter"
}

build_googletest() {
    local src
    src=$(fetch googletest)
    cross_cmake -S "$src" -B "$WORK/googletest" -DBUILD_SHARED_LIBS=OFF -Dgtest_force_shared_crt=ON
    $NICE cmake --build "$WORK/googletest" -j"$JOBS"
    cmake --install "$WORK/googletest"
}

toolchain() {
    if [ $# -eq 0 ] && toolchain_ready; then
        log "toolchain ready in $PREFIX"
        return 0
    fi
    if [ -n "${TOMBOLIX_WIN_TOOLCHAIN:-}" ] && [ -e "$PREFIX/.stamps" ] && [ "${TOMBOLIX_WIN_FINISH:-}" != 1 ]; then
        log "TOMBOLIX_WIN_TOOLCHAIN=$PREFIX is not complete (set TOMBOLIX_WIN_FINISH=1 to finish it)"
        exit 1
    fi
    host_packages
    mkdir -p "$PREFIX" "$WORK"
    cp "$ROOT/cmake/mingw-w64-x86_64.cmake" "$PREFIX/"
    local part start
    for part in "${@:-${PARTS[@]}}"; do
        done_already "$part" && continue
        log "building $part (log: $WORK/$part.log)"
        start=$(date +%s)
        # In the background so that `set -e` holds inside the part's steps.
        ("build_$part") >"$WORK/$part.log" 2>&1 &
        if ! wait $!; then
            tail -40 "$WORK/$part.log"
            log "$part failed; its log is $WORK/$part.log"
            exit 1
        fi
        mark_done "$part"
        log "$part built in $(($(date +%s) - start)) s"
    done
    if toolchain_ready; then
        log "toolchain ready in $PREFIX: $(du -sh "$PREFIX/" | cut -f1)"
    else
        log "built: ${*:-${PARTS[*]}}"
    fi
}

configure_program() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
        -DTOMBOLIX_WIN_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$QT_HOST_CMAKE" \
        $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
}

# The DLLs a Windows file imports, read by the host's objdump, which reads
# Windows' files as well. Each is found among ours and MinGW's; those not
# found there should be Windows' own, which check_zip makes sure of.
dlls_of() {
    objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
find_dll() {
    local d
    for d in "$PREFIX/bin" "$PREFIX/lib"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    # MinGW's runtime, where its compiler links it from: the folder of
    # libstdc++'s and libgcc's DLLs bears the compiler's version.
    d=$($HOST-g++-posix -print-file-name="$1" 2>/dev/null)
    [ -f "$d" ] && echo "$d"
}
# MinGW's compiler and its runtime DLLs, looked for once host_packages has
# installed them.
mingw_runtime() {
    local dll
    for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        find_dll "$dll" >/dev/null || {
            log "MinGW's $dll not found through $HOST-g++-posix (package g++-mingw-w64-x86-64-posix):" \
                "the zip would not start"
            exit 1
        }
    done
}
copy_dlls() {
    local folder=$1 queue=() seen=" " file name found
    while IFS= read -r file; do queue+=("$file"); done < <(find "$folder" -iname '*.exe' -o -iname '*.dll')
    while [ ${#queue[@]} -gt 0 ]; do
        file=${queue[0]}
        queue=("${queue[@]:1}")
        for name in $(dlls_of "$file"); do
            case "$seen" in *" $name "*) continue ;; esac
            seen="$seen$name "
            found=$(find_dll "$name") || continue
            [ -f "$folder/$name" ] || cp "$found" "$folder/"
            queue+=("$folder/$name")
        done
    done
}

# The DLLs of a clean Windows 10 (Home, Pro) in its system folder, in lower
# case, that a file of the zip may import without the zip carrying them; API
# sets (api-ms-win-*) are Windows' own as well. Of these only Media
# Foundation's (dxva2, evr, mf, mfplat, mfreadwrite) are missing from the N
# editions until their Media Feature Pack is installed; the sound's plugin
# alone imports them.
WINDOWS_DLLS=" advapi32.dll authz.dll bcrypt.dll comdlg32.dll crypt32.dll d3d11.dll d3d9.dll dnsapi.dll
    dwmapi.dll dwrite.dll dxgi.dll dxva2.dll evr.dll gdi32.dll imm32.dll iphlpapi.dll kernel32.dll mf.dll
    mfplat.dll mfreadwrite.dll mpr.dll msvcrt.dll netapi32.dll ole32.dll oleaut32.dll propsys.dll secur32.dll
    shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll uxtheme.dll version.dll winhttp.dll winmm.dll
    winspool.drv ws2_32.dll wtsapi32.dll "

# check_zip ZIP|FOLDER: every DLL that a program, DLL or plugin of the zip (or
# of the unpacked folder that holds Tombolix.exe) imports is beside
# Tombolix.exe, where Windows looks for it, or is Windows' own. A missing one
# is named with the files that need it. config.dll is no DLL but the event,
# named so since the program's first version.
check_zip() {
    local target=$1 tmp="" dir
    if [ -d "$target" ]; then
        dir=$target
    elif [ -f "$target" ]; then
        tmp=$(mktemp -d)
        unzip -q "$target" -d "$tmp" || { rm -rf "$tmp"; log "$target is not a zip"; return 1; }
        dir=$(find "$tmp" -maxdepth 2 -name Tombolix.exe -printf '%h\n' | head -1)
    else
        log "no $target"
        return 1
    fi
    local rc=0
    check_folder "$target" "$dir" || rc=$?
    [ -z "$tmp" ] || rm -rf "$tmp"
    return $rc
}
check_folder() {
    local target=$1 dir=$2
    [ -n "$dir" ] && [ -f "$dir/Tombolix.exe" ] && [ -f "$dir/tombolix-db.exe" ] || {
        log "$target holds no Tombolix.exe with tombolix-db.exe beside it"
        return 1
    }
    local -A needed=() spelt=()
    local beside=" " file name lower imports
    for file in "$dir"/*; do
        if [ -f "$file" ]; then
            name=$(basename "$file")
            beside="$beside${name,,} "
        fi
    done
    while IFS= read -r file; do
        imports=$(dlls_of "$file") || { log "objdump cannot read ${file#"$dir"/}"; return 1; }
        for name in $imports; do
            lower=${name,,}
            case "$lower" in api-ms-win-*) continue ;; esac
            case "$beside${WINDOWS_DLLS//$'\n'/ }" in *" $lower "*) continue ;; esac
            spelt[$lower]=${spelt[$lower]:-$name}
            needed[$lower]="${needed[$lower]:-}${needed[$lower]:+, }${file#"$dir"/}"
        done
    done < <(find "$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) ! -path "$dir/config.dll" | LC_ALL=C sort)
    [ ${#needed[@]} -eq 0 ] || {
        for lower in $(printf '%s\n' "${!needed[@]}" | LC_ALL=C sort); do
            log "$target lacks ${spelt[$lower]}, needed by ${needed[$lower]}"
        done
        return 1
    }
    log "$target: every DLL its programs, DLLs and plugins import is in it or Windows' own"
}

program() {
    toolchain_ready || { log "no complete toolchain in $PREFIX: run '$0 toolchain' first"; exit 1; }
    host_packages
    mingw_runtime
    local start=$(date +%s)
    configure_program
    $NICE cmake --build "$BUILD" -j"$JOBS" --target Tombolix tombolix-db
    log "program cross-built in $(($(date +%s) - start)) s"

    local stage=$DIST/Tombolix
    rm -rf "$stage" && mkdir -p "$stage"
    cp "$BUILD/bin/Tombolix.exe" "$BUILD/bin/tombolix-db.exe" "$stage/"
    local plugins=$PREFIX/plugins p
    for p in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
        imageformats/qico.dll imageformats/qgif.dll multimedia/windowsmediaplugin.dll; do
        [ -f "$plugins/$p" ] || continue
        mkdir -p "$stage/$(dirname "$p")"
        cp "$plugins/$p" "$stage/$p"
    done
    # Qt's own dialogs in Chinese: Debian's translations, the same files on
    # every system.
    local qm=/usr/share/qt6/translations
    mkdir -p "$stage/translations"
    cp "$qm/qtbase_zh_CN.qm" "$stage/translations/"
    [ ! -f "$qm/qtmultimedia_zh_CN.qm" ] || cp "$qm/qtmultimedia_zh_CN.qm" "$stage/translations/"
    printf '[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n' >"$stage/qt.conf"
    copy_dlls "$stage"
    find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec $HOST-strip --strip-unneeded {} +
    cp "$ROOT"/assets/{backgroup.jpg,back.wma,begin.wav,end.wav} "$stage/"
    cp "$ROOT/docs/windows/使用说明.txt" "$stage/"
    demo_event "$stage"

    mkdir -p "$DIST"
    rm -f "$DIST/Tombolix-win64.zip"
    # CMake's zip marks its names as UTF-8, which Windows' own unpacking
    # reads as written; Info-ZIP's leaves 使用说明.txt to the code page.
    (cd "$DIST" && cmake -E tar cf Tombolix-win64.zip --format=zip Tombolix)
    check_zip "$DIST/Tombolix-win64.zip" || {
        rm -f "$DIST/Tombolix-win64.zip"
        log "the zip lacks what Windows needs to start it and is removed; its folder is $stage"
        exit 1
    }
    log "dist/Tombolix-win64.zip: $(du -k "$DIST/Tombolix-win64.zip" | cut -f1) KiB ($(du -sh "$stage" | cut -f1) unpacked)"
}

# The demo event and its screen layout, as the Linux build makes them: the
# event file is one format on both systems.
demo_event() {
    local host_build=$BUILD-host-demo
    bash "$ROOT/scripts/install-deps.sh"
    cmake -S "$ROOT" -B "$host_build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
        $(command -v ccache >/dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache) >/dev/null
    rm -f "$host_build/bin/config.dll" "$host_build/bin/config.ini"
    $NICE cmake --build "$host_build" -j"$JOBS" --target demo_database >/dev/null
    cp "$host_build/bin/config.dll" "$host_build/bin/config.ini" "$1/"
}

# unpack TARBALL: a toolchain made by `toolchain` on another machine and packed
# as its folder toolchain/, unpacked as this machine's toolchain. Its text files
# (Qt's CMake and pkg-config files, .prl files) name the folder it was made in;
# unpacked elsewhere they are rewritten to name the new one.
unpack() {
    local tarball=$1
    [ -f "$tarball" ] && [ -f "$tarball.sha256" ] || { log "no $tarball or its .sha256"; exit 1; }
    toolchain_ready && { log "toolchain ready in $PREFIX already; $tarball left packed"; return 0; }
    (cd "$(dirname "$tarball")" && sha256sum --quiet -c "$(basename "$tarball").sha256") >&2 || {
        log "$tarball does not match its SHA-256"
        exit 1
    }
    local parent tmp made
    parent=$(dirname "$PREFIX")
    mkdir -p "$parent"
    tmp=$(mktemp -d "$parent/.unpack.XXXXXX")
    tar -C "$tmp" -xJf "$tarball"
    [ -d "$tmp/toolchain/.stamps" ] || { rm -rf "$tmp"; log "$tarball holds no toolchain/"; exit 1; }
    made=$(sed -n 's/^prefix=//p' "$tmp/toolchain/lib/pkgconfig/sqlcipher.pc")
    if [ -n "$made" ] && [ "$made" != "$PREFIX" ]; then
        grep -rlIZF -- "$made" "$tmp/toolchain" | xargs -0 -r sed -i "s|$made|$PREFIX|g"
    fi
    # An interrupted build's parts are replaced whole by the complete toolchain.
    rm -rf "$PREFIX"
    mv "$tmp/toolchain" "$PREFIX"
    rmdir "$tmp"
    toolchain_ready || { log "$tarball is not a complete toolchain"; exit 1; }
    log "toolchain unpacked into $PREFIX from $tarball"
}

case "${1:-all}" in
    toolchain) shift; toolchain "$@" ;;
    program) program ;;
    all) toolchain && program ;;
    ready) toolchain_ready ;;
    source) fetch "${2:?usage: $0 source PACKAGE}" ;;
    unpack) unpack "${2:?usage: $0 unpack TARBALL}" ;;
    check-zip) check_zip "${2:?usage: $0 check-zip ZIP|FOLDER}" ;;
    test) bash "$ROOT/scripts/test-windows.sh" core ;;
    smoke) bash "$ROOT/scripts/test-windows.sh" smoke ;;
    *)
        echo "usage: $0 [all|toolchain|program|test|smoke|ready|source PACKAGE|unpack TARBALL|check-zip ZIP|FOLDER]" >&2
        exit 2
        ;;
esac
