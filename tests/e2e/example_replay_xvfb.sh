#!/usr/bin/env bash
# A user's game (an example) played in a real window (run under run-xvfb.sh) with --record and
# ended with Escape; the recording replayed headless ends at the same frame in the same state.
#   example_replay_xvfb.sh EXAMPLE MEDIA_DIR
set -u
# shellcheck source=example_window.sh
. "$(dirname "${BASH_SOURCE[0]}")/example_window.sh" "$@"

start_example --record "$work/keys.txt"
sleep 0.3
xdotool keydown --window "$win" Up; sleep 0.3
xdotool keydown --window "$win" Left; sleep 0.3; xdotool keyup --window "$win" Left
sleep 0.2; xdotool keyup --window "$win" Up
xdotool keydown --window "$win" space; sleep 0.2; xdotool keyup --window "$win" space
# Recordings hold keys only: the pointer ends where the game put it, as headless.
xdotool mousemove --window "$win" 500 100
sleep 0.3
end_with_escape

grep -q " Up" "$work/keys.txt" || fail "Up not recorded: $(cat "$work/keys.txt")"
grep -q "Escape" "$work/keys.txt" || fail "the Escape that ended the game is not recorded"
ended=$(sed -n 's/^# end: //p' "$work/keys.txt")
[ -n "$ended" ] || fail "the recording has no end state"
replayed=$("$example" --headless --digests --frames 100000 --input "$work/keys.txt" 2>/dev/null |
  grep '^state ')
[ "$replayed" = "$ended" ] || fail "replay ended in '$replayed', the window game in '$ended'"
echo "ok: the replay ended as the window game did: $ended"
