#include "platform/media/device_output.h"

#include "platform/audio/device.h"

namespace media {
namespace {

class VoiceSink final : public StreamSink {
 public:
  explicit VoiceSink(std::unique_ptr<audio::StreamVoice> voice) : voice_(std::move(voice)) {}

  std::size_t WritableFrames() const override { return voice_->WritableFrames(); }
  std::size_t Write(const float* frames, std::size_t count) override {
    return voice_->Write(frames, count);
  }
  void EndOfStream() override { voice_->EndOfStream(); }
  void Play() override { voice_->Play(); }
  void Pause() override { voice_->Pause(); }
  bool SetVolume(std::int32_t hundredths) override {
    return voice_->SetVolume(hundredths) == audio::Result::Ok;
  }
  bool SetRate(double rate) override { return voice_->SetRate(rate) == audio::Result::Ok; }
  void Flush() override { voice_->Flush(); }
  std::uint64_t FramesPlayed() const override { return voice_->FramesPlayed(); }
  bool Drained() const override { return voice_->Drained(); }
  // The headless runner decodes music on the thread that renders the mix: the mixer asks
  // for more whenever the queue runs short.
  void SetRefill(std::function<void()> refill) override { voice_->SetRefill(std::move(refill)); }

 private:
  std::unique_ptr<audio::StreamVoice> voice_;
};

}  // namespace

std::unique_ptr<StreamSink> DeviceOutput::CreateStream(std::uint32_t channels,
                                                       std::uint32_t sampleRate,
                                                       std::uint32_t capacityFrames) {
  std::unique_ptr<audio::StreamVoice> voice;
  if (device_.CreateStream(channels, sampleRate, capacityFrames, voice) != audio::Result::Ok)
    return nullptr;
  return std::make_unique<VoiceSink>(std::move(voice));
}

}  // namespace media
