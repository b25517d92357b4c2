#!/usr/bin/env bash
# The build's refresh of the translation sources, with a stand-in lupdate
# that rewrites its files in place as the real one does: a refresh that
# fails half way leaves the sources whole, a changed text replaces the
# source whole (a link is replaced, not written through), an unchanged one
# leaves it untouched, and nothing is left beside them.
#   TranslationRefreshTest.sh <cmake> <RefreshTranslations.cmake>
set -u
cmake=$1
script=$2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Writes each file after -ts in place: MODE=fail truncates them and fails,
# MODE=same leaves them, otherwise a text is added.
cat >"$work/lupdate" <<'STUB'
#!/usr/bin/env bash
files=0
for a in "$@"; do
  if [ "$a" = -ts ]; then files=1; continue; fi
  [ "$files" = 1 ] || continue
  case "${MODE:-}" in
    fail) head -c 20 "$a" >"$a.cut"; cat "$a.cut" >"$a"; rm "$a.cut" ;;
    same) ;;
    *) sed -i 's|</TS>|<context><name>New</name></context>\n</TS>|' "$a" ;;
  esac
done
[ "${MODE:-}" != fail ]
STUB
chmod +x "$work/lupdate"

setup() {
  rm -rf "$work/tree" "$work/build"
  mkdir -p "$work/tree/src" "$work/tree/tr" "$work/elsewhere"
  echo 'QObject::tr("Open");' >"$work/tree/src/a.cpp"
  for lang in en ko; do
    printf '<?xml version="1.0" encoding="utf-8"?>\n<TS version="2.1" language="%s">\n<context><name>Old</name></context>\n</TS>\n' \
      "$lang" >"$work/tree/tr/t_$lang.ts"
  done
}

refresh() {
  MODE=$1 "$cmake" -DLUPDATE="$work/lupdate" -DSOURCES="$work/tree/src" -DWORK="$work/build" \
    "-DTS=$work/tree/tr/t_en.ts;$work/tree/tr/t_ko.ts" -P "$script" >"$work/out" 2>&1
}

# A refresh that fails half way.
setup
cp -r "$work/tree/tr" "$work/before"
if refresh fail; then fail "a failed lupdate reported success"; fi
diff -r "$work/before" "$work/tree/tr" >/dev/null || fail "a failed lupdate left the sources cut short"
grep -q "lupdate failed" "$work/out" || fail "the failure is not named: $(cat "$work/out")"
rm -rf "$work/before"

# A changed text: every source replaced whole; a link replaced, its target left.
setup
cp "$work/tree/tr/t_ko.ts" "$work/elsewhere/t_ko.ts"
cp "$work/elsewhere/t_ko.ts" "$work/elsewhere/kept"
ln -sf "$work/elsewhere/t_ko.ts" "$work/tree/tr/t_ko.ts"
refresh "" || fail "a refresh failed: $(cat "$work/out")"
for lang in en ko; do
  grep -q "<name>New</name>" "$work/tree/tr/t_$lang.ts" || fail "t_$lang.ts lacks the new text"
  grep -q "<name>Old</name>" "$work/tree/tr/t_$lang.ts" || fail "t_$lang.ts lost its old text"
done
[ -L "$work/tree/tr/t_ko.ts" ] && fail "the link was written through, not replaced"
cmp -s "$work/elsewhere/t_ko.ts" "$work/elsewhere/kept" || fail "the link's target was changed"
[ -z "$(ls "$work/tree/tr" | grep -v '^t_\(en\|ko\)\.ts$')" ] || fail "left beside the sources: $(ls "$work/tree/tr")"

# Unchanged texts: the sources are not touched (no rebuild follows).
setup
touch -d '2020-01-01' "$work/tree/tr/t_en.ts" "$work/tree/tr/t_ko.ts"
stamp=$(stat -c '%i %Y' "$work/tree/tr/t_en.ts" "$work/tree/tr/t_ko.ts")
refresh same || fail "a refresh with nothing new failed: $(cat "$work/out")"
[ "$(stat -c '%i %Y' "$work/tree/tr/t_en.ts" "$work/tree/tr/t_ko.ts")" = "$stamp" ] || fail "unchanged sources were rewritten"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "translation refresh: all checks passed"
