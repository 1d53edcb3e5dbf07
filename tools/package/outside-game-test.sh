#!/usr/bin/env bash
# Installs the built engine into a temporary prefix, builds tests/package/tiny_game.cpp outside
# the tree with find_package(TreadEngine) and with pkg-config, and runs each headless for five
# frames; then configures a project that adds the source tree with add_subdirectory.
#   outside-game-test.sh BUILD_DIR SOURCE_DIR CXX [LAUNCHER] [SANITIZE_FLAGS]
set -euo pipefail
build=$1 source=$2 cxx=$3 launcher=${4:-} flags=${5:-}
work=$build/package-test
rm -rf "$work"
mkdir -p "$work/game"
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

run() {  # the program, headless: it must present frames 0 to 4 and end cleanly
  local out
  out=$("$1" --headless --digests --frames 5 --media "$source/assets")
  grep -q '^frame 4 ' <<<"$out" || { echo "FAIL: $1 did not present five frames"; echo "$out"; exit 1; }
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
run "$work/game/build/tiny-game"
echo "find_package: ok"

export PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name tread.pc)")
# shellcheck disable=SC2046
$launcher "$cxx" $flags -o "$work/tiny-game-pc" "$source/tests/package/tiny_game.cpp" \
  $(pkg-config --cflags --libs tread)
run "$work/tiny-game-pc"
echo "pkg-config: ok"

# The source tree as a subproject: configures without the tests and benchmarks and offers the
# same target name (a dry run shows the game would build).
mkdir -p "$work/sub"
cat >"$work/sub/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(SubGame CXX)
add_subdirectory($source tread)
add_executable(tiny-game $source/tests/package/tiny_game.cpp)
target_link_libraries(tiny-game PRIVATE TreadEngine::tread_main)
CMAKE
cmake -S "$work/sub" -B "$work/sub/build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
ninja -C "$work/sub/build" -n tiny-game | grep -q 'Linking CXX executable tiny-game' ||
  { echo "FAIL: add_subdirectory gives no rule for the game"; exit 1; }
echo "add_subdirectory: ok"
