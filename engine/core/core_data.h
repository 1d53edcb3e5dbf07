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
  void (*setCursorShape)(std::int32_t shape);

  std::int32_t* errorHolder;

  // One byte per module, set just before the core constructs it (indexed by ModuleId).
  std::uint8_t moduleConstructed[32];

  platform::Window* mainWindow;
  platform::WindowSystem* instanceHandle;
  char* typedText;

  std::int32_t displayWidth, displayHeight;
  std::int32_t windowMode;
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

  std::uint8_t escapeKeyEnabled;
  std::int32_t softwareVertexProcessing;
};

// Longest media file name the modules accept, terminator included.
constexpr int kMaxPath = 260;

// Zeroes the block and sets the defaults that hold before start-up fills it.
void ResetCoreData(CoreData& data);
