// Fuzz target: any bytes as a memory block made into a sound or an image, the way the
// memory-block library hands blocks to the sound and image libraries. The first byte picks
// which; a sound takes a 16-byte wave-format header and then samples, an image a width and a
// height byte and a depth choice and then pixels. What was made is played or drawn, copied out
// again and released.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/headless_engine.h"
#include "engine/image/image_commands.h"
#include "engine/sound/sound_commands.h"
#include "engine/tread.h"
#include "platform/headless_backend.h"

namespace {

struct Setup {
  platform::HeadlessPlatform platform;
  HeadlessEngine* engine = new HeadlessEngine(platform);
};

Setup& State() {
  static Setup* setup = new Setup;
  return *setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 65536) return 0;
  State();
  const std::vector<std::uint8_t> block(data + 1, data + size);  // its own allocation: overreads show
  if (data[0] & 1) {
    if (block.size() < 16) return 0;
    const std::vector<std::uint8_t> format(block.begin(), block.begin() + 16);
    const std::vector<std::uint8_t> samples(block.begin() + 16, block.end());
    MakeSoundFromData(1, samples.data(), static_cast<std::int32_t>(samples.size()), format.data());
    if (SoundExist(1)) {
      PlaySound(1);
      Sync();
      std::uint8_t header[18];
      std::uint8_t* copy = nullptr;
      std::uint32_t bytes = 0, rate = 0, bits = 0, seconds = 0;
      GetSoundData(1, header, &copy, &bytes, &rate, &bits, &seconds);
      if (copy) GetSoundData(copy);
      DeleteSound(1);
    }
  } else {
    if (block.size() < 3) return 0;
    const std::uint32_t width = block[0], height = block[1];
    const std::uint32_t depth = block[2] & 1 ? 32 : 16;
    const std::vector<std::uint8_t> pixels(block.begin() + 3, block.end());
    SetImageData(1, width, height, depth, pixels.data(), static_cast<std::uint32_t>(pixels.size()));
    if (ImageExist(1)) {
      PasteImage(1, 0, 0);
      Sync();
      std::uint32_t w = 0, h = 0, d = 0, bytes = 0;
      std::uint8_t* copy = nullptr;
      GetImageData(1, &w, &h, &d, &copy, &bytes, 1);
      GetImageData(1, &w, &h, &d, &copy, &bytes, 0);
      DeleteImage(1);
    }
  }
  return 0;
}
