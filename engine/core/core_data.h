// The one shared block of engine state. The core owns it; every module keeps the pointer it
// receives in PassCoreData and reads and writes the fields directly.
#pragma once

#include <cstdint>

namespace platform {
class Window;
class WindowSystem;
}  // namespace platform
namespace gfx {
class Surface;
}

struct CoreData {
  // Function fields, filled during window creation before any module is constructed.
  void (*allocString)(char** target, std::uint32_t size);  // size 0 frees *target
  std::int32_t (*pumpMessages)();
  void (*printString)(const char* text, std::int32_t newline);
  void (*resolveMediaPath)(char* fileName);  // buffer of at least kMaxPath bytes
  void (*unscrambleMedia)(const char* fileName);
  void (*rescrambleMedia)(const char* fileName);
  void (*setCursorShape)(std::int32_t shape);

  std::int32_t* errorHolder;

  // Handles of separately loaded module libraries: always null, every module is built in.
  void* moduleLibraries[8];

  // One byte per module, set just before the core constructs it (indexed by ModuleId).
  std::uint8_t moduleConstructed[32];

  char unpackFolder[260];
  std::int32_t mediaKey;

  platform::Window* mainWindow;
  platform::WindowSystem* instanceHandle;
  char* typedText;
  std::uint8_t windowActivated;

  std::int32_t displayWidth, displayHeight;
  std::int32_t windowMode;
  std::int32_t windowX, windowY;
  std::int32_t hostId;
  std::uint8_t cursorVisible;
  std::int32_t mouseX, mouseY;
  std::int32_t mouseButtons;  // bit 1 left, bit 2 right
  std::int32_t requestedWidth, requestedHeight, requestedDepth;
  std::int32_t currentBitmap;

  gfx::Surface* renderSurface;
  gfx::Surface* backBufferSurface;
  gfx::Surface* depthSurface;

  std::int32_t printX, printY;
  std::uint32_t inkColour;
  std::uint32_t paperColour;
  std::int32_t currentCamera;
  std::uint32_t spriteBackdropColour;

  // Shared result list of enumeration commands.
  std::uint8_t checklistHasValues, checklistHasStrings;
  std::int32_t checklistQuantity;
  void* checklist;

  std::int32_t cameraPassIndex, cameraPassCount;
  std::int32_t polygonsDrawn, drawCalls;  // per-frame counters of the 3D modules
  std::uint8_t escapeKeyEnabled;
  std::int32_t softwareVertexProcessing;
  // A paint would fill the client area while this is nonzero; no library here sets it, so the
  // window procedure only re-presents the last frame.
  std::int32_t paintCount;
};

// Longest media file name the modules accept, terminator included.
constexpr int kMaxPath = 260;

// Zeroes the block and sets the defaults that hold before start-up fills it.
void ResetCoreData(CoreData& data);
