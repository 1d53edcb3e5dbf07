// Scene begin/end, present with loss detection, clear, window title, and camera 0's frame
// entries (a 2D frame only needs its viewport and depth clear).
#include <algorithm>
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "platform/window/window.h"

namespace {

// Casts away const so this file can set sceneBegun and the title. The object returned is display
// setup's non-const global g_display, so writing through the cast is defined.
DisplayState& State() { return const_cast<DisplayState&>(TheDisplayState()); }

// Set by CameraPassCoreData and DisplayPassCoreDataBoth. It stays null until one of them runs, and
// every use here checks it first.
CoreData* g_core = nullptr;

// viewport is applied at camera scene start, and savedViewport is put back by FinishCameraScene.
// ConstructCamera sets them equal.
struct Camera {
  gfx::Viewport viewport;
  gfx::Viewport savedViewport;
  bool backdropOn = false;
  std::uint32_t backdropColor = 0xFF000080u;
};

// Gates StartCameraScene. CameraRefresh(0) clears it, and the constructor or CameraRefresh(1) sets
// it again.
bool g_haveCamera0 = false;
Camera g_camera0;
// -1 means no camera pass is open; 0 means camera 0's frame is open.
std::int32_t g_currentCamera = -1;

// Mirrors the index into core data so modules that read currentCamera there see the same value as
// GetCurrentCamera.
void SetCurrentCamera(std::int32_t index) {
  g_currentCamera = index;
  if (g_core) g_core->currentCamera = index;
}

// Clamps the viewport's size to the render surface, leaving x and y alone. For example, an 800x600
// viewport on a 640x480 surface is set as 640x480.
void PrepareCamera(Camera& cam) {
  gfx::Device* d = GetDisplayDevice();
  if (!d) return;
  gfx::Viewport vp = cam.viewport;
  if (g_core && g_core->renderSurface) {
    vp.width = std::min(vp.width, g_core->renderSurface->width());
    vp.height = std::min(vp.height, g_core->renderSurface->height());
  }
  d->setViewport(vp);
}

// Depth is cleared to 1.0 in both cases, and the colour target only when backdropOn is set. That
// flag starts false, so by default a frame keeps its pixels but gets a fresh depth buffer.
void ClearByBackdrop(const Camera& cam) {
  gfx::Device* d = GetDisplayDevice();
  if (!d) return;
  const std::uint32_t flags =
      cam.backdropOn ? (gfx::clearflag::Target | gfx::clearflag::ZBuffer) : gfx::clearflag::ZBuffer;
  d->clear(0, nullptr, flags, cam.backdropColor, 1.0f, 0);
}

// With fromDevice and a device, the camera copies the device's current viewport; otherwise it uses
// the requested size at the origin with depth 0..1. If there is neither a device nor core data,
// the viewport stays default-constructed.
void ConstructCamera(bool fromDevice) {
  g_camera0 = Camera{};
  gfx::Device* d = GetDisplayDevice();
  if (fromDevice && d) {
    g_camera0.viewport = d->viewport();
  } else if (g_core) {
    g_camera0.viewport = gfx::Viewport{0, 0, g_core->requestedWidth, g_core->requestedHeight, 0.0f, 1.0f};
  }
  g_camera0.savedViewport = g_camera0.viewport;
  g_haveCamera0 = true;
}

std::int32_t CameraConstructor(void*) {
  ConstructCamera(true);
  return 1;
}
void CameraPassCoreData(CoreData* data) { g_core = data; }
// Mode 0 (surfaces released) drops the camera so StartCameraScene sets no viewport meanwhile. Mode
// 1 rebuilds it from the requested size, not from the device. Other modes are ignored.
void CameraRefresh(std::int32_t mode) {
  if (mode == 0) g_haveCamera0 = false;
  if (mode == 1) ConstructCamera(false);
}

// This file and display setup each keep their own core-data pointer, and the entry table has one
// PassCoreData slot, so that slot must feed both.
void DisplayPassCoreDataBoth(CoreData* data, std::int32_t phase) {
  g_core = data;
  DisplayPassCoreData(data, phase);
}

}  // namespace

// sceneBegun is set only when beginScene succeeds, so FinishDisplayScene calls endScene only for a
// scene that really began.
void StartDisplayScene() {
  gfx::Device* d = GetDisplayDevice();
  if (d && d->beginScene() == gfx::Result::Ok) State().sceneBegun = true;
}

void FinishDisplayScene() {
  gfx::Device* d = GetDisplayDevice();
  if (d && State().sceneBegun) {
    d->endScene();
    State().sceneBegun = false;
  }
}

// When a larger mode was taken, only the requested rectangle at the top left is presented. For
// example, 800x600 requested in a 1024x768 mode presents 0,0,800,600. Without core data, the
// state's width and height are used instead.
void PresentDisplay() {
  gfx::Device* d = GetDisplayDevice();
  if (!d) return;
  gfx::Result r;
  const DisplayState& s = TheDisplayState();
  if (s.modeSurplusX == 0 && s.modeSurplusY == 0) {
    r = d->present(nullptr);
  } else {
    const gfx::Rect source{0, 0, g_core ? g_core->requestedWidth : s.width,
                           g_core ? g_core->requestedHeight : s.height};
    r = d->present(&source);
  }
  // Only device loss is handled here. The rebuild runs once the device reports DeviceNotReset;
  // while it is still lost, a later present tries again.
  if (r != gfx::Result::DeviceLost) return;
  if (d->testCooperativeLevel() == gfx::Result::DeviceNotReset && g_core)
    ReSetupDisplay(g_core->requestedWidth, g_core->requestedHeight, g_core->requestedDepth);
}

// Packs an opaque ARGB word from the low 8 bits of each channel, so 300 becomes 44. The depth
// buffer is cleared only if the present parameters asked for an automatic depth-stencil.
void ClearDisplay(int red, int green, int blue) {
  gfx::Device* d = GetDisplayDevice();
  if (!d) return;
  const std::uint32_t colour = 0xFF000000u | (static_cast<std::uint32_t>(red & 0xFF) << 16) |
                               (static_cast<std::uint32_t>(green & 0xFF) << 8) |
                               static_cast<std::uint32_t>(blue & 0xFF);
  std::uint32_t flags = gfx::clearflag::Target;
  if (TheDisplayState().presentParams.enableAutoDepthStencil) flags |= gfx::clearflag::ZBuffer;
  d->clear(0, nullptr, flags, colour, 1.0f, 0);
}

void SetWindowTitle(const char* title) {
  // The title field holds 255 characters; longer texts are cut there.
  State().title.assign(title ? title : "", title ? strnlen(title, 255) : 0);
  if (State().targetWindow) State().targetWindow->setTitle(State().title);
}

// A nonzero skipClear keeps the previous colour and depth contents. Without camera 0 the pass is
// marked as having no camera.
void StartCameraScene(std::int32_t skipClear) {
  if (!g_haveCamera0) {
    SetCurrentCamera(-1);
    return;
  }
  PrepareCamera(g_camera0);
  if (skipClear == 0) ClearByBackdrop(g_camera0);
  SetCurrentCamera(0);
}

// Serves the NextCamera slot: 0 after StartCameraScene and -1 after FinishCameraScene.
std::int32_t GetCurrentCamera() { return g_currentCamera; }

std::int32_t FinishCameraScene(std::int32_t) {
  // Camera 0 is the only camera: finishing it ends the pass.
  SetCurrentCamera(-1);
  // Puts back the viewport saved at camera construction, undoing PrepareCamera's clamp.
  gfx::Device* d = GetDisplayDevice();
  if (d && g_haveCamera0) d->setViewport(g_camera0.savedViewport);
  return 1;
}

// DisplayUseEntries records the table first, so BroadcastRefreshD3D can later reach the other
// modules' refresh slots. The lambdas adapt functions whose return or parameter types differ from
// the slot types.
void DisplayFillSlots(EntryTable& t) {
  DisplayUseEntries(t);
  ModuleSlots& m = t.modules[kModuleDisplay];
  m.Constructor = DisplayConstructor;
  m.Destructor = DisplayDestructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  t.display.PassCoreData = DisplayPassCoreDataBoth;
  t.display.OverrideHWND = OverrideHWND;
  t.display.SetDisplayMode = [](std::int32_t w, std::int32_t h, std::int32_t depth,
                                std::int32_t windowed, std::int32_t vp, std::int32_t lockable) {
    SetDisplayMode(w, h, depth, windowed, vp, lockable);
  };
  t.display.BeginScene = StartDisplayScene;
  t.display.EndScene = FinishDisplayScene;
  t.display.Present = PresentDisplay;
  t.display.ClearDisplay = [](std::int32_t r, std::int32_t g, std::int32_t b) {
    ClearDisplay(r, g, b);
  };
  t.display.GetDisplayDevice = GetDisplayDevice;
  t.display.GetScreenData = GetScreenData;
  t.display.SetScreenData = SetScreenData;
  // Reports zeros for all three while no device exists.
  t.display.ScreenFormat = [](std::int32_t* w, std::int32_t* h, std::int32_t* depth) {
    const DisplayState& s = TheDisplayState();
    const bool up = s.device != nullptr;
    *w = up ? s.width : 0;
    *h = up ? s.height : 0;
    *depth = up ? s.depth : 0;
  };
  // Returns adapter 0's mode count for any index, and writes the outputs only for a valid index.
  // Index -1 returns just the count; with no adapters it returns 0 and leaves the outputs
  // untouched.
  t.display.Modes = [](std::int32_t index, std::int32_t* w, std::int32_t* h,
                       std::int32_t* depth) -> std::int32_t {
    const DisplayState& s = TheDisplayState();
    if (s.adapters.empty()) return 0;
    const std::vector<gfx::DisplayMode>& modes = s.adapters[0].modes;
    if (index >= 0 && static_cast<std::size_t>(index) < modes.size()) {
      const gfx::DisplayMode& m = modes[static_cast<std::size_t>(index)];
      *w = m.width;
      *h = m.height;
      *depth = FormatBits(static_cast<std::uint32_t>(m.format));
    }
    return static_cast<std::int32_t>(modes.size());
  };

  ModuleSlots& cam = t.modules[kModuleCamera];
  cam.Constructor = CameraConstructor;
  cam.PassCoreData = CameraPassCoreData;
  cam.RefreshD3D = CameraRefresh;
  t.camera.SceneStart = StartCameraScene;
  t.camera.NextCamera = GetCurrentCamera;
  t.camera.SceneFinish = FinishCameraScene;
}
