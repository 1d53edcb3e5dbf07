// The one WAV header layout: exact bytes, the odd-length fmt chunk, refused sizes, and files our
// own reader opens back to the same format and samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/codec/wave_file.h"
#include "platform/codec/wave_reader.h"

namespace {

// Reads a little-endian 32-bit value; the top byte is cast first so that shifting it by 24 cannot
// overflow the promoted int.
std::uint32_t At32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(WaveFile, HeaderLaysOutRiffFmtAndDataChunks) {
  const std::vector<std::uint8_t> fmt(16, 0xAB);
  const std::vector<std::uint8_t> h = codec::waveFileHeader(fmt, 1000);
  ASSERT_EQ(h.size(), 44u);
  EXPECT_EQ(std::string(h.begin(), h.begin() + 4), "RIFF");
  // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 8 + 16 for the fmt chunk
  // and 8 for the data header make 36, plus the 1000 data bytes.
  EXPECT_EQ(At32(h, 4), 36u + 1000u);
  EXPECT_EQ(std::string(h.begin() + 8, h.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(At32(h, 16), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(h.begin() + 20, h.begin() + 36), fmt);
  EXPECT_EQ(std::string(h.begin() + 36, h.begin() + 40), "data");
  EXPECT_EQ(At32(h, 40), 1000u);
}

TEST(WaveFile, OddFmtChunkIsPaddedAndSizesThatOverflowAreRefused) {
  const std::vector<std::uint8_t> fmt(19, 1);
  const std::vector<std::uint8_t> h = codec::waveFileHeader(fmt, 2);
  // 20 bytes before the fmt body, 19 body bytes, 1 pad byte and the 8-byte data header make 48.
  ASSERT_EQ(h.size(), 20u + 19u + 1u + 8u);
  EXPECT_EQ(At32(h, 16), 19u);  // the chunk's own size, without the pad byte
  EXPECT_EQ(h[39], 0);
  // The RIFF size counts the pad byte and the 2 declared data bytes: 48 − 8 + 2 = 42.
  EXPECT_EQ(At32(h, 4), h.size() - 8 + 2);

  // The whole file, 44 header bytes plus the data, must fit in 32 bits: a size of 0xFFFFFFFF − 44
  // makes exactly 0xFFFFFFFF, while 0xFFFFFFFF − 36 would exceed it by 8.
  EXPECT_TRUE(codec::waveFileHeader(std::vector<std::uint8_t>(16), 0xFFFFFFFFu - 36).empty());
  EXPECT_FALSE(codec::waveFileHeader(std::vector<std::uint8_t>(16), 0xFFFFFFFFu - 44).empty());
  // A zero channel count or a zero sample rate yields an empty vector instead of a file.
  EXPECT_TRUE(codec::pcm16WaveFile(std::vector<std::int16_t>{1}, 0, 22050).empty());
  EXPECT_TRUE(codec::pcm16WaveFile(std::vector<std::int16_t>{1}, 1, 0).empty());
}

TEST(WaveFile, Pcm16FileReadsBackThroughTheReader) {
  const std::vector<std::int16_t> samples = {0, -1, 32767, -32768, 1234, -4321};
  const std::vector<std::uint8_t> file = codec::pcm16WaveFile(samples, 2, 22050);
  codec::WaveReader reader;
  ASSERT_EQ(reader.openMemory(file), codec::OpenResult::Ok);
  EXPECT_EQ(reader.format(), codec::WaveFormat::pcm(2, 22050, 16));
  ASSERT_EQ(reader.dataBytes(), samples.size() * 2);
  std::vector<std::int16_t> back(samples.size());
  // read takes a byte count and returns the number of bytes read as a signed 64-bit value.
  ASSERT_EQ(reader.read(back.data(), samples.size() * 2),
            static_cast<std::int64_t>(samples.size() * 2));
  EXPECT_EQ(back, samples);
}

}  // namespace
