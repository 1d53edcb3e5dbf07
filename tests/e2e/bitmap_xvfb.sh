#!/usr/bin/env bash
# The bitmap example in a real window (run under run-xvfb.sh): the world scrolled from its
# bitmap fills the screen and the minimap bitmap is copied into its black frame, as headless.
#   bitmap_xvfb.sh EXAMPLE MEDIA_DIR
set -u
example=$1
media=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cd "$media" || fail "no media folder $media"
"$example" >"$work/out.txt" 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --pid "$pid" 2>/dev/null | head -n1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { kill "$pid" 2>/dev/null; cat "$work/out.txt"; fail "no window"; }
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 1
import -window "$win" "$work/shot.png" || { kill "$pid"; fail "screenshot"; }
xdotool key --window "$win" Escape
for _ in $(seq 40); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "still running 2 s after Escape"; }
wait "$pid" || { cat "$work/out.txt"; fail "exit code $?"; }

pixel() { convert "$work/shot.png" -format "%[hex:p{$1,$2}]" info: | cut -c1-6; }
# The minimap's frame (470,6)-(633,129) is black; inside it and on the world below, the
# bitmaps' greens, never black.
for xy in "470 6" "633 129" "471 70"; do
  [ "$(pixel $xy)" = "000000" ] || fail "minimap frame at $xy is $(pixel $xy)"
done
for xy in "480 120" "620 20" "20 460" "600 460"; do
  colour=$(pixel $xy)
  [ "$colour" != "000000" ] || fail "black at $xy: a bitmap was not copied"
done
echo "ok: the world and the minimap came from their bitmaps in the window"
