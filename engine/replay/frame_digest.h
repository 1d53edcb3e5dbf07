// The digest of a presented frame that headless runs print for every frame and that committed
// references (the demo run, the examples) are checked against: changing it changes them all.
#pragma once

#include <cstddef>
#include <cstdint>

// FNV-1a over the pixels taken as 64-bit words, in four interleaved streams folded at the end so
// the multiplies overlap: cheap enough for every frame. `count` pixels, packed rows.
std::uint64_t FrameDigest(const std::uint32_t* pixels, std::size_t count);
