// Program start: the entry table filled, the error holder, the window and display, the modules in
// their fixed order, the warm-up frames, then the game.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/core_clock.h"
#include "engine/core/core_services.h"
#include "engine/core/core_state.h"
#include "engine/core/engine_platform.h"
#include "engine/core/error_trace.h"
#include "engine/core/errors.h"
#include "engine/tread.h"
#include "platform/backend.h"

namespace {

// Serves as the core clock whenever a window system is attached, so frame pacing and Timer read
// the window system's milliseconds; without one it reads 0.
std::uint32_t WindowClock() {
  platform::WindowSystem* w = TheCoreState().windows;
  return w ? w->nowMs() : 0;
}

void SetCursorShape(std::int32_t shape) {
  CoreState& c = TheCoreState();
  // No cursor files are read, so the numbered table is empty: those shapes show no cursor.
  if (shape == 0) c.currentCursor = platform::CursorShape::Arrow;
  else if (shape == 1) c.currentCursor = platform::CursorShape::Wait;
  else if (shape >= 2 && shape <= 31) c.currentCursor = platform::CursorShape::None;
  // Shapes outside 0 to 31 leave currentCursor as it was, but it is still applied again; MouseMove
  // in the window procedure reapplies currentCursor too.
  if (c.windows) c.windows->setCursor(c.currentCursor);
}

// Constructor, SetErrorHandler and PassCoreData of one module, skipping empty slots.
void ConstructModule(ModuleId id, void* handle, bool passDataFirst = false) {
  const EntryTable& e = Entries();
  CoreData& d = TheCoreData();
  const ModuleSlots& m = e.modules[id];
  // Marked constructed before its slots run, even when every slot is empty; ConstructModules
  // relies on this flag to skip a text module built earlier.
  d.moduleConstructed[id] = 1;
  if (m.Constructor) m.Constructor(handle);
  // Only the sprites module takes the core data before the error handler; every other module gets
  // the error handler first.
  if (passDataFirst && m.PassCoreData) m.PassCoreData(&d);
  if (m.SetErrorHandler) m.SetErrorHandler(d.errorHolder);
  if (!passDataFirst && m.PassCoreData) m.PassCoreData(&d);
}

void ConstructModules() {
  const EntryTable& e = Entries();
  CoreData& d = TheCoreData();
  d.moduleConstructed[kModuleDisplay] = 1;
  // Phase 1 here follows phase 0, which CreateEngineWindow passes before the display mode is set.
  if (e.display.PassCoreData) e.display.PassCoreData(&d, 1);
  ConstructModule(kModuleDraw2d, nullptr);
  if (!d.moduleConstructed[kModuleText]) ConstructModule(kModuleText, nullptr);
  ConstructModule(kModuleImage, nullptr);
  // Black becomes the image module's colour key as soon as that module exists.
  if (e.image.SetColorKey) e.image.SetColorKey(0, 0, 0);
  ConstructModule(kModuleSprites, nullptr, /*passDataFirst=*/true);
  ConstructModule(kModuleInput, d.instanceHandle);
  ConstructModule(kModuleSound, d.mainWindow);
  ConstructModule(kModuleMusic, d.mainWindow);
  // Every module after music is constructed in id order with a null handle.
  for (int id = kModuleMusic + 1; id < kModuleCount; ++id)
    ConstructModule(static_cast<ModuleId>(id), nullptr);
}

}  // namespace

std::int32_t CreateEngineWindow(std::int32_t mode, std::int32_t width, std::int32_t height,
                                std::int32_t depth, const char* title) {
  const EntryTable& e = Entries();
  CoreState& c = TheCoreState();
  CoreData& d = c.data;
  platform::WindowSystem* ws = c.windows;
  // Returns 1 on any failure and 0 once the window, display and modules are up.
  if (!ws) return 1;

  ws->screenSize(c.screenWidth, c.screenHeight);
  d.displayWidth = d.requestedWidth = width;
  d.displayHeight = d.requestedHeight = height;
  d.requestedDepth = depth;
  // The requested size keeps the arguments while the display size follows the mode: for mode 3 at
  // 640x480 on a 1920x1080 screen, requested stays 640x480 and display becomes 1920x1080.
  if (mode == 2) {
    ws->workArea(d.displayWidth, d.displayHeight);
  } else if (mode >= 3) {
    d.displayWidth = c.screenWidth;
    d.displayHeight = c.screenHeight;
  }

  platform::WindowSpec spec;
  spec.mode = mode;
  spec.title = title ? title : "Kelvo Application";
  spec.className = spec.title + "12345";
  spec.width = d.displayWidth;
  spec.height = d.displayHeight;
  if (mode == 1) {
    // Only mode 1 is centred: a 640-wide window on a 1920-wide screen gets x = (1920 - 640) / 2 =
    // 640.
    spec.x = (c.screenWidth - spec.width) / 2;
    spec.y = (c.screenHeight - spec.height) / 2;
  }
  c.currentCursor = platform::CursorShape::Arrow;
  ws->setCursor(c.currentCursor);

  platform::Window* window = ws->createWindow(spec);
  if (!window) return 1;
  d.mainWindow = window;
  d.instanceHandle = ws;

  const ModuleSlots& display = e.modules[kModuleDisplay];
  // A present constructor must return 1. Without one, displayReady stays 0, so IdleStep and the
  // warm-up never run the pipeline.
  if (display.Constructor && display.Constructor(nullptr) != 1) return 1;
  if (e.display.PassCoreData) e.display.PassCoreData(&d, 0);
  if (display.SetErrorHandler) display.SetErrorHandler(d.errorHolder);
  c.displayReady = display.Constructor ? 1 : 0;
  if (e.display.OverrideHWND) e.display.OverrideHWND(window);

  d.windowMode = mode;
  if (e.display.SetDisplayMode) {
    // Only mode 3 asks for the requested depth and a non-windowed mode; other modes pass depth 0
    // and windowed 1.
    if (mode == 3)
      e.display.SetDisplayMode(d.displayWidth, d.displayHeight, d.requestedDepth, 0, 0, 1);
    else
      e.display.SetDisplayMode(d.displayWidth, d.displayHeight, 0, 1, 0, 1);
  }
  // Errors raised through the error holder during display setup land in runtimeError and abort the
  // start here.
  if (c.runtimeError != 0) return 1;

  d.allocString = CoreAllocString;
  d.setCursorShape = SetCursorShape;

  ConstructModules();

  if (mode != 0) {
    if (e.display.ClearDisplay) e.display.ClearDisplay(0, 0, 0);
    window->show();
  }
  c.drawReady = 1;
  if (e.text.SetTextFont) e.text.SetTextFont("Fixedsys", 0);

  const std::uint32_t start = CoreNowMs();
  // About 100 ms of warm-up frames; the loop stops early when a quit message is seen.
  while (CoreNowMs() - start < 100) {
    if (c.displayReady) RunPipeline();
    if (IdleStep() == 1) break;
    ws->waitMessage(1);
  }
  return 0;
}

void IgnoreFileSizeSignal() {
  struct sigaction now {};
  // Ignores SIGXFSZ only while it has its default action, which ends the process, so a handler set
  // elsewhere is kept.
  if (::sigaction(SIGXFSZ, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

int RunEngine(const EngineStartup& startup) {
  IgnoreFileSizeSignal();
  ResetCoreState();
  CoreState& c = TheCoreState();
  AttachEnginePlatform(startup.platform);
  c.windows = startup.platform ? &startup.platform->windows() : nullptr;
  c.frameHook = startup.frameHook;
  c.afterQuitHook = startup.afterQuitHook;
  SetCoreClock(c.windows ? WindowClock : nullptr);

  // The table is emptied before filling, so a slot that fillModules leaves unset stays null and is
  // skipped.
  Entries() = EntryTable{};
  if (startup.fillModules) startup.fillModules(Entries());

  c.runtimeError = 0;
  // The holder is installed before the window is created so that start-up errors are counted.
  SetCoreErrorHolder(&c.runtimeError);
  c.data.errorHolder = &c.runtimeError;
  if (c.windows) {
    platform::WindowSystem* ws = c.windows;
    SetMessageBoxSink(
        [ws](const std::string& text, const std::string& caption) { ws->messageBox(text, caption); });
  }

  // An empty title is passed through unchanged, since only a null title gets the default.
  if (CreateEngineWindow(1, 640, 480, 32, "") != 0) {
    const std::string reason = c.windows ? c.windows->lastError() : "no window system";
    std::fprintf(stderr, "%s: cannot start: %s (runtime error %d)\n",
                 startup.name && *startup.name ? startup.name : "engine",
                 reason.empty() ? "window or display creation failed" : reason.c_str(),
                 c.runtimeError);
    return 1;
  }
  if (startup.gameMain) startup.gameMain();
  return 0;
}

void StopEngine() {
  errtrace::Flush();
  // Destructors run in reverse id order, the opposite of construction.
  for (int id = kModuleCount - 1; id >= 0; --id)
    if (Entries().modules[id].Destructor) Entries().modules[id].Destructor();
  Entries() = EntryTable{};
  ResetCoreState();
  SetCoreClock(nullptr);
  SetCoreErrorHolder(nullptr);
  SetMessageBoxSink(nullptr);
  AttachEnginePlatform(nullptr);
}
