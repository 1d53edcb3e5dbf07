#!/usr/bin/env bash
# Runs a program against a private X server: run-xvfb.sh PROGRAM [ARGS...]
# The server takes the first free display number, so parallel runs do not collide.
# Exits 77 (ctest: skipped) when Xvfb or the tools the test drives the window with are missing,
# except under CI (CI=true), where a window test that cannot run is a failure, not a skip.
set -u
skip() {
  if [ "${CI:-}" = true ]; then echo "$1: failing, since CI must run the window tests"; exit 1; fi
  echo "$1: skipped"; exit 77
}
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
fdfile=$(mktemp)
# -noreset: a test that closes its last window and opens another finds the server up, not resetting.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do
  [ -s "$fdfile" ] && break
  sleep 0.1
done
[ -s "$fdfile" ] || skip "Xvfb did not start"
DISPLAY=":$(head -n1 "$fdfile")" SDL_AUDIODRIVER=dummy "$@"
