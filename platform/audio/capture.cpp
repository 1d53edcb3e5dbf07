/*
 * Builds the headless side of recording: signal sources, a capture device that turns elapsed clock
 * time into a count of frames, and a loader that brings a readable WAV file to 16-bit mono at the
 * capture rate. A headless recording stores no samples; recorded() reads them from frame 0 of the
 * source when asked, so the source fixes their values and the clock only their number. save()
 * works for every device through recorded().
 */
#include "platform/audio/capture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/codec/pcm_converter.h"
#include "platform/codec/wave_file.h"
#include "platform/codec/wave_reader.h"
#include "platform/files/safe_file.h"

namespace audio {
namespace {

class ToneSource final : public CaptureSource {
 public:
  // step_ is the phase advance per frame: at 441 Hz it is 2π·441/22050 = 2π/50, one cycle every 50
  // frames; the amplitude is clamped to 0..1 before scaling to 16-bit full scale.
  ToneSource(double hz, double amplitude)
      : step_(2.0 * M_PI * hz / kCaptureRate), scale_(std::clamp(amplitude, 0.0, 1.0) * 32767.0) {}
  // Each sample is computed from its absolute frame number, so reading in pieces gives the same
  // values as reading at once.
  void read(std::uint64_t first, std::int16_t* out, std::size_t count) const override {
    for (std::size_t i = 0; i < count; ++i)
      out[i] = static_cast<std::int16_t>(
          std::lround(scale_ * std::sin(step_ * static_cast<double>(first + i))));
  }

 private:
  double step_, scale_;
};

class SampleSource final : public CaptureSource {
 public:
  explicit SampleSource(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}
  void read(std::uint64_t first, std::int16_t* out, std::size_t count) const override {
    const std::uint64_t have = samples_.size();
    // Example: 100 samples, first 90 and count 20 give n = 10 copied and 10 zeros; a first at or
    // past the end gives all zeros.
    const std::size_t n = first >= have ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(count, have - first));
    if (n) std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(first), n, out);
    std::fill(out + n, out + count, 0);
  }

 private:
  std::vector<std::int16_t> samples_;
};

class HeadlessCaptureDevice final : public CaptureDevice {
 public:
  HeadlessCaptureDevice(CaptureClock clock, std::shared_ptr<const CaptureSource> source)
      : clock_(std::move(clock)), source_(std::move(source)) {}

  // Starting again moves the start to now and clears any earlier stop by setting the stop point to
  // the full duration.
  bool record(std::uint32_t durationMs) override {
    start_ = clock_();
    duration_ = durationMs;
    stoppedAfter_ = durationMs;
    return true;
  }
  // Taking the minimum keeps the first stop: a later call cannot move the stop point past it.
  void stop() override { stoppedAfter_ = std::min(stoppedAfter_, elapsed()); }
  std::vector<std::int16_t> recorded() override {
    // Example: record(1000) and stop() 400 ms later give 400 * 22050 / 1000 = 8820 frames, capped
    // at ten minutes.
    const std::uint64_t frames =
        std::min(captureFrames(std::min(elapsed(), stoppedAfter_)), kMaxCaptureFrames);
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames), 0);
    if (source_ && frames) source_->read(0, out.data(), out.size());
    return out;
  }

 private:
  // Milliseconds since the recording started, up to its duration.
  std::uint64_t elapsed() const {
    const std::uint64_t now = clock_();
    // A clock reading before the start counts as zero elapsed time.
    return std::min<std::uint64_t>(now > start_ ? now - start_ : 0, duration_);
  }

  CaptureClock clock_;
  std::shared_ptr<const CaptureSource> source_;
  std::uint64_t start_ = 0;
  std::uint64_t duration_ = 0;      // nothing recorded before the first record()
  std::uint64_t stoppedAfter_ = 0;  // ms into the recording where stop() came
};

// Interleaved 8- or 16-bit PCM to mono 16-bit, channels averaged.
bool toMono16(const codec::WaveFormat& format, const std::vector<std::uint8_t>& pcm,
              std::vector<std::int16_t>& out) {
  const unsigned channels = format.channels;
  const unsigned bytes = format.bitsPerSample / 8;
  if (channels < 1 || (format.bitsPerSample != 8 && format.bitsPerSample != 16)) return false;
  // A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames.
  const std::size_t frames = pcm.size() / (channels * bytes);
  out.resize(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    long sum = 0;
    for (unsigned c = 0; c < channels; ++c) {
      const std::uint8_t* p = pcm.data() + (f * channels + c) * bytes;
      // 8-bit samples are unsigned around 128 and become signed 16-bit by subtracting 128 and
      // multiplying by 256; 16-bit samples are read little-endian. The average below truncates
      // toward zero.
      sum += bytes == 1 ? (static_cast<int>(p[0]) - 128) * 256
                        : static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    }
    out[f] = static_cast<std::int16_t>(sum / static_cast<long>(channels));
  }
  return true;
}

// Linear interpolation from rate to the capture rate.
std::vector<std::int16_t> resample(const std::vector<std::int16_t>& in, std::uint32_t rate) {
  if (rate == kCaptureRate || in.empty()) return in;
  // step is how many input frames one output frame covers: 44100 Hz gives 2, so 1000 input frames
  // make 500 output frames, frame i taken from input position 2i.
  const double step = static_cast<double>(rate) / kCaptureRate;
  const auto frames = static_cast<std::size_t>(std::min<double>(
      static_cast<double>(in.size()) / step, static_cast<double>(kMaxCaptureFrames)));
  std::vector<std::int16_t> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double at = static_cast<double>(i) * step;
    const auto j = static_cast<std::size_t>(at);
    const double t = at - static_cast<double>(j);
    // The last input frame has no successor, so it is blended with itself.
    const double a = in[j], b = j + 1 < in.size() ? in[j + 1] : in[j];
    out[i] = static_cast<std::int16_t>(std::lround(a + (b - a) * t));
  }
  return out;
}

}  // namespace

codec::WaveFormat captureFormat() { return codec::WaveFormat::pcm(1, kCaptureRate, 16); }

std::uint64_t captureFrames(std::uint64_t ms) { return ms * kCaptureRate / 1000; }

bool CaptureDevice::save(const std::string& path) {
  const std::vector<std::int16_t> samples = recorded();
  const std::vector<std::uint8_t> file = codec::pcm16WaveFile(samples, 1, kCaptureRate);
  // An empty encoding counts as a failed save.
  return !file.empty() && files::writeFileAtomically(path, file, 0600);
}

std::shared_ptr<const CaptureSource> makeToneSource(double hz, double amplitude) {
  return std::make_shared<ToneSource>(hz, amplitude);
}

std::shared_ptr<const CaptureSource> makeSampleSource(std::vector<std::int16_t> samples) {
  return std::make_shared<SampleSource>(std::move(samples));
}

std::shared_ptr<const CaptureSource> loadCaptureSource(const std::string& path) {
  // A name given on the command line: a link to a WAV file is followed, as --input's is.
  if (!files::givenFileExists(path)) return nullptr;
  codec::WaveReader reader;
  if (reader.open(path) != codec::OpenResult::Ok) return nullptr;
  codec::WaveFormat format = reader.format();
  std::vector<std::uint8_t> data = reader.readAllData();
  // Compressed data is converted to PCM first, and the converted format replaces the file's.
  if (!format.isPcm()) {
    codec::Conversion converted = codec::convertToPcm(format, data);
    if (!converted.ok()) return nullptr;
    format = converted.format;
    data = std::move(converted.pcm);
  }
  std::vector<std::int16_t> mono;
  // A zero rate is rejected here, before resample would divide by a zero step.
  if (format.samplesPerSec == 0 || !toMono16(format, data, mono)) return nullptr;
  return makeSampleSource(resample(mono, format.samplesPerSec));
}

std::unique_ptr<CaptureDevice> makeHeadlessCaptureDevice(
    CaptureClock clock, std::shared_ptr<const CaptureSource> source) {
  if (!clock) return nullptr;
  return std::make_unique<HeadlessCaptureDevice>(std::move(clock), std::move(source));
}

}  // namespace audio
