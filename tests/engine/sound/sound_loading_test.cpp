/*
 * Tests loading, cloning and deleting sounds through the sound module's commands, on the headless
 * device that the SoundTest fixture starts. Each test writes WAV images into the fixture's
 * temporary folder, or uses files under TA_WAV_DATA and TA_ASSETS, then calls LoadSound or
 * Load3DSound. It judges the result by the code left in error_, by the module's entry table and by
 * the rendered mix. Tests set error_ to zero before each call whose code they check, so a code
 * left by an earlier call is not read as a new one. Two tests build their own module, one with an
 * engine whose platform gives no device and one with no platform at all, to show that every
 * command is then silent.
 */
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/tread.h"
#include "platform/codec/embedded_resources.h"
#include "platform/codec/pcm_converter.h"
#include "platform/codec/wave_reader.h"
#include "sound_fixture.h"
#include "tests/platform/files/stuck_fifo.h"

namespace sound_test {
namespace {

// Reads the whole file as bytes. A file that cannot be opened gives an empty vector, because the
// iterators meet end-of-stream at once.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using SoundLoadTest = SoundTest;

// Both loaders check the number before they touch the file, so every refused number leaves the
// table empty. kMaxId itself is the highest accepted number.
TEST_F(SoundLoadTest, NumbersOutsideTheRangeAreRefusedAndTheHighestIsAccepted) {
  const std::string path = Write("a.wav", Pcm16Wav(Ramp(64)));
  for (int id : {0, -1, kMaxId + 1, INT_MIN, INT_MAX}) {
    error_ = 0;
    LoadSound(path.c_str(), id);
    EXPECT_EQ(error_, err::kSoundIdRange) << id;
    Load3DSound(path.c_str(), id);
    EXPECT_EQ(error_, err::kSoundIdRange) << id;
  }
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
  error_ = 0;
  LoadSound(path.c_str(), kMaxId);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(SoundExist(kMaxId), 1);
  LoadSound(path.c_str(), 1);
  EXPECT_EQ(SoundExist(1), 1);
}

// The in-use check comes before the name is looked at, so an empty or missing name still reports
// kSoundExists and not a load error.
TEST_F(SoundLoadTest, ANumberInUseKeepsItsSound) {
  LoadSamples(5, Ramp(64, 7));
  CSound* before = Entry(5)->sound.get();
  const std::string other = Write("other.wav", Pcm16Wav(Ramp(32, 3), 2));
  for (const char* name : {other.c_str(), "", "missing.wav"}) {
    error_ = 0;
    LoadSound(name, 5);
    EXPECT_EQ(error_, err::kSoundExists) << name;
    Load3DSound(name, 5);
    EXPECT_EQ(error_, err::kSoundExists) << name;
  }
  EXPECT_EQ(Entry(5)->sound.get(), before);
  EXPECT_EQ(sound::TheSoundState().table.Size(), 1u);
  PlaySound(5);
  const auto left = RenderLeft(64);
  // Frame 10 of Ramp(64, 7) is 70. This shows that the first sound still plays, not the stereo
  // Ramp(32, 3) that was refused.
  EXPECT_EQ(left[10], 70);
}

// Each name fails with kSoundLoad and leaves no entry: empty, null, either case of .ogg, a path
// over 300 characters, a 260-character name, a missing folder, a directory and endless device
// files.
TEST_F(SoundLoadTest, NamesThatCannotBeLoadedLeaveNoEntry) {
  const std::vector<std::uint8_t> wav = Pcm16Wav(Ramp(64));
  const std::string ogg = Write("song.OGG", wav);  // a real WAV, refused by its name
  const std::string oggLower = Write("x.ogg", wav);
  const std::string longName = folder_ + "/" + std::string(300, 'a') + ".wav";
  const std::string at260 = std::string(260 - 4, 'b') + ".wav";  // 260 characters
  const std::vector<const char*> names = {"",         nullptr,           ogg.c_str(),
                                          oggLower.c_str(), longName.c_str(), at260.c_str(),
                                          "nowhere/none.wav", folder_.c_str(), "/dev/zero",
                                          "/dev/urandom"};
  for (const char* name : names) {
    error_ = 0;
    LoadSound(name, 3);
    EXPECT_EQ(error_, err::kSoundLoad) << (name ? name : "(null)");
    EXPECT_EQ(SoundExist(3), 0);
  }
  // A FIFO without a writer fails at once for both loaders.
  const std::string fifo = folder_ + "/fifo.wav";
  for (int is3D = 0; is3D < 2; ++is3D) {
    error_ = 0;
    // The load runs while the FIFO is at that path, and the returned time must stay under one
    // second.
    const double seconds = testing_files::SecondsWithFifo(fifo, [&] {
      if (is3D) Load3DSound(fifo.c_str(), 3);
      else LoadSound(fifo.c_str(), 3);
    });
    EXPECT_LT(seconds, 1.0) << is3D;
    EXPECT_EQ(error_, err::kSoundLoad) << is3D;
    EXPECT_EQ(SoundExist(3), 0);
  }
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
}

// A valid mono 8 kHz IMA ADPCM file, patched for the bad-input cases.
std::vector<std::uint8_t> ImaAdpcm() { return ReadFile(std::string(TA_WAV_DATA) + "/ima_adpcm_8k_mono.wav"); }

// Only valid when "fmt " is the first chunk. The value is written low byte first, so an align of
// 4096 (0x1000) becomes bytes 0x00, 0x10.
std::vector<std::uint8_t> WithBlockAlign(std::vector<std::uint8_t> wav, std::uint16_t align) {
  // RIFF header 12, "fmt " header 8: blockAlign sits 12 bytes into the format.
  wav[12 + 8 + 12] = static_cast<std::uint8_t>(align);
  wav[12 + 8 + 13] = static_cast<std::uint8_t>(align >> 8);
  return wav;
}

// A label that names the case in failure messages, together with the whole file image.
struct BadFile {
  const char* what;
  std::vector<std::uint8_t> bytes;
};

// Every case here must fail to load. The ADPCM cases change one field of a real file, so only that
// field is at fault.
std::vector<BadFile> BadFiles() {
  const auto pcm = WavBuilder::PcmFmt(1, 22050, 16);
  const auto samples = Bytes16(Ramp(32));
  std::vector<BadFile> cases;
  cases.push_back({"empty file", {}});
  // Seven bytes, shorter than the 12-byte RIFF header.
  cases.push_back({"truncated RIFF header", {'R', 'I', 'F', 'F', 4, 0, 0}});
  cases.push_back({"not RIFF", WavBuilder("WAVE", "RIFX").Chunk("fmt ", pcm).Chunk("data", samples).bytes()});
  cases.push_back({"form type not WAVE", WavBuilder("AVI ").Chunk("fmt ", pcm).Chunk("data", samples).bytes()});
  // The format body is 14 bytes, two short of the 16 a PCM format needs.
  cases.push_back({"short fmt", WavBuilder().Chunk("fmt ", {1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0})
                                   .Chunk("data", samples).bytes()});
  cases.push_back({"no fmt", WavBuilder().Chunk("data", samples).bytes()});
  cases.push_back({"no data", WavBuilder().Chunk("fmt ", pcm).bytes()});
  cases.push_back({"empty data", WavBuilder().Chunk("fmt ", pcm).Chunk("data", {}).bytes()});
  // The fmt chunk declares far more bytes than the file holds. The data chunk after it is still
  // well formed.
  cases.push_back({"fmt larger than the file", WavBuilder().ChunkDeclared("fmt ", 0x7FFFFFF0u, pcm).Chunk("data", samples).bytes()});
  // The Fmt arguments are tag, channels, rate, bits and block alignment, going by the calls below.
  // Here every field after the tag is zero.
  cases.push_back({"PCM with no channels, rate or bits", WavBuilder().Chunk("fmt ", WavBuilder::Fmt(1, 0, 0, 0, 0))
                                                            .Chunk("data", samples).bytes()});
  // Mono 16-bit needs a block alignment of 2; this one says 7.
  cases.push_back({"PCM with a wrong block alignment", WavBuilder().Chunk("fmt ", WavBuilder::Fmt(1, 1, 22050, 16, 7))
                                                          .Chunk("data", samples).bytes()});
  cases.push_back({"PCM 24-bit", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 24)).Chunk("data", samples).bytes()});
  cases.push_back({"PCM 6 channels", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(6, 22050, 16)).Chunk("data", samples).bytes()});
  cases.push_back({"PCM at 1 Hz", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 1, 16)).Chunk("data", samples).bytes()});
  cases.push_back({"PCM at 4 GHz", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 0xFFFFFFFFu, 16)).Chunk("data", samples).bytes()});
  // One byte is less than a single 2-byte frame.
  cases.push_back({"one byte of 16-bit samples", WavBuilder().Chunk("fmt ", pcm).Chunk("data", {1}).bytes()});
  cases.push_back({"unknown format tag", WavBuilder().Chunk("fmt ", WavBuilder::Fmt(0x1234, 1, 8000, 4, 256))
                                            .Chunk("data", samples).bytes()});
  // Tag 0x11 with a 16-bit extra-size field of 60000 appended. The chunk holds none of those extra
  // bytes.
  auto extraPastChunk = WavBuilder::Fmt(0x11, 1, 8000, 4, 256);
  WavBuilder::U16(extraPastChunk, 60000);
  cases.push_back({"extra bytes past the fmt chunk", WavBuilder().Chunk("fmt ", extraPastChunk).Chunk("data", samples).bytes()});
  // The same valid IMA file with alignments of 0, 1, 3, 4096 and 0xFFFF.
  for (std::uint16_t align : {0, 1, 3, 4096, 0xFFFF})
    cases.push_back({"ADPCM with a wrong block alignment", WithBlockAlign(ImaAdpcm(), align)});
  // The last 100 bytes are dropped, so the final ADPCM data is incomplete.
  auto cut = ImaAdpcm();
  cut.resize(cut.size() - 100);
  cases.push_back({"ADPCM cut short", cut});
  return cases;
}

// Stdout is captured and thrown away, since failed conversions print a message (see
// FailedConversionsPrintTheFailingStep). Every case rewrites the same bad.wav.
TEST_F(SoundLoadTest, BadFilesRaise3002AndLeaveNoEntry) {
  for (const BadFile& bad : BadFiles()) {
    const std::string path = Write("bad.wav", bad.bytes);
    for (bool is3D : {false, true}) {
      error_ = 0;
      testing::internal::CaptureStdout();
      if (is3D) {
        Load3DSound(path.c_str(), 9);
      } else {
        LoadSound(path.c_str(), 9);
      }
      testing::internal::GetCapturedStdout();
      EXPECT_EQ(error_, err::kSoundLoad) << bad.what << (is3D ? " (3D)" : "");
      EXPECT_EQ(SoundExist(9), 0) << bad.what;
    }
  }
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
}

// Streaming tools write the data size before they know it: the sound is what the file holds,
// in whole frames, as music plays it.
TEST_F(SoundLoadTest, DataClaimingMoreThanTheFileLoadsWhatIsThere) {
  // 32 mono 16-bit frames, 64 bytes, which is the size every case must load.
  const auto samples = Bytes16(Ramp(32));
  auto cut = samples;
  // 65 bytes in stereo 16-bit, with 4 bytes per frame, is 16 whole frames (64 bytes). The odd byte
  // is dropped.
  cut.push_back(0x55);  // half a frame at the end
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint16_t channels;
  } cases[] = {
      {"claiming 4 GB", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 16)).ChunkDeclared("data", 0xFFFFFFFFu, samples).bytes(), 1},
      {"claiming 1000 bytes", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(1, 22050, 16)).ChunkDeclared("data", 1000, samples).bytes(), 1},
      {"ending mid-frame", WavBuilder().Chunk("fmt ", WavBuilder::PcmFmt(2, 22050, 16)).ChunkDeclared("data", 1000, cut, false).bytes(), 2},
  };
  for (const auto& c : cases) {
    const std::string path = Write("streamed.wav", c.bytes);
    error_ = 0;
    LoadSound(path.c_str(), 1);
    EXPECT_EQ(error_, 0) << c.what;
    ASSERT_EQ(SoundExist(1), 1) << c.what;
    const CSound& sound = *Entry(1)->sound;
    // Each case keeps only the bytes present in whole frames, so the claimed 4 GB or 1000 bytes
    // never reach the buffer size.
    EXPECT_EQ(sound.bufferBytes, samples.size()) << c.what;
    ASSERT_NE(sound.sampleCopy, nullptr);
    EXPECT_EQ(*sound.sampleCopy, samples) << c.what;
    // Frees number 1 for the next case, which would otherwise fail with kSoundExists.
    DeleteSound(1);
  }
}

// A block alignment of 0 makes the ADPCM conversion fail. The printed line names the step that
// refused it.
TEST_F(SoundLoadTest, FailedConversionsPrintTheFailingStep) {
  const std::string path = Write("zero.wav", WithBlockAlign(ImaAdpcm(), 0));
  testing::internal::CaptureStdout();
  LoadSound(path.c_str(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "acmFormatSuggest(): At least one parameter is invalid!\n");
  EXPECT_EQ(error_, err::kSoundLoad);
}

// Only mono files become 3D sounds. The refused stereo load leaves number 2 free for the mono one.
TEST_F(SoundLoadTest, StereoLoadsAs2DButNotAs3D) {
  const std::string path = Write("stereo.wav", Pcm16Wav(Ramp(64), 2));
  LoadSound(path.c_str(), 1);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(SoundType(1), 0);
  Load3DSound(path.c_str(), 2);
  EXPECT_EQ(error_, err::kSoundLoad);
  EXPECT_EQ(SoundExist(2), 0);

  const std::string mono = Write("mono.wav", Pcm16Wav(Ramp(64)));
  error_ = 0;
  Load3DSound(mono.c_str(), 2);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(SoundType(2), 1);
  EXPECT_NE(Entry(2)->buffer3D, nullptr);
  // A 2D entry has no 3D buffer.
  EXPECT_EQ(Entry(1)->buffer3D, nullptr);
  EXPECT_EQ(SoundVolume(2), 100);
  EXPECT_EQ(SoundPlaying(2), 0);
}

// The expected bytes come from running the codec once on the same data, so the module must keep
// exactly that PCM.
TEST_F(SoundLoadTest, CompressedSamplesAreConvertedOnceToTheSuggestedPcm) {
  const std::string path = std::string(TA_WAV_DATA) + "/ima_adpcm_8k_mono.wav";
  LoadSound(path.c_str(), 4);
  ASSERT_EQ(error_, 0);
  // What the codec gives for the same data, once.
  codec::WaveReader reader;
  ASSERT_EQ(reader.open(path), codec::OpenResult::Ok);
  const codec::Conversion expected = codec::convertToPcm(reader.format(), reader.readAllData());
  ASSERT_TRUE(expected.ok());

  CSound& sound = *Entry(4)->sound;
  // The conversion keeps the file's 8000 Hz mono and only makes it 16-bit PCM. The buffer, the
  // reader's format and SoundSpeed all report that.
  EXPECT_EQ(Buffer(4).format(), codec::WaveFormat::pcm(1, 8000, 16));
  EXPECT_EQ(*sound.reader->format(), codec::WaveFormat::pcm(1, 8000, 16));
  EXPECT_EQ(sound.bufferBytes, expected.pcm.size());
  EXPECT_EQ(Buffer(4).bytes(), expected.pcm.size());
  ASSERT_NE(sound.sampleCopy, nullptr);
  EXPECT_EQ(*sound.sampleCopy, expected.pcm);
  // The converted block is not kept beside the sample copy, and the file is closed.
  EXPECT_EQ(sound.reader->MemorySource(), nullptr);
  EXPECT_FALSE(sound.reader->isOpen());
  EXPECT_EQ(SoundSpeed(4), 8000);
}

// Each file gets its own number, so a failed load cannot be hidden by a kSoundExists on the next.
TEST_F(SoundLoadTest, EveryCompressedTestFileLoads) {
  int id = 1;
  for (const char* name : {"alaw_8k_mono.wav", "mulaw_8k_mono.wav", "gsm_8k_mono.wav",
                           "ms_adpcm_8k_mono.wav", "float_8k_stereo.wav", "pcm8_11k_stereo.wav"}) {
    const std::string path = std::string(TA_WAV_DATA) + "/" + name;
    LoadSound(path.c_str(), id);
    EXPECT_EQ(error_, 0) << name;
    EXPECT_EQ(SoundExist(id), 1) << name;
    ++id;
  }
}

const std::uint8_t kResourceWav[] = {
    'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
    1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0,
    0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0};
// The same image is registered under two names, once with type "WAVE" and once with "WAV". The
// test below shows that LoadSound finds both when no file has the name.
const codec::ResourceRegistration kWaveResource("beep_resource", "WAVE", kResourceWav,
                                                sizeof kResourceWav);
const codec::ResourceRegistration kWavResource("other_resource", "WAV", kResourceWav,
                                               sizeof kResourceWav);

TEST_F(SoundLoadTest, NamesThatAreNoFileLoadEmbeddedResources) {
  LoadSound("beep_resource", 1);
  LoadSound("other_resource", 2);
  EXPECT_EQ(error_, 0);
  PlaySound(2);
  const auto left = RenderLeft(4);
  // The resource's four samples come out unchanged on the left channel at full volume.
  EXPECT_EQ(left, (std::vector<std::int16_t>{0x10, 0x20, 0x30, 0x40}));
}

// The fixture's module is torn down first. The engine then starts the module again on a platform
// whose makeSoundDevice returns null. Commands with bad numbers or a volume of 500 raise no
// runtime error, and every query returns zero.
TEST_F(SoundLoadTest, WithoutADeviceEveryCommandIsSilent) {
  table_.modules[kModuleSound].Destructor();
  SilentPlatform silent;
  HeadlessEngine engine(silent, SoundFillSlots);
  ASSERT_TRUE(engine.started());
  EXPECT_EQ(Entries().sound.Device(), nullptr);
  const std::string path = Write("a.wav", Pcm16Wav(Ramp(64)));
  LoadSound(path.c_str(), 1);
  LoadSound(path.c_str(), 0);
  Load3DSound("", 2);
  CloneSound(0, 1);
  DeleteSound(0);
  PlaySound(1);
  PlaySound(0, INT_MAX);
  SetSoundVolume(1, 500);
  SetSoundPan(0, 0);
  EXPECT_EQ(SoundExist(1), 0);
  EXPECT_EQ(SoundExist(0), 0);
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_EQ(SoundVolume(1), 0);
  EXPECT_EQ(GetSoundPositionX(1), 0.0f);
  // Even the module's per-frame update runs without error when there is no device.
  Entries().modules[kModuleSound].Update();
  EXPECT_EQ(TheCoreState().runtimeError, 0);
  EXPECT_EQ(sound::TheSoundState().table.Size(), 0u);
  // The listener commands keep their values without a device.
  PositionListener(250, 0, 0);
  EXPECT_FLOAT_EQ(ListenerPositionX(), 250.0f);
}

// The fixture's device has no real output and mixes to 22050 Hz stereo 16-bit. A listener is
// created along with it.
TEST_F(SoundLoadTest, TheDeviceIsTheHeadlessOneInThe22kStereoFormat) {
  ASSERT_NE(table_.sound.Device(), nullptr);
  EXPECT_FALSE(Device().hasOutput());
  EXPECT_EQ(Device().outputFormat(), codec::WaveFormat::pcm(2, 22050, 16));
  ASSERT_NE(sound::TheSoundState().listener, nullptr);
}

TEST_F(SoundLoadTest, ClonesShareTheSamplesAndOutliveTheirSource) {
  LoadSamples(1, Ramp(512, 5));
  SetSoundVolume(1, 50);
  // Loop bounds are given in bytes and are copied to the clone unchanged, as 100 and 400.
  LoopSound(1, 100, 400);
  // Rendering makes the source actually play, so the test can show that cloning stops it.
  RenderLeft(32);

  // Checks in order: source range, source existence, new range, new number in use.
  const std::vector<std::tuple<int, int, int>> refused = {
      {2, 0, err::kSoundIdRange}, {2, 7, err::kSoundMissing}, {0, 1, err::kSoundIdRange},
      {kMaxId + 1, 1, err::kSoundIdRange}, {1, 1, err::kSoundExists}};
  for (auto [to, from, code] : refused) {
    error_ = 0;
    CloneSound(to, from);
    EXPECT_EQ(error_, code) << to << " from " << from;
  }
  // The refused clones left the source untouched and still playing.
  EXPECT_EQ(SoundPlaying(1), 1);
  error_ = 0;
  CloneSound(2, 1);
  ASSERT_EQ(error_, 0);
  // Cloning stops the source; neither sound claims to play.
  EXPECT_EQ(Buffer(1).status() & audio::status::Playing, 0u);
  EXPECT_EQ(SoundPlaying(1), 0);
  EXPECT_EQ(SoundPlaying(2), 0);
  // The clone copies the source's volume of 50.
  EXPECT_EQ(SoundVolume(2), 50);
  EXPECT_EQ(Entry(2)->loopStart, 100u);
  EXPECT_EQ(Entry(2)->loopEnd, 400u);
  EXPECT_TRUE(Entry(2)->sound->isClone);
  // The reader and the sample copy are the same objects, not duplicates.
  EXPECT_EQ(Entry(2)->sound->reader, Entry(1)->sound->reader);
  EXPECT_EQ(Entry(2)->sound->sampleCopy, Entry(1)->sound->sampleCopy);

  // One sample memory: a write through the source is heard through the clone.
  audio::LockedRegion region;
  // The first sample is written low byte first, so it reads back as 0x1234.
  ASSERT_EQ(Buffer(1).lock(0, 2, region), audio::Result::Ok);
  region.first[0] = 0x34;
  region.first[1] = 0x12;
  Buffer(1).unlock(region);

  // Deleting the source must not free what the clone shares.
  DeleteSound(1);
  EXPECT_EQ(SoundExist(1), 0);
  SetSoundVolume(2, 100);
  PlaySound(2);
  const auto left = RenderLeft(16);
  EXPECT_EQ(left[0], 0x1234);
  // Frame 10 of Ramp(512, 5) is 50 at full volume. So volume 100 on the clone is unity gain.
  EXPECT_EQ(left[10], 50);
}

TEST_F(SoundLoadTest, DeleteChecksItsNumberAndFreesIt) {
  LoadSamples(3, Ramp(64));
  DeleteSound(0);
  EXPECT_EQ(error_, err::kSoundIdRange);
  DeleteSound(4);
  EXPECT_EQ(error_, err::kSoundMissing);
  error_ = 0;
  PlaySound(3);
  DeleteSound(3);
  EXPECT_EQ(error_, 0);
  EXPECT_EQ(SoundExist(3), 0);
  // Render fills its buffer with 0x5555 first, so 16 zeros (8 stereo frames) show the mixer wrote
  // silence for the deleted sound.
  EXPECT_EQ(Render(8), std::vector<std::int16_t>(16, 0));
  // The freed number can be loaded again.
  LoadSamples(3, Ramp(64));
}

TEST_F(SoundLoadTest, TheGameSoundsLoadAndPlayIntoTheMix) {
  const std::string lazer = std::string(TA_ASSETS) + "/lazer.wav";
  const std::string crash = std::string(TA_ASSETS) + "/Crash.wav";
  LoadSound(lazer.c_str(), 15);
  LoadSound(crash.c_str(), 16);
  ASSERT_EQ(error_, 0);

  codec::WaveReader reader;
  ASSERT_EQ(reader.open(lazer), codec::OpenResult::Ok);
  // The lazer file's data is used as raw 16-bit samples, so it must already be 16-bit PCM.
  // Crash.wav goes through the codec instead.
  const std::vector<std::uint8_t> lazerBytes = reader.readAllData();
  std::vector<std::int16_t> lazerSamples(lazerBytes.size() / 2);
  std::memcpy(lazerSamples.data(), lazerBytes.data(), lazerSamples.size() * 2);
  ASSERT_EQ(reader.open(crash), codec::OpenResult::Ok);
  const codec::Conversion crashPcm = codec::convertToPcm(reader.format(), reader.readAllData());
  ASSERT_TRUE(crashPcm.ok());
  ASSERT_EQ(crashPcm.format, codec::WaveFormat::pcm(1, 22050, 16));
  std::vector<std::int16_t> crashSamples(crashPcm.pcm.size() / 2);
  std::memcpy(crashSamples.data(), crashPcm.pcm.data(), crashSamples.size() * 2);

  // Each alone: the mix is the file's samples on both channels.
  PlaySound(15);
  // One frame past the end of the sound must be silent.
  std::vector<std::int16_t> out = Render(lazerSamples.size() + 1);
  for (std::size_t i = 0; i < lazerSamples.size(); ++i) {
    ASSERT_EQ(out[2 * i], lazerSamples[i]) << i;
    ASSERT_EQ(out[2 * i + 1], lazerSamples[i]) << i;
  }
  EXPECT_EQ(out[2 * lazerSamples.size()], 0);
  // The update after the end clears the playing flag, so PlaySound(15) below starts from scratch.
  table_.modules[kModuleSound].Update();
  EXPECT_EQ(SoundPlaying(15), 0);
  PlaySound(16);
  out = Render(crashSamples.size());
  for (std::size_t i = 0; i < crashSamples.size(); ++i) ASSERT_EQ(out[2 * i], crashSamples[i]) << i;

  // Together they add up (within rounding of the clip).
  PlaySound(15);
  PlaySound(16);
  out = Render(1000);
  for (std::size_t i = 0; i < 1000; ++i) {
    // Each sum is clamped to the 16-bit range before the comparison. The loop assumes that both
    // sounds hold at least 1000 samples.
    const int sum = std::clamp(lazerSamples[i] + crashSamples[i], -32768, 32767);
    ASSERT_NEAR(out[2 * i], sum, 1) << i;
  }
}

// Started outside any engine with no platform attached, the library has no device: every
// command is silent and nothing is recorded.
TEST(SoundWithoutPlatform, StartsSilent) {
  // Relies on no platform being attached, which the fixture's TearDown restores after every
  // fixture test.
  ASSERT_EQ(EnginePlatform(), nullptr);
  EntryTable table{};
  CoreData core{};
  ResetCoreData(core);
  std::int32_t error = 0;
  SoundFillSlots(table);
  ModuleSlots& slots = table.modules[kModuleSound];
  slots.Constructor(nullptr);
  slots.SetErrorHandler(&error);
  slots.PassCoreData(&core);
  EXPECT_EQ(table.sound.Device(), nullptr);
  LoadSound("missing.wav", 1);
  PlaySound(1);
  EXPECT_EQ(SoundExist(1), 0);
  // Without a device, loading a missing file raises no error.
  EXPECT_EQ(error, 0);
  // Undoes the setup the way the fixture's TearDown does.
  slots.Destructor();
  SetCoreErrorHolder(nullptr);
}

}  // namespace
}  // namespace sound_test
