// The sound examples heard: each one's headless mix against what docs/examples says it plays,
// the way the game's song is checked in its mix. Headless runs are in game time (15 ms a frame
// at SyncRate(60)), so every event has one place in the mix.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/private_folder.h"

namespace {

const std::string kExamples = TA_EXAMPLES_DIR;
const std::string kAssets = TA_ASSETS_DIR;
constexpr int kRate = 22050;
constexpr double kFrameMs = 15;

struct Sound {
  std::vector<double> left, right;  // a mono file has only left
};

Sound ReadSound(const std::string& path) {
  Sound s;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return s;
  }
  EXPECT_EQ(info.samplerate, kRate) << path;
  std::vector<short> frames(static_cast<std::size_t>(info.frames) * info.channels);
  frames.resize(static_cast<std::size_t>(sf_readf_short(file, frames.data(), info.frames)) * info.channels);
  sf_close(file);
  for (std::size_t i = 0; i < frames.size(); i += info.channels) {
    s.left.push_back(frames[i]);
    if (info.channels > 1) s.right.push_back(frames[i + 1]);
  }
  return s;
}

std::size_t At(double ms) { return static_cast<std::size_t>(std::llround(ms * kRate / 1000)); }
double Ms(std::size_t sample) { return sample * 1000.0 / kRate; }

double Energy(const std::vector<double>& v, std::size_t from, std::size_t to) {
  double e = 0;
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) e += v[i] * v[i];
  return e;
}

// Right minus left over both: -1 all left, 0 centred, 1 all right.
double Balance(const Sound& mix, std::size_t from, std::size_t to) {
  const double l = Energy(mix.left, from, to), r = Energy(mix.right, from, to);
  return l + r > 0 ? (r - l) / (r + l) : 0;
}

// Where sounds begin: the first sample heard after at least 10 ms of silence.
std::vector<std::size_t> Onsets(const Sound& mix) {
  std::vector<std::size_t> out;
  std::size_t quiet = At(10);
  for (std::size_t i = 0; i < mix.left.size(); ++i) {
    if (mix.left[i] == 0 && mix.right[i] == 0) {
      ++quiet;
      continue;
    }
    if (quiet >= At(10)) out.push_back(i);
    quiet = 0;
  }
  return out;
}

// Correlation of a stretch of the mix with a sound, the sound shifted to start at `start`.
double Correlation(const std::vector<double>& mix, const std::vector<double>& sound, std::size_t start,
                   std::size_t from, std::size_t to, double* gain = nullptr) {
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t i = from; i < to && i < mix.size() && i - start < sound.size(); ++i) {
    const double x = mix[i], y = sound[i - start];
    xy += x * y;
    xx += x * x;
    yy += y * y;
  }
  if (gain) *gain = yy > 0 ? xy / yy : 0;
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
}

class SoundExamples : public testing::Test {
 protected:
  // Runs example-NAME headless in this test's folder; its mix, and when the game started.
  Sound Play(const std::string& name, int frames, const std::string& options = "") {
    const std::string wav = folder_ / (name + ".wav");
    const std::string command = "cd '" + folder_.path() + "' && TMPDIR='" + folder_.path() + "' '" + kExamples + "/example-" + name +
                                "' --headless --digests --frames " + std::to_string(frames) + " --wav '" + wav +
                                "' " + options + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::array<char, 4096> buffer;
    std::size_t n;
    out_.clear();
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out_.append(buffer.data(), n);
    EXPECT_EQ(pclose(pipe), 0) << command << "\n" << out_;
    const auto at = out_.find("game start ");
    startMs_ = at == std::string::npos ? -1 : std::atol(out_.c_str() + at + 11);
    EXPECT_GE(startMs_, 0) << out_;
    Sound mix = ReadSound(wav);
    EXPECT_EQ(mix.left.size(), mix.right.size()) << "the mix is not stereo";
    return mix;
  }
  // Where the game's frame starts in the mix.
  double FrameMs(int frame) const { return startMs_ + frame * kFrameMs; }

  test::PrivateFolder folder_{"ta_sound_examples"};
  std::string out_;
  long startMs_ = -1;
};

// Six laser shots 20 frames apart, panned from hard left to hard right; from frame 120 the crash
// loops and circles the listener once in 120 frames: in front, to the right, behind, to the left.
TEST_F(SoundExamples, Sound3dSweepsTheLaserAndCirclesTheCrash) {
  const Sound mix = Play("sound_3d", 240);
  const Sound laser = ReadSound(kAssets + "/lazer.wav"), crash = ReadSound(kAssets + "/Crash.wav");
  ASSERT_FALSE(laser.left.empty());
  ASSERT_FALSE(crash.left.empty());
  ASSERT_GT(Ms(mix.left.size()), FrameMs(239));
  const std::vector<std::size_t> onsets = Onsets(mix);
  ASSERT_GE(onsets.size(), 7u);

  std::vector<double> rightShare;
  for (int shot = 0; shot < 6; ++shot) {
    SCOPED_TRACE(testing::Message() << "shot " << shot);
    const std::size_t on = onsets[shot];
    EXPECT_NEAR(Ms(on), FrameMs(20 * shot), kFrameMs);
    const std::size_t end = on + laser.left.size();
    const double l = Energy(mix.left, on, end), r = Energy(mix.right, on, end);
    rightShare.push_back(r / (l + r));
    // It is the laser, whole, on the louder side (the first sample of the file is 0).
    EXPECT_GT(Correlation(l > r ? mix.left : mix.right, laser.left, on - 1, on, end), 0.999);
    if (shot < 5) {  // and silence until the next
      EXPECT_EQ(Energy(mix.left, end, onsets[shot + 1]) + Energy(mix.right, end, onsets[shot + 1]), 0);
    }
  }
  EXPECT_LT(rightShare[0], 1e-3) << "the first shot is not hard left";
  EXPECT_NEAR(rightShare[3], 0.5, 0.01) << "pan 0 is not centred";
  EXPECT_GT(rightShare[5], 1 - 1e-3) << "the last shot is not hard right";
  for (int shot = 1; shot < 6; ++shot)
    EXPECT_GT(rightShare[shot], rightShare[shot - 1]) << "shot " << shot << " is not further right";

  // The crash from frame 120, looping: it begins again each time the file ends.
  const std::size_t crashOn = onsets[6];
  EXPECT_NEAR(Ms(crashOn), FrameMs(120), kFrameMs);
  for (std::size_t loop = 1; 6 + loop < onsets.size(); ++loop)
    EXPECT_EQ(onsets[6 + loop], crashOn + loop * crash.left.size()) << "loop " << loop;
  EXPECT_GE(onsets.size(), 9u) << "the crash does not loop";
  for (std::size_t at = crashOn; at + At(50) < mix.left.size(); at += At(50))
    EXPECT_GT(Energy(mix.left, at, at + At(50)) + Energy(mix.right, at, at + At(50)), 0)
        << "silence at " << Ms(at) << " ms";

  // Around the listener, 3 degrees a frame from straight ahead: which side is louder.
  auto around = [&](double degrees, double spread) {
    const double centre = Ms(crashOn) + degrees / 3 * kFrameMs;
    return Balance(mix, At(centre - spread / 3 * kFrameMs), At(centre + spread / 3 * kFrameMs));
  };
  EXPECT_LT(std::abs(around(0, 15)), 0.25) << "not in front at first";
  EXPECT_GT(around(90, 45), 0.5) << "not on the right a quarter turn on";
  EXPECT_LT(std::abs(around(180, 15)), 0.25) << "not behind half a turn on";
  EXPECT_LT(around(270, 45), -0.5) << "not on the left three quarters on";
}

// The song from its start; its volume set each frame to 100 - f and back up to 99 over each 120
// frames (f = frame mod 120), heard as (volume - 100) / 4 dB; paused from frame 150 to 180, and
// then on from where it stopped.
TEST_F(SoundExamples, MusicFadesPausesAndResumesTheSong) {
  const Sound mix = Play("music", 200);
  const Sound song = ReadSound(kAssets + "/song.mp3");
  ASSERT_FALSE(song.left.empty());
  ASSERT_GT(Ms(mix.left.size()), FrameMs(199));

  // The song's start: within 100 ms of the game's, where the first 100 ms of the mix match it.
  std::size_t start = 0;
  double best = -1;
  for (std::size_t s = At(FrameMs(0) - 100); s < At(FrameMs(0) + 100); ++s) {
    const double c = Correlation(mix.left, song.left, s, s + At(20), s + At(120));
    if (c > best) best = c, start = s;
  }
  EXPECT_GT(best, 0.99) << "the song's start is not in the mix";

  auto expectedGain = [](int frame) {
    const int fade = frame % 120;
    const int volume = fade < 60 ? 100 - fade : 40 + fade - 60;
    return std::pow(10.0, (volume - 100) * 25 / 2000.0);
  };
  // Frame by frame, away from the frames whose volume or state changes at their edges.
  auto heard = [&](int frame, std::size_t songStart, double* gain) {
    return Correlation(mix.left, song.left, songStart, At(FrameMs(frame) + 2), At(FrameMs(frame + 1) - 2), gain);
  };
  for (int frame = 0; frame < 149; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    double gain = 0;
    EXPECT_GT(heard(frame, start, &gain), 0.99);
    EXPECT_NEAR(gain / expectedGain(frame), 1, 0.05);
  }
  // Silent in the frames between, a frame's leeway at each edge.
  EXPECT_EQ(Energy(mix.left, At(FrameMs(151)), At(FrameMs(179))) +
                Energy(mix.right, At(FrameMs(151)), At(FrameMs(179))), 0)
      << "the pause is not silent";

  // After the pause the song goes on from where it stopped: 30 frames later in the mix.
  std::size_t resumed = 0;
  best = -1;
  for (std::size_t s = start + At(30 * kFrameMs) - At(30); s < start + At(30 * kFrameMs) + At(30); ++s) {
    const double c = Correlation(mix.left, song.left, s, At(FrameMs(182)), At(FrameMs(190)));
    if (c > best) best = c, resumed = s;
  }
  EXPECT_GT(best, 0.99) << "the song does not go on after the pause";
  EXPECT_NEAR(Ms(resumed - start), 30 * kFrameMs, kFrameMs);
  for (int frame = 182; frame < 199; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    double gain = 0;
    EXPECT_GT(heard(frame, resumed, &gain), 0.99);
    EXPECT_NEAR(gain / expectedGain(frame), 1, 0.05);
  }
}

// Two seconds recorded from the input (headless: lazer.wav from its start), saved and played
// back once: silence, then at 2.30 s the laser sample for sample, then silence to the end. The
// saved file holds the same samples, then silence to two seconds.
TEST_F(SoundExamples, SoundRecordingPlaysBackWhatWasRecorded) {
  const Sound mix = Play("sound_recording", 240, "--capture '" + kAssets + "/lazer.wav'");
  const Sound laser = ReadSound(kAssets + "/lazer.wav");
  ASSERT_FALSE(laser.left.empty());
  ASSERT_GT(Ms(mix.left.size()), FrameMs(239));

  const std::vector<std::size_t> onsets = Onsets(mix);
  ASSERT_EQ(onsets.size(), 1u) << "not one sound";
  // The laser's first sample is 0: it starts one sample before it is heard.
  const std::size_t start = onsets[0] - 1;
  EXPECT_NEAR(Ms(start), 2300, kFrameMs);
  ASSERT_LE(start + laser.left.size(), mix.left.size());
  int differences = 0;
  for (std::size_t i = 0; i < mix.left.size(); ++i) {
    const bool playing = i >= start && i < start + laser.left.size();
    const double want = playing ? laser.left[i - start] : 0;
    differences += mix.left[i] != want || mix.right[i] != want;
  }
  EXPECT_EQ(differences, 0) << "the mix is not silence, the laser and silence";

  const auto at = out_.find("saved as " + folder_.path() + "/recording-");
  ASSERT_NE(at, std::string::npos) << "not saved in TMPDIR:\n" << out_;
  const std::string path = out_.substr(at + 9, out_.find('\n', at) - at - 9);
  const Sound saved = ReadSound(path);
  ASSERT_EQ(saved.left.size(), static_cast<std::size_t>(2 * kRate));
  EXPECT_TRUE(saved.right.empty());
  std::vector<double> want(saved.left.size(), 0);
  std::copy(laser.left.begin(), laser.left.end(), want.begin());
  EXPECT_EQ(saved.left, want);
}

}  // namespace
