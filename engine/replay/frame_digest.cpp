/*
 * Hashes a frame's pixels with the 64-bit FNV-1a constants, two pixels per step across four lanes.
 * The pixels left after the last full group of eight are hashed one by one, and then the four
 * lanes are folded into the result.
 */
#include "engine/replay/frame_digest.h"

#include <initializer_list>

std::uint64_t FrameDigest(const std::uint32_t* pixels, std::size_t count) {
  constexpr std::uint64_t kBasis = 1469598103934665603ull, kPrime = 1099511628211ull;
  std::uint64_t a = kBasis, b = kBasis + 1, c = kBasis + 2, d = kBasis + 3;
  auto word = [pixels](std::size_t i) {
    return pixels[i] | static_cast<std::uint64_t>(pixels[i + 1]) << 32;
  };
  std::size_t i = 0;
  // Each round takes 8 pixels, two per lane. With a count of 10, one round runs and pixels 8 and 9
  // are hashed singly below.
  for (; i + 8 <= count; i += 8) {
    a = (a ^ word(i)) * kPrime;
    b = (b ^ word(i + 2)) * kPrime;
    c = (c ^ word(i + 4)) * kPrime;
    d = (d ^ word(i + 6)) * kPrime;
  }
  std::uint64_t h = kBasis;
  for (; i < count; ++i) h = (h ^ pixels[i]) * kPrime;
  for (std::uint64_t lane : {a, b, c, d}) h = (h ^ lane) * kPrime;
  return h;
}
