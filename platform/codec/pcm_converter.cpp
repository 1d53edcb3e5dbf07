/*
 * Decodes WAVE data held in memory to 16-bit PCM, keeping the source's channel count and rate, by
 * means of libsndfile. convertToPcm first checks the format with suggestPcmFormat. It then puts a
 * built RIFF header in front of the caller's bytes in a VirtualWav, which the decoder reads
 * through the Vw callbacks. The output is sized from both the header's frame count and
 * MaxExpansion before the frames are read. Each failure records its step and error, empties the
 * output, and can write failureLine's text to a log.
 */
#include "platform/codec/pcm_converter.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "platform/codec/wave_file.h"

namespace codec {
namespace {

// suggestPcmFormat rejects sources above these channel and rate limits.
constexpr std::uint32_t kMaxChannels = 8;
constexpr std::uint32_t kMaxRate = 384000;

// A tag outside this list makes suggestPcmFormat return ConvertError::Other.
bool Decodable(std::uint16_t formatTag) {
  switch (formatTag) {
    case tag::Pcm:
    case tag::MsAdpcm:
    case tag::IeeeFloat:
    case tag::Alaw:
    case tag::Mulaw:
    case tag::ImaAdpcm:
    case tag::Gsm610:
    case tag::Extensible:
    case 0x0040:  // G.721 ADPCM
    case 0x0014:  // G.723 ADPCM
    case 0x0055:  // MPEG layer III
      return true;
    default:
      return false;
  }
}

// For these codecs, a source shorter than blockAlign bytes is rejected before decoding.
bool BlockCodec(std::uint16_t formatTag) {
  return formatTag == tag::ImaAdpcm || formatTag == tag::MsAdpcm || formatTag == tag::Gsm610;
}

// The most 16-bit PCM bytes one byte of the format's data can decode to. Frame counts come from
// headers (a partial last block counts as whole, an MPEG stream's own header may claim any
// length); the data itself cannot hold more than this.
std::size_t MaxExpansion(const WaveFormat& format) {
  std::uint16_t formatTag = format.formatTag;
  // The sub-format tag is read little-endian from extra bytes 6 and 7. With shorter extra data the
  // tag stays Extensible and falls to the default bound.
  if (formatTag == tag::Extensible && format.extra.size() >= 8)  // the sub-format's first two bytes
    formatTag = static_cast<std::uint16_t>(format.extra[6] | format.extra[7] << 8);
  switch (formatTag) {
    case tag::IeeeFloat:
      return 1;  // 32 or 64 bits a sample
    case tag::Pcm:
    case tag::Alaw:
    case tag::Mulaw:
      return 2;  // 8 bits a sample at least
    case tag::ImaAdpcm:
    case tag::MsAdpcm:
    case 0x0040:  // G.721
      return 4;  // 4 bits a sample; block headers hold fewer samples than their size in nibbles
    case 0x0014:
      return 8;  // G.723: 3 or 5 bits a sample
    case tag::Gsm610:
      // 320 samples of 2 bytes is 640 bytes from 65, about 9.8, rounded up.
      return 10;  // 320 samples in 65 bytes
    default:
      // MPEG layer III and the rest: the smallest frame (header and side information, about
      // 21 bytes) decodes to 576 stereo samples.
      return 128;
  }
}

// A RIFF/WAVE file presented to the decoder without copying the sample data: a header built
// from the format, followed by the caller's bytes.
struct VirtualWav {
  std::vector<std::uint8_t> header;
  std::span<const std::uint8_t> data;
  sf_count_t pos = 0;

  // The decoder sees one stream: header bytes first, then data bytes.
  sf_count_t Size() const { return static_cast<sf_count_t>(header.size() + data.size()); }
};

std::vector<std::uint8_t> BuildHeader(const WaveFormat& format, std::uint32_t dataBytes) {
  std::vector<std::uint8_t> fmt = format.toBytes(true);
  // Plain PCM gets only the fixed-size fmt fields, with nothing appended.
  if (format.isPcm()) fmt.resize(WaveFormat::kFixedBytes);
  return waveFileHeader(fmt, dataBytes);
}

sf_count_t VwLength(void* user) { return static_cast<VirtualWav*>(user)->Size(); }

sf_count_t VwSeek(sf_count_t offset, int whence, void* user) {
  auto* v = static_cast<VirtualWav*>(user);
  // SEEK_CUR is relative to pos, SEEK_END to the total size, and anything else to the start.
  sf_count_t base = whence == SEEK_CUR ? v->pos : whence == SEEK_END ? v->Size() : 0;
  const sf_count_t target = base + offset;
  if (target < 0) return -1;
  // A seek past the end stops at the end; a target before the start fails with -1.
  v->pos = std::min(target, v->Size());
  return v->pos;
}

sf_count_t VwRead(void* out, sf_count_t count, void* user) {
  auto* v = static_cast<VirtualWav*>(user);
  if (count <= 0) return 0;
  auto* dst = static_cast<std::uint8_t*>(out);
  sf_count_t done = 0;
  const auto headerSize = static_cast<sf_count_t>(v->header.size());
  // One call can cross from header into data. Example: with 4 header bytes left and count 10, it
  // copies 4 header bytes and then 6 data bytes.
  while (done < count && v->pos < v->Size()) {
    const std::uint8_t* src;
    sf_count_t avail;
    if (v->pos < headerSize) {
      src = v->header.data() + v->pos;
      avail = headerSize - v->pos;
    } else {
      src = v->data.data() + (v->pos - headerSize);
      avail = v->Size() - v->pos;
    }
    const sf_count_t n = std::min(avail, count - done);
    std::memcpy(dst + done, src, static_cast<std::size_t>(n));
    done += n;
    v->pos += n;
  }
  return done;
}

// The stream is read-only: every write reports zero bytes.
sf_count_t VwWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VwTell(void* user) { return static_cast<VirtualWav*>(user)->pos; }

// Lets unique_ptr close the decoder handle on every return path.
struct SndFileCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

}  // namespace

ConvertError suggestPcmFormat(const WaveFormat& source, WaveFormat& destination) {
  if (source.channels == 0 || source.channels > kMaxChannels || source.samplesPerSec == 0 ||
      source.samplesPerSec > kMaxRate || source.blockAlign == 0)
    return ConvertError::InvalidParam;
  // Plain PCM needs whole-byte samples of at most 32 bits and an exact blockAlign: stereo 16-bit
  // needs 4.
  if (source.formatTag == tag::Pcm &&
      (source.bitsPerSample == 0 || source.bitsPerSample % 8 != 0 || source.bitsPerSample > 32 ||
       source.blockAlign != source.channels * source.bitsPerSample / 8))
    return ConvertError::InvalidParam;
  if (!Decodable(source.formatTag)) return ConvertError::Other;
  // The destination is always 16-bit PCM with the source's channels and rate.
  destination = WaveFormat::pcm(source.channels, source.samplesPerSec, 16);
  return ConvertError::None;
}

// For FormatSuggest and StreamOpen the error picks the message. The other steps have a single line
// each, and None yields an empty view.
std::string_view failureLine(ConvertStep step, ConvertError error) {
  switch (step) {
    case ConvertStep::FormatSuggest:
      switch (error) {
        case ConvertError::InvalidHandle:
          return "acmFormatSuggest(): The specified handle is invalid!";
        case ConvertError::InvalidFlag:
          return "acmFormatSuggest(): At least one flag is invalid!";
        case ConvertError::InvalidParam:
          return "acmFormatSuggest(): At least one parameter is invalid!";
        default:
          return "acmFormatSuggest() failed!";
      }
    case ConvertStep::StreamOpen:
      switch (error) {
        case ConvertError::InvalidHandle:
          return "acmStreamOpen(): The specified handle is invalid!";
        case ConvertError::NoMemory:
          return "acmStreamOpen(): The system is unable to allocate resources!";
        case ConvertError::InvalidFlag:
          return "acmStreamOpen(): At least one flag is invalid!";
        case ConvertError::InvalidParam:
          return "acmStreamOpen(): At least one parameter is invalid!";
        case ConvertError::NotPossible:
          return "acmStreamOpen(): The requested operation cannot be performed!";
        default:
          return "acmStreamOpen() failed!";
      }
    case ConvertStep::StreamSize:
      return "acmStreamSize() failed!";
    case ConvertStep::Allocate:
      return "malloc() failed!";
    case ConvertStep::PrepareHeader:
      return "acmStreamPrepareHeader() failed!";
    case ConvertStep::Convert:
      return "acmStreamConvert() failed!";
    case ConvertStep::None:
      break;
  }
  return {};
}

Conversion convertToPcm(const WaveFormat& source, std::span<const std::uint8_t> data,
                        std::FILE* log) {
  Conversion result;
  // Clears and frees the output, records step and error, writes and flushes one log line, then
  // hands back the result.
  auto fail = [&](ConvertStep step, ConvertError error) {
    result.failedStep = step;
    result.error = error;
    result.pcm.clear();
    result.pcm.shrink_to_fit();
    if (log) {
      const std::string_view line = failureLine(step, error);
      std::fwrite(line.data(), 1, line.size(), log);
      std::fputc('\n', log);
      std::fflush(log);
    }
    return std::move(result);
  };

  if (ConvertError e = suggestPcmFormat(source, result.format); e != ConvertError::None)
    return fail(ConvertStep::FormatSuggest, e);

  // The length has to fit the 32-bit RIFF size fields with room left for the header.
  if (data.size() > 0xFFFFFFF0u) return fail(ConvertStep::StreamOpen, ConvertError::InvalidParam);
  VirtualWav file{BuildHeader(source, static_cast<std::uint32_t>(data.size())), data, 0};
  // An empty header means waveFileHeader refused the format.
  if (file.header.empty()) return fail(ConvertStep::StreamOpen, ConvertError::InvalidParam);
  SF_VIRTUAL_IO io{VwLength, VwSeek, VwRead, VwWrite, VwTell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, SndFileCloser> stream(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!stream) {
    // With a null handle, sf_error reports why the last open failed; a system error is mapped to
    // NoMemory.
    const int err = sf_error(nullptr);
    return fail(ConvertStep::StreamOpen, err == SF_ERR_SYSTEM ? ConvertError::NoMemory
                                                              : ConvertError::NotPossible);
  }
  // The decoder must see a WAV with the same channels and rate as the source, otherwise the built
  // header was not read as intended.
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV ||
      info.channels != static_cast<int>(source.channels) ||
      info.samplerate != static_cast<int>(source.samplesPerSec))
    return fail(ConvertStep::StreamOpen, ConvertError::NotPossible);

  // Each output frame holds 2 bytes per channel.
  const std::size_t frameBytes = std::size_t{2} * source.channels;
  // A frame count that is zero, negative or over kMaxPcmBytes fails at the size step before any
  // allocation.
  if (info.frames <= 0 || static_cast<std::uint64_t>(info.frames) > kMaxPcmBytes / frameBytes)
    return fail(ConvertStep::StreamSize, ConvertError::Other);
  // Sized for what the data can hold, not for what the header claims.
  const std::size_t maxFrames = data.size() * MaxExpansion(source) / frameBytes;
  // Example: 1000 bytes of stereo IMA ADPCM give at most 1000 * 4 / 4 = 1000 frames, whatever the
  // header claims.
  const auto frames = std::min(static_cast<std::size_t>(info.frames), maxFrames);
  if (frames == 0) return fail(ConvertStep::StreamSize, ConvertError::Other);

  try {
    // A bad_alloc from resize is reported as an Allocate failure with NoMemory.
    result.pcm.resize(frames * frameBytes);
  } catch (const std::bad_alloc&) {
    return fail(ConvertStep::Allocate, ConvertError::NoMemory);
  }

  // A block codec cannot decode a source shorter than one of its blocks.
  if (data.empty() || (BlockCodec(source.formatTag) && data.size() < source.blockAlign))
    return fail(ConvertStep::PrepareHeader, ConvertError::Other);

  sf_count_t got = 0;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE) {
    // Floating-point samples are read as such and clipped here: the decoder's own float to
    // integer path either truncates to -1..1 or rescales to the file's peak.
    std::vector<float> chunk(4096 * std::size_t{source.channels});
    auto* out = reinterpret_cast<std::int16_t*>(result.pcm.data());
    std::size_t done = 0;
    while (done < frames) {
      // Reads at most 4096 frames per pass into the fixed chunk. A short or failed read ends the
      // loop.
      const sf_count_t want = static_cast<sf_count_t>(std::min<std::size_t>(4096, frames - done));
      const sf_count_t n = sf_readf_float(stream.get(), chunk.data(), want);
      if (n <= 0) break;
      for (std::size_t i = 0; i < static_cast<std::size_t>(n) * source.channels; ++i) {
        // NaN and infinity become silence. Example: 0.5 maps to 16384, -1 to -32768, and 1 to
        // 32768 clipped to 32767.
        const float v = std::isfinite(chunk[i]) ? std::clamp(chunk[i], -1.0f, 1.0f) : 0.0f;
        out[done * source.channels + i] =
            static_cast<std::int16_t>(std::lrint(std::min(v * 32768.0f, 32767.0f)));
      }
      done += static_cast<std::size_t>(n);
    }
    got = static_cast<sf_count_t>(done);
  } else {
    // Integer subtypes are converted to 16-bit by the decoder itself in a single call.
    got = sf_readf_short(stream.get(), reinterpret_cast<short*>(result.pcm.data()),
                         static_cast<sf_count_t>(frames));
  }
  // Decoding no frames counts as a conversion failure.
  if (got <= 0) return fail(ConvertStep::Convert, ConvertError::Other);
  // Trims to the frames actually decoded. Example: 900 mono frames read of 1000 allocated leaves
  // 1800 bytes.
  result.pcm.resize(static_cast<std::size_t>(got) * frameBytes);
  // Spare capacity is released only when the read came up short.
  if (static_cast<std::size_t>(got) < frames) result.pcm.shrink_to_fit();
  return result;
}

}  // namespace codec
