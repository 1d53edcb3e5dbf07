#!/usr/bin/env bash
# Builds the image reader fuzz target with clang in its own build tree and runs it for a bounded
# time: tools/fuzz/run-image-fuzz.sh [seconds, default 60]. Crashes land in build-fuzz-image/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz-image
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTA_FUZZ=ON -DTA_BENCH=OFF >/dev/null
cmake --build "$build" --target ta_imagefile_fuzz -j2
corpus=$build/corpus
mkdir -p "$corpus" "$build/artifacts"
cd "$build"
# New inputs go to the first folder; the seeds are read only. No single allocation may pass
# 256 MB: larger ones mean a size check came too late.
./tests/platform/imagefile/ta_imagefile_fuzz "$corpus" "$root/tests/data/images/seeds" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1
