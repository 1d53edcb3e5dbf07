#!/usr/bin/env bash
# Runs one example headless and checks its last frame's digest against the committed one.
#   check-example.sh PROGRAM FRAMES EXPECTED_FILE [OPTION...]
set -euo pipefail
program=$1 frames=$2 expected=$3
shift 3
# A temporary folder of the run's own, its working folder too, for whatever the example keeps
# there: each run starts from nothing.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
cd "$work"
out=$("$program" --headless --digests --frames "$frames" "$@")
last=$(grep '^frame ' <<<"$out" | tail -n1)
[ -n "$last" ] || { echo "FAIL: $program presented no frame"; exit 1; }
[ -f "$expected" ] || { echo "FAIL: no $expected; run tools/examples/update-pictures.sh"; exit 1; }
want=$(grep '^frame ' "$expected" | tail -n1)
if [ "$last" != "$want" ]; then
  echo "FAIL: $program's last frame is '$last', expected '$want' ($expected)"
  exit 1
fi
echo "ok: $last"
