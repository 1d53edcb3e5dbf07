// The backend table: each entry brings up a running engine with its own kind of devices, and a
// program's choice can be overridden by TREAD_BACKEND but never with an unknown name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/core_state.h"
#include "engine/tread.h"
#include "platform/audio/device.h"
#include "platform/backend.h"
#include "platform/window/headless_window.h"

namespace {

int g_frames = 0;

void ThreeFrames() {
  SyncOn();
  LoadImage("missing.bmp", 1);  // a load error is recorded, not fatal
  for (int i = 0; i < 3 && ContinueLoop(); ++i) {
    Text(0, 0, "x");
    Sync();
    ++g_frames;
  }
}

TEST(BackendTable, EveryEntryRunsTheEngineOnItsOwnDevices) {
  // SDL's dummy drivers: a desktop backend with no screen or sound card behind it.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(platform::backends().size(), 2u);
  EXPECT_EQ(platform::backends()[0].name, "sdl");
  for (const platform::Backend& backend : platform::backends()) {
    SCOPED_TRACE(std::string(backend.name));
    EXPECT_EQ(platform::findBackend(backend.name), &backend);
    std::unique_ptr<platform::Platform> machine = backend.open();
    ASSERT_NE(machine, nullptr);
    g_frames = 0;
    EngineStartup startup;
    startup.platform = machine.get();
    startup.fillModules = FillBuiltinModules;
    startup.gameMain = ThreeFrames;
    ASSERT_EQ(RunEngine(startup), 0);
    EXPECT_EQ(g_frames, 3);
    audio::Device* device = Entries().sound.Device ? Entries().sound.Device() : nullptr;
    ASSERT_NE(device, nullptr);
    const bool headless = backend.name == "headless";
    EXPECT_EQ(device->hasOutput(), !headless);
    EXPECT_EQ(machine->scripted() != nullptr, headless);
    EXPECT_EQ(machine->musicThreaded(), !headless);
    if (headless) {
      EXPECT_GE(machine->scripted()->presentedFrames(), 3u);
    }
    StopEngine();
  }
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
}

TEST(BackendTable, ChoiceOverriddenByTheVariableAndUnknownNamesRefused) {
  const struct {
    const char* requested;
    const char* variable;  // null: unset
    const char* fallback;
    const char* chosen;    // null: refused
    const char* message;   // the start of the refusal
  } cases[] = {
      {"", nullptr, "sdl", "sdl", ""},
      {"", nullptr, "headless", "headless", ""},
      {"", "headless", "sdl", "headless", ""},
      {"", "sdl", "headless", "sdl", ""},
      {"", "", "headless", "headless", ""},  // set but empty: as if unset
      {"headless", "sdl", "sdl", "headless", ""},  // the command line wins
      {"", "Headless", "sdl", nullptr, "unknown TREAD_BACKEND \"Headless\" (known: sdl, headless)"},
      {"x11", nullptr, "sdl", nullptr, "unknown backend \"x11\" (known: sdl, headless)"},
      {"", nullptr, "none", nullptr, "unknown backend \"none\""},
  };
  for (const auto& c : cases) {
    if (c.variable)
      setenv(platform::kBackendVariable, c.variable, 1);
    else
      unsetenv(platform::kBackendVariable);
    std::string error;
    const platform::Backend* b = platform::chooseBackend(c.requested, c.fallback, &error);
    const std::string what = std::string(c.requested) + "/" + (c.variable ? c.variable : "-");
    if (c.chosen) {
      ASSERT_NE(b, nullptr) << what << ": " << error;
      EXPECT_EQ(b->name, c.chosen) << what;
    } else {
      EXPECT_EQ(b, nullptr) << what;
      EXPECT_EQ(error.rfind(c.message, 0), 0u) << what << ": " << error;
    }
  }
  unsetenv(platform::kBackendVariable);
}

}  // namespace
