#!/usr/bin/env bash
# Long runs of the headless game (not CI): tools/soak/soak.sh [SECONDS, default 600] [BUILD_DIR]
# 1. Memory: the game at full speed under a busy key pattern, the graphics device lost every
#    300 frames, resident memory printed every 10 s. Fails when it grows by more than 1 MB
#    after the first minute.
# 2. Device loss: 20,000 frames with the device lost every 7th frame against the same run
#    without losses. Fails when a frame presented in both differs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-600}
build=${2:-$root/build}
cmake --build "$build" --target tread-soak >/dev/null
soak=$build/tools/soak/tread-soak
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root/assets"

"$soak" --seconds "$seconds" --lose-every 300 | tee "$work/memory.txt"
# Samples from the first minute on: the growth after it is the last minus the one at 60 s.
awk '/^t / && $2 >= 60 { if (first == "") first = $7; last = $7; if ($7 > peak) peak = $7 }
     END { growth = last - first; printf "resident at 60 s %d KB, at end %d KB, peak %d KB, growth %d KB\n", first, last, peak, growth;
           exit (first == "" || growth > 1024) ? 1 : 0 }' "$work/memory.txt"

"$soak" --frames 20000 --digests "$work/plain.txt" >/dev/null
"$soak" --frames 20000 --lose-every 7 --digests "$work/lost.txt" | tail -n 1
# Every frame but those of the losses must be the same picture in both runs.
awk 'NR == FNR { plain[$1] = $2; next }
     NF == 2 && ($1 in plain) { compared++; if (plain[$1] != $2) bad++ }
     END { printf "%d frames compared, %d differ\n", compared, bad; exit (compared < 10000 || bad > 0) }' \
  "$work/plain.txt" "$work/lost.txt"
