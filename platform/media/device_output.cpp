/*
 * Adapts the sound device's stream voices to the StreamSink interface. Each sink owns one voice
 * and forwards every call to it. Volume and rate changes report success only when the voice
 * returns Result::Ok. createStream returns null when the device refuses to make the voice.
 */
#include "platform/media/device_output.h"

#include "platform/audio/device.h"

namespace media {
namespace {

class VoiceSink final : public StreamSink {
 public:
  explicit VoiceSink(std::unique_ptr<audio::StreamVoice> voice) : voice_(std::move(voice)) {}

  std::size_t writableFrames() const override { return voice_->writableFrames(); }
  std::size_t write(const float* frames, std::size_t count) override {
    return voice_->write(frames, count);
  }
  void endOfStream() override { voice_->endOfStream(); }
  void play() override { voice_->play(); }
  void pause() override { voice_->pause(); }
  bool setVolume(std::int32_t hundredths) override {
    return voice_->setVolume(hundredths) == audio::Result::Ok;
  }
  bool setRate(double rate) override { return voice_->setRate(rate) == audio::Result::Ok; }
  void flush() override { voice_->flush(); }
  std::uint64_t framesPlayed() const override { return voice_->framesPlayed(); }
  bool drained() const override { return voice_->drained(); }
  // The headless runner decodes music on the thread that renders the mix: the mixer asks
  // for more whenever the queue runs short.
  void setRefill(std::function<void()> refill) override { voice_->setRefill(std::move(refill)); }

 private:
  std::unique_ptr<audio::StreamVoice> voice_;
};

}  // namespace

std::unique_ptr<StreamSink> DeviceOutput::createStream(std::uint32_t channels,
                                                       std::uint32_t sampleRate,
                                                       std::uint32_t capacityFrames) {
  std::unique_ptr<audio::StreamVoice> voice;
  // A refusal from the device, for example a format it does not take, becomes null, which
  // Streamer::create and Graph::render treat as a refused output.
  if (device_.createStream(channels, sampleRate, capacityFrames, voice) != audio::Result::Ok)
    return nullptr;
  return std::make_unique<VoiceSink>(std::move(voice));
}

}  // namespace media
