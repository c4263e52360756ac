#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Tombolix needs.
# Does nothing when all of them are present already.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-translations-l10n
  libsqlcipher-dev sqlcipher
  libzip-dev zlib1g-dev libexpat1-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # run: media back-end (WAV, FLAC, OGG and MP3 in base and good; the AAC/M4A
  # and WMA decoders in libav; the ASF container of WMA files in ugly),
  # picture formats, CJK font
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  gstreamer1.0-plugins-ugly
  qt6-image-formats-plugins libqt6svg6
  fonts-wqy-microhei
  # tests: virtual display and real key presses; the accessibility bus and
  # its Python client; spreadsheet readers that check our written files
  xvfb xdotool x11-utils x11-xserver-utils xauth xclip
  # a real window manager beside the virtual display, for the tests of
  # which window has the keys
  openbox
  dbus dbus-x11 at-spi2-core gir1.2-atspi-2.0 python3-pyatspi
  python3-xlrd python3-openpyxl
  # photos of the tests made here: JPEG with EXIF rotation, WebP, bombs
  python3-pil
  # the printed report read back
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
