#!/usr/bin/env bash
# Runs a command on an X server of its own, 1920x1080 at 24 bits.
# The server picks a free display itself (-displayfd) and says which when it
# is ready: xvfb-run -a picks a number before it starts the server, so two
# areas started in the same instant could pick the same one, and the second
# then ran on the first's server or on none.
set -u
dir=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM INT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
# The number is written, with a newline, once the server takes connections.
for _ in $(seq 1 600); do
  if grep -q . "$dir/display" 2>/dev/null && [ "$(tail -c 1 "$dir/display" | od -An -c | tr -d ' ')" = '\n' ]; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "OwnXServer: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.1
done
display=$(tr -d '\n' <"$dir/display")
if [ -z "$display" ]; then
  echo "OwnXServer: Xvfb named no display within a minute" >&2
  exit 1
fi
DISPLAY=":$display" XAUTHORITY=/dev/null "$@"
