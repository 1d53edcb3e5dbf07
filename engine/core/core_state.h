// Core state of start-up, the window procedure and the frame pipeline.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "platform/window/window.h"

struct CoreState {
  // Pipeline
  std::uint8_t autoSync = 1;
  std::uint8_t presentEnabled = 1;
  std::uint8_t idleSleep = 0;
  std::uint32_t frameIntervalMs = 0;
  std::uint32_t frameSkipMs = 0;
  std::uint32_t lastFrameTime = 0;
  std::uint64_t lastFrameUs = 0;  // the same moment on the window system's finer clock
  std::uint8_t sceneOpen = 0;
  std::uint8_t displayReady = 0;
  std::uint8_t drawReady = 0;
  std::uint8_t quitSeen = 0;
  std::int32_t quitRequested = 0;
  std::uint8_t quitByEscape = 0;  // the quit request came from the Escape key

  // Window procedure
  std::uint32_t lastKey = 0;
  std::uint32_t lastChar = 0;
  std::uint32_t typedCapacity = 0;
  std::uint32_t typedLength = 0;

  // Start-up
  std::int32_t screenWidth = 0, screenHeight = 0;
  std::int32_t runtimeError = 0;
  platform::CursorShape currentCursor = platform::CursorShape::Arrow;

  platform::WindowSystem* windows = nullptr;  // the platform's, for the run
  void (*frameHook)() = nullptr;
  void (*afterQuitHook)() = nullptr;
  CoreData data{};
};

CoreState& TheCoreState();
CoreData& TheCoreData();

// Back to the state at program start (tests run several engines in one process).
void ResetCoreState();

// Message pump: 1 once a quit message was seen, now or earlier.
std::int32_t PumpMessages();

// The window procedure: what the pump dispatches each message to.
void WindowProcedure(const platform::Message& message);

// One frame of the pipeline.
void RunPipeline();

// Module updates (music, sound), in that order.
void RunModuleUpdates();

// One pump, the module updates and, with the display ready and autoSync on, the pipeline.
std::int32_t IdleStep();

// Window creation: 0 on success, 1 on failure. A null title means "no title at all".
std::int32_t CreateEngineWindow(std::int32_t mode, std::int32_t width, std::int32_t height,
                                std::int32_t depth, const char* title);

namespace platform {
class Platform;
}

struct EngineStartup {
  // The chosen backend's services for this run; they must outlive every use of the engine.
  platform::Platform* platform = nullptr;
  // The module list (FillBuiltinModules for every built-in library); null leaves every slot empty.
  void (*fillModules)(EntryTable& table) = nullptr;
  void (*gameMain)() = nullptr;
  // Runs once a frame at the pipeline's input step, right after the input library's update,
  // start-up's warm-up frames included: where a program scripts or records input. Under
  // SyncOn a waiting command (Wait, WaitKey, WaitMouse) runs it too, once every frame interval
  // it waits (15 ms when pacing is off), without drawing: input reaches a waiting game and a
  // program's frame count goes on.
  void (*frameHook)() = nullptr;
  // Runs when Sync or a waiting command is called after the quit message was seen: a program
  // ends a game that keeps running once it was told to stop.
  void (*afterQuitHook)() = nullptr;
  // The program's name, for the one line a failed start prints.
  const char* name = nullptr;
};

// The program entry's work: fill the table, create the window, construct the modules, warm up,
// run the game. Returns the process exit code (1 when the window cannot be created).
int RunEngine(const EngineStartup& startup);

// A write past the file-size limit (ulimit -f) fails with an error the writer handles, rather
// than killing the game mid-save with SIGXFSZ. A handler the program set stays.
void IgnoreFileSizeSignal();

// After the game: every module's Destructor, later modules first, then the core back to its
// state at program start with no platform attached, so the platform can go and another engine
// can start in the same process.
void StopEngine();
