// The sound device: a primary buffer whose format is the output format, secondary buffers that
// hold whole sounds, 3D buffers and a 3D listener with deferred settings, streaming voices fed
// by a decoder thread, and our own mixer behind them. Output goes to whatever Output the backend
// gave the device (a sound card's callback) or, without one, to memory through render().
//
// Threads: every call except the producer side of StreamVoice comes from one control thread.
// The mixer runs on the audio thread and shares the voices with the control thread under one
// mutex that each side holds only for a bounded, short time (the control thread for a field
// update, the mixer for the mix of one output block). The producer of a stream never takes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/gain.h"
#include "platform/audio/spatializer.h"
#include "platform/codec/wave_format.h"

namespace audio {

enum class Result : std::uint8_t {
  Ok,
  InvalidCall,     // the operation does not apply (missing control, not locked, ...)
  InvalidParam,    // an argument out of range or inconsistent
  BadFormat,       // a wave format the mixer cannot play
  OutOfMemory,
  BufferLost,      // the buffer must be restored before it plays or locks
  NoDriver,        // no output device could be opened
};

// Buffer description flags.
namespace caps {
constexpr std::uint32_t PrimaryBuffer = 0x01;
constexpr std::uint32_t Static = 0x02;
constexpr std::uint32_t Ctrl3D = 0x10;
constexpr std::uint32_t CtrlFrequency = 0x20;
constexpr std::uint32_t CtrlPan = 0x40;
constexpr std::uint32_t CtrlVolume = 0x80;
}  // namespace caps

// Play flags.
constexpr std::uint32_t kPlayLooping = 0x1;

// Status bits.
namespace status {
constexpr std::uint32_t Playing = 0x1;
constexpr std::uint32_t BufferLost = 0x2;
constexpr std::uint32_t Looping = 0x4;
}  // namespace status

constexpr std::uint32_t kFrequencyOriginal = 0;
constexpr std::uint32_t kFrequencyMin = 100;
constexpr std::uint32_t kFrequencyMax = 100000;
constexpr std::uint32_t kMinBufferBytes = 4;
constexpr std::uint32_t kMaxBufferBytes = 0x0FFFFFFF;

enum class Cooperation : std::uint8_t { Normal, Priority, Exclusive };
enum class Apply : std::uint8_t { Immediate, Deferred };

// A format secondary buffers can hold: integer PCM, 1 or 2 channels, 8 or 16 bits, a block
// alignment that matches, kFrequencyMin..kFrequencyMax samples per second.
bool playableFormat(const codec::WaveFormat& format);

struct BufferDesc {
  std::uint32_t flags = 0;
  std::uint32_t bytes = 0;
  const codec::WaveFormat* format = nullptr;  // integer PCM, 1 or 2 channels, 8 or 16 bits
};

struct DeviceOptions {
  // Frames per output block: the output's callback size and the granule of the write cursor.
  std::uint32_t blockFrames = 256;
};

// Where a device's mix goes when a driver pulls it from its own thread. A backend makes one;
// a device without one is mixed on demand by render().
class Output {
 public:
  using Pull = void (*)(void* user, void* out, std::size_t frames);
  virtual ~Output() = default;
  // Starts pulling blocks of blockFrames frames in format through pull(user, ...); false when
  // the driver refuses.
  virtual bool open(const codec::WaveFormat& format, std::uint32_t blockFrames, Pull pull,
                    void* user) = 0;
  virtual void close() = 0;
};

// SDL's default playback device (the desktop backend's).
std::unique_ptr<Output> makeSdlOutput();

class Mixer;
struct VoiceState;
struct StreamState;
class Device;

// Two regions of a lock: the second is non-empty when the locked range wraps.
struct LockedRegion {
  std::uint8_t* first = nullptr;
  std::uint32_t firstBytes = 0;
  std::uint8_t* second = nullptr;
  std::uint32_t secondBytes = 0;
};

class Buffer3D {
 public:
  Result setPosition(Vec3 position, Apply apply);
  Result setVelocity(Vec3 velocity, Apply apply);
  Result setMinDistance(float distance, Apply apply);
  Result setMaxDistance(float distance, Apply apply);
  Result setMode(Mode3D mode, Apply apply);
  // The settings including those still deferred.
  Source3D settings() const;

 private:
  friend class Buffer;
  Buffer3D(std::shared_ptr<Mixer> mixer, std::shared_ptr<VoiceState> voice);
  template <typename F>
  Result change(Apply apply, F&& change);
  std::shared_ptr<Mixer> mixer_;
  std::shared_ptr<VoiceState> voice_;
};

// A secondary buffer: one whole sound, its sample memory possibly shared with duplicates.
class Buffer {
 public:
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  std::uint32_t bytes() const;
  std::uint32_t flags() const;
  const codec::WaveFormat& format() const;

  // Lock bytes from offset (wrapping at the end); entire locks the whole buffer. While any
  // lock on the sample memory is open, the mixer plays silence from it.
  Result lock(std::uint32_t offset, std::uint32_t bytes, LockedRegion& out, bool entire = false);
  Result unlock(const LockedRegion& region);

  Result play(std::uint32_t flags);
  Result stop();
  // Play position in bytes; must lie inside the buffer. Rounded down to a whole frame.
  Result setCurrentPosition(std::uint32_t bytes);
  // The play cursor, and the write cursor one output block of this buffer's samples ahead of
  // it while playing (equal to the play cursor when stopped). Either may be null.
  Result getCurrentPosition(std::uint32_t* play, std::uint32_t* write) const;
  std::uint32_t status() const;
  // Clears the lost state; the samples are gone and must be written again.
  Result restore();

  Result setVolume(std::int32_t hundredths);  // kVolumeMin..kVolumeMax
  Result getVolume(std::int32_t& hundredths) const;
  Result setPan(std::int32_t pan);  // kPanLeft..kPanRight
  Result getPan(std::int32_t& pan) const;
  Result setFrequency(std::uint32_t hz);  // kFrequencyMin..kFrequencyMax, or original
  Result getFrequency(std::uint32_t& hz) const;

  // The 3D interface of a buffer made with caps::Ctrl3D; null otherwise.
  std::shared_ptr<Buffer3D> query3D();

 private:
  friend class Device;
  Buffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<VoiceState> voice);
  std::shared_ptr<Mixer> mixer_;
  std::shared_ptr<VoiceState> voice_;
};

class Listener {
 public:
  Result setPosition(Vec3 position, Apply apply);
  Result setVelocity(Vec3 velocity, Apply apply);
  Result setOrientation(Vec3 front, Vec3 top, Apply apply);
  Result setDistanceFactor(float factor, Apply apply);
  Result setRolloffFactor(float factor, Apply apply);  // 0..10
  Result setDopplerFactor(float factor, Apply apply);  // 0..10
  // Applies every deferred setting of the listener and of all 3D buffers at once.
  Result commitDeferredSettings();
  Listener3D settings() const;  // including deferred settings

 private:
  friend class PrimaryBuffer;
  explicit Listener(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  template <typename F>
  Result change(Apply apply, F&& change);
  std::shared_ptr<Mixer> mixer_;
};

// The primary buffer stands for the output: its format is the format of the mix.
class PrimaryBuffer {
 public:
  // PCM, 1 or 2 channels, 8 or 16 bits, 8000..96000 Hz.
  Result setFormat(const codec::WaveFormat& format);
  codec::WaveFormat format() const;
  // The listener, for a primary buffer made with caps::Ctrl3D; null otherwise.
  std::shared_ptr<Listener> queryListener();

 private:
  friend class Device;
  PrimaryBuffer(Device* device, std::uint32_t flags) : device_(device), flags_(flags) {}
  Device* device_;
  std::uint32_t flags_;
};

// A voice fed from a ring by a producer thread (music). write() and writableFrames() are the
// producer's; every other call belongs to the control thread.
class StreamVoice {
 public:
  ~StreamVoice();
  StreamVoice(const StreamVoice&) = delete;
  StreamVoice& operator=(const StreamVoice&) = delete;

  std::uint32_t channels() const;
  std::uint32_t sampleRate() const;

  // Producer: queue interleaved frames; returns how many fitted.
  std::size_t write(const std::int16_t* frames, std::size_t count);
  std::size_t write(const float* frames, std::size_t count);
  std::size_t writableFrames() const;
  // Producer: no more frames follow; the queue drains without counting underruns.
  void endOfStream();

  void play();
  void pause();
  bool playing() const;
  Result setVolume(std::int32_t hundredths);
  Result setRate(double rate);  // playback speed: 1 normal, 0.01..100
  // Drops the queued frames and the end-of-stream mark; call while the producer is idle.
  void flush();
  // Source frames the mixer has consumed since creation or the last Flush.
  std::uint64_t framesPlayed() const;
  // Output blocks in which the voice was playing and ran out of frames before end of stream.
  std::uint64_t underruns() const;
  // End of stream was marked and every queued frame has been played.
  bool drained() const;
  // Synchronous decoding: called on the rendering thread whenever the queue runs short.
  void setRefill(std::function<void()> refill);

 private:
  friend class Device;
  StreamVoice(std::shared_ptr<Mixer> mixer, std::shared_ptr<StreamState> state);
  std::shared_ptr<Mixer> mixer_;
  std::shared_ptr<StreamState> state_;
};

class Device {
 public:
  // Opens the output when one is given; null (and the reason in *why) when it cannot be opened.
  static std::unique_ptr<Device> create(const DeviceOptions& options,
                                        std::unique_ptr<Output> output = nullptr,
                                        Result* why = nullptr);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // True when an output pulls the mix; false when render() makes it.
  bool hasOutput() const { return output_ != nullptr; }
  // Output block length in frames and, on a desktop, what the audio driver granted.
  std::uint32_t blockFrames() const { return blockFrames_; }

  Result setCooperativeLevel(void* window, Cooperation level);
  Result createPrimaryBuffer(std::uint32_t flags, std::unique_ptr<PrimaryBuffer>& out);
  Result createBuffer(const BufferDesc& desc, std::unique_ptr<Buffer>& out);
  // A new buffer sharing the source's sample memory, stopped at 0, with its settings.
  Result duplicateBuffer(const Buffer& source, std::unique_ptr<Buffer>& out);
  Result createStream(std::uint32_t channels, std::uint32_t sampleRate,
                      std::uint32_t capacityFrames, std::unique_ptr<StreamVoice>& out);

  // The output format (the primary buffer's).
  codec::WaveFormat outputFormat() const;

  // Without an output: mixes frames frames in the output format into out. A device with an
  // output mixes in the output's callback; there this renders nothing and returns false.
  bool render(void* out, std::size_t frames);

  // Marks every buffer lost and stopped, as when another program takes the device.
  void loseBuffers();

 private:
  friend class PrimaryBuffer;
  Device() = default;
  Result applyOutputFormat(const codec::WaveFormat& format);
  bool openOutput(const codec::WaveFormat& format);

  std::uint32_t blockFrames_ = 256;
  bool cooperative_ = false;
  std::shared_ptr<Mixer> mixer_;
  std::shared_ptr<Listener> listener_;
  // After the mixer, so it stops pulling before the mixer goes.
  std::unique_ptr<Output> output_;
};

}  // namespace audio
