// The wave-format header of a RIFF/WAVE file: the 16 fixed bytes of the "fmt " chunk, a 16-bit
// extra size and that many codec-specific bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace codec {

namespace tag {
constexpr std::uint16_t Pcm = 0x0001, MsAdpcm = 0x0002, IeeeFloat = 0x0003, Alaw = 0x0006,
                        Mulaw = 0x0007, ImaAdpcm = 0x0011, Gsm610 = 0x0031,
                        Extensible = 0xFFFE;
}

struct WaveFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  std::vector<std::uint8_t> extra;  // its length is the header's extra size

  static constexpr std::size_t kFixedBytes = 16;
  static constexpr std::size_t kHeaderBytes = 18;  // fixed bytes and the extra size

  // Plain integer PCM with the given layout (block alignment and byte rate derived).
  static WaveFormat pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits);

  bool isPcm() const { return formatTag == tag::Pcm; }

  // Little-endian bytes: the 18-byte header, followed by the extra bytes when withExtra is set.
  std::vector<std::uint8_t> toBytes(bool withExtra = true) const;
  // Reads at least the 16 fixed bytes; an 18th byte pair gives the extra size, whose bytes must
  // follow. False on a short or inconsistent block.
  static bool fromBytes(std::span<const std::uint8_t> bytes, WaveFormat& out);

  bool operator==(const WaveFormat&) const = default;
};

}  // namespace codec
