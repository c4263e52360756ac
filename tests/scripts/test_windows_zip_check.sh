#!/usr/bin/env bash
# `build-windows.sh check-zip`, the check of every Windows zip the build makes:
# a zip whose program, DLLs or plugins import a DLL that is neither beside
# Tombolix.exe nor Windows' own fails, naming the DLL and who needs it. The
# Windows files are small stand-ins with nothing but an import table, made here
# (objdump reads them as it reads the real ones); where a Windows build has
# made dist/Tombolix-win64.zip, that zip is checked too, whole and with
# MinGW's C++ runtime taken out.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# pe FILE DLL...: a 64-bit Windows program (or DLL, by its name) importing DLL...
pe() {
    /usr/bin/python3 - "$@" <<'EOF'
import struct
import sys

path, imports = sys.argv[1], sys.argv[2:]
rva = 0x1000
# One section: the import descriptors (the last one all zero), one empty
# lookup table they share, the names.
body = bytearray(20 * (len(imports) + 1))
thunks = rva + len(body)
body += bytes(16)
for i, name in enumerate(imports):
    struct.pack_into("<IIIII", body, 20 * i, thunks, 0, 0, rva + len(body), thunks + 8)
    body += name.encode() + b"\0"
body += bytes(-len(body) % 0x200)
directories = [(0, 0)] * 16
directories[1] = (rva, 20 * (len(imports) + 1))
optional = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", 0x20B, 2, 40, 0, len(body), 0, 0, 0,
                       0x140000000, 0x1000, 0x200, 6, 0, 0, 0, 6, 0, 0, 0x2000, 0x200, 0,
                       2, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0, 16)
optional += b"".join(struct.pack("<II", *d) for d in directories)
kind = 0x2022 if path.lower().endswith(".dll") else 0x22
head = b"MZ" + bytes(58) + struct.pack("<I", 64) + b"PE\0\0"
head += struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, len(optional), kind) + optional
head += struct.pack("<8sIIIIIIHHI", b".idata", len(body), rva, len(body), 0x200, 0, 0, 0, 0, 0xC0000040)
with open(path, "wb") as f:
    f.write(head + bytes(0x200 - len(head)) + body)
EOF
}

# A zip as the build makes it: the folder Tombolix/, with the program, the
# tool, their DLLs beside them, a plugin in a folder of its own and the event.
# Names are spelt in other cases than the imports spell them, as Windows
# ignores case.
whole=$T/whole/Tombolix
mkdir -p "$whole/platforms"
pe "$whole/Tombolix.exe" KERNEL32.dll qt6core.dll libstdc++-6.dll api-ms-win-core-synch-l1-2-0.dll
pe "$whole/tombolix-db.exe" kernel32.dll libstdc++-6.dll
pe "$whole/Qt6Core.dll" libstdc++-6.dll libwinpthread-1.dll WS2_32.dll IPHLPAPI.DLL
pe "$whole/libstdc++-6.dll" libwinpthread-1.dll msvcrt.dll KERNEL32.dll
pe "$whole/LIBWINPTHREAD-1.DLL" KERNEL32.dll
pe "$whole/platforms/qwindows.dll" Qt6Core.dll USER32.dll SHCORE.dll
# The event, a database the program has named config.dll since its first
# version.
printf 'SQLite format 3\0' >"$whole/config.dll"

zip_of() { (cd "$(dirname "$1")" && cmake -E tar cf ../check.zip --format=zip Tombolix) && echo "$(dirname "$1")/../check.zip"; }
check() { bash "$ROOT/scripts/build-windows.sh" check-zip "$1" 2>"$T/said"; }

check "$(zip_of "$whole")" || fail "a whole zip failed: $(cat "$T/said")"
check "$whole" || fail "the whole folder failed: $(cat "$T/said")"

# Each case: what is done to a copy of the zip's folder, and the line the
# check must say.
cases=(
    'rm LIBWINPTHREAD-1.DLL|lacks libwinpthread-1.dll, needed by Qt6Core.dll, libstdc++-6.dll$'
    'rm libstdc++-6.dll|lacks libstdc++-6.dll, needed by Qt6Core.dll, Tombolix.exe, tombolix-db.exe$'
    'mv Qt6Core.dll platforms/|lacks qt6core.dll, needed by Tombolix.exe, platforms/qwindows.dll$'
    'rm tombolix-db.exe|holds no Tombolix.exe with tombolix-db.exe beside it'
)
for case in "${cases[@]}"; do
    change=${case%%|*} said=${case#*|}
    rm -rf "$T/case" && cp -a "$T/whole" "$T/case"
    (cd "$T/case/Tombolix" && $change)
    if check "$(zip_of "$T/case/Tombolix")"; then fail "after '$change' the zip passed"; fi
    grep -q -- "$said" "$T/said" || fail "after '$change' the check said: $(cat "$T/said")"
done

real=$ROOT/dist/Tombolix-win64.zip
if [ -f "$real" ]; then
    check "$real" || fail "$real failed: $(cat "$T/said")"
    rm -rf "$T/real" && mkdir "$T/real" && (cd "$T/real" && unzip -q "$real")
    rm "$T/real/Tombolix/libstdc++-6.dll"
    if check "$(zip_of "$T/real/Tombolix")"; then fail "$real without libstdc++-6.dll passed"; fi
    grep -q 'lacks libstdc++-6.dll, needed by .*Tombolix.exe' "$T/said" ||
        fail "$real without libstdc++-6.dll: $(cat "$T/said")"
    echo "check-zip: $real passes, without libstdc++-6.dll it fails naming it"
else
    echo "check-zip: no Windows build here, $real left out"
fi
echo "check-zip: a DLL taken out or put in a plugin's folder is named with the files that import it"
