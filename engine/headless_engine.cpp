/*
 * Brings the engine up for tests and tools: the constructor packs the platform and the three hooks
 * into an EngineStartup and runs it, and the destructor stops the engine.
 */
#include "engine/headless_engine.h"

#include "engine/core/core_state.h"

HeadlessEngine::HeadlessEngine(platform::HeadlessPlatform& platform,
                               void (*fillModules)(EntryTable&), void (*gameMain)(),
                               void (*frameHook)())
    : platform_(platform) {
  EngineStartup startup;
  startup.platform = &platform;
  startup.fillModules = fillModules;
  startup.gameMain = gameMain;
  startup.frameHook = frameHook;
  // Any non-zero result makes started() false.
  code_ = RunEngine(startup);
}

HeadlessEngine::~HeadlessEngine() { StopEngine(); }
