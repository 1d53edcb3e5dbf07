// Both programs' option handling, run as processes: exit code and the first line said.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/private_folder.h"

namespace fs = std::filesystem;

namespace {

// TA_GAME and TA_RUNNER must be defined when this file is compiled; each test puts one of them at
// the start of a shell line, ahead of the options.
const std::string kGame = TA_GAME;
const std::string kRunner = TA_RUNNER;

// The code stays -1 when popen fails or the process ends without a normal exit, for instance when
// a signal kills it, so no expected exit code can match by accident.
struct Result {
  int code = -1;
  std::string out, err;  // read apart: merged, their order would depend on buffering
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command in a folder; standard error goes to a file there.
Result Shell(const std::string& command, const test::PrivateFolder& folder) {
  // The command runs inside the folder, so a relative output such as x.wav would land there and be
  // caught by the leftover-file check.
  Result r;
  const std::string errFile = folder / "stderr.txt";
  const std::string line = "cd '" + folder.path() + "' && " + command + " 2>'" + errFile + "'";
  std::FILE* pipe = popen(line.c_str(), "r");
  if (!pipe) return r;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
  // pclose gives the wait status, not the exit code; WEXITSTATUS is only meaningful after
  // WIFEXITED.
  const int status = pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The stderr file is read and then removed, so it never counts as a file the program left
  // behind.
  r.err = ReadFile(errFile);
  fs::remove(errFile);
  return r;
}

// With no newline, find gives npos and substr keeps the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Help and a run speak on standard output; a refused command line says why on standard error,
// prints nothing on standard output and leaves no file behind.
TEST(ProgramOptions, ArgumentListsGiveTheirExitCodeAndFirstLine) {
  // All cases share this one folder, so each case must leave it empty for the cases after it.
  const test::PrivateFolder folder("ta_options");
  const std::string& temp = folder.path();
  enum Stream { kOut, kErr };
  // Each case gives the exit code, the stream that must speak, and a prefix that stream's first
  // line must start with.
  const struct {
    std::string command;
    int code;
    Stream stream;
    std::string firstLine;  // the start of it
  } cases[] = {
      {kGame + " --help", 0, kOut, "usage: tread-arena [options]"},
      {kRunner + " --help", 0, kOut, "usage: tread-arena-headless [options]"},
      {kGame + " --bogus", 2, kErr, "tread-arena: unknown option --bogus"},
      {kRunner + " --frames 5 -x", 2, kErr, "tread-arena-headless: unknown option -x"},
      {kRunner + " --frames", 2, kErr, "tread-arena-headless: missing value for --frames"},
      {kRunner + " --frames ten", 2, kErr, "tread-arena-headless: bad value for --frames: ten"},
      {kRunner + " --frames 0", 2, kErr, "tread-arena-headless: bad value for --frames: 0"},
      {kRunner + " --seed 1 --seed 2 --frames 1", 2, kErr, "tread-arena-headless: --seed given twice"},
      {kRunner, 2, kErr, "tread-arena-headless: --frames is required on the headless backend"},
      {kRunner + " --frames 2 --png-every 1", 2, kErr, "tread-arena-headless: --png-every needs --out"},
      {kGame + " --wav x.wav", 2, kErr, "tread-arena: --wav needs the headless backend (--headless)"},
      {kGame + " --input keys.txt", 2, kErr, "tread-arena: --input needs the headless backend"},
      {kRunner + " --frames 2 --backend vulkan", 2, kErr,
       "tread-arena-headless: unknown backend \"vulkan\" (known: sdl, headless)"},
      {"TREAD_BACKEND=bogus " + kRunner + " --frames 2", 2, kErr,
       "tread-arena-headless: unknown TREAD_BACKEND \"bogus\" (known: sdl, headless)"},
      {kRunner + " --frames 2 --input " + temp + "/none.txt", 2, kErr,
       "tread-arena-headless: cannot read " + temp + "/none.txt"},
      {kRunner + " --frames 2 --media " + temp + "/none", 2, kErr,
       "tread-arena-headless: no media folder " + temp + "/none"},
      {kRunner + " --frames 2 --wav " + temp + "/none/mix.wav", 2, kErr,
       "tread-arena-headless: cannot write " + temp + "/none/mix.wav"},
      // The variable and --headless put the desktop game on the headless backend.
      {"TREAD_BACKEND=headless " + kGame + " --frames 2 --digests", 0, kOut, "start-up 1 "},
      {kGame + " --headless --frames 2 --digests", 0, kOut, "start-up 1 "},
      // The game's own output only, unless digests are asked for.
      {kGame + " --headless --frames 2", 0, kOut, "state frames=2 "},
      {"TREAD_BACKEND=sdl " + kRunner + " --frames 2 --wav x.wav", 2, kErr,
       "tread-arena-headless: --wav needs the headless backend"},
      {kGame + " --capture x.wav", 2, kErr, "tread-arena: --capture needs the headless backend"},
      {kRunner + " --frames 2 --capture " + temp + "/none.wav", 2, kErr,
       "tread-arena-headless: cannot read " + temp + "/none.wav as a WAV file"},
      {kRunner + " --frames 2 --capture " + temp, 2, kErr,
       "tread-arena-headless: cannot read " + temp + " as a WAV file"},
  };
  // SCOPED_TRACE attaches the command to every failure from this case, because the table rows
  // themselves have no names.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Result r = Shell(c.command, folder);
    EXPECT_EQ(r.code, c.code) << "stdout:\n" << r.out << "stderr:\n" << r.err;
    const std::string& said = c.stream == kOut ? r.out : r.err;
    // rfind(prefix, 0) only looks for a match at position 0, so a result of 0 means the line
    // starts with the prefix; "start-up 1 " accepts "start-up 1 " followed by anything.
    EXPECT_EQ(FirstLine(said).rfind(c.firstLine, 0), 0u) << "stdout:\n" << r.out << "stderr:\n" << r.err;
    if (c.stream == kErr) {
      EXPECT_EQ(r.out, "") << "a refused command line printed on standard output";
    }
    // Shell has already removed its stderr file, so any entry here comes from the program, for
    // example an x.wav written despite a refused --wav.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp), fs::directory_iterator()), 0)
        << "the run left files behind";
  }
}

TEST(ProgramOptions, HelpNamesEveryOption) {
  const test::PrivateFolder folder("ta_options_help");
  // Both programs are held to the same list of options in their help.
  for (const std::string& program : {kGame, kRunner}) {
    const Result r = Shell(program + " --help", folder);
    EXPECT_EQ(r.err, "") << program;
    // An option counts only as "  --name ", with two spaces before and one after, so "--out" found
    // inside prose or inside a longer option name does not count.
    for (const char* option : {"--headless", "--backend", "--frames", "--input", "--record",
                               "--seed", "--png-every", "--out", "--wav", "--capture", "--media",
                               "--timing", "--digests", "--help"})
      EXPECT_NE(r.out.find(std::string("  ") + option + " "), std::string::npos)
          << program << " --help does not mention " << option;
  }
}

// The folder for frames is made before the run, and the WAV path is checked before it.
TEST(ProgramOptions, OutputFolderIsMadeAndFramesLandInIt) {
  // Neither "a" nor "a/b" exists beforehand, so the runner must create both levels before it
  // writes any frame.
  const test::PrivateFolder folder("ta_options_out");
  const std::string out = folder / "a/b";
  // With three frames and a PNG every third frame, exactly the frame numbered 3 is written, padded
  // to six digits.
  const Result r = Shell(kRunner + " --frames 3 --png-every 3 --out '" + out + "'", folder);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(fs::is_regular_file(out + "/frame-000003.png")) << r.out << r.err;
}

}  // namespace
