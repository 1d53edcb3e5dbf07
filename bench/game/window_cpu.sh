#!/usr/bin/env bash
# The game in a real window under a private Xvfb: CPU share of one core and resident memory
# over SECONDS of play at 60 fps (arrow keys held for the first second), then Escape.
#   bench/game/window_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
if [[ -z "${DISPLAY:-}" ]]; then
  exec "$root/tests/platform/window/run-xvfb.sh" "$root/bench/game/window_cpu.sh" "$build" "$seconds"
fi
"$build/programs/tread-arena" >/dev/null 2>&1 &
pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name "Tread Arena" 2>/dev/null | head -n1 || true)
  [[ -n "$win" ]] && break
  sleep 0.1
done
[[ -n "$win" ]] || { kill "$pid"; echo "no game window"; exit 1; }
xdotool windowactivate --sync "$win" 2>/dev/null || true
sleep 1
xdotool keydown --window "$win" Left; sleep 1; xdotool keyup --window "$win" Left
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s%N)
sleep "$seconds"
t1=$(ticks); s1=$(date +%s%N)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
xdotool keydown --window "$win" Escape
wait "$pid" || true
awk -v t="$((t1 - t0))" -v hz="$hz" -v ns="$((s1 - s0))" -v rss="$rss" 'BEGIN {
  printf "game in a window: %.1f%% of one core over %.1f s, resident %.1f MB\n",
         100 * t / hz / (ns / 1e9), ns / 1e9, rss / 1024 }'
