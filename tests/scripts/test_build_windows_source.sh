#!/usr/bin/env bash
# The first step of the Windows build on a fresh machine: with no deb-src
# entry, `build-windows.sh source` adds one beside each of the system's own deb
# entries, has APT fetch the package, and prints the unpacked folder's path
# and nothing else. APT reads a sources folder of the test's own (APT_CONFIG);
# apt-get is a stub that records its arguments.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$T/etc/sources.list.d" "$T/etc/apt.conf.d" "$T/bin" "$T/cache"
printf 'Dir::Etc "%s/etc";\n' "$T" >"$T/apt.conf"
cat >"$T/etc/sources.list" <<'LIST'
# a comment
deb [signed-by=/usr/share/keyrings/k.gpg] http://mirror.example/debian bookworm main
deb-src-like lines are not entries
LIST
cat >"$T/etc/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://off.example/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
SOURCES
cat >"$T/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
echo "apt-get talks on standard output"
if [ "$1" = source ]; then
    eval "last=\${$#}"
    mkdir -p "$last-1.2.3"
fi
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$T/bin/sudo"
chmod +x "$T/bin/apt-get" "$T/bin/sudo"

export APT_CONFIG=$T/apt.conf STUB_LOG=$T/apt-get.log TOMBOLIX_WIN_CACHE=$T/cache PATH=$T/bin:$PATH
run() { bash "$ROOT/scripts/build-windows.sh" source "$1" 2>"$T/stderr"; }

out=$(run libzip) || { cat "$T/stderr"; fail "the source step failed"; }
[ "$out" = "$T/cache/src/libzip-1.2.3" ] || fail "printed '$out', not the package's folder"
[ -d "$out" ] || fail "$out was not made"
[ "$(cat "$T/apt-get.log")" = $'update -qq\nsource -qq libzip' ] ||
    fail "apt-get was run as: $(cat "$T/apt-get.log")"
grep -q 'adding deb-src' "$T/stderr" || fail "the log line did not go to standard error"

list=$T/etc/sources.list.d/tombolix-deb-src.list
sources=$T/etc/sources.list.d/tombolix-deb-src.sources
[ "$(cat "$list")" = 'deb-src [signed-by=/usr/share/keyrings/k.gpg] http://mirror.example/debian bookworm main' ] ||
    fail "one-line entries: $(cat "$list")"
expected='Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main'
[ "$(cat "$sources")" = "$expected" ] || fail "deb822 entries:
$(cat "$sources")"

# The second run finds the package unpacked; another package finds the
# entries there and adds none.
: >"$T/apt-get.log"
[ "$(run libzip)" = "$out" ] || fail "the second run printed another path"
[ ! -s "$T/apt-get.log" ] || fail "the second run ran apt-get: $(cat "$T/apt-get.log")"
[ "$(run sqlcipher)" = "$T/cache/src/sqlcipher-1.2.3" ] || fail "another package's path"
[ "$(cat "$T/apt-get.log")" = 'source -qq sqlcipher' ] || fail "entries added again: $(cat "$T/apt-get.log")"

# No deb entry at all: said, and nothing fetched.
rm -rf "$T/etc/sources.list.d"/* "$T/etc/sources.list" "$T/cache/src"
if out=$(run openssl); then fail "a machine without archives printed '$out'"; fi
grep -q 'no deb entry' "$T/stderr" || fail "no message for a machine without archives: $(cat "$T/stderr")"
echo "build-windows.sh source: path alone on standard output, deb-src entries from the system's own"
