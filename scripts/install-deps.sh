#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5opengl5-dev
  qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libdcmtk-dev dcmtk
  libcrypto++-dev zlib1g-dev libminizip-dev
  qt5keychain-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libgl-dev mesa-utils-bin libx11-dev libxext-dev
  fonts-crosextra-carlito fonts-noto-cjk dbus dbus-x11 unzip python3-pydicom
  openssl libgdcm3.0 python3 poppler-utils
)

# One query for all of them: a query per package costs seconds on every start.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  sed -n 's/^\([^:]*\):install ok installed$/\1/p' | tr '\n' ' ') "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
