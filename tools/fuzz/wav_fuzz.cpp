// Fuzz target: any bytes as a WAV image, through the reader, the conversion of compressed data
// and, for what comes out as PCM, a sound buffer that the mixer plays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/device.h"
#include "platform/codec/pcm_converter.h"
#include "platform/codec/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  codec::WaveReader reader;
  if (reader.openMemory({data, size}) != codec::OpenResult::Ok) return 0;
  std::vector<std::uint8_t> samples = reader.readAllData();
  // The reader must hand back exactly as many data bytes as it reports, or the target traps.
  if (samples.size() != reader.dataBytes()) __builtin_trap();
  codec::WaveFormat format = reader.format();
  if (!format.isPcm()) {
    codec::Conversion c = codec::convertToPcm(format, samples, nullptr);
    if (!c.ok()) return 0;
    // Converted PCM must be whole blocks: with a blockAlign of 4, a 10-byte result traps.
    if (c.pcm.size() % c.format.blockAlign != 0) __builtin_trap();
    format = c.format;
    samples = std::move(c.pcm);
  }

  // Created once on the first call and kept for every later input, so buffers from all inputs go
  // through one device.
  static std::unique_ptr<audio::Device> device = [] {
    auto d = audio::Device::create({64});
    d->setCooperativeLevel(nullptr, audio::Cooperation::Priority);
    return d;
  }();
  // Mono buffers ask for 3D control, any other channel count for pan.
  const std::uint32_t flags = audio::caps::CtrlVolume | audio::caps::CtrlFrequency |
                              (format.channels == 1 ? audio::caps::Ctrl3D : audio::caps::CtrlPan);
  std::unique_ptr<audio::Buffer> buffer;
  if (device->createBuffer({flags, static_cast<std::uint32_t>(samples.size()), &format}, buffer) !=
      audio::Result::Ok)
    return 0;
  audio::LockedRegion region;
  if (buffer->lock(0, 0, region, true) != audio::Result::Ok) __builtin_trap();
  std::memcpy(region.first, samples.data(), std::min<std::size_t>(region.firstBytes, samples.size()));
  buffer->unlock(region);
  // Gives 100 to 99999 from the input size; a size of 1 gives 8019.
  buffer->setFrequency(100 + (size * 7919) % 99900);
  // Odd-sized inputs loop, even ones play once.
  buffer->play(size & 1 ? audio::kPlayLooping : 0);
  std::int16_t out[2 * 128];
  // Mixes 128 stereo frames, which fills all 256 samples of out.
  device->render(out, 128);
  return 0;
}
