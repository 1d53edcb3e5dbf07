#!/usr/bin/env bash
# The bitmap example in a real window (run under run-xvfb.sh): the world scrolled from its
# bitmap fills the screen and the minimap bitmap is copied into its black frame, as headless.
#   bitmap_xvfb.sh EXAMPLE MEDIA_DIR
set -u
# shellcheck source=example_window.sh
. "$(dirname "${BASH_SOURCE[0]}")/example_window.sh" "$@"

start_example
sleep 1
import -window "$win" "$work/shot.png" || { kill "$pid"; fail "screenshot"; }
end_with_escape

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
