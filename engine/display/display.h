// The display library: the graphics object and the one device, adapters and their modes,
// setting the display mode, device loss and rebuild, scenes, present, clear and the window
// title. Other libraries take the device from GetDisplayDevice().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/device.h"

struct CoreData;
struct EntryTable;

struct AdapterInfo {
  std::string name;
  gfx::DeviceCaps caps;
  gfx::AdapterIdentifier identifier;
  gfx::DisplayMode desktopMode;
  std::vector<gfx::DisplayMode> modes;
  int modeCount = 0;
};

struct DisplayState {
  gfx::GraphicsSystem* direct3D = nullptr;
  gfx::Device* device = nullptr;
  std::vector<AdapterInfo> adapters;
  std::string adapterName;
  gfx::DisplayMode desktopMode;
  gfx::PresentParameters presentParams;
  bool havePresentParams = false;
  int width = 0, height = 0;
  int depth = 0;
  int windowed = 1;
  int backBufferCount = 1;
  std::uint32_t behaviourFlags = 0;
  int lockable = 0;
  gfx::Format backBufferFormat = gfx::Format::Unknown;
  gfx::Format depthFormat = gfx::Format::Unknown;
  int modeSurplusX = 0, modeSurplusY = 0;
  bool sceneBegun = false;
  bool presentInterval = true;
  platform::Window* targetWindow = nullptr;
  std::string title;
  int borderX = 0, borderY = 0;
  bool firstSetUp = true;
};

// Bits per pixel of a format code (0 for codes the table does not know).
int FormatBits(std::uint32_t format);

// Module entries.
std::int32_t DisplayConstructor(void* unused);
void DisplayDestructor();
void DisplayPassCoreData(CoreData* data, std::int32_t phase);
void OverrideHWND(platform::Window* window);

// Operations.
bool SetDisplayMode(int width, int height, int depth, int windowed, int vertexProcessing,
                    int lockable);
bool Setup();
gfx::Device* GetDisplayDevice();
void FindHardWareInfo();
void ReSetupDisplay(int width, int height, int depth);
void BroadcastRefreshD3D(int phase);
void AcquireDisplaySurfaces();
void ReleaseDisplaySurfaces();
void RestoreWindowedDisplay();

// Scene and window commands.
void StartDisplayScene();
void FinishDisplayScene();
void PresentDisplay();
void ClearDisplay(int red, int green, int blue);
void SetWindowTitle(const char* title);

// Camera frame entries, as far as a 2D frame needs them.
void StartCameraScene(std::int32_t skipClear);
std::int32_t GetCurrentCamera();
std::int32_t FinishCameraScene(std::int32_t active);

// The screen's pixels for the memory-block library, in the shape of the image library's
// GetImageData and SetImageData. Get with lock 1 hands out a copy of the back buffer's rows in
// its own format, valid until the next call (lock 0 frees it). Set writes rows of depth 16 or
// 32 at the top left, cut to the screen; 0 when the rows are refused.
void GetScreenData(std::int32_t unused, std::uint32_t* width, std::uint32_t* height,
                   std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                   std::int32_t lock);
std::int32_t SetScreenData(std::int32_t unused, std::uint32_t width, std::uint32_t height,
                           std::uint32_t depth, const std::uint8_t* data, std::uint32_t size);

const DisplayState& TheDisplayState();

// Fills the display's and the camera's slots of the entry table and keeps the table, through
// which device rebuilds reach every library's RefreshD3D.
void DisplayFillSlots(EntryTable& table);
void DisplayUseEntries(const EntryTable& table);
