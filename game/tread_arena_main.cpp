// tread-arena: the game in a desktop window. Run from the folder that holds its media.
//   tread-arena [--record FILE]   FILE receives the random seed and the keys held in every
//                                 frame, in the input script format the headless runner
//                                 replays, and ends with the game's final state as a comment.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/commands.h"
#include "engine/core/core_state.h"
#include "engine/core/entry_table.h"
#include "engine/core/random_seed.h"
#include "engine/display/display.h"
#include "engine/input/input_module.h"
#include "engine/program/input_script.h"
#include "engine/sound/sound_module.h"
#include "game/game_main.h"
#include "game/game_state.h"
#include "platform/window/window.h"

namespace {

std::FILE* g_record = nullptr;
std::uint32_t g_frame = 0;
KeySet g_lastKeys;

void RecordKeys() {
  const KeySet keys = HeldKeys(InputFrameKeys());
  if (g_frame == 0 || keys != g_lastKeys) {
    std::fprintf(g_record, "%s\n", FormatScriptLine(g_frame, keys).c_str());
    std::fflush(g_record);
    g_lastKeys = keys;
  }
}

// The input step of each Sync: take the frame's keys and write them down when they changed.
void RecordingInputUpdate() {
  InputUpdate();
  ++g_frame;
  RecordKeys();
}

void FillModules(EntryTable& table) {
  FillBuiltinModules(table);
  if (g_record) table.modules[kModuleInput].Update = RecordingInputUpdate;
}

void RecordedGameMain() {
  if (g_record) {
    InputKeysPerFrame(true);
    InputUpdate();  // the keys of frame 0, the first pass
    g_frame = 0;
    RecordKeys();
  }
  GameMain();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
      g_record = std::fopen(argv[++i], "w");
      if (!g_record) {
        std::fprintf(stderr, "tread-arena: cannot write %s\n", argv[i]);
        return 1;
      }
      // The game seeds from the clock; a recording fixes the seed so a replay meets the same
      // enemies.
      const int seed = Timer();
      OverrideRandomizeSeed(true, seed);
      std::fprintf(g_record, "# keys held from each frame on, recorded by tread-arena\n%s\n",
                   FormatSeedLine(seed).c_str());
    }
    // Anything else on the command line is accepted and not used.
  }
  auto windows = platform::makeSdlWindowSystem();
  SetDisplayModeSourceFactory(gfx::makeSdlDisplayModeSource);
  SetSoundDeviceKind(audio::Backend::Desktop);
  const EngineStartup startup{windows.get(), FillModules, RecordedGameMain};
  const int code = RunEngine(startup);
  if (g_record) {
    std::fprintf(g_record, "# end: %s\n", DescribeGameState(g_frame).c_str());
    std::fclose(g_record);
  }
  return code;
}
