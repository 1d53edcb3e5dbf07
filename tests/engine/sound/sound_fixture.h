// The sound module started on its own (so on the headless backend's device), with helpers that
// write small WAV files and capture the mix.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/engine_platform.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/headless_engine.h"
#include "engine/sound/sound_commands.h"
#include "engine/sound/sound_module.h"
#include "wav_builder.h"

namespace sound_test {

namespace fs = std::filesystem;
using codec_test::WavBuilder;

inline std::vector<std::uint8_t> Bytes16(const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out;
  for (std::int16_t s : samples) WavBuilder::U16(out, static_cast<std::uint16_t>(s));
  return out;
}

// A PCM WAV image of 16-bit samples (interleaved when stereo).
inline std::vector<std::uint8_t> Pcm16Wav(const std::vector<std::int16_t>& samples,
                                          std::uint16_t channels = 1,
                                          std::uint32_t rate = 22050) {
  return WavBuilder()
      .Chunk("fmt ", WavBuilder::PcmFmt(channels, rate, 16))
      .Chunk("data", Bytes16(samples))
      .bytes();
}

// Sample i is i * step: the output names the frame that was played.
inline std::vector<std::int16_t> Ramp(std::size_t n, int step = 10) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(static_cast<int>(i) * step);
  return s;
}

inline std::vector<std::int16_t> Sine(std::size_t n, double amplitude, double period) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<std::int16_t>(
        std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / period)));
  return s;
}

// A machine without sound output, for a test engine (HeadlessEngine).
class SilentPlatform final : public platform::HeadlessPlatform {
 public:
  std::unique_ptr<audio::Device> makeSoundDevice() override { return nullptr; }
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ta_sound_XXXXXX";
    folder_ = mkdtemp(pattern);
    AttachEnginePlatform(machine_);  // the module runs on its own, on this machine
    StartModule();
  }
  void TearDown() override {
    table_.modules[kModuleSound].Destructor();
    SetCoreErrorHolder(nullptr);
    AttachEnginePlatform(nullptr);
    SetMessageBoxSink(nullptr);
    fs::remove_all(folder_);
  }

  void StartModule() {
    ResetCoreData(core_);
    table_ = EntryTable{};
    SoundFillSlots(table_);
    ModuleSlots& slots = table_.modules[kModuleSound];
    slots.Constructor(nullptr);
    slots.SetErrorHandler(&error_);
    slots.PassCoreData(&core_);
    error_ = 0;
  }

  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Loads a mono 22050 Hz sound made of the samples; expects success.
  void LoadSamples(int id, const std::vector<std::int16_t>& samples, bool is3D = false) {
    const std::string path = Write("s" + std::to_string(id) + ".wav", Pcm16Wav(samples));
    if (is3D) {
      Load3DSound(path.c_str(), id);
    } else {
      LoadSound(path.c_str(), id);
    }
    ASSERT_EQ(error_, 0);
    ASSERT_EQ(SoundExist(id), 1);
  }

  audio::Device& Device() { return *table_.sound.Device(); }

  // frames stereo 16-bit output frames of the mix.
  std::vector<std::int16_t> Render(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2, 0x5555);
    EXPECT_TRUE(Device().render(out.data(), frames));
    return out;
  }
  // The left channel of the mix.
  std::vector<std::int16_t> RenderLeft(std::size_t frames) {
    const std::vector<std::int16_t> out = Render(frames);
    std::vector<std::int16_t> left(frames);
    for (std::size_t i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
  }

  SoundEntry* Entry(int id) { return sound::TheSoundState().table.Find(id); }
  audio::Buffer& Buffer(int id) { return Entry(id)->sound->Buffer(); }

  platform::HeadlessPlatform standalone_;
  platform::Platform* machine_ = &standalone_;  // set before SetUp to run on another machine
  std::string folder_;
  CoreData core_{};
  EntryTable table_{};
  std::int32_t error_ = 0;
};

}  // namespace sound_test
