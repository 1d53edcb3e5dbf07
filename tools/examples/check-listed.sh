#!/usr/bin/env bash
# Every example the build registers has its row, with its picture, in docs/examples/README.md.
#   check-listed.sh EXAMPLES_TXT README
set -euo pipefail
examples=$1 readme=$2
missing=""
while IFS=: read -r name _; do
  [ -n "$name" ] || continue
  grep -q "^| \`$name\` | .*($name.png) |\$" "$readme" || missing="$missing $name"
done <"$examples"
[ -z "$missing" ] || { echo "FAIL: not listed in $readme:$missing"; exit 1; }
echo "ok: every example is listed"
