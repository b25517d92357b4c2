#!/usr/bin/env bash
# The README's two commands on machines that lack some, none or all of the
# packages: dpkg-query, apt-get and the build tools are stand-ins that record
# what they are asked, so nothing on this machine changes.
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
failures=0
passed=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stubs="$work/bin"
mkdir -p "$stubs"
# The scripts run from a copy of their folder, so that no build of this tree
# is touched or started.
root="$work/tree"
mkdir -p "$root"
cp -r "$src/scripts" "$root/"

# dpkg-query answers "installed" for every package but those in $MISSING and,
# like the real one, exits 1 when any asked package is not installed.
cat >"$stubs/dpkg-query" <<'STUB'
#!/usr/bin/env bash
rc=0
for a in "$@"; do
  case "$a" in -*) continue ;; esac
  if [[ " ${MISSING:-} " == *" $a "* || "${MISSING:-}" == "ALL" ]]; then
    echo "dpkg-query: no packages found matching $a" >&2; rc=1
  else
    echo "$a:install ok installed"
  fi
done
exit $rc
STUB
cat >"$stubs/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$LOG"
if [ "$1" = install ] || [[ " $* " == *" install "* ]]; then
  if [ -n "${APT_FAILS:-}" ]; then
    echo "E: Unable to locate package ${APT_FAILS}" >&2; exit 100
  fi
fi
exit 0
STUB
# locale lists the locales the tests use unless $NO_LOCALE names one the
# machine lacks (or is "ALL"); localedef, which would make it, is recorded.
cat >"$stubs/locale" <<'STUB'
#!/usr/bin/env bash
printf 'C\nC.utf8\nPOSIX\n'
for l in de_DE fa_IR; do
  [ "${NO_LOCALE:-}" = ALL ] || [ "${NO_LOCALE:-}" = "$l" ] || echo "$l.utf8"
done
STUB
# Whatever a script runs after the install step is only recorded.
for t in cmake dbus-run-session localedef; do
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$LOG"\nexit 0\n' "$t" >"$stubs/$t"
done
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

# Runs a script with the stand-ins first on PATH; sets out, rc and asked.
run() {
  local script=$1
  : >"$work/log"
  out=$(cd "$root" && env PATH="$stubs:$PATH" LOG="$work/log" MISSING="$MISSING" \
          APT_FAILS="${APT_FAILS:-}" NO_LOCALE="${NO_LOCALE:-}" timeout 60 bash "$script" 2>&1)
  rc=$?
  asked=$(cat "$work/log")
}

check() {
  local what=$1; shift
  if "$@"; then passed=$((passed + 1)); else
    failures=$((failures + 1))
    printf 'FAILED: %s\n  exit %s\n  output: %s\n  asked: %s\n' "$what" "$rc" "$out" "$asked"
  fi
}

install_line() { grep -E '^apt-get .*install' <<<"$asked" | head -n 1; }
installs_exactly() {
  local line; line=$(install_line)
  for p in "$@"; do [[ " $line " == *" $p "* ]] || return 1; done
  # nothing that was present is asked for
  local n; n=$(wc -w <<<"${line#*--no-install-recommends}")
  [ "$n" -eq $# ]
}

# Some packages missing: exactly those are installed, after an update, and the script goes on.
MISSING="mesa-utils-bin ccache"
run scripts/install-deps.sh
check "some missing: exit 0" [ "$rc" -eq 0 ]
check "some missing: apt-get update first" grep -q '^apt-get update' <<<"$(head -n 1 <<<"$asked")"
check "some missing: installs just the missing ones" installs_exactly mesa-utils-bin ccache

# None missing: apt is never asked and the script is quiet.
MISSING=""
run scripts/install-deps.sh
check "none missing: exit 0" [ "$rc" -eq 0 ]
check "none missing: apt-get not run" [ -z "$asked" ]
check "none missing: nothing printed" [ -z "$out" ]

# Every package there but a test locale: just that one is made, and apt is not asked.
for l in de_DE fa_IR; do
  NO_LOCALE=$l
  run scripts/install-deps.sh
  check "$l missing: exit 0" [ "$rc" -eq 0 ]
  check "$l missing: made with localedef" grep -qx "localedef -i $l -f UTF-8 $l.UTF-8" <<<"$asked"
  check "$l missing: the other not made" [ "$(grep -c '^localedef' <<<"$asked")" -eq 1 ]
  check "$l missing: apt-get not run" bash -c '! grep -q "^apt-get" <<<"$1"' _ "$asked"
done
NO_LOCALE=ALL
# A bare machine: the locales are made after the packages (localedef comes with them).
MISSING="ALL"
run scripts/install-deps.sh
check "bare machine: both locales made" [ "$(grep -c '^localedef' <<<"$asked")" -eq 2 ]
check "bare machine: localedef after the install" \
  bash -c 'i=$(grep -n " install " <<<"$1" | head -n1 | cut -d: -f1); l=$(grep -n "^localedef" <<<"$1" | head -n1 | cut -d: -f1);
           [ -n "$i" ] && [ -n "$l" ] && [ "$l" -gt "$i" ]' _ "$asked"
NO_LOCALE=""

# apt failing: non-zero, naming the packages and apt's reason.
MISSING="libdcmtk-dev"; APT_FAILS="libdcmtk-dev"
run scripts/install-deps.sh
check "apt fails: non-zero exit" [ "$rc" -ne 0 ]
check "apt fails: names the package" grep -q 'libdcmtk-dev' <<<"$out"
check "apt fails: says apt's reason" grep -q 'Unable to locate package' <<<"$out"
APT_FAILS=""

# A machine without any of them: both README commands install, then build.
MISSING="ALL"
for s in scripts/test.sh scripts/run.sh; do
  run "$s"
  check "$s on a bare machine: installs" grep -q 'install .*qtbase5-dev' <<<"$asked"
  check "$s on a bare machine: builds after installing" \
    bash -c 'grep -n "" <<<"$1" | grep -m1 " install " | cut -d: -f1 |
             { read i; c=$(grep -n "^cmake" <<<"$1" | head -n1 | cut -d: -f1); [ -n "$c" ] && [ "$c" -gt "$i" ]; }' _ "$asked"
done

# The benchmarks also install what their references run on; the tests do not.
run scripts/bench.sh
check "bench.sh on a bare machine: installs the references' packages" grep -q 'install .*python3-vtk9' <<<"$asked"
check "bench.sh on a bare machine: builds after installing" grep -q '^cmake' <<<"$asked"
run scripts/test.sh
check "test.sh: leaves the references' packages out" bash -c '! grep -q python3-vtk9 <<<"$1"' _ "$asked"

# run.sh from another folder: the viewer is given the caller's paths, also
# where the checkout holds a folder of the same name. A stand-in viewer says
# where each path it is given leads.
MISSING=""
mkdir -p "$root/build/bin" "$root/some/relative/study" "$work/caller/some/relative/study"
cat >"$root/build/bin/solvaneViewer" <<'STUB'
#!/usr/bin/env bash
for a in "$@"; do echo "viewer opens $(cd "$a" 2>/dev/null && pwd || echo "nothing: $a")" >>"$LOG"; done
STUB
chmod +x "$root/build/bin/solvaneViewer"
from_caller() {
  : >"$work/log"
  out=$(cd "$work/caller" && env PATH="$stubs:$PATH" LOG="$work/log" MISSING="" timeout 60 \
          bash ../tree/scripts/run.sh "$@" 2>&1)
  rc=$?
  asked=$(cat "$work/log")
}
from_caller some/relative/study
check "run.sh from another folder: exit 0" [ "$rc" -eq 0 ]
check "run.sh from another folder: opens the caller's study" \
  grep -qx "viewer opens $work/caller/some/relative/study" <<<"$asked"
mkdir -p "$root/build/Data/SampleStudy"
from_caller
check "run.sh without arguments: opens the sample study" grep -qx "viewer opens $root/build/Data/SampleStudy" <<<"$asked"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
