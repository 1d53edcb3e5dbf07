// The mixer's shared state and the mix itself. Internal to the sound device: the control thread
// changes voices under `mutex`, the audio thread renders under it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/spatializer.h"
#include "platform/audio/stream_ring.h"
#include "platform/codec/wave_format.h"

namespace audio {

struct SampleMemory {
  std::vector<std::uint8_t> bytes;
  int locks = 0;  // open locks; the mixer does not read the memory while any is open
};

struct VoiceState {
  std::shared_ptr<SampleMemory> memory;  // shared with duplicates
  codec::WaveFormat format;
  std::uint32_t flags = 0;
  std::uint32_t bytes = 0;
  std::uint32_t frames = 0;
  std::uint32_t frameBytes = 0;

  bool playing = false;
  bool looping = false;
  bool lost = false;
  bool registered = false;
  std::uint64_t position = 0;  // frames, 32.32 fixed point

  std::int32_t volume = 0;
  std::int32_t pan = 0;
  std::uint32_t frequency = 0;  // 0: the format's rate

  Source3D active3D;   // what the mixer uses
  Source3D pending3D;  // including deferred settings
};

struct StreamState {
  StreamState(std::uint32_t channels, std::uint32_t rate, std::uint32_t capacity)
      : ring(channels, capacity), sampleRate(rate) {}
  StreamRing ring;
  std::uint32_t sampleRate;
  std::atomic<bool> endOfStream{false};

  bool playing = false;
  bool registered = false;
  std::int32_t volume = 0;
  double rate = 1.0;
  double phase = 0.0;  // position between ring frame 0 and 1
  std::uint64_t framesPlayed = 0;
  std::uint64_t underruns = 0;
  // Synchronous decoding: called, without the mixer's lock, before a block the queued frames
  // cannot cover, so the decoder runs on the thread that renders instead of its own.
  std::function<void()> refill;
};

class Mixer {
 public:
  explicit Mixer(std::uint32_t blockFrames);

  std::mutex mutex;
  std::vector<VoiceState*> voices;
  std::vector<StreamState*> streams;
  Listener3D listenerActive;
  Listener3D listenerPending;
  codec::WaveFormat output = codec::WaveFormat::pcm(2, 22050, 16);
  std::uint32_t blockFrames;

  // Mixes frames output frames into out, in the output format. Takes the mutex for each block,
  // calling the refills of streams that run short in between.
  void render(void* out, std::size_t frames);

  // Frames of a voice's samples one output block spans at its current speed.
  double stepOf(const VoiceState& voice) const;

  void add(VoiceState* voice);
  void remove(VoiceState* voice);
  void add(StreamState* stream);
  void remove(StreamState* stream);

 private:
  void refillShortStreams(std::size_t frames);
  void mixBlock(float* acc, std::size_t frames);
  void mixVoice(VoiceState& voice, float* acc, std::size_t frames);
  void mixStream(StreamState& stream, float* acc, std::size_t frames);
  void convert(const float* acc, std::size_t frames, std::uint8_t* out) const;

  std::vector<float> accumulator_;  // stereo, blockFrames long: no allocation while mixing
};

}  // namespace audio
