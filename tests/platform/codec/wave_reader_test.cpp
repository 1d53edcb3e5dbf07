/*
 * Checks codec::WaveReader, which opens a RIFF/WAVE image from a file, from memory or from a
 * registered embedded resource, finds its fmt and data chunks, and then reads the data chunk's
 * bytes. Each test builds its bytes with WavBuilder, so the layout under test is visible: odd
 * sizes, pad bytes, reordered chunks and sizes that lie. A failed open leaves the reader with no
 * format and not open, while close keeps the format. One reader can be reopened repeatedly, and
 * each open replaces the previous format.
 */
#include "platform/codec/wave_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/codec/embedded_resources.h"
#include "wav_builder.h"

namespace {

using codec::OpenResult;
using codec::WaveReader;
using codec_test::WavBuilder;

// Eight bytes, an even length, so the data chunk itself never needs a pad byte.
const std::vector<std::uint8_t> kSamples = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(WaveReader, FindsChunksAcrossOddSizedChunksAndPadBytes) {
  // An odd-sized chunk before each wanted chunk: without honouring the pad byte the search
  // lands one byte off and finds neither "fmt " nor "data".
  const auto bytes = WavBuilder()
                         .Chunk("LIST", {9, 9, 9})
                         .Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 16))
                         .Chunk("junk", {7})
                         .Chunk("data", kSamples)
                         .bytes();
  WaveReader r;
  ASSERT_EQ(r.openMemory(bytes), OpenResult::Ok);
  EXPECT_EQ(r.format(), codec::WaveFormat::pcm(1, 22050, 16));
  EXPECT_EQ(r.dataBytes(), kSamples.size());
  EXPECT_EQ(r.readAllData(), kSamples);
}

TEST(WaveReader, FindsDataChunkStoredBeforeFormatChunk) {
  // Data comes before fmt here, so finding the format requires searching past the first data
  // chunk.
  const auto bytes = WavBuilder()
                         .Chunk("data", kSamples)
                         .Chunk("fmt ", WavBuilder::PcmFmt(2, 11025, 8))
                         .bytes();
  WaveReader r;
  ASSERT_EQ(r.openMemory(bytes), OpenResult::Ok);
  EXPECT_EQ(r.format().channels, 2);
  EXPECT_EQ(r.readAllData(), kSamples);
}

TEST(WaveReader, RefusesMalformedHeaders) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    OpenResult expected;
  };
  const auto fmt = WavBuilder::PcmFmt(1, 22050, 16);
  // Cutting the 16-byte PCM body to 14 bytes drops the bits-per-sample field.
  auto shortFmt = fmt;
  shortFmt.resize(14);
  const auto whole = WavBuilder().Chunk("fmt ", fmt).Chunk("data", kSamples).bytes();
  // The truncated case's 10 bytes end inside the 12-byte RIFF header. The 30-byte cut reaches only
  // 10 bytes into the fmt body, which starts at offset 20. The declared LIST size of 0x7FFFFFFF
  // skips the search past the end of the image, so data is never reached.
  const Case cases[] = {
      {"empty", {}, OpenResult::NotRiff},
      {"truncated header", {whole.begin(), whole.begin() + 10}, OpenResult::NotRiff},
      {"not RIFF", WavBuilder("WAVE", "RIFX").Chunk("fmt ", fmt).bytes(), OpenResult::NotRiff},
      {"form type not WAVE",
       WavBuilder("AVI ").Chunk("fmt ", fmt).Chunk("data", kSamples).bytes(),
       OpenResult::NotWave},
      {"no fmt", WavBuilder().Chunk("data", kSamples).bytes(), OpenResult::NoFormat},
      {"fmt shorter than 16", WavBuilder().Chunk("fmt ", shortFmt).Chunk("data", kSamples).bytes(),
       OpenResult::ShortFormat},
      {"fmt cut off by the end of the file", {whole.begin(), whole.begin() + 30},
       OpenResult::ShortFormat},
      {"no data", WavBuilder().Chunk("fmt ", fmt).bytes(), OpenResult::NoData},
      {"chunk size past the end hides data",
       WavBuilder().Chunk("fmt ", fmt).ChunkDeclared("LIST", 0x7FFFFFFF, {}).Chunk("data", kSamples).bytes(),
       OpenResult::NoData},
  };
  // A fresh reader per case shows that the failed open itself left no format and no open source
  // behind.
  for (const Case& c : cases) {
    WaveReader r;
    EXPECT_EQ(r.openMemory(c.bytes), c.expected) << c.what;
    EXPECT_FALSE(r.hasFormat()) << c.what;
    EXPECT_FALSE(r.isOpen()) << c.what;
  }
}

TEST(WaveReader, ReadsExtraBytesOfCompressedFormatsOnly) {
  // IMA ADPCM header with two extra bytes (samples per block).
  auto ima = WavBuilder::Fmt(0x11, 1, 8000, 4, 256);
  // The first U16 is the extra-size field, 2; the second is the two extra bytes themselves.
  WavBuilder::U16(ima, 2);
  WavBuilder::U16(ima, 505);
  WaveReader r;
  ASSERT_EQ(r.openMemory(WavBuilder().Chunk("fmt ", ima).Chunk("data", kSamples).bytes()),
            OpenResult::Ok);
  // 505 is 0x01F9, stored low byte first.
  EXPECT_EQ(r.format().extra, (std::vector<std::uint8_t>{0xF9, 0x01}));

  // A PCM header of 18 bytes carries no extra bytes, whatever its last two bytes say.
  auto pcm18 = WavBuilder::PcmFmt(1, 8000, 16);
  // For PCM only the first 16 bytes count, so this trailing 7 is not taken as an extra size.
  WavBuilder::U16(pcm18, 7);
  ASSERT_EQ(r.openMemory(WavBuilder().Chunk("fmt ", pcm18).Chunk("data", kSamples).bytes()),
            OpenResult::Ok);
  EXPECT_TRUE(r.format().extra.empty());

  // A compressed header of exactly 16 bytes: no extra size at all.
  ASSERT_EQ(r.openMemory(WavBuilder()
                             .Chunk("fmt ", WavBuilder::Fmt(3, 1, 8000, 32, 4))
                             .Chunk("data", kSamples)
                             .bytes()),
            OpenResult::Ok);
  EXPECT_TRUE(r.format().extra.empty());

  // An extra size running past the chunk is a short read.
  auto lying = WavBuilder::Fmt(0x11, 1, 8000, 4, 256);
  // An extra size of 40 when only 2 bytes follow inside the chunk.
  WavBuilder::U16(lying, 40);
  WavBuilder::U16(lying, 505);
  EXPECT_EQ(r.openMemory(WavBuilder().Chunk("fmt ", lying).Chunk("data", kSamples).bytes()),
            OpenResult::ShortFormat);
}

TEST(WaveReader, EmptyDataChunkOpensWithNoBytes) {
  WaveReader r;
  ASSERT_EQ(r.openMemory(WavBuilder()
                             .Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 16))
                             .Chunk("data", {})
                             .bytes()),
            OpenResult::Ok);
  EXPECT_EQ(r.dataBytes(), 0u);
  EXPECT_TRUE(r.readAllData().empty());
}

TEST(WaveReader, DataSizeBeyondTheSourceIsLimitedToWhatIsThere) {
  // A "data" chunk claiming 4 GB and a RIFF size far beyond the file.
  const auto bytes = WavBuilder()
                         .Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 16))
                         .ChunkDeclared("data", 0xFFFFFFFFu, kSamples, false)
                         .bytes(1000000);
  WaveReader r;
  ASSERT_EQ(r.openMemory(bytes), OpenResult::Ok);
  // The header's claim is kept as declared, while dataBytes is cut to the 8 bytes actually
  // present; pad false keeps the image ending right after them.
  EXPECT_EQ(r.declaredDataBytes(), 0xFFFFFFFFu);
  EXPECT_EQ(r.dataBytes(), kSamples.size());
  EXPECT_EQ(r.readAllData(), kSamples);
  // Reading on past the end of the source fails instead of inventing bytes.
  ASSERT_TRUE(r.rewind());
  std::uint8_t buf[64];
  // Asking for 64 bytes stays within the declared size but goes beyond the 8 bytes present; the
  // whole read fails with −1 rather than returning 8.
  EXPECT_EQ(r.read(buf, sizeof buf), -1);
}

TEST(WaveReader, ReadsInPiecesAndStopsAtTheChunkEnd) {
  const auto bytes = WavBuilder()
                         .Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 8))
                         .Chunk("data", {10, 11, 12, 13, 14})
                         .Chunk("LIST", {1, 2, 3, 4})
                         .bytes();
  WaveReader r;
  ASSERT_EQ(r.openMemory(bytes), OpenResult::Ok);
  std::uint8_t buf[8] = {};
  // Of the 5 data bytes, 3 come first, then 2 of the 8 asked for, then 0 at the chunk end; after
  // close the result is −1.
  EXPECT_EQ(r.read(buf, 3), 3);
  EXPECT_EQ(r.read(buf + 3, 8), 2);  // no bytes of the following chunk
  EXPECT_EQ(r.read(buf, 8), 0);
  EXPECT_EQ(buf[4], 14);
  ASSERT_TRUE(r.rewind());
  EXPECT_EQ(r.read(buf, 1), 1);
  EXPECT_EQ(buf[0], 10);
  r.close();
  EXPECT_EQ(r.read(buf, 1), -1);
  EXPECT_TRUE(r.hasFormat());  // closing keeps the format
}

TEST(WaveReader, OpensFilesAndReportsMissingOnes) {
  WaveReader r;
  ASSERT_EQ(r.open(TA_WAV_DATA_DIR "/pcm16_22k_mono.wav"), OpenResult::Ok);
  // A file found on disk is not marked as coming from a resource.
  EXPECT_FALSE(r.openedFromResource());
  EXPECT_EQ(r.format(), codec::WaveFormat::pcm(1, 22050, 16));
  const auto data = r.readAllData();
  ASSERT_EQ(data.size(), r.dataBytes());
  EXPECT_GT(data.size(), 0u);

  EXPECT_EQ(r.open(TA_WAV_DATA_DIR "/no-such-file.wav"), OpenResult::NotFound);
  EXPECT_FALSE(r.hasFormat());
  // An empty name also yields NotFound.
  EXPECT_EQ(r.open(""), OpenResult::NotFound);
}

// Resources are registered at namespace scope with names whose letter case differs from the
// lookups below; the BITMAP one must be skipped.
const std::vector<std::uint8_t> kClick =
    WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 8)).Chunk("data", {1, 2, 3}).bytes();
const std::vector<std::uint8_t> kBeep =
    WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(2, 8000, 8)).Chunk("data", {4, 5}).bytes();
const codec::ResourceRegistration kClickResource("TestClick", "WAVE", kClick.data(),
                                                 kClick.size());
const codec::ResourceRegistration kBeepResource("testbeep", "WAV", kBeep.data(), kBeep.size());
const codec::ResourceRegistration kOtherType("testbmp", "BITMAP", kClick.data(), kClick.size());

TEST(WaveReader, FallsBackToEmbeddedResourcesOfTypeWaveThenWav) {
  WaveReader r;
  ASSERT_EQ(r.open("testclick"), OpenResult::Ok);  // names compare without letter case
  EXPECT_TRUE(r.openedFromResource());
  EXPECT_EQ(r.readAllData(), (std::vector<std::uint8_t>{1, 2, 3}));

  ASSERT_EQ(r.open("TESTBEEP"), OpenResult::Ok);
  EXPECT_EQ(r.format().channels, 2);
  EXPECT_EQ(r.readAllData(), (std::vector<std::uint8_t>{4, 5}));

  // These are valid WAVE bytes, but they are registered under a type other than WAVE or WAV, so
  // the lookup does not find them.
  EXPECT_EQ(r.open("testbmp"), OpenResult::NotFound);
}

}  // namespace
