// A silent output that plays in real time: music without a sound device still advances and
// reaches its end, so everything that waits on it behaves as with sound.
#pragma once

#include "platform/media/stream_sink.h"

namespace media {

class ClockOutput final : public StreamOutput {
 public:
  std::unique_ptr<StreamSink> createStream(std::uint32_t channels, std::uint32_t sampleRate,
                                           std::uint32_t capacityFrames) override;
};

}  // namespace media
