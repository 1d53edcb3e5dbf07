#!/usr/bin/env bash
# Runs every example headless and rewrites its expected digest (examples/expected/<name>.txt)
# and its picture (docs/examples/<name>.png), the last frame of the run. Run after a deliberate
# change to what an example draws, and commit both.
#   update-pictures.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)  # absolute: each example runs in a folder of its own
cmake --build "$build" --target $(sed -n 's/^\([^:]*\):.*/example-\1/p' "$build/examples/examples.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$root/docs/examples"
while IFS=: read -r name frames args; do
  [ -n "$name" ] || continue
  # shellcheck disable=SC2086  # the options are words without blanks
  # In a fresh working folder of its own, as the example tests run it.
  mkdir -p "$work/run-$name"
  out=$(cd "$work/run-$name" && "$build/examples/example-$name" --headless --digests --frames "$frames" $args --png-every 1 --out "$work/$name")
  last=$(grep '^frame ' <<<"$out" | tail -n1)
  number=$(cut -d' ' -f2 <<<"$last")
  { echo "# The last frame of 'example-$name --headless --frames $frames${args:+ ${args//$root\//}}'; rewritten by"
    echo "# tools/examples/update-pictures.sh."
    echo "$last"; } >"$root/examples/expected/$name.txt"
  cp "$work/$name/$(printf 'frame-%06u.png' "$number")" "$root/docs/examples/$name.png"
  echo "$name: $last"
done <"$build/examples/examples.txt"
