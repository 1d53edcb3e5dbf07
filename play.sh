#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from assets/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/deps/install.sh"
build=${BUILD_DIR:-$root/build}
"$root/tools/build.sh" "$build"
cd "$root/assets"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display here; a headless demo writes its frames and sound to files instead:" \
       "cd $root/assets && $build/tools/headless/tread-arena-headless --frames 600" \
       "--input ../tests/e2e/demo_keys.txt --png-every 60 --out /tmp --wav /tmp/tread-arena.wav"
  exit 0
fi
exec "$build/game/tread-arena" "$@"
