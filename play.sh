#!/usr/bin/env bash
# Installs what is missing, builds the game and the engine libraries `cmake --install` copies
# (./test.sh builds the rest) and starts it. Arguments go to the game (`./play.sh --help` lists
# them).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/deps/install.sh"
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target play
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${TREAD_BACKEND:-}" &&
      " $* " != *" --headless "* && " $* " != *" --help "* ]]; then
  echo "No display here; a headless demo writes its frames and sound to files instead:" \
       "$build/programs/tread-arena-headless --frames 600" \
       "--input $root/tests/e2e/demo_keys.txt --png-every 60 --out /tmp/tread-arena" \
       "--wav /tmp/tread-arena.wav"
  exit 0
fi
exec "$build/programs/tread-arena" "$@"
