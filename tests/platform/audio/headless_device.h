// A headless device set up as the sound module sets it up: priority level, primary buffer
// format 22050 Hz, 16 bits, stereo.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/device.h"

namespace audio_test {

// Setting the primary format needs priority, which a Normal level makes setFormat refuse; the
// primary buffer object is released on return, and later renders still come out at 22050 Hz stereo
// 16-bit.
inline std::unique_ptr<audio::Device> MakeDevice(std::uint32_t blockFrames = 256) {
  audio::DeviceOptions options;
  options.blockFrames = blockFrames;
  auto device = audio::Device::create(options);
  EXPECT_TRUE(device);
  // When creation fails, the null device is returned before any setup, and the failed EXPECT
  // already marks the test.
  if (!device) return device;
  EXPECT_EQ(device->setCooperativeLevel(nullptr, audio::Cooperation::Priority), audio::Result::Ok);
  std::unique_ptr<audio::PrimaryBuffer> primary;
  EXPECT_EQ(device->createPrimaryBuffer(audio::caps::PrimaryBuffer, primary), audio::Result::Ok);
  EXPECT_EQ(primary->setFormat(codec::WaveFormat::pcm(2, 22050, 16)), audio::Result::Ok);
  return device;
}

// k2D gives volume, pan and frequency control; k3D trades pan for 3D, since creation refuses 3D
// with pan.
constexpr std::uint32_t k2D = audio::caps::CtrlPan | audio::caps::CtrlFrequency |
                              audio::caps::CtrlVolume;
constexpr std::uint32_t k3D = audio::caps::Ctrl3D | audio::caps::CtrlFrequency |
                              audio::caps::CtrlVolume;

// A 16-bit buffer holding the given samples (interleaved when stereo).
inline std::unique_ptr<audio::Buffer> MakeBuffer(audio::Device& device,
                                                 const std::vector<std::int16_t>& samples,
                                                 std::uint16_t channels = 1,
                                                 std::uint32_t rate = 22050,
                                                 std::uint32_t flags = k2D) {
  const codec::WaveFormat format = codec::WaveFormat::pcm(channels, rate, 16);
  // Size in bytes is 2 per sample; stereo samples are already interleaved, so the buffer holds
  // samples.size() / channels frames.
  audio::BufferDesc desc{flags, static_cast<std::uint32_t>(samples.size() * 2), &format};
  std::unique_ptr<audio::Buffer> buffer;
  EXPECT_EQ(device.createBuffer(desc, buffer), audio::Result::Ok);
  if (!buffer) return buffer;
  audio::LockedRegion region;
  // Locks the whole buffer in one part, so the copy below fills it all.
  EXPECT_EQ(buffer->lock(0, 0, region, true), audio::Result::Ok);
  EXPECT_EQ(region.firstBytes, samples.size() * 2);
  std::memcpy(region.first, samples.data(), region.firstBytes);
  EXPECT_EQ(buffer->unlock(region), audio::Result::Ok);
  return buffer;
}

// Renders frames stereo 16-bit frames.
inline std::vector<std::int16_t> render(audio::Device& device, std::size_t frames) {
  // Prefilled with 0x5555 so that zeros in the result are silence the mixer wrote and not
  // leftovers.
  std::vector<std::int16_t> out(frames * 2, 0x5555);
  EXPECT_TRUE(device.render(out.data(), frames));
  return out;
}

// Amplitude is a fraction of 32767 and period is in samples; each value is rounded to the nearest
// integer, so Sine(200, 0.8, 25.0) is 8 periods peaking near 26214.
inline std::vector<std::int16_t> Sine(std::size_t n, double amplitude, double period) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<std::int16_t>(std::lround(amplitude * 32767.0 *
                                                 std::sin(2.0 * M_PI * static_cast<double>(i) / period)));
  return s;
}

}  // namespace audio_test
