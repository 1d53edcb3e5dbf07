// The standard options every program built on the engine's entry point understands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct ProgramOptions {
  std::string backend;       // --backend NAME, or "headless" from --headless; empty: not given
  std::uint32_t frames = 0;  // --frames N; 0 runs until the game ends
  std::string input;         // --input FILE: scripted keys
  std::string record;        // --record FILE
  std::optional<int> seed;   // --seed S
  std::uint32_t pngEvery = 0;
  std::string out;           // --out DIR: the PNG frames
  std::string wav;           // --wav FILE: the sound mix
  std::string capture;       // --capture FILE: a WAV the recording input plays
  std::string media;         // --media DIR
  bool timing = false;
  bool digests = false;      // --digests: a line per presented frame, the game's start and state
  bool help = false;
};

// Reads argv[1..]; false on an unknown option, a missing or bad value or a repeated option,
// with a one-line reason naming it in *error.
bool ParseProgramOptions(int argc, const char* const* argv, ProgramOptions& out,
                         std::string* error);

// The --help text of a program named `name`, every option on its own line.
std::string ProgramUsage(std::string_view name, std::string_view defaultBackend);
