#!/usr/bin/env bash
# Builds every libFuzzer target in build-fuzz (clang, libFuzzer, AddressSanitizer, UBSan, every
# library instrumented) and runs each for DURATION seconds from its seed corpus under tests/data:
#   tools/fuzz/run-all.sh DURATION [TARGET...]
# New inputs grow in build-fuzz/corpus/TARGET (the seeds stay read only); a crash, leak, hang
# (-timeout) or oversized allocation stops that target, lands in build-fuzz/artifacts/TARGET/
# and makes the script exit non-zero after the others have run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
seconds=${1:?usage: run-all.sh DURATION [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(image_fuzz image_probe_fuzz wav_fuzz music_fuzz input_script_fuzz cd_command_fuzz block_fuzz files_fuzz)

declare -A seeds=(
  [image_fuzz]=tests/data/images/seeds
  [image_probe_fuzz]=tests/data/images/probe_seeds
  [wav_fuzz]=tests/data/wav
  [music_fuzz]=tests/data/music/seeds
  [input_script_fuzz]=tests/data/input_scripts
  [cd_command_fuzz]=tests/data/cd_commands
  [block_fuzz]=tests/data/blocks
  [files_fuzz]=tests/data/files
)
# Largest input, and the allocation a valid input of that size could need.
declare -A limits=(
  [image_fuzz]="-max_len=8192 -malloc_limit_mb=256"
  [image_probe_fuzz]="-max_len=8192 -malloc_limit_mb=256"
  [wav_fuzz]="-max_len=4096 -malloc_limit_mb=64"
  [music_fuzz]="-max_len=16384 -malloc_limit_mb=256"
  [input_script_fuzz]="-max_len=2048 -malloc_limit_mb=64"
  [cd_command_fuzz]="-max_len=1024 -malloc_limit_mb=256"
  [block_fuzz]="-max_len=4096 -malloc_limit_mb=256"
  [files_fuzz]="-max_len=4096 -malloc_limit_mb=64"
)

build=$root/build-fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "${launcher[@]}" \
  -DTA_FUZZ=ON -DTA_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
  echo "== $t for ${seconds}s"
  # shellcheck disable=SC2086
  if ! ASAN_OPTIONS=detect_leaks=1 "$build/tools/fuzz/$t" "$build/corpus/$t" "$root/${seeds[$t]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 ${limits[$t]} \
      -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1 2>"$build/$t.log"; then
    failed+=("$t")
    tail -n 60 "$build/$t.log"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$t.log" | tr '\n' ' '
  echo
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz findings in: ${failed[*]} (inputs in $build/artifacts)" >&2
  exit 1
fi
