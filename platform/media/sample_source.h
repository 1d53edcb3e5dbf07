// A seekable source of decoded audio: a sound file or a range of CD sectors.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  // 1 or 2: sources with more channels fold them down to stereo.
  virtual std::uint32_t channels() const = 0;
  virtual std::uint32_t sampleRate() const = 0;
  // Length in frames (an estimate for some compressed formats).
  virtual std::uint64_t frames() const = 0;
  // Up to count interleaved frames, each sample finite and within -1..1. Returns the frames
  // read; 0 at the end of the data or when it can no longer be read.
  virtual std::size_t read(float* out, std::size_t count) = 0;
  virtual bool seek(std::uint64_t frame) = 0;
};

}  // namespace media
