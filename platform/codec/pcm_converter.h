// Converts compressed WAV sample data (IMA and MS ADPCM, mu-law, A-law, GSM 6.10, IEEE float,
// extensible headers and whatever else the decoder reads) to PCM, in one call over the whole
// data. The steps mirror a codec manager's: suggest a PCM format, open a stream, size the
// destination, allocate it, prepare the block, convert.
//
// A sound load: WaveReader::open(name); for a format that is not PCM,
// convertToPcm(reader.format(), reader.readAllData()), then reader.setFormat(result.format)
// and a buffer of result.pcm.size() bytes filled from result.pcm.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "platform/codec/wave_format.h"

namespace codec {

enum class ConvertStep : std::uint8_t {
  None,
  FormatSuggest,
  StreamOpen,
  StreamSize,
  Allocate,
  PrepareHeader,
  Convert,
};

enum class ConvertError : std::uint8_t {
  None,
  InvalidHandle,
  InvalidFlag,
  InvalidParam,
  NoMemory,
  NotPossible,
  Other,
};

struct Conversion {
  ConvertStep failedStep = ConvertStep::None;
  ConvertError error = ConvertError::None;
  WaveFormat format;               // the suggested PCM format (set once suggestion succeeded)
  std::vector<std::uint8_t> pcm;   // the converted samples; the bytes the conversion used

  bool ok() const { return failedStep == ConvertStep::None; }
};

// The largest destination the conversion produces, so a hostile header cannot ask for more.
constexpr std::size_t kMaxPcmBytes = 0x0FFFFFFF;

// The PCM format the decoder suggests for a compressed format: same channels and rate, 16 bits.
ConvertError suggestPcmFormat(const WaveFormat& source, WaveFormat& destination);

// Converts the whole data. The result is at most what the data can decode to (a fixed multiple
// of its size for each codec: 4 for ADPCM, 10 for GSM 6.10, 128 for MPEG), whatever length the
// header claims, and is never sized beyond that. On failure one line naming the failing step
// goes to log (the standard output unless a test passes another stream) and no data is returned.
Conversion convertToPcm(const WaveFormat& source, std::span<const std::uint8_t> data,
                        std::FILE* log = stdout);

// The line written for a failing step and result (without the newline).
std::string_view failureLine(ConvertStep step, ConvertError error);

}  // namespace codec
