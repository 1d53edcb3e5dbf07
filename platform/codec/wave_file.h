// RIFF/WAVE files: the one place their header is laid out, for every writer of WAV files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace codec {

// The bytes before the samples: "RIFF" and the file's size, "WAVE", a "fmt " chunk holding
// fmtChunk (padded to an even length), "data" and dataBytes; numbers 32-bit little-endian.
// Empty when the file's size does not fit in 32 bits.
std::vector<std::uint8_t> waveFileHeader(std::span<const std::uint8_t> fmtChunk,
                                         std::uint32_t dataBytes);

// A whole file of interleaved 16-bit PCM samples; empty for no channels, no rate or a size
// that does not fit.
std::vector<std::uint8_t> pcm16WaveFile(std::span<const std::int16_t> samples,
                                        std::uint16_t channels, std::uint32_t rate);

}  // namespace codec
