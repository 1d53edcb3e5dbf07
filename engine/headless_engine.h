// Starting the engine in a test or a tool: one call brings the engine up on the headless
// backend (window, display, the libraries, the warm-up frames), after which commands work as in
// a game, and the platform's window system gives what the engine did and takes what a player
// would do:
//
//   platform::HeadlessPlatform platform;
//   HeadlessEngine engine(platform);            // every built-in library
//   ASSERT_TRUE(engine.started());
//   LoadImage("tank.bmp", 1);
//   Sync();
//   platform.windows().lastFrame();              // the presented frame, packed ARGB rows
//   platform.windows().messageBoxes();           // the "Runtime Error" boxes shown so far
//   platform.windows().setKey(0xC8, true);       // scripted input: Up held from now on
//
// A test that needs another machine derives from HeadlessPlatform and replaces one factory
// (no sound device, other display modes, music into memory). One engine at a time.
#pragma once

#include "engine/core/entry_table.h"
#include "platform/headless_backend.h"

class HeadlessEngine {
 public:
  // `fillModules` chooses the libraries (FillBuiltinModules by default); `gameMain`, when
  // given, runs once start-up is done, like a program's GameMain; `frameHook` runs at every
  // frame's input step (see EngineStartup).
  explicit HeadlessEngine(platform::HeadlessPlatform& platform,
                          void (*fillModules)(EntryTable&) = FillBuiltinModules,
                          void (*gameMain)() = nullptr, void (*frameHook)() = nullptr);
  // Calls every library's Destructor and detaches the platform and the error sinks.
  ~HeadlessEngine();
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;

  // False when the window or the display could not be made (the runtime error says why).
  bool started() const { return code_ == 0; }
  platform::HeadlessWindowSystem& windows() { return platform_.windows(); }

 private:
  platform::HeadlessPlatform& platform_;
  int code_ = 1;
};
