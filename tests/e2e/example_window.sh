# Sourced by the scripts that play an example in a real window (under run-xvfb.sh):
#   start_example ARGS...   starts "$example" in the media folder, its output in $work/out.txt,
#                           and sets $pid and $win (the first window it shows) or fails
#   end_with_escape         taps Escape, as a player ends a game, and fails unless the game
#                           ends within 2 s with exit code 0
# Sourced with the script's arguments, EXAMPLE MEDIA_DIR: it sets $example and $media, a work
# folder $work removed at exit, and fail.

example=$1
media=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

start_example() {
  cd "$media" || fail "no media folder $media"
  "$example" "$@" >"$work/out.txt" 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 100); do
    win=$(xdotool search --pid "$pid" 2>/dev/null | head -n1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { kill "$pid" 2>/dev/null; cat "$work/out.txt"; fail "no window"; }
  xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
}

end_with_escape() {
  # Escape ends ContinueLoop through the window procedure.
  xdotool key --window "$win" Escape
  for _ in $(seq 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "still running 2 s after Escape"; }
  wait "$pid" || { cat "$work/out.txt"; fail "exit code $?"; }
}
