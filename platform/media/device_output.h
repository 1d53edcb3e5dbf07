// The sound device as an output for music: each stream becomes one of its stream voices, which
// the mixer resamples to the output rate (the pitch follows the rate).
#pragma once

#include "platform/media/stream_sink.h"

namespace audio {
class Device;
}

namespace media {

class DeviceOutput final : public StreamOutput {
 public:
  explicit DeviceOutput(audio::Device& device) : device_(device) {}
  std::unique_ptr<StreamSink> createStream(std::uint32_t channels, std::uint32_t sampleRate,
                                           std::uint32_t capacityFrames) override;
  audio::Device& Device() const { return device_; }

 private:
  audio::Device& device_;
};

}  // namespace media
