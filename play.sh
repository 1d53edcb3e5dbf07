#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from assets/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/deps/install.sh"
build=${BUILD_DIR:-$root/build}
"$root/tools/build.sh" "$build"
cd "$root/assets"
if [[ -x "$build/game/tread-arena" ]]; then
  exec "$build/game/tread-arena" "$@"
fi
echo "The game program is not built yet; the engine core builds and its tests run with ./test.sh."
