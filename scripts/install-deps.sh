#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need;
# with --bench also what the benchmarks' references run on.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache lld
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5opengl5-dev
  qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libdcmtk-dev dcmtk
  libcrypto++-dev zlib1g-dev libminizip-dev
  qt5keychain-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libgl-dev mesa-utils-bin libx11-dev libxext-dev libxcb1-dev
  fonts-crosextra-carlito fonts-noto-cjk dbus dbus-x11 unzip python3-pydicom
  openssl libgdcm3.0 python3 poppler-utils locales
)
# The surface export's and the 3D frame's CPU references run VTK from Debian's python3.
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=(python3-vtk9)
fi

# One query for all of them: a query per package costs seconds on every start.
# dpkg-query exits non-zero when any of them is unknown or absent, which is
# exactly the case to go on with, so its status is not the script's.
status="$(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)"
installed=" $(printf '%s\n' "$status" |
  sed -n 's/^\([^:]*\):install ok installed$/\1/p' | tr '\n' ' ') "
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done
# The tests read and write every number under a language setting whose
# decimal mark is a comma too, and write dated names under one whose digits
# are not Latin; a fresh machine has neither locale.
TEST_LOCALES=(de_DE fa_IR)
# Read once and whole: under pipefail, grep -q leaving a pipe at its first
# match fails the pipe when locale still writes the names after it.
LOCALES="$(locale -a 2>/dev/null || true)"
has_locale() { grep -qix "$1\\.utf-\\?8" <<<"$LOCALES"; }
has_test_locales() {
  local l
  for l in "${TEST_LOCALES[@]}"; do has_locale "$l" || return 1; done
}
[ ${#missing[@]} -eq 0 ] && has_test_locales && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  fail() {
    echo "install-deps: $1 failed; the packages not installed: ${missing[*]}" >&2
    tail -n 20 "$log" >&2
    exit 1
  }
  $SUDO apt-get update -qq >"$log" 2>&1 || fail "apt-get update"
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1 ||
    fail "apt-get install"
fi
for l in "${TEST_LOCALES[@]}"; do
  has_locale "$l" && continue
  echo "Making the locale $l.UTF-8"
  if ! $SUDO localedef -i "$l" -f UTF-8 "$l.UTF-8" >"$log" 2>&1; then
    echo "install-deps: localedef $l.UTF-8 failed" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
done
