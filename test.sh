#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/tools/deps/install.sh"
build=${BUILD_DIR:-$root/build}
"$root/tools/build.sh" "$build" "$@"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
