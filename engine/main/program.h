// The engine's entry point: a game defines `void GameMain()` and links the `tread_main` library,
// which supplies `main`. It reads the standard options (see ProgramUsage), picks the backend
// (the program's default, the TREAD_BACKEND variable or --headless), finds the media folder and
// runs GameMain on the engine; headless runs can play an input script, print a digest line for
// every frame (--digests) and write frames as PNG and the sound as WAV; any run can record its
// keys.
#pragma once

#include <cstdint>
#include <string>

// The game's main routine; the engine calls it once the window and the libraries are up.
void GameMain();

// What a program tells the entry point about itself. Optional: register one from the program's
// own source with a static ProgramRegistration; without one the defaults below apply.
struct ProgramHooks {
  const char* name = nullptr;   // in messages and --help; default: the binary's file name
  const char* backend = "sdl";  // when neither an option nor TREAD_BACKEND chooses one
  // A file the media folder holds. When set, the media folder is --media, else the first of
  // the working folder, the binary's folder, its assets/ and `mediaSource` that holds it;
  // none found ends the program with one line saying so. When null, --media or the working
  // folder.
  const char* mediaMarker = nullptr;
  const char* mediaSource = nullptr;  // the source tree's media folder, for runs from a build
  // Every file the game reads, null-terminated. When set, a media folder without one of them
  // ends the program with one line naming what is missing. When null, a folder named by
  // --media turns on the error trace (TREAD_TRACE_ERRORS=0 keeps it off), so the loads that
  // fail there say so.
  const char* const* mediaFiles = nullptr;
  // The game's state in one line, printed at the end of headless runs and written at the end
  // of recordings.
  std::string (*stateLine)(std::uint32_t frames) = nullptr;
};

void RegisterProgram(const ProgramHooks& hooks);
const ProgramHooks& RegisteredProgram();

struct ProgramRegistration {
  explicit ProgramRegistration(const ProgramHooks& hooks) { RegisterProgram(hooks); }
};

// Everything `main` does: returns the exit code (0 done, 1 a run that failed, 2 a usage error
// or an unusable path found before the run).
int RunProgram(int argc, const char* const* argv, const ProgramHooks& hooks, void (*gameMain)());
