/*
 * Checks that codec::convertToPcm turns a WaveFormat and its raw data bytes into 16-bit PCM held
 * in a Conversion. Real compressed fixtures must decode close to the sine they were made from.
 * Each broken header or data must fail at a named step with one printed line. The result's size
 * and capacity must stay bounded by the data rather than by the header's claims. ConvertCapturing
 * sends the printed text through a temporary file so each case can compare it exactly, and
 * WaveReader supplies the fixture formats and bytes that feed the converter.
 */
#include "platform/codec/pcm_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/codec/wave_reader.h"
#include "wav_builder.h"

namespace {

using codec::ConvertStep;
using codec::WaveFormat;
using codec_test::WavBuilder;

// Runs a conversion and returns what it printed.
std::string ConvertCapturing(const WaveFormat& format, std::span<const std::uint8_t> data,
                             codec::Conversion& out) {
  // Passing a temporary file as the log lets the text be read back once the conversion returns; it
  // must be rewound first, because the write position is left at its end.
  std::FILE* log = std::tmpfile();
  out = codec::convertToPcm(format, data, log);
  std::string text;
  std::rewind(log);
  // Copying character by character until EOF keeps the whole log verbatim, including the trailing
  // newline of each failure line.
  for (int c; (c = std::fgetc(log)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(log);
  return text;
}

struct Fixture {
  const char* file;
  std::uint16_t tag;
  std::uint16_t channels;
  // The bound applies to the RMS over the compared frames and channels only, not to the whole
  // decoded stream.
  double maxRmsError;  // against the sine the fixture was made from
};

// Each fixture holds a 440 Hz sine of amplitude 0.5 at 8000 Hz, made once with sox.
TEST(PcmConverter, DecodesEveryCompressedFixtureToTheSuggestedPcm) {
  const Fixture fixtures[] = {
      {"ima_adpcm_8k_mono.wav", codec::tag::ImaAdpcm, 1, 0.02},
      {"ms_adpcm_8k_mono.wav", codec::tag::MsAdpcm, 1, 0.03},
      {"mulaw_8k_mono.wav", codec::tag::Mulaw, 1, 0.01},
      {"alaw_8k_mono.wav", codec::tag::Alaw, 1, 0.01},
      {"gsm_8k_mono.wav", codec::tag::Gsm610, 1, 0.1},
      {"float_8k_stereo.wav", codec::tag::IeeeFloat, 2, 0.01},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    codec::WaveReader reader;
    ASSERT_EQ(reader.open(std::string(TA_WAV_DATA_DIR "/") + f.file), codec::OpenResult::Ok);
    ASSERT_EQ(reader.format().formatTag, f.tag);
    const auto data = reader.readAllData();
    codec::Conversion c;
    EXPECT_EQ(ConvertCapturing(reader.format(), data, c), "");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.format, WaveFormat::pcm(f.channels, 8000, 16));
    // The frame count comes from the suggested format's blockAlign; for 16-bit stereo that is 4
    // bytes, so 128 output bytes are 32 frames.
    const std::size_t frames = c.pcm.size() / c.format.blockAlign;
    ASSERT_GE(frames, 20u);
    ASSERT_EQ(c.pcm.size() % c.format.blockAlign, 0u);
    const auto* s = reinterpret_cast<const std::int16_t*>(c.pcm.data());
    double err = 0.0;
    double peak = 0.0;
    // At most 32 frames are compared: at 440 Hz sampled at 8000 Hz that covers about 1.76 cycles,
    // enough for the peak check below to see a crest.
    const std::size_t n = std::min<std::size_t>(frames, 32);
    for (std::size_t i = 0; i < n; ++i) {
      const double expected = 0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(i) / 8000.0);
      for (std::size_t ch = 0; ch < f.channels; ++ch) {
        // Dividing by 32768 maps a 16-bit sample onto the reference sine's scale; each channel of
        // the stereo fixture is compared with the same mono sine.
        const double got = s[i * f.channels + ch] / 32768.0;
        err += (got - expected) * (got - expected);
        peak = std::max(peak, std::abs(got));
      }
    }
    // The squared errors are averaged over every compared sample across channels, so 32 stereo
    // frames give 64 terms.
    const double rms = std::sqrt(err / static_cast<double>(n * f.channels));
    EXPECT_LT(rms, f.maxRmsError);
    // The peak rules out output that is merely quiet: silence would give an RMS error of about
    // 0.35 against a 0.5 sine, but a peak of 0.
    EXPECT_NEAR(peak, 0.5, 0.05);
  }
}

// Hostile or broken headers and data: one clean failure, one line on the standard output, no
// samples and no crash.
TEST(PcmConverter, ReportsTheFailingStepWithItsLine) {
  codec::WaveReader reader;
  ASSERT_EQ(reader.open(TA_WAV_DATA_DIR "/ima_adpcm_8k_mono.wav"), codec::OpenResult::Ok);
  const auto data = reader.readAllData();
  const WaveFormat ima = reader.format();
  // The cases below depend on these 256-byte blocks; the 10-byte slice is then less than one
  // block.
  ASSERT_EQ(ima.blockAlign, 256);
  // Copies the fixture's working format and applies one change, so each case differs from a
  // convertible format in a single field.
  auto with = [&](auto change) {
    WaveFormat f = ima;
    change(f);
    return f;
  };
  const std::vector<std::uint8_t> tooShort(data.begin(), data.begin() + 10);
  const std::vector<std::uint8_t> none;
  // Expected lines include their newline, since ConvertCapturing returns the printed output
  // unchanged.
  const std::string badParam = "acmFormatSuggest(): At least one parameter is invalid!\n";
  const std::string notPossible = "acmStreamOpen(): The requested operation cannot be performed!\n";
  struct Case {
    const char* what;
    WaveFormat format;
    const std::vector<std::uint8_t>& data;
    ConvertStep step;
    std::string line;
  };
  // The cases are grouped by the step that failedStep must name: format suggestion, stream open,
  // stream sizing, then header preparation.
  const Case cases[] = {
      {"0 channels", with([](WaveFormat& f) { f.channels = 0; }), data, ConvertStep::FormatSuggest, badParam},
      {"1000 channels", with([](WaveFormat& f) { f.channels = 1000; }), data, ConvertStep::FormatSuggest, badParam},
      {"0 Hz", with([](WaveFormat& f) { f.samplesPerSec = 0; }), data, ConvertStep::FormatSuggest, badParam},
      {"0 block alignment", with([](WaveFormat& f) { f.blockAlign = 0; }), data, ConvertStep::FormatSuggest, badParam},
      {"unknown tag", with([](WaveFormat& f) { f.formatTag = 0x1234; }), data, ConvertStep::FormatSuggest,
       "acmFormatSuggest() failed!\n"},
      {"PCM of 7 bits", WaveFormat::pcm(1, 8000, 7), data, ConvertStep::FormatSuggest, badParam},
      {"block alignment 7", with([](WaveFormat& f) { f.blockAlign = 7; }), data, ConvertStep::StreamOpen, notPossible},
      {"block alignment 65535", with([](WaveFormat& f) { f.blockAlign = 65535; }), data, ConvertStep::StreamOpen, notPossible},
      {"samples per block missing", with([](WaveFormat& f) { f.extra.clear(); }), data, ConvertStep::StreamOpen, notPossible},
      {"4 bits read as 7", with([](WaveFormat& f) { f.bitsPerSample = 7; }), data, ConvertStep::StreamOpen, notPossible},
      {"IMA data labelled MS ADPCM", with([](WaveFormat& f) { f.formatTag = codec::tag::MsAdpcm; }), data,
       ConvertStep::StreamOpen, notPossible},
      {"no data", ima, none, ConvertStep::StreamSize, "acmStreamSize() failed!\n"},
      {"less than one block", ima, tooShort, ConvertStep::PrepareHeader, "acmStreamPrepareHeader() failed!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codec::Conversion result;
    EXPECT_EQ(ConvertCapturing(c.format, c.data, result), c.line);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.failedStep, c.step);
    // A failed conversion carries no partial samples.
    EXPECT_TRUE(result.pcm.empty());
  }
}

// A header may claim far more samples than the data holds: IMA ADPCM in 64 KB blocks with 4
// bytes of the second present (counted as a whole block), or an MPEG stream whose Xing header
// counts 100000 frames with 11 present (115 million samples, 230 MB). The result, and the
// memory behind it, stays within what the data can decode to.
TEST(PcmConverter, SizesTheResultByTheDataNotByTheHeader) {
  WaveFormat ima;
  ima.formatTag = codec::tag::ImaAdpcm;
  ima.channels = 2;
  ima.samplesPerSec = 8000;
  ima.avgBytesPerSec = 8000;
  ima.blockAlign = 65535;
  ima.bitsPerSample = 4;
  ima.extra = {0xF8, 0xFF};  // 65528 samples a block
  // One whole block decodes to 65528 × 2 channels × 2 bytes = 262112 bytes, just under the bound
  // of 4 × 65539 = 262156. Decoding the 4-byte tail as a second full block would double that, so
  // the bound holds only if output follows the bytes present.
  const std::vector<std::uint8_t> imaData(65535 + 4, 0x77);

  // Silent MPEG-1 layer III frames, 32 kbit/s at 48 kHz mono: 96 bytes for 1152 samples.
  std::vector<std::uint8_t> mpeg;
  // Eleven 96-byte frames make 1056 bytes; each frame is its 4 header bytes followed by zeros.
  for (int i = 0; i < 11; ++i) {
    const std::size_t at = mpeg.size();
    mpeg.insert(mpeg.end(), {0xFF, 0xFB, 0x14, 0xC0});
    mpeg.resize(at + 96, 0);
    // Only the first frame gets the Xing tag, written at offset 21 of that frame, so the other ten
    // are plain silent frames.
    if (i == 0) {  // after the side information: a frame count of 100000
      const std::uint8_t xing[] = {'X', 'i', 'n', 'g', 0, 0, 0, 1, 0x00, 0x01, 0x86, 0xA0};
      std::copy(std::begin(xing), std::end(xing), mpeg.begin() + static_cast<std::ptrdiff_t>(at + 21));
    }
  }
  WaveFormat layer3;
  layer3.formatTag = 0x0055;
  layer3.channels = 1;
  layer3.samplesPerSec = 48000;
  layer3.avgBytesPerSec = 4000;
  layer3.blockAlign = 1;
  layer3.extra = {1, 0, 2, 0, 0, 0, 96, 0, 1, 0, 0x71, 0x05};

  const struct {
    const char* what;
    const WaveFormat& format;
    const std::vector<std::uint8_t>& data;
    // For MPEG the bound is 128 × 1056 = 135168 bytes: the 11 frames present decode to 11 × 1152 ×
    // 2 = 25344 bytes, while sizing by the claimed count would need about 230 MB.
    std::size_t maxBytes;
  } cases[] = {
      {"IMA ADPCM, a block cut short", ima, imaData, 4 * imaData.size()},
      {"MPEG layer III, frame count far beyond the data", layer3, mpeg, 128 * mpeg.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    codec::Conversion result;
    EXPECT_EQ(ConvertCapturing(c.format, c.data, result), "");
    ASSERT_TRUE(result.ok());
    EXPECT_GT(result.pcm.size(), 0u);
    EXPECT_LE(result.pcm.size(), c.maxBytes);
    // Checking capacity as well as size catches a result that reserved memory for the header's
    // claim and only shrank its size afterwards.
    EXPECT_LE(result.pcm.capacity(), c.maxBytes);
  }
}

// Without a log argument, the failure line goes to standard output, which gtest's internal capture
// collects here.
TEST(PcmConverter, WritesFailureLinesToStandardOutputByDefault) {
  WaveFormat bad;
  bad.formatTag = codec::tag::ImaAdpcm;
  testing::internal::CaptureStdout();
  // A default WaveFormat with only the IMA tag set already fails at the first step.
  const codec::Conversion c = codec::convertToPcm(bad, {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "acmFormatSuggest(): At least one parameter is invalid!\n");
  EXPECT_EQ(c.failedStep, ConvertStep::FormatSuggest);
}

}  // namespace
