// Writes 16-bit PCM samples as a WAV file while they are made.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/safe_file.h"

// The samples go to a file beside the target as they come, and the file replaces the target
// once finished, so a run that fails keeps what was there. The format counts its data in 32
// bits: at that limit (or at a smaller one given) the file stops and keeps what it holds.
class WavStream {
 public:
  // Data the format can describe: the RIFF size counts the 36 header bytes after it and must
  // fit in 32 bits beside the 8 bytes before it.
  static constexpr std::uint64_t kFormatLimitBytes = 0xFFFFFFFFull - 44;

  // False when the target is refused (as files::PendingFile refuses it) or the format is not
  // one of 1 to 8 channels at a positive rate.
  bool open(const std::string& path, int channels, int rate,
            std::uint64_t limitBytes = kFormatLimitBytes);
  // Appends interleaved frames; past the limit only what fits is written. False once the file
  // is full or a write failed (the partial file is removed then).
  bool append(const std::int16_t* samples, std::size_t frames);
  bool full() const { return full_; }
  bool failed() const { return failed_; }
  std::uint64_t frames() const { return bytes_ / frameBytes_; }
  // Fills in the sizes and puts the file in place; false when any of it failed.
  bool finish();

 private:
  // The file's header for `dataBytes` of samples.
  std::vector<std::uint8_t> header(std::uint32_t dataBytes) const;

  files::PendingFile file_;
  std::uint64_t bytes_ = 0, limit_ = 0;
  unsigned channels_ = 2, rate_ = 22050, frameBytes_ = 4;
  bool full_ = false, failed_ = false;
};
