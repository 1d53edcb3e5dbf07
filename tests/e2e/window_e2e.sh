#!/usr/bin/env bash
# The game in a real window (run under run-xvfb.sh): starts from the media folder, takes arrow
# keys and Space, shows the arena, ends with exit code 0 soon after Escape, and its recording
# replays in the headless runner to the same final state.
#   window_e2e.sh GAME MEDIA_DIR RUNNER
set -u
game=$1
media=$2
runner=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$media" || fail "no media folder $media"
"$game" --record "$work/keys.txt" >"$work/out.txt" 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name "Tread Arena v2.1" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { kill "$pid" 2>/dev/null; cat "$work/out.txt"; fail "no window titled Tread Arena v2.1"; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.5

xdotool keydown --window "$win" Left; sleep 0.3; xdotool keyup --window "$win" Left
xdotool keydown --window "$win" space; sleep 0.2; xdotool keyup --window "$win" space
sleep 0.3
import -window "$win" "$work/shot.png" || fail "screenshot"

# Pixel checks on the 640x480 client area: the top wall, the backdrop, the heads-up text.
pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
# Walls: each shows one line at the edge of the client area.
for xy in "100 0" "0 100" "639 100" "100 479"; do
  wall=$(pixel $xy)
  [ "$wall" != "000080" ] && [ "$wall" != "000000" ] || fail "wall missing at ($xy): $wall"
done
backdrop=0
for xy in "200 250" "330 300" "150 400" "450 150" "560 60" "60 300"; do
  [ "$(pixel $xy)" = "000080" ] && backdrop=$((backdrop + 1))
done
[ "$backdrop" -ge 3 ] || fail "backdrop 0xFF000080 seen at $backdrop of 6 places"
text=$(convert "$work/shot.png" -crop 150x14+3+2 +repage -fill black +opaque white \
  -format "%[fx:mean>0]" info:)
[ "$text" = "1" ] || fail "no heads-up text at the top left"

start=$(date +%s%N)
# Held like a player presses it: the game polls the key once a frame.
xdotool keydown --window "$win" Escape
for _ in $(seq 20); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "still running 1 s after Escape"; }
xdotool keyup --window "$win" Escape 2>/dev/null
wait "$pid"
code=$?
[ "$code" -eq 0 ] || { cat "$work/out.txt"; fail "exit code $code"; }
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))

# The recording saw the keys that reached the game.
grep -q "Left" "$work/keys.txt" || fail "Left not recorded: $(cat "$work/keys.txt")"
grep -q "Space" "$work/keys.txt" || fail "Space not recorded"
# The recording replays frame for frame: the runner reaches the state the window game ended in.
grep -q "^seed " "$work/keys.txt" || fail "no seed in the recording"
ended=$(sed -n 's/^# end: //p' "$work/keys.txt")
[ -n "$ended" ] || fail "the recording has no end state"
replayed=$("$runner" --frames 100000 --input "$work/keys.txt" 2>/dev/null | grep '^state ')
[ "$replayed" = "$ended" ] || fail "replay ended in '$replayed', the game in '$ended'"

echo "window e2e passed: exit 0 ${elapsed} ms after Escape"
