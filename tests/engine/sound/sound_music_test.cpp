// The music library streams into the device the sound library opened.
#include <chrono>
#include <thread>

#include "engine/music/music_module.h"
#include "engine/tread.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

TEST_F(SoundTest, MusicPlaysThroughTheSoundDevice) {
  MusicFillSlots(table_);
  ModuleSlots& music = table_.modules[kModuleMusic];
  music.Constructor(nullptr);
  music.SetErrorHandler(&error_);
  LoadSamples(1, std::vector<std::int16_t>(400, 1000));

  const std::string song = std::string(TA_MUSIC_DATA) + "/tone_1s.mp3";
  LoadMusic(song.c_str(), 1);
  ASSERT_EQ(error_, 0);
  PlayMusic(1);
  PlaySound(1);
  // The music decodes on its own thread; wait until its first samples reach the mix.
  bool heard = false;
  bool soundHeard = false;
  for (int i = 0; i < 200 && !heard; ++i) {
    const std::vector<std::int16_t> out = Render(256);
    for (std::size_t f = 0; f < 256; ++f) {
      if (i == 0 && out[2 * f] >= 900) soundHeard = true;
      if (i > 1 && out[2 * f] != 0) heard = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(soundHeard);
  EXPECT_TRUE(heard);
  music.Destructor();
}

}  // namespace
}  // namespace sound_test
