// The bitmap library: numbered off-screen surfaces the 2D drawing and Text can be pointed at
// (0 is the screen). Its state, shared by the command file.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/numbered_table.h"
#include "platform/gfx/device.h"
#include "platform/gfx/ref.h"

struct CoreData;
struct EntryTable;

namespace bitmap {

constexpr std::int32_t kHighestBitmap = 21999999;
constexpr std::int32_t kLargestSide = 4096;

using SurfaceRef = gfx::Ref<gfx::Surface>;

struct BitmapRecord {
  // A lockable render target in the screen's format; null while the device is gone.
  SurfaceRef surface;
  std::int32_t width = 0, height = 0;
  // The pixels as ARGB rows while there is no surface to hold them.
  std::vector<std::uint32_t> saved;
};

struct State {
  const EntryTable* entries = nullptr;
  CoreData* core = nullptr;
  gfx::Device* device = nullptr;  // the display's; not owned
  NumberedTable<BitmapRecord> table;
  std::int32_t current = 0;
  // The screen's viewport when drawing left it for a bitmap, put back when it returns.
  gfx::Viewport screenViewport{};
  bool screenViewportKept = false;
  // Set while the frame draws its sprites and presents on the screen; a device rebuilt then
  // leaves drawing on the screen until the frame gives it back.
  bool onScreen = false;
  std::vector<std::uint8_t> handedOut;  // GetData's rows until the release call
};

State& TheState();

// Bitmap 0's size and depth (zeros without a display).
void ScreenSize(std::int32_t* width, std::int32_t* height, std::int32_t* depth);

// A surface that holds a bitmap's pixels in the screen's format, filled with opaque black, or
// null when the device cannot make one.
SurfaceRef MakeSurface(std::int32_t width, std::int32_t height);

// Drawing goes into bitmap n from now on (0 or an unusable bitmap: the screen).
void Target(std::int32_t n);

// The surface drawn for bitmap n, with its usable size: the back buffer cut to the screen for
// 0. Null when there is none.
gfx::Surface* SurfaceOf(std::int32_t n, std::int32_t* width, std::int32_t* height);

// The checks of commands on an existing bitmap: the number (1001), the bitmap (1002); 0, the
// screen, always exists.
bool Exists(std::int32_t n);

}  // namespace bitmap

void BitmapFillSlots(EntryTable& table);
