// Recording: a capture device records from a sound input for a given time in the background,
// stopping by itself, and saves what it recorded as a WAV file. On a desktop the input is the
// default SDL recording device; headless, a scripted source heard on the virtual clock.
//
// Every recording is 22050 Hz, 16-bit, mono: the rate the output mixes at, so a recording
// plays back without resampling; one channel, as a microphone gives; 16 bits, since 8 would add
// audible noise. A second costs 44,100 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/wave_format.h"

namespace audio {

constexpr std::uint32_t kCaptureRate = 22050;
// The longest recording kept, in frames: ten minutes (26 MB), far past any clip a game plays
// back, yet saved and loaded again in a fraction of a second. What one sound buffer can hold
// (101 minutes) took 5 s to save and load and left 268 MB files behind.
constexpr std::uint64_t kMaxCaptureFrames = std::uint64_t{kCaptureRate} * 600;

codec::WaveFormat captureFormat();

// Frames a recording of ms milliseconds holds: ms * 22050 / 1000, rounded down.
std::uint64_t captureFrames(std::uint64_t ms);

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // Starts a new recording, dropping what the last one recorded; it stops by itself after
  // durationMs. False when the input cannot start.
  virtual bool record(std::uint32_t durationMs) = 0;
  // Stops early; what was recorded so far stays.
  virtual void stop() = 0;
  // The samples recorded so far.
  virtual std::vector<std::int16_t> recorded() = 0;
  // Writes the recording as a PCM WAV file, replacing path whole or not at all (a link or any
  // other file that is not a regular one is left alone and the save fails).
  bool save(const std::string& path);
};

// The signal a headless capture device hears. Frame i of every recording is frame i of the
// source, whenever the recording starts.
class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // Frames [first, first + count) of the signal.
  virtual void read(std::uint64_t first, std::int16_t* out, std::size_t count) const = 0;
};

// A sine of the given frequency, amplitude 0..1 of full scale, starting at phase 0.
std::shared_ptr<const CaptureSource> makeToneSource(double hz, double amplitude);
// The samples, then silence.
std::shared_ptr<const CaptureSource> makeSampleSource(std::vector<std::int16_t> samples);
// A WAV file (PCM or compressed) mixed down to mono and resampled to the capture rate, then
// silence; null when the file cannot be read.
std::shared_ptr<const CaptureSource> loadCaptureSource(const std::string& path);

// Milliseconds of the clock the headless device records on.
using CaptureClock = std::function<std::uint64_t()>;

// A recording that starts at t holds captureFrames(min(now, stop time, t + duration) - t) of
// the source's frames: exactly N ms of samples for N ms of the clock. A null source is silence.
std::unique_ptr<CaptureDevice> makeHeadlessCaptureDevice(
    CaptureClock clock, std::shared_ptr<const CaptureSource> source = nullptr);

// The default recording device through SDL; null when there is none or it cannot open.
std::unique_ptr<CaptureDevice> makeSdlCaptureDevice();

// Opens a capture device each time it is called; an empty factory or a null device stands for
// a machine that cannot record.
using CaptureDeviceFactory = std::function<std::unique_ptr<CaptureDevice>()>;

}  // namespace audio
