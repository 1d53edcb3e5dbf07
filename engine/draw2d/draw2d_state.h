// The 2D drawing library's one state record.
#pragma once

#include <cstdint>

struct CoreData;
namespace gfx {
class Device;
class Surface;
class VertexBuffer;
}  // namespace gfx

struct Draw2dState {
  gfx::Device* device = nullptr;          // the display's; not owned
  gfx::VertexBuffer* lineBuffer = nullptr;  // two line vertices (80 bytes)
  bool locked = false;                    // pixel access is open
  gfx::Surface* lockedSurface = nullptr;  // referenced while locked
  std::uint8_t* pixels = nullptr;
  std::int32_t pitch = 0;
  std::int32_t surfaceWidth = 0, surfaceHeight = 0;
  std::int32_t bytesPerPixel = 0;
  CoreData* coreData = nullptr;
};

constexpr int kLineBufferBytes = 80;

Draw2dState& Draw2dLibraryState();
