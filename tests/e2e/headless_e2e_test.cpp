// The whole game on the headless backend, driven by scripted keys through the runner program:
// game state and frame digests against committed references, repeatability, and the shot's
// sound in the mix at the frame it was fired.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/imagefile/image_file.h"
#include "tests/private_folder.h"

namespace {

const std::string kRunner = TA_HEADLESS_RUNNER;
const std::string kAssets = TA_ASSETS_DIR;
const std::string kHere = TA_E2E_DIR;

// Runs the runner in a folder (the media folder unless given) and returns what it printed.
std::string RunGame(const std::string& args, const std::string& folder = kAssets,
                    const std::string& env = "") {
  const std::string command =
      "cd '" + folder + "' && " + env + " '" + kRunner + "' --digests " + args + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<std::int16_t> ReadWavSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples;
  if (bytes.size() < 44) return samples;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return samples;
}

// Each test writes its keys, mixes and frames in a folder of its own.
class HeadlessGame : public testing::Test {
 protected:
  std::string Temp(const std::string& name) const { return folder_ / name; }

 private:
  test::PrivateFolder folder_{"ta_e2e"};
};

long GameStartMs(const std::string& output) {
  const auto at = output.find("game start ");
  return at == std::string::npos ? -1 : std::atol(output.c_str() + at + 11);
}

// The demo: circle and fire (two kills, rams taken), restart with Control, drive, Escape. The
// repeat runs from a folder without media: the runner finds them all the same. The first run
// draws in two bands on two threads, the repeat on one thread: the same pictures.
TEST_F(HeadlessGame, DemoRunMatchesTheReferenceAndRepeatsExactlyFromAnyFolder) {
  const std::string args = "--frames 1000 --seed 1 --input '" + kHere + "/demo_keys.txt'";
  const std::string out = RunGame(args, kAssets, "TREAD_RENDER_THREADS=2");
  const std::vector<std::string> lines = Lines(out);
  std::ifstream expectedFile(kHere + "/demo_expected.txt");
  std::stringstream expectedText;
  expectedText << expectedFile.rdbuf();
  const std::vector<std::string> expected = Lines(expectedText.str());
  ASSERT_FALSE(expected.empty());
  for (const std::string& want : expected)
    EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << "missing: " << want;
  const std::string elsewhere = Temp("elsewhere");
  std::system(("mkdir -p '" + elsewhere + "'").c_str());
  EXPECT_EQ(RunGame(args, elsewhere, "TREAD_RENDER_THREADS=1"), out);
}

TEST_F(HeadlessGame, ShotSoundStartsAtTheFrameItWasFired) {
  constexpr int kFireFrame = 30;
  const std::string quiet = Temp("quiet.txt"), fire = Temp("fire.txt");
  WriteFile(quiet, "0\n");
  WriteFile(fire, "0\n" + std::to_string(kFireFrame) + " Space\n");
  const std::string quietWav = Temp("quiet.wav"), fireWav = Temp("fire.wav");
  RunGame("--frames 60 --input '" + quiet + "' --wav '" + quietWav + "'");
  const std::string out = RunGame("--frames 60 --input '" + fire + "' --wav '" + fireWav + "'");
  const long start = GameStartMs(out);
  ASSERT_GE(start, 0);

  const std::vector<std::int16_t> a = ReadWavSamples(quietWav), b = ReadWavSamples(fireWav);
  ASSERT_GT(a.size(), 22050u);
  ASSERT_EQ(a.size(), b.size());

  std::size_t first = a.size();
  double energy = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<double>(b[i]) - a[i];
    if (d != 0 && first == a.size()) first = i;
    energy += d * d;
  }
  ASSERT_LT(first, a.size()) << "firing made no sound";
  const double firstMs = static_cast<double>(first / 2) * 1000.0 / 22050.0;
  // Each pass of the game takes 15 ms of game time at SyncRate(60).
  EXPECT_GE(firstMs, static_cast<double>(start + (kFireFrame - 1) * 15));
  EXPECT_LE(firstMs, static_cast<double>(start + (kFireFrame + 2) * 15));
  EXPECT_GT(energy / static_cast<double>(a.size() - first), 1e4) << "the difference is not a zap";
}

// The song itself, not just any sound, is in the mix in every half second while the player is
// alive: each window of the mix's left channel correlates with the decoded song at one lag
// (about 1 where the song plays alone, 0.3 under a crash, near 0 at a wrong lag or in silence).
TEST_F(HeadlessGame, SongPlaysThroughoutTheMix) {
  const std::string keys = Temp("idle.txt"), wav = Temp("idle.wav");
  WriteFile(keys, "0\n");
  const std::string out = RunGame("--frames 400 --input '" + keys + "' --wav '" + wav + "'");
  const long start = GameStartMs(out);
  ASSERT_GE(start, 0);
  ASSERT_EQ(out.find("health=-"), std::string::npos) << "the player died: " << out;

  SF_INFO info{};
  SNDFILE* file = sf_open((kAssets + "/song.mp3").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(info.samplerate, 22050);  // the mix's rate: the song's samples are copied, not resampled
  std::vector<short> songFrames(static_cast<std::size_t>(info.frames) * info.channels);
  songFrames.resize(static_cast<std::size_t>(sf_readf_short(file, songFrames.data(), info.frames)) *
                    info.channels);
  sf_close(file);
  std::vector<double> song, mix;
  for (std::size_t i = 0; i < songFrames.size(); i += info.channels) song.push_back(songFrames[i]);
  const std::vector<std::int16_t> stereo = ReadWavSamples(wav);
  for (std::size_t i = 0; i < stereo.size(); i += 2) mix.push_back(stereo[i]);

  constexpr std::size_t kWindow = 11025;  // half a second
  auto correlation = [&](std::size_t at, std::size_t lag) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = 0; i < kWindow; ++i) {
      const double x = mix[at + i], y = song[at + i - lag];
      xy += x * y;
      xx += x * x;
      yy += y * y;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
  };
  // The lag is where the song starts in the mix: within 100 ms of the game's start.
  const std::size_t startFrame = static_cast<std::size_t>(start) * 22050 / 1000;
  const std::size_t first = startFrame + kWindow;
  ASSERT_LT(first + kWindow, mix.size());
  std::size_t lag = 0;
  double best = -1;
  for (std::size_t l = startFrame - 2205; l < startFrame + 2205; ++l) {
    const double c = correlation(first, l);
    if (c > best) best = c, lag = l;
  }
  EXPECT_GT(best, 0.9) << "the song's start is not in the mix";
  for (std::size_t at = first; at + kWindow <= mix.size() && at + kWindow - lag <= song.size();
       at += kWindow)
    EXPECT_GT(correlation(at, lag), 0.25) << "no song at " << at * 1000 / 22050 << " ms";
}

// The walls show one even 1 px line on every side and leave the heads-up text beside the top
// and left walls uncovered.
TEST_F(HeadlessGame, WallsAreThinLinesThatLeaveTheHeadsUpTextReadable) {
  const std::string folder = Temp("walls");
  RunGame("--frames 3 --png-every 2 --out '" + folder + "'");
  imagefile::LoadedImage shot, across, down;
  ASSERT_EQ(imagefile::loadImage(folder + "/frame-000002.png", {}, shot), imagefile::Status::Ok);
  ASSERT_EQ(imagefile::loadImage(kAssets + "/topbottom.bmp", {}, across), imagefile::Status::Ok);
  ASSERT_EQ(imagefile::loadImage(kAssets + "/walls.bmp", {}, down), imagefile::Status::Ok);
  const imagefile::ArgbImage& f = shot.levels[0];
  const imagefile::ArgbImage& h = across.levels[0];
  const imagefile::ArgbImage& v = down.levels[0];
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  auto rgb = [](std::uint32_t c) { return c & 0xFFFFFFu; };
  // The game places the walls at y = -3 and 479, x = -3 and 639. Tanks may stand over a wall,
  // so most, not all, of each edge line is the wall picture's line.
  int top = 0, bottom = 0, left = 0, right = 0;
  for (int x = 1; x < 639; ++x) {
    top += rgb(f.at(x, 0)) == rgb(h.at(x, 3));
    bottom += rgb(f.at(x, 479)) == rgb(h.at(x, 0));
  }
  for (int y = 1; y < 479; ++y) {
    left += rgb(f.at(0, y)) == rgb(v.at(3, y));
    right += rgb(f.at(639, y)) == rgb(v.at(0, y));
  }
  EXPECT_GT(top, 638 * 8 / 10);
  EXPECT_GT(bottom, 638 * 8 / 10);
  EXPECT_GT(left, 478 * 8 / 10);
  EXPECT_GT(right, 478 * 8 / 10);
  // "Press Space to Shoot" at (3, 1) and "Health:" at (320, 1): their top rows and the first
  // letter's left column are on screen.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const std::uint32_t c = f.at(x, y);
        n += ((c >> 16) & 0xFF) > 160 && ((c >> 8) & 0xFF) > 160 && (c & 0xFF) > 160;
      }
    return n;
  };
  EXPECT_GT(inked(3, 1, 160, 4), 10) << "the hint's top rows are covered";
  EXPECT_GT(inked(320, 1, 380, 4), 5) << "the health label's top rows are covered";
  EXPECT_GT(inked(3, 1, 4, 14), 3) << "the hint's first letter is cut";
}

// A recording carries the seed its game ran with; the runner takes it unless --seed is given.
TEST_F(HeadlessGame, ScriptSeedLineSeedsTheRunLikeSeedArgument) {
  const std::string withSeed = Temp("seeded.txt"), without = Temp("unseeded.txt");
  WriteFile(withSeed, "seed 77\n0 Up\n");
  WriteFile(without, "0 Up\n");
  const std::string fromScript = RunGame("--frames 40 --input '" + withSeed + "'");
  EXPECT_EQ(fromScript, RunGame("--frames 40 --seed 77 --input '" + without + "'"));
  EXPECT_NE(fromScript, RunGame("--frames 40 --input '" + without + "'"));  // seed 1
  EXPECT_NE(fromScript, RunGame("--frames 40 --seed 5 --input '" + withSeed + "'"));
}

// Record and replay share one format: a scripted run's recording replays frame for frame, ends
// with the state the run printed, and the run is the one it would have been unrecorded.
TEST_F(HeadlessGame, ARecordingOfAScriptedRunReplaysFrameForFrame) {
  const std::string recording = Temp("recorded.txt");
  const std::string played =
      RunGame("--frames 400 --seed 9 --input '" + kHere + "/demo_keys.txt' --record '" + recording + "'");
  std::ifstream file(recording);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("seed 9\n"), std::string::npos) << text.str();
  const std::vector<std::string> lines = Lines(played);
  ASSERT_FALSE(lines.empty());
  ASSERT_EQ(lines.back().rfind("state ", 0), 0u);
  EXPECT_NE(text.str().find("# end: " + lines.back() + "\n"), std::string::npos) << text.str();
  EXPECT_EQ(RunGame("--frames 400 --input '" + recording + "'"), played);
  // Recording changes nothing the game sees.
  EXPECT_EQ(RunGame("--frames 400 --seed 9 --input '" + kHere + "/demo_keys.txt'"), played);
}

// The game knows its files: a folder without them is named with what it lacks, and no game runs.
TEST_F(HeadlessGame, AMediaFolderWithoutTheGamesFilesIsRefused) {
  const std::string empty = Temp("no_media");
  std::system(("mkdir -p '" + empty + "'").c_str());
  const std::string command = "cd '" + empty + "' && '" + kRunner + "' --frames 50 --media '" +
                              empty + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buffer{};
  const std::string out(buffer.data(), std::fread(buffer.data(), 1, buffer.size() - 1, pipe));
  EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 1);
  EXPECT_EQ(out, "tread-arena-headless: the media folder " + empty +
                     " lacks topbottom.bmp, walls.bmp, tank.bmp, shot.bmp, enemy.bmp, "
                     "enemy3.bmp, lazer.wav, Crash.wav, song.mp3; give --media DIR with the "
                     "game's media\n");
}

// Broken media are load errors, not crashes: the game runs on without those pictures and sounds.
TEST_F(HeadlessGame, RunsWithCorruptMediaFiles) {
  const std::string folder = Temp("corrupt_media");
  std::system(("mkdir -p '" + folder + "' && cp '" + kAssets +
               "'/* '" + folder + "'").c_str());
  auto cut = [&](const char* name, std::size_t keep) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    bytes.resize(std::min(bytes.size(), keep));
    std::ofstream(folder + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  };
  cut("tank.bmp", 60);    // header promises pixels that are not there
  cut("lazer.wav", 50);   // RIFF header and part of its format chunk
  cut("song.mp3", 3000);  // a few frames, then nothing
  WriteFile(folder + "/enemy.bmp", std::string(5000, '\x7f'));
  WriteFile(folder + "/Crash.wav", "RIFF\xff\xff\xff\x7fWAVEfmt ");
  const std::string keys = Temp("corrupt_keys.txt");
  WriteFile(keys, "0 Up Space\n30 Left\n60 Space\n");
  const std::string out = RunGame("--frames 120 --media '" + folder + "' --input '" + keys +
                                  "' --wav '" + Temp("corrupt.wav") + "'");
  EXPECT_NE(out.find("state frames=120 "), std::string::npos) << out.substr(out.size() > 400 ? out.size() - 400 : 0);
}

}  // namespace
