#!/usr/bin/env bash
# A user's game (an example) played in a real window (run under run-xvfb.sh) with --record and
# ended with Escape; the recording replayed headless ends at the same frame in the same state.
#   example_replay_xvfb.sh EXAMPLE MEDIA_DIR
set -u
example=$1
media=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$media" || fail "no media folder $media"
"$example" --record "$work/keys.txt" >"$work/out.txt" 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { kill "$pid" 2>/dev/null; cat "$work/out.txt"; fail "no window"; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool keydown --window "$win" Up; sleep 0.3
xdotool keydown --window "$win" Left; sleep 0.3; xdotool keyup --window "$win" Left
sleep 0.2; xdotool keyup --window "$win" Up
xdotool keydown --window "$win" space; sleep 0.2; xdotool keyup --window "$win" space
# Recordings hold keys only: the pointer ends where the game put it, as headless.
xdotool mousemove --window "$win" 500 100
sleep 0.3
# A tap, as a player ends a game: Escape ends ContinueLoop through the window procedure.
xdotool key --window "$win" Escape
for _ in $(seq 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "still running 2 s after Escape"; }
wait "$pid" || { cat "$work/out.txt"; fail "exit code $?"; }

grep -q " Up" "$work/keys.txt" || fail "Up not recorded: $(cat "$work/keys.txt")"
grep -q "Escape" "$work/keys.txt" || fail "the Escape that ended the game is not recorded"
ended=$(sed -n 's/^# end: //p' "$work/keys.txt")
[ -n "$ended" ] || fail "the recording has no end state"
replayed=$("$example" --headless --digests --frames 100000 --input "$work/keys.txt" 2>/dev/null |
  grep '^state ')
[ "$replayed" = "$ended" ] || fail "replay ended in '$replayed', the window game in '$ended'"
echo "ok: the replay ended as the window game did: $ended"
