// Sounds made from raw samples and the copies handed to the memory-block library.
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/sample_wave.h"
#include "engine/tread.h"
#include "private_tmpdir.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

// The first 16 bytes of a wave-format header.
std::vector<std::uint8_t> Header(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                 std::uint32_t avg, std::uint16_t align, std::uint16_t bits) {
  // Writes the fields in wave-format order through WavBuilder's 16- and 32-bit writers, so any
  // field can be given a bad value.
  std::vector<std::uint8_t> h;
  WavBuilder::U16(h, tag);
  WavBuilder::U16(h, channels);
  WavBuilder::U32(h, rate);
  WavBuilder::U32(h, avg);
  WavBuilder::U16(h, align);
  WavBuilder::U16(h, bits);
  return h;
}
std::vector<std::uint8_t> Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  // Block align is channels × bits / 8 and bytes per second is rate × align. For example, stereo
  // 16-bit at 22050 gives an align of 4 and 88200 bytes per second.
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  return Header(1, channels, rate, rate * align, align, bits);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte of the file into the vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct HandedOut {
  std::uint8_t format[18];
  // Non-zero starting values let a test tell whether GetSoundData wrote null or zero into every
  // place.
  std::uint8_t* data = reinterpret_cast<std::uint8_t*>(1);
  std::uint32_t bytes = 1, samplesPerSecond = 1, bitsPerSecond = 1, seconds = 1;
};
HandedOut Get(int id) {
  HandedOut h;
  // Fills all 18 format bytes with 0xEE, so any byte the call left unwritten would show.
  std::memset(h.format, 0xEE, sizeof h.format);
  GetSoundData(id, h.format, &h.data, &h.bytes, &h.samplesPerSecond, &h.bitsPerSecond,
               &h.seconds);
  return h;
}

class SoundDataTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // Sends TMPDIR into the fixture's folder, so the module's kvldata folder appears at
    // folder_/tmp/kvldata. TearDown restores TMPDIR before the base teardown.
    tmpdir_ = std::make_unique<PrivateTmpdir>(folder_ + "/tmp");
  }
  void TearDown() override {
    tmpdir_.reset();
    SoundTest::TearDown();
  }
  std::string Kvldata() const { return folder_ + "/tmp/kvldata"; }
  // Files in it and in the program folders it holds.
  std::size_t FilesInKvldata() const {
    if (!fs::exists(Kvldata())) return 0;
    std::size_t files = 0;
    // Counts only non-directory entries, at any depth.
    for (const auto& e : fs::recursive_directory_iterator(Kvldata())) files += !e.is_directory();
    return files;
  }
  std::unique_ptr<PrivateTmpdir> tmpdir_;
};

TEST_F(SoundDataTest, TheWaveFileIsA44ByteHeaderThenTheSamples) {
  const std::vector<std::uint8_t> format = Pcm(1, 11025, 8);
  const std::vector<std::uint8_t> samples = {0x80, 0xFF, 0x00, 0x7F, 0x81};
  const std::string path = folder_ + "/sample.wav";
  ASSERT_TRUE(sound::WriteSampleWave(path, format.data(), samples.data(), 5));
  // The RIFF size is 41, that is 36 + 5 sample bytes, and the fmt chunk is 16 bytes, which makes a
  // 44-byte header.
  std::vector<std::uint8_t> expected = {'R', 'I', 'F', 'F', 41, 0, 0, 0, 'W', 'A', 'V', 'E',
                                        'f', 'm', 't', ' ', 16, 0, 0, 0};
  expected.insert(expected.end(), format.begin(), format.end());
  expected.insert(expected.end(), {'d', 'a', 't', 'a', 5, 0, 0, 0});
  expected.insert(expected.end(), samples.begin(), samples.end());
  EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(SoundDataTest, EightBitMonoSamplesBecomeASoundAndLeaveNoFileBehind) {
  std::vector<std::uint8_t> samples(200);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i + 20);
  const std::vector<std::uint8_t> format = Pcm(1, 22050, 8);
  MakeSoundFromData(7, samples.data(), 200, format.data());
  ASSERT_EQ(SoundExist(7), 1);
  EXPECT_EQ(error_, 0);
  // The kvldata folder is expected to be created, yet hold no file once the sound is made.
  EXPECT_TRUE(fs::is_directory(Kvldata()));
  EXPECT_EQ(FilesInKvldata(), 0u);
  EXPECT_EQ(Entry(7)->recorded, 0);
  EXPECT_EQ(Entry(7)->volume, 100);

  HandedOut h = Get(7);
  ASSERT_NE(h.data, nullptr);
  EXPECT_EQ(std::vector<std::uint8_t>(h.data, h.data + h.bytes), samples);
  // The hand-out holds a copy of the samples, the 16 header bytes, and a two-byte extra-size field
  // of zero.
  EXPECT_EQ(std::vector<std::uint8_t>(h.format, h.format + 16), format);
  EXPECT_EQ(h.format[16] | h.format[17] << 8, 0);  // no extra bytes
  // The single-pointer overload releases a hand-out.
  GetSoundData(h.data);

  PlaySound(7);  // the unsigned 8-bit samples play centred on 0x80
  const auto left = RenderLeft(8);
  // The first sample is 20, so the expected value is (20 - 128) × 256 = -27648.
  EXPECT_EQ(left[0], (20 - 128) * 256);
  EXPECT_EQ(left[5], (25 - 128) * 256);
}

TEST_F(SoundDataTest, FiguresComeFromTheHeaderByUnsignedDivision) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> format;
    std::uint32_t bytes, samplesPerSecond, bitsPerSecond, seconds;
  } cases[] = {
      {"mono 8-bit", Pcm(1, 11025, 8), 11025 * 2 + 100, 11025, 88200, 2},
      {"stereo 16-bit", Pcm(2, 22050, 16), 88200 * 3, 44100, 705600, 3},
      {"under a second", Pcm(2, 44100, 16), 1000, 88200, 1411200, 0},
      {"no bytes per second", Header(1, 1, 22050, 0, 2, 16), 400, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> samples(c.bytes, 0x80);
    MakeSoundFromData(3, samples.data(), static_cast<std::int32_t>(c.bytes), c.format.data());
    ASSERT_EQ(SoundExist(3), 1) << c.what;
    HandedOut h = Get(3);
    EXPECT_EQ(h.bytes, c.bytes) << c.what;
    EXPECT_EQ(h.samplesPerSecond, c.samplesPerSecond) << c.what;
    EXPECT_EQ(h.bitsPerSecond, c.bitsPerSecond) << c.what;
    EXPECT_EQ(h.seconds, c.seconds) << c.what;
    GetSoundData(h.data);
  }
  // Every hand-out was released inside the loop, so the list is empty.
  EXPECT_TRUE(sound::TheSoundState().handedOut.empty());
}

TEST_F(SoundDataTest, ALoadedSoundHandsOutItsSamplesAndFormat) {
  LoadSamples(4, Ramp(300, 11));
  HandedOut h = Get(4);
  // 300 sixteen-bit samples make 600 bytes.
  ASSERT_EQ(h.bytes, 600u);
  EXPECT_EQ(std::vector<std::uint8_t>(h.data, h.data + h.bytes), Bytes16(Ramp(300, 11)));
  const auto head = WavBuilder::PcmFmt(1, 22050, 16);
  EXPECT_EQ(std::vector<std::uint8_t>(h.format, h.format + 16), head);
  // Each hand-out is a copy of its own: two are live at once, freed in any order.
  HandedOut second = Get(4);
  EXPECT_NE(second.data, h.data);
  h.data[0] = 0x55;
  // Writing to the first copy leaves the second unchanged, so the two do not share memory.
  EXPECT_EQ(second.data[0], 0);
  GetSoundData(h.data);
  GetSoundData(second.data);
  EXPECT_TRUE(sound::TheSoundState().handedOut.empty());
}

TEST_F(SoundDataTest, NothingIsHandedOutForAMissingSoundAndStrangeReleasesAreIgnored) {
  // For a missing or out-of-range id, every output is cleared: data is null, the figures are 0 and
  // all 18 format bytes are 0. No error is set.
  for (int id : {0, -1, 5, kMaxId + 1, INT_MIN}) {
    HandedOut h = Get(id);
    EXPECT_EQ(h.data, nullptr) << id;
    EXPECT_EQ(h.bytes + h.samplesPerSecond + h.bitsPerSecond + h.seconds, 0u) << id;
    EXPECT_EQ(std::vector<std::uint8_t>(h.format, h.format + 18), std::vector<std::uint8_t>(18, 0));
  }
  EXPECT_EQ(error_, 0);
  LoadSamples(4, Ramp(32));
  // With every output null, a hand-out is still expected to be recorded, so it is released below
  // through the list itself.
  GetSoundData(4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);  // every place null
  ASSERT_EQ(sound::TheSoundState().handedOut.size(), 1u);
  std::uint8_t local = 0;
  // A pointer that was never handed out and a null pointer both leave the list unchanged.
  GetSoundData(&local);
  GetSoundData(static_cast<std::uint8_t*>(nullptr));
  EXPECT_EQ(sound::TheSoundState().handedOut.size(), 1u);
  // Releasing the recorded pointer empties the list.
  GetSoundData(sound::TheSoundState().handedOut.front().get());
  EXPECT_TRUE(sound::TheSoundState().handedOut.empty());
}

TEST_F(SoundDataTest, BadInputChangesNothing) {
  LoadSamples(5, Ramp(64, 9));
  CSound* before = Entry(5)->sound.get();
  const std::vector<std::uint8_t> samples(64, 1);
  const std::vector<std::uint8_t> good = Pcm(1, 22050, 16);
  const struct {
    const char* what;
    int id;
    const std::uint8_t* samples;
    std::int32_t bytes;
    std::vector<std::uint8_t> format;
  } cases[] = {
      {"null samples", 5, nullptr, 64, good},
      {"negative count", 5, samples.data(), -1, good},
      {"lowest count", 5, samples.data(), INT_MIN, good},
      {"count past any buffer", 5, samples.data(), INT_MAX, good},
      {"no channels", 5, samples.data(), 64, Header(1, 0, 22050, 44100, 2, 16)},
      {"no samples per second", 5, samples.data(), 64, Header(1, 1, 0, 0, 2, 16)},
      {"7 bits", 5, samples.data(), 64, Header(1, 1, 22050, 22050, 1, 7)},
      {"compressed", 5, samples.data(), 64, Header(0x11, 1, 22050, 11100, 256, 4)},
      {"number 0", 0, samples.data(), 64, good},
      {"number too high", kMaxId + 1, samples.data(), 64, good},
  };
  // Each bad call must leave sound 5's buffer and the table size of 1 unchanged, whether the fault
  // is in the samples, the count, the header or the id.
  for (const auto& c : cases) {
    MakeSoundFromData(c.id, c.samples, c.bytes, c.format.data());
    EXPECT_EQ(Entry(5) ? Entry(5)->sound.get() : nullptr, before) << c.what;
    EXPECT_EQ(sound::TheSoundState().table.Size(), 1u) << c.what;
  }
  // A null format is refused the same way.
  MakeSoundFromData(5, samples.data(), 64, nullptr);
  EXPECT_EQ(Entry(5)->sound.get(), before);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(FilesInKvldata(), 0u);
}

TEST_F(SoundDataTest, WhenNoBufferCanBeMadeTheOldSoundIsGoneAndNoFileIsLeft) {
  const std::vector<std::uint8_t> format = Pcm(1, 22050, 8);
  const std::uint8_t two[2] = {1, 2};  // below the smallest buffer
  // A count of 0 or 2 bytes is too small for a buffer. The existing sound 5 is removed anyway, and
  // no temporary file is left.
  for (std::int32_t bytes : {0, 2}) {
    LoadSamples(5, Ramp(64));
    MakeSoundFromData(5, two, bytes, format.data());
    EXPECT_EQ(SoundExist(5), 0) << bytes;
    EXPECT_EQ(FilesInKvldata(), 0u) << bytes;
  }
  EXPECT_EQ(error_, 0);
}

TEST_F(SoundDataTest, WorksWithoutASoundDevice) {
  // Tears down the sound module and starts an engine on a silent platform. With no sound device,
  // nothing is made and nothing is handed out.
  table_.modules[kModuleSound].Destructor();
  SilentPlatform silent;
  HeadlessEngine engine(silent, SoundFillSlots);
  ASSERT_TRUE(engine.started());
  const std::vector<std::uint8_t> samples(64, 1);
  MakeSoundFromData(5, samples.data(), 64, Pcm(1, 22050, 16).data());
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
  EXPECT_EQ(FilesInKvldata(), 0u);
  EXPECT_EQ(Get(5).data, nullptr);
}

}  // namespace
}  // namespace sound_test
