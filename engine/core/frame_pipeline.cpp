// The frame: pacing, the message pump, the window procedure, the drawing slots in their fixed
// order, present, and the quit logic.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/core_clock.h"
#include "engine/core/core_services.h"
#include "engine/core/core_state.h"
#include "engine/core/error_trace.h"
#include "engine/tread.h"

namespace {

CoreState g_core;

EntryTable& E() { return Entries(); }

std::uint32_t Now() { return CoreNowMs(); }

void PresentStep() {
  CoreState& c = g_core;
  const DisplaySlots& d = E().display;
  if (c.sceneOpen) {
    if (d.EndScene) d.EndScene();
    if (c.presentEnabled && d.Present) d.Present();
  }
  c.sceneOpen = 1;
  if (d.BeginScene) d.BeginScene();
  if (E().sprites.RestoreBackdrop) E().sprites.RestoreBackdrop();
}

// The camera's scene after the 2D frame. No library draws in camera passes, so each pass only
// tells the camera whether it was one of the first 32.
void CameraPasses() {
  const CameraSlots& cam = E().camera;
  if (!cam.SceneStart) return;
  cam.SceneStart(0);
  for (;;) {
    const std::int64_t n = static_cast<std::int64_t>(cam.NextCamera ? cam.NextCamera() : 0) + 1;
    const std::int32_t finishFlag = n >= 0 && n < 32 ? 1 : 0;
    if (!cam.SceneFinish || cam.SceneFinish(finishFlag) != 0) break;
  }
}

void AppendTypedCharacter(std::uint32_t ch) {
  CoreState& c = g_core;
  CoreData& d = c.data;
  if (!d.typedText) {
    c.typedCapacity = 32;
    d.typedText = static_cast<char*>(std::calloc(c.typedCapacity, 1));
    if (!d.typedText) return;
    c.typedLength = 0;
  }
  if (d.typedText[0] == 0) c.typedLength = 0;  // a reader emptied it
  if (c.typedLength + 4 > c.typedCapacity) {
    // Stop growing at 16 MB of unread typing rather than overflow the capacity.
    if (c.typedCapacity >= (1u << 24)) return;
    const std::uint32_t grown = c.typedCapacity * 2;
    char* bigger = static_cast<char*>(std::realloc(d.typedText, grown));
    if (!bigger) return;
    std::memset(bigger + c.typedCapacity, 0, grown - c.typedCapacity);
    d.typedText = bigger;
    c.typedCapacity = grown;
  }
  d.typedText[c.typedLength++] = static_cast<char>(ch);
  d.typedText[c.typedLength] = 0;
}

void RequestQuit() {
  g_core.quitRequested = 1;
  if (g_core.windows) g_core.windows->postQuit(0);
}

}  // namespace

CoreState& TheCoreState() { return g_core; }
CoreData& TheCoreData() { return g_core.data; }

void ResetCoreState() {
  std::free(g_core.data.typedText);
  g_core = CoreState{};
  ResetCoreData(g_core.data);
}

void WindowProcedure(const platform::Message& m) {
  using platform::MessageType;
  CoreState& c = g_core;
  CoreData& d = c.data;
  switch (m.type) {
    case MessageType::Close:
    case MessageType::Destroy:
      RequestQuit();
      break;
    case MessageType::KeyDown:
      c.lastKey = m.key;
      if (m.key == platform::vk::Escape && d.escapeKeyEnabled) {
        RequestQuit();
        c.quitByEscape = 1;
      }
      break;
    case MessageType::KeyUp:
      c.lastKey = 0;
      c.lastChar = 0;
      break;
    case MessageType::SysKeyDown:
      c.lastKey = m.key;
      break;
    case MessageType::SysKeyUp:
      c.lastKey = 0;
      break;
    case MessageType::Char:
      AppendTypedCharacter(m.ch & 0xFF);
      c.lastChar = m.ch & 0xFF;
      break;
    case MessageType::Paint:
    case MessageType::Move:
    case MessageType::Size:
    case MessageType::Sizing:
    case MessageType::Moving: {
      // Keep the last frame visible while the window is moved or resized.
      const DisplaySlots& ds = E().display;
      if (d.windowMode != 3 && ds.EndScene && ds.Present && ds.BeginScene && c.sceneOpen) {
        ds.EndScene();
        ds.Present();
        ds.BeginScene();
      }
      break;
    }
    case MessageType::MouseMove: {
      int cw = 0, ch = 0;
      if (d.mainWindow) d.mainWindow->clientSize(cw, ch);
      if (cw > 0 && ch > 0) {
        d.mouseX = static_cast<std::int32_t>(static_cast<std::int64_t>(m.x) * d.displayWidth / cw);
        d.mouseY =
            static_cast<std::int32_t>(static_cast<std::int64_t>(m.y) * d.displayHeight / ch);
      } else {
        d.mouseX = m.x;
        d.mouseY = m.y;
      }
      if (c.windows) c.windows->setCursor(c.currentCursor);
      break;
    }
    case MessageType::LButtonDown:
    case MessageType::RButtonDown:
      d.mouseButtons |= m.type == MessageType::LButtonDown ? 1 : 2;
      if (d.mainWindow && !d.mainWindow->focused()) d.mainWindow->focus();
      break;
    case MessageType::LButtonUp:
    case MessageType::RButtonUp:
      // Cleared rather than toggled: a press outside the window must not leave a button held.
      d.mouseButtons &= ~(m.type == MessageType::LButtonUp ? 1 : 2);
      break;
    case MessageType::ShowCursor:
      if (m.param == 0 || m.param == 1) {
        d.cursorVisible = static_cast<std::uint8_t>(m.param);
        if (c.windows) c.windows->showSystemCursor(m.param == 1);
      }
      break;
    default:
      break;  // default processing: nothing of ours to do
  }
}

std::int32_t PumpMessages() {
  CoreState& c = g_core;
  if (c.quitSeen) return 1;
  if (!c.windows) return 0;
  platform::Message m;
  while (c.windows->peekMessage(m)) {
    if (m.type == platform::MessageType::Quit) {
      c.quitSeen = 1;
      return 1;
    }
    WindowProcedure(m);
  }
  if (c.idleSleep) c.windows->sleepMs(1);
  return 0;
}

void RunModuleUpdates() {
  const ModuleSlots* m = E().modules;
  if (m[kModuleMusic].Update) m[kModuleMusic].Update();
  if (m[kModuleSound].Update) m[kModuleSound].Update();
}

void RunPipeline() {
  CoreState& c = g_core;
  const EntryTable& e = E();
  if (c.frameSkipMs > 0 && Now() - c.lastFrameTime < c.frameSkipMs) return;
  if (c.frameIntervalMs == 0) {
    RunModuleUpdates();
  } else {
    // Wait in the window system until a message arrives or the frame is due: the same
    // messages are handled as a busy poll would, without burning the core.
    // A frame already due goes ahead without a pump.
    // The deadline is kept on the finer clock, so whole-millisecond rounding adds no error;
    // commands still see whole milliseconds.
    if (c.windows) {
      const std::uint64_t interval = std::uint64_t{c.frameIntervalMs} * 1000;
      while (c.windows->nowUs() - c.lastFrameUs < interval) {
        if (PumpMessages() == 1) return;
        const std::uint64_t elapsed = c.windows->nowUs() - c.lastFrameUs;
        if (elapsed >= interval) break;
        c.windows->waitMessageUs(interval - elapsed);
      }
    } else {
      while (Now() - c.lastFrameTime < c.frameIntervalMs)
        if (PumpMessages() == 1) return;
    }
  }
  if (e.modules[kModuleInput].Update) e.modules[kModuleInput].Update();
  if (c.frameHook) c.frameHook();
  c.lastFrameTime = Now();
  if (c.windows) c.lastFrameUs = c.windows->nowUs();
  if (!c.drawReady) return;

  // Sprites, the present and the camera's clear go to the screen even while a bitmap is current.
  if (e.bitmap.DrawToScreen) e.bitmap.DrawToScreen(1);
  if (e.sprites.SaveBackdrop) e.sprites.SaveBackdrop();
  if (e.modules[kModuleSprites].Update) e.modules[kModuleSprites].Update();
  PresentStep();
  CameraPasses();
  if (e.bitmap.DrawToScreen) e.bitmap.DrawToScreen(0);
  // The system library counts presented frames for its frame-rate queries.
  if (e.modules[kModuleSystem].Update) e.modules[kModuleSystem].Update();
}

std::int32_t IdleStep() {
  const std::int32_t quit = PumpMessages();
  RunModuleUpdates();
  if (g_core.displayReady && g_core.autoSync) RunPipeline();
  return quit;
}

// Commands

void SyncOn() {
  g_core.autoSync = 0;
  g_core.idleSleep = 0;
  g_core.presentEnabled = 0;
}

void SyncOff() {
  g_core.autoSync = 1;
  g_core.idleSleep = 1;
  g_core.presentEnabled = 1;
}

void SyncRate(int rate) {
  CoreState& c = g_core;
  if (rate > 0) {
    c.frameIntervalMs = static_cast<std::uint32_t>(900 / rate);
    c.frameSkipMs = 0;
  } else if (rate < 0) {
    c.frameIntervalMs = 0;
    c.frameSkipMs = rate == INT32_MIN ? 2147483648u : static_cast<std::uint32_t>(-rate);
  } else {
    c.frameIntervalMs = 0;
    c.frameSkipMs = 0;
  }
}

namespace {
// Told when a game goes on calling Sync or a waiting command after the quit was seen.
void NoteCallAfterQuit() {
  if (g_core.quitSeen && g_core.afterQuitHook) g_core.afterQuitHook();
}
}  // namespace

void Sync() {
  TA_COMMAND();
  NoteCallAfterQuit();
  RunPipeline();
  PumpMessages();
  RunModuleUpdates();
  g_core.presentEnabled = 1;
}

unsigned char ContinueLoop() {
  if (g_core.quitRequested) {
    if (g_core.windows) g_core.windows->postQuit(0);
    return 0;
  }
  return 1;
}

void DisableEscapeKey() { g_core.data.escapeKeyEnabled = 0; }
void EnableEscapeKey() { g_core.data.escapeKeyEnabled = 1; }

namespace {
constexpr std::uint32_t kUnpacedTickMs = 15;

// Under SyncOn a wait draws nothing, yet its frames go on for the frame hook: once every frame
// interval of waiting, as if the game had called Sync, so scripted or recorded input reaches a
// game that waits for it.
void WaitTick() {
  CoreState& c = g_core;
  if (!c.frameHook || c.autoSync || c.quitSeen) return;
  const std::uint32_t interval = c.frameIntervalMs ? c.frameIntervalMs : kUnpacedTickMs;
  if (Now() - c.lastFrameTime < interval) return;
  // As a frame does: keys read once a frame (when recording) are read before the hook.
  if (E().modules[kModuleInput].Update) E().modules[kModuleInput].Update();
  c.frameHook();
  c.lastFrameTime = Now();
}

std::uint32_t UntilNextTick() {
  const CoreState& c = g_core;
  if (!c.frameHook || c.autoSync) return 0xFFFFFFFFu;
  const std::uint32_t interval = c.frameIntervalMs ? c.frameIntervalMs : kUnpacedTickMs;
  const std::uint32_t elapsed = Now() - c.lastFrameTime;
  return elapsed >= interval ? 0 : interval - elapsed;
}

// Repeats the idle step until done() or quit, sleeping in the window system between steps.
template <typename Done>
void WaitUntil(Done done) {
  NoteCallAfterQuit();
  while (!done()) {
    if (IdleStep() == 1) return;
    if (done()) return;
    WaitTick();
    if (g_core.windows) g_core.windows->waitMessage(std::min<std::uint32_t>(5, UntilNextTick()));
  }
}
}  // namespace

void Wait(int milliseconds) {
  NoteCallAfterQuit();
  if (milliseconds <= 0) return;
  const std::uint32_t start = Now();
  const auto span = static_cast<std::uint32_t>(milliseconds);
  while (Now() - start < span) {
    if (IdleStep() == 1) return;
    WaitTick();
    const std::uint32_t elapsed = Now() - start;
    if (elapsed >= span) return;
    if (g_core.windows)
      g_core.windows->waitMessage(std::min(span - elapsed, std::max<std::uint32_t>(1, UntilNextTick())));
  }
}

void WaitKey() {
  g_core.lastKey = 0;
  WaitUntil([] { return g_core.lastKey != 0; });
}

void WaitMouse() {
  WaitUntil([] { return g_core.data.mouseButtons != 0; });
}

const char* InKey() {
  static char* last = nullptr;
  const char text[2] = {static_cast<char>(g_core.lastChar), 0};
  return CoreReturnString(&last, text);
}
