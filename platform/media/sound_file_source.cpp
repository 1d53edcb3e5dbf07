#include "platform/media/sound_file_source.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

#include "platform/files/safe_file.h"
#include "platform/quiet_stderr.h"

namespace media {
namespace {

constexpr int kMaxChannels = 64;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
constexpr std::size_t kProbeFrames = 1024;

// Float files may hold anything; the mixer gets finite samples within full scale.
inline float Sanitize(float s) {
  if (s >= -1.0f && s <= 1.0f) return s;
  if (s > 1.0f) return 1.0f;
  if (s < -1.0f) return -1.0f;
  return 0.0f;  // NaN
}

class SoundFileSource final : public SampleSource {
 public:
  SoundFileSource(SNDFILE* file, int fd, const SF_INFO& info)
      : file_(file),
        fd_(fd),
        fileChannels_(static_cast<std::uint32_t>(info.channels)),
        rate_(static_cast<std::uint32_t>(info.samplerate)),
        frames_(info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0),
        seekable_(info.seekable != 0) {}
  ~SoundFileSource() override {
    sf_close(file_);
    ::close(fd_);
  }

  // Decodes the first frames now, so a file that cannot yield audio is refused at open and the
  // first samples are ready at once.
  bool Probe() {
    probe_.resize(kProbeFrames * channels());
    const std::size_t got = Decode(probe_.data(), kProbeFrames);
    probe_.resize(got * channels());
    probeOffset_ = 0;
    return got > 0;
  }

  std::uint32_t channels() const override { return fileChannels_ >= 2 ? 2 : 1; }
  std::uint32_t sampleRate() const override { return rate_; }
  std::uint64_t frames() const override { return frames_; }

  std::size_t read(float* out, std::size_t count) override {
    const std::uint32_t ch = channels();
    std::size_t done = 0;
    if (probeOffset_ < probe_.size()) {
      const std::size_t avail = (probe_.size() - probeOffset_) / ch;
      done = std::min(avail, count);
      std::copy_n(probe_.data() + probeOffset_, done * ch, out);
      probeOffset_ += done * ch;
      if (probeOffset_ >= probe_.size()) {
        probe_.clear();
        probe_.shrink_to_fit();
        probeOffset_ = 0;
      }
    }
    if (done < count) done += Decode(out + done * ch, count - done);
    return done;
  }

  bool seek(std::uint64_t frame) override {
    if (!seekable_) return false;
    if (frames_ > 0 && frame > frames_) frame = frames_;
    if (sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) < 0) return false;
    probe_.clear();
    probeOffset_ = 0;
    failed_ = false;
    return true;
  }

 private:
  // Reads and folds the file's channels into one or two.
  std::size_t Decode(float* out, std::size_t count) {
    if (failed_ || count == 0) return 0;
    // Only on the thread that opened the file (the game's): a worker's decoding must not hide
    // what the game writes meanwhile.
    std::optional<platform::QuietStderr> quiet;
    if (std::this_thread::get_id() == opener_) quiet.emplace();
    if (fileChannels_ <= 2) {
      const sf_count_t got = sf_readf_float(file_, out, static_cast<sf_count_t>(count));
      if (got <= 0) {
        failed_ = got < 0;
        return 0;
      }
      for (std::size_t i = 0; i < static_cast<std::size_t>(got) * fileChannels_; ++i)
        out[i] = Sanitize(out[i]);
      return static_cast<std::size_t>(got);
    }
    // More than two channels: even channels go left, odd ones right, averaged.
    std::size_t done = 0;
    scratch_.resize(std::min<std::size_t>(count, 1024) * fileChannels_);
    const std::size_t block = scratch_.size() / fileChannels_;
    const float leftShare = 1.0f / static_cast<float>((fileChannels_ + 1) / 2);
    const float rightShare = 1.0f / static_cast<float>(fileChannels_ / 2);
    while (done < count) {
      const sf_count_t want = static_cast<sf_count_t>(std::min(block, count - done));
      const sf_count_t got = sf_readf_float(file_, scratch_.data(), want);
      if (got <= 0) break;
      for (sf_count_t f = 0; f < got; ++f) {
        float left = 0.0f, right = 0.0f;
        const float* in = &scratch_[static_cast<std::size_t>(f) * fileChannels_];
        for (std::uint32_t c = 0; c < fileChannels_; ++c) (c % 2 ? right : left) += Sanitize(in[c]);
        out[(done + static_cast<std::size_t>(f)) * 2] = left * leftShare;
        out[(done + static_cast<std::size_t>(f)) * 2 + 1] = right * rightShare;
      }
      done += static_cast<std::size_t>(got);
      if (got < want) break;
    }
    return done;
  }

  SNDFILE* file_;
  std::thread::id opener_ = std::this_thread::get_id();
  int fd_;
  std::uint32_t fileChannels_;
  std::uint32_t rate_;
  std::uint64_t frames_;
  bool seekable_;
  bool failed_ = false;
  std::vector<float> probe_;
  std::size_t probeOffset_ = 0;
  std::vector<float> scratch_;
};

}  // namespace

std::unique_ptr<SampleSource> openSoundFile(const std::string& path, std::string* why) {
  auto fail = [&](const char* reason) -> std::unique_ptr<SampleSource> {
    if (why) *why = reason;
    return nullptr;
  };
  const int fd = files::openGivenFile(path);
  if (fd < 0) return fail("no regular file of that name");
  SF_INFO info{};
  // The decoders warn on standard error about damaged files; the load error says it for us.
  platform::QuietStderr quiet;
  // The descriptor stays ours: libsndfile's handling of it on a failed open differs by version.
  SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_FALSE);
  if (!file) {
    ::close(fd);
    return fail("not a sound file libsndfile can decode");
  }
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kMinRate ||
      info.samplerate > kMaxRate) {
    sf_close(file);
    ::close(fd);
    return fail("unsupported channel count or sample rate");
  }
  auto source = std::make_unique<SoundFileSource>(file, fd, info);
  if (!source->Probe()) return fail("no audio could be decoded");
  return source;
}

}  // namespace media
