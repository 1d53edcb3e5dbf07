#!/usr/bin/env bash
# Builds the WAV fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time: tools/fuzz/run-wav-fuzz.sh [seconds, default 60]
# The corpus grows in build-fuzz/wav-corpus, seeded from tests/data/wav; crashes land in
# build-fuzz/wav-crashes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:-60}
dir=$root/build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DTA_FUZZ=ON -DTA_BENCH=OFF >/dev/null
cmake --build "$dir" --target wav_fuzz -j 2
mkdir -p "$dir/wav-corpus" "$dir/wav-crashes"
# A huge allocation counts as a crash: no input of 4 KB may ask for 64 MB.
"$dir/tests/platform/codec/wav_fuzz" -max_total_time="$seconds" -max_len=4096 \
  -malloc_limit_mb=64 -rss_limit_mb=1024 -print_final_stats=1 \
  -artifact_prefix="$dir/wav-crashes/" "$dir/wav-corpus" "$root/tests/data/wav"
