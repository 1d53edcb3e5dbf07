// The frame loop on a virtual clock: Sync advances the clock by the frame interval and the
// key script by one pass; the window can be "closed" before a chosen pass.
#include "engine/tread.h"
#include "tests/game/substitute_state.h"

using namespace test_engine::detail;

namespace {
// A game that never leaves its loop would hang the test; stop it and say so.
constexpr int kPassLimit = 20000;

unsigned KeysNow() {
  const auto& keys = State().keys;
  auto it = keys.find(State().pass);
  return it == keys.end() ? 0u : it->second;
}

int KeyQuery(const char* name, unsigned key) {
  Record(name);
  return (KeysNow() & key) ? 1 : 0;
}
}  // namespace

void SyncOn() {
  Record("SyncOn");
  State().syncOn = true;
}

void SyncOff() {
  Record("SyncOff");
  State().syncOn = false;
}

void SyncRate(int rate) {
  Record("SyncRate", rate);
  State().syncRate = rate;
}

void Sync() {
  Record("Sync");
  Engine& engine = State();
  const int interval = engine.syncRate > 0 ? 900 / engine.syncRate : 0;
  engine.clockMs += static_cast<std::uint32_t>(interval > 0 ? interval : 1);
  engine.syncCount += 1;
  // Escape held into the next pass reaches the window procedure during this Sync.
  const auto next = engine.keys.find(engine.syncCount + 1);
  if (engine.escapeKeyEnabled && next != engine.keys.end() &&
      (next->second & test_engine::kEscape)) {
    engine.quitRequested = true;
  }
}

unsigned char ContinueLoop() {
  Engine& engine = State();
  engine.pass = engine.syncCount + 1;
  Record("ContinueLoop");
  if (engine.passHook) engine.passHook(engine.pass);
  if (engine.closeBeforePass != 0 && engine.pass >= engine.closeBeforePass) {
    engine.quitRequested = true;
  }
  if (engine.pass > kPassLimit) {
    engine.ranAway = true;
    engine.quitRequested = true;
  }
  return engine.quitRequested ? 0 : 1;
}

void DisableEscapeKey() {
  Record("DisableEscapeKey");
  State().escapeKeyEnabled = false;
}

void EnableEscapeKey() {
  Record("EnableEscapeKey");
  State().escapeKeyEnabled = true;
}

int UpKey() { return KeyQuery("UpKey", test_engine::kUp); }
int DownKey() { return KeyQuery("DownKey", test_engine::kDown); }
int LeftKey() { return KeyQuery("LeftKey", test_engine::kLeft); }
int RightKey() { return KeyQuery("RightKey", test_engine::kRight); }
int SpaceKey() { return KeyQuery("SpaceKey", test_engine::kSpace); }
int ControlKey() { return KeyQuery("ControlKey", test_engine::kControl); }
int EscapeKey() { return KeyQuery("EscapeKey", test_engine::kEscape); }
