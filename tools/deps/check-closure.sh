#!/usr/bin/env bash
# Proves that packages.txt, installed with install.sh's flags on a machine with nothing
# installed, brings every package the build, tests, fuzzers and benchmarks use:
#   check-closure.sh BUILD_DIR
# "Used" means: owns a header or library a build target depended on (ninja's records), a
# program of tools.txt, or one of clang's sanitizer and fuzzer runtimes. The closure is what
# `apt-get -s` would install against an empty package state. Run after a build.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:?usage: check-closure.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

grep -v '^\s*\(#\|$\)' "$here/packages.txt" > "$work/list"
: > "$work/empty-status"
apt-get -s -o Dir::State::status="$work/empty-status" install --no-install-recommends \
  $(cat "$work/list") > "$work/sim" 2>&1 || { cat "$work/sim"; exit 1; }
awk '$1 == "Inst" { print $2 }' "$work/sim" | sed 's/:.*//' | sort -u > "$work/closure"

{
  ninja -C "$build" -t deps | awk '$1 ~ "^/usr/" { print $1 }'
  grep -o '/usr/lib/[^ :]*\.\(so\|a\)' "$build/build.ninja" || true
  while read -r tool; do
    [[ -z "$tool" || "$tool" == \#* ]] && continue
    PATH=/usr/bin:/bin:/usr/sbin:/sbin command -v "$tool" || echo "missing-program:$tool"
  done < "$here/tools.txt"
  for rt in fuzzer asan ubsan_standalone; do
    clang -print-file-name="libclang_rt.$rt-x86_64.a"
  done
} | sort -u > "$work/files"

status=0
if grep -q '^missing-program:' "$work/files"; then
  grep '^missing-program:' "$work/files" | sed 's/^missing-program:/not installed: /'
  status=1
fi
grep -v '^missing-program:' "$work/files" | xargs -r readlink -f | sort -u > "$work/real"
# One dpkg query for all files: a query per file reads the whole database each time.
xargs -r dpkg -S < "$work/real" 2>"$work/unowned" | sed 's/: .*//; s/:[a-z0-9]*$//; s/, /\n/g' |
  sort -u > "$work/owners" || true
sed -n 's/^dpkg-query: no path found matching pattern /unowned: /p' "$work/unowned" >> "$work/owners"
if grep -q '^unowned' "$work/owners"; then
  grep '^unowned' "$work/owners"
  status=1
fi
while read -r pkg; do
  [[ "$pkg" == unowned* ]] && continue
  grep -qx "$pkg" "$work/closure" && continue
  # Essential packages are on every Debian machine and are not named as dependencies.
  [ "$(dpkg-query -W -f='${Essential}' "$pkg" 2>/dev/null)" = yes ] && continue
  echo "used but not brought in by packages.txt: $pkg"
  status=1
done < "$work/owners"
echo "checked $(wc -l < "$work/files") files from $(wc -l < "$work/owners") packages" \
     "against a closure of $(wc -l < "$work/closure") packages"
exit $status
