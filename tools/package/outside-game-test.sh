#!/usr/bin/env bash
# Builds tests/package/tiny_game.cpp outside the tree three ways: against the engine installed
# into a temporary prefix, with find_package(TreadEngine) and with pkg-config, and in a project
# that adds the source tree with add_subdirectory. Each runs headless on the same keys, and every
# frame's digest must equal that of the same game built in the tree.
#   outside-game-test.sh BUILD_DIR SOURCE_DIR IN_TREE_GAME CXX CC BUILD_TYPE [LAUNCHER] [SANITIZE_FLAGS]
set -euo pipefail
build=$1 source=$2 reference=$3 cxx=$4 cc=$5 type=$6 launcher=${7:-} flags=${8:-}
work=$build/package-test
frames=80
rm -rf "$work/prefix" "$work/game" "$work/tiny-game-pc"
mkdir -p "$work/game" "$work/sub"
# Starts where ./play.sh leaves a tree: its target builds every archive the install copies.
commands=$(ninja -C "$build" -t commands play)
for archive in libtread.a libtread_main.a; do
  grep -q "tools/package/$archive" <<<"$commands" ||
    { echo "FAIL: ./play.sh does not build $archive"; exit 1; }
done
cmake --install "$build" --prefix "$work/prefix" >/dev/null

# A sanitizer build's engine needs the runtime in the game too; fontconfig's caches live until
# exit, which the leak checker would report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0

fail() { echo "FAIL: $*"; exit 1; }

run() {  # the frame lines of a headless run on the keys
  "$1" --headless --digests --frames "$frames" --media "$source/assets" \
    --input "$source/tests/package/tiny_keys.txt" | grep '^frame ' || true
}

want=$(run "$reference")
grep -q "^frame $frames " <<<"$want" || fail "the game built in the tree did not reach frame $frames: $want"
# The tank drives and turns, so the pictures change: equal digests then say something.
[ "$(awk '{print $3}' <<<"$want" | sort -u | wc -l)" -gt $((frames / 2)) ] ||
  fail "the game's frames hardly change: $want"

same() {  # program, how it was built
  local got
  got=$(run "$1")
  if [ "$got" != "$want" ]; then
    echo "FAIL: the game built with $2 shows other frames than the one built in the tree:"
    diff <(echo "$want") <(echo "$got") | head -n 10
    exit 1
  fi
  echo "$2: $(wc -l <<<"$got") frames equal to those of the game built in the tree"
}

cat >"$work/game/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(TinyGame CXX)
find_package(TreadEngine REQUIRED)
add_executable(tiny-game $source/tests/package/tiny_game.cpp)
target_link_libraries(tiny-game PRIVATE TreadEngine::tread_main)
CMAKE
cmake -S "$work/game" -B "$work/game/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher"} \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$work/game/build" >/dev/null
same "$work/game/build/tiny-game" find_package

export PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name tread.pc)")
# shellcheck disable=SC2046
$launcher "$cxx" $flags -o "$work/tiny-game-pc" "$source/tests/package/tiny_game.cpp" \
  $(pkg-config --cflags --libs tread)
same "$work/tiny-game-pc" pkg-config

# The source tree as a subproject, built for real: the engine without its tests and benchmarks,
# under the same target name. Its build folder stays between runs, so only changes rebuild.
cat >"$work/sub/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(SubGame CXX)
add_subdirectory($source tread)
add_executable(tiny-game $source/tests/package/tiny_game.cpp)
target_link_libraries(tiny-game PRIVATE TreadEngine::tread_main)
CMAKE
# A sanitizer tree skips it: building the whole engine a second time under the sanitizers takes
# longer than everything else here and proves nothing the plain tree's run does not.
if [ -n "$flags" ]; then
  echo "add_subdirectory: built and compared in the tree without sanitizers"
  exit 0
fi
cmake -S "$work/sub" -B "$work/sub/build" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  ${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher"} \
  >/dev/null
[ ! -e "$work/sub/build/tread/tests" ] || fail "add_subdirectory builds the engine's tests"
cmake --build "$work/sub/build" -j 2 --target tiny-game >/dev/null
same "$work/sub/build/tiny-game" add_subdirectory
