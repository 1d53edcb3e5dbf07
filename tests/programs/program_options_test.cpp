// Both programs' option handling, run as processes: exit code and the first line said.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string kGame = TA_GAME;
const std::string kRunner = TA_RUNNER;

struct Result {
  int code = -1;
  std::string out;  // stdout and stderr together
};

Result Shell(const std::string& command) {
  Result r;
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST(ProgramOptions, ArgumentListsGiveTheirExitCodeAndFirstLine) {
  const std::string temp = testing::TempDir() + "ta_options";
  fs::remove_all(temp);
  fs::create_directories(temp);
  const struct {
    std::string command;
    int code;
    std::string firstLine;  // the start of it
  } cases[] = {
      {kGame + " --help", 0, "usage: tread-arena [options]"},
      {kRunner + " --help", 0, "usage: tread-arena-headless [options]"},
      {kGame + " --bogus", 2, "tread-arena: unknown option --bogus"},
      {kRunner + " --frames 5 -x", 2, "tread-arena-headless: unknown option -x"},
      {kRunner + " --frames", 2, "tread-arena-headless: missing value for --frames"},
      {kRunner + " --frames ten", 2, "tread-arena-headless: bad value for --frames: ten"},
      {kRunner + " --frames 0", 2, "tread-arena-headless: bad value for --frames: 0"},
      {kRunner + " --seed 1 --seed 2 --frames 1", 2, "tread-arena-headless: --seed given twice"},
      {kRunner, 2, "tread-arena-headless: --frames is required on the headless backend"},
      {kRunner + " --frames 2 --png-every 1", 2, "tread-arena-headless: --png-every needs --out"},
      {kGame + " --wav x.wav", 2, "tread-arena: --wav needs the headless backend (--headless)"},
      {kGame + " --input keys.txt", 2, "tread-arena: --input needs the headless backend"},
      {kRunner + " --frames 2 --backend vulkan", 2,
       "tread-arena-headless: unknown backend \"vulkan\" (known: sdl, headless)"},
      {"TREAD_BACKEND=bogus " + kRunner + " --frames 2", 2,
       "tread-arena-headless: unknown TREAD_BACKEND \"bogus\" (known: sdl, headless)"},
      {kRunner + " --frames 2 --input " + temp + "/none.txt", 2,
       "tread-arena-headless: cannot read " + temp + "/none.txt"},
      {kRunner + " --frames 2 --media " + temp + "/none", 2,
       "tread-arena-headless: no media folder " + temp + "/none"},
      {kRunner + " --frames 2 --wav " + temp + "/none/mix.wav", 2,
       "tread-arena-headless: cannot write " + temp + "/none/mix.wav"},
      // The variable and --headless put the desktop game on the headless backend.
      {"TREAD_BACKEND=headless " + kGame + " --frames 2 --digests", 0, "start-up 1 "},
      {kGame + " --headless --frames 2 --digests", 0, "start-up 1 "},
      // The game's own output only, unless digests are asked for.
      {kGame + " --headless --frames 2", 0, "state frames=2 "},
      {"TREAD_BACKEND=sdl " + kRunner + " --frames 2 --wav x.wav", 2,
       "tread-arena-headless: --wav needs the headless backend"},
      {kGame + " --capture x.wav", 2, "tread-arena: --capture needs the headless backend"},
      {kRunner + " --frames 2 --capture " + temp + "/none.wav", 2,
       "tread-arena-headless: cannot read " + temp + "/none.wav as a WAV file"},
      {kRunner + " --frames 2 --capture " + temp, 2,
       "tread-arena-headless: cannot read " + temp + " as a WAV file"},
  };
  for (const auto& c : cases) {
    const Result r = Shell("cd '" + temp + "' && " + c.command);
    EXPECT_EQ(r.code, c.code) << c.command << "\n" << r.out;
    EXPECT_EQ(FirstLine(r.out).rfind(c.firstLine, 0), 0u) << c.command << "\n" << r.out;
  }
  EXPECT_FALSE(fs::exists(temp + "/none")) << "a failed run made folders";
  fs::remove_all(temp);
}

TEST(ProgramOptions, HelpNamesEveryOption) {
  for (const std::string& program : {kGame, kRunner}) {
    const Result r = Shell(program + " --help");
    for (const char* option : {"--headless", "--backend", "--frames", "--input", "--record",
                               "--seed", "--png-every", "--out", "--wav", "--capture", "--media",
                               "--timing", "--digests", "--help"})
      EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos)
          << program << " --help does not mention " << option;
  }
}

// The folder for frames is made before the run, and the WAV path is checked before it.
TEST(ProgramOptions, OutputFolderIsMadeAndFramesLandInIt) {
  const std::string out = testing::TempDir() + "ta_options_out/a/b";
  fs::remove_all(testing::TempDir() + "ta_options_out");
  const Result r = Shell(kRunner + " --frames 3 --png-every 3 --out '" + out + "'");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(fs::is_regular_file(out + "/frame-000003.png")) << r.out;
  fs::remove_all(testing::TempDir() + "ta_options_out");
}

}  // namespace
