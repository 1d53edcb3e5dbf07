/*
 * Builds, checks and rebuilds the graphics device and keeps the display state that the rest of the
 * engine reads through TheDisplayState. DisplayConstructor creates the graphics system and fills
 * per-adapter info, including each adapter's mode list with refresh-rate duplicates removed.
 * SetDisplayMode checks a request, picks an exact listed mode or the first larger one and records
 * the surplus. Setup then fills the present parameters, and CreateDisplayDevice makes the device,
 * with a software vertex processing fallback, before the window is sized and a scene begun. When
 * the device is lost, ReSetupDisplay has the other modules release their resources (phase 0),
 * rebuilds, and has them reacquire (phase 1) in a fixed order.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/core/engine_platform.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "platform/backend.h"
#include "platform/gfx/device.h"
#include "platform/window/window.h"

namespace {

// The only display state. DisplayConstructor resets it to defaults, and other files read it
// through TheDisplayState.
DisplayState g_display;
CoreData* g_core = nullptr;
const EntryTable* g_entries = nullptr;  // the table DisplayFillSlots was given

// Message first, then the code, as every display failure does.
bool Fail(const char* message, std::int32_t code = 0) {
  // Returns false so bool functions can end with return Fail(...). A code of 0 shows the message
  // only.
  ShowRuntimeError(message);
  if (code) ReportError(code);
  return false;
}

// Formats whose modes are listed, in enumeration order.
constexpr gfx::Format kModeFormats[] = {gfx::Format::X8R8G8B8, gfx::Format::A8R8G8B8,
                                        gfx::Format::X1R5G5B5, gfx::Format::A1R5G5B5,
                                        gfx::Format::R5G6B5,   gfx::Format::A2R10G10B10};

// Tried in this order; the first format the adapter accepts as a depth-stencil surface that also
// matches the back buffer format is taken.
constexpr std::uint32_t kDepthCandidates[] = {75, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                              29, 30, 40, 41, 50, 51, 52, 60, 61, 62,
                                              63, 64, 70, 71, 73, 80, 77, 79};

// Needs backBufferFormat set first, and uses adapter 0. If no candidate matches, depthFormat keeps
// its previous value; only windowed Setup checks for Unknown.
void FindDepthStencilFormat() {
  for (std::uint32_t code : kDepthCandidates) {
    const auto candidate = static_cast<gfx::Format>(code);
    if (g_display.direct3D->checkDeviceFormat(0, g_display.backBufferFormat,
                                              gfx::usage::DepthStencil,
                                              gfx::ResourceType::Surface,
                                              candidate) == gfx::Result::Ok &&
        g_display.direct3D->checkDepthStencilMatch(0, g_display.backBufferFormat,
                                                   g_display.backBufferFormat,
                                                   candidate) == gfx::Result::Ok) {
      g_display.depthFormat = candidate;
      return;
    }
  }
}

// Linear filtering on sampler 0, depth test and lighting on with a fixed ambient colour, Gouraud
// shading, no culling and no specular.
void SetInitialDeviceState(gfx::Device* d) {
  using gfx::RenderState;
  using gfx::SamplerState;
  d->setSamplerState(0, SamplerState::MagFilter, gfx::filter::Linear);
  d->setSamplerState(0, SamplerState::MinFilter, gfx::filter::Linear);
  d->setSamplerState(0, SamplerState::MipFilter, gfx::filter::Linear);
  d->setRenderState(RenderState::DitherEnable, 1);
  d->setRenderState(RenderState::ZEnable, 1);
  d->setRenderState(RenderState::ShadeMode, gfx::shade::Gouraud);
  d->setRenderState(RenderState::SpecularEnable, 0);
  d->setRenderState(RenderState::Lighting, 1);
  d->setRenderState(RenderState::CullMode, gfx::cull::None);
  d->setRenderState(RenderState::Ambient, 0xFF323232u);
}

// Ends any open scene and drops the core's surfaces and the old device before creating a new one.
// The stored behaviour flags are tried first; on failure the retry uses software vertex processing
// alone, without the Multithreaded flag, and marks softwareVertexProcessing as 1.
bool CreateDisplayDevice() {
  FinishDisplayScene();
  ReleaseDisplaySurfaces();
  gfx::dropRef(g_display.device);
  if (g_core) g_core->softwareVertexProcessing = 0;

  gfx::Device* device = nullptr;
  gfx::PresentParameters pp = g_display.presentParams;
  gfx::Result r = g_display.direct3D->createDevice(0, g_display.targetWindow,
                                                   g_display.behaviourFlags, pp, &device);
  if (r != gfx::Result::Ok) {
    // pp is passed in and stored back on success, so the retry starts from a fresh copy of the
    // stored parameters.
    pp = g_display.presentParams;
    r = g_display.direct3D->createDevice(0, g_display.targetWindow,
                                         gfx::create::SoftwareVertexProcessing, pp, &device);
    if (r == gfx::Result::Ok && g_core) g_core->softwareVertexProcessing = 1;
  }
  if (r != gfx::Result::Ok) {
    ShowRuntimeError("Unable to create device");
    // Only these three results report an error code; any other failure shows the message alone.
    if (r == gfx::Result::InvalidCall) ReportError(err::kDeviceInvalidCall);
    if (r == gfx::Result::NotAvailable) ReportError(err::kDeviceNotAvailable);
    if (r == gfx::Result::OutOfVideoMemory) ReportError(err::kDeviceOutOfVideoMemory);
    return false;
  }
  // The parameters as the device accepted them are kept, and ClearDisplay reads
  // enableAutoDepthStencil from them.
  g_display.presentParams = pp;
  g_display.device = device;
  SetInitialDeviceState(device);
  ClearDisplay(0, 0, 0);
  return true;
}

// Does nothing without a main window and core data. Mode 1 keeps a window whose client area is the
// requested size; modes 2 and 4 fill the work area or the whole screen; mode 3 uses the display
// size, which includes any surplus. Other modes only zero the borders.
void SizeWindow() {
  platform::Window* w = g_core ? g_core->mainWindow : nullptr;
  if (!w || !g_core) return;
  switch (g_core->windowMode) {
    case 1: {
      int cw = 0, ch = 0;
      w->clientSize(cw, ch);
      // Borders are measured only on the first setup after construction, from the client size
      // before resizing. For example, requested width 640 and client width 624 give borderX 16.
      if (g_display.firstSetUp) {
        g_display.borderX = g_core->requestedWidth - cw;
        g_display.borderY = g_core->requestedHeight - ch;
      }
      // The window's outer size becomes requested + border: its client area matches the back
      // buffer.
      w->setClientSize(g_core->requestedWidth, g_core->requestedHeight);
      w->show();
      break;
    }
    case 2:
    case 4: {
      platform::WindowSystem* ws = g_core->instanceHandle;
      int sw = 0, sh = 0;
      if (ws) {
        if (g_core->windowMode == 2) ws->workArea(sw, sh);
        else ws->screenSize(sw, sh);
        w->setClientSize(sw, sh);
      }
      g_display.borderX = g_display.borderY = 0;
      break;
    }
    case 3:
      w->setClientSize(g_display.width, g_display.height);
      g_display.borderX = g_display.borderY = 0;
      break;
    default:
      g_display.borderX = g_display.borderY = 0;
      break;
  }
  // Cleared here, so later mode changes keep the borders measured the first time.
  g_display.firstSetUp = false;
}

}  // namespace

const DisplayState& TheDisplayState() { return g_display; }

void DisplayUseEntries(const EntryTable& table) { g_entries = &table; }
gfx::Device* GetDisplayDevice() { return g_display.device; }

// Takes the format as a raw number so entry-table code can pass it without the gfx enum.
int FormatBits(std::uint32_t format) { return gfx::formatBits(static_cast<gfx::Format>(format)); }

// Calls the destructor first, so a second construction drops the earlier device and graphics
// system before state is reset. A failed graphics system shows a message but still returns 1,
// leaving direct3D null, which Setup later rejects.
std::int32_t DisplayConstructor(void*) {
  DisplayDestructor();
  g_display = DisplayState{};
  platform::Platform* machine = EnginePlatform();
  g_display.direct3D = gfx::GraphicsSystem::create(
      machine ? machine->makeDisplayModes() : gfx::makeFixedDisplayModeSource());
  if (!g_display.direct3D) {
    ShowRuntimeError("Unable to create Direct3D interface");
    return 1;
  }
  g_display.adapters.resize(static_cast<std::size_t>(g_display.direct3D->adapterCount()));
  FindHardWareInfo();
  if (!g_display.adapters.empty()) g_display.adapterName = g_display.adapters[0].name;
  g_display.title.clear();
  g_display.firstSetUp = true;
  // Setup reads this desktop mode's format as the windowed back buffer format.
  g_display.direct3D->adapterDisplayMode(0, g_display.desktopMode);
  return 1;
}

// Order matters: the core's surfaces go before the device, and the device before the graphics
// system that made it.
void DisplayDestructor() {
  ReleaseDisplaySurfaces();
  g_display.havePresentParams = false;
  gfx::dropRef(g_display.device);
  gfx::dropRef(g_display.direct3D);
  g_display.adapters.clear();
}


// Phase 1 clears the screen and binds the device's surfaces into core data; any other phase only
// stores the pointer.
void DisplayPassCoreData(CoreData* data, std::int32_t phase) {
  g_core = data;
  if (phase == 1) {
    ClearDisplay(0, 0, 0);
    AcquireDisplaySurfaces();
  }
}

void OverrideHWND(platform::Window* window) {
  // The pointer is stored even when null, after the message.
  if (!window) ShowRuntimeError("Invalid window handle passed to OverrideHWND");
  g_display.targetWindow = window;
}

// Query failures show a message and the loop goes on with the next query. Modes are gathered
// format by format in kModeFormats order, and previous restarts for each format.
void FindHardWareInfo() {
  gfx::GraphicsSystem* d3d = g_display.direct3D;
  if (!d3d) {
    ShowRuntimeError("Invalid D3D device for FindHardWareInfo");
    return;
  }
  for (std::size_t a = 0; a < g_display.adapters.size(); ++a) {
    AdapterInfo& info = g_display.adapters[a];
    const int adapter = static_cast<int>(a);
    if (d3d->adapterDisplayMode(adapter, info.desktopMode) != gfx::Result::Ok)
      ShowRuntimeError("Failed to get adapter display mode");
    if (d3d->deviceCaps(adapter, info.caps) != gfx::Result::Ok)
      ShowRuntimeError("Failed to get device caps");
    if (d3d->adapterIdentifier(adapter, info.identifier) != gfx::Result::Ok)
      ShowRuntimeError("Failed to get adapter identifier");
    info.name = info.identifier.description.substr(0, 255);
    info.modes.clear();
    for (gfx::Format format : kModeFormats) {
      const int count = d3d->adapterModeCount(adapter, format);
      bool havePrevious = false;
      gfx::DisplayMode previous;
      for (int i = 0; i < count; ++i) {
        gfx::DisplayMode mode;
        if (d3d->enumAdapterModes(adapter, format, i, mode) != gfx::Result::Ok) {
          ShowRuntimeError("Failed to enumerate adapter display modes");
          continue;
        }
        // A run of modes differing only in refresh rate keeps its first member.
        const bool same = havePrevious && mode.width == previous.width &&
                          mode.height == previous.height &&
                          FormatBits(static_cast<std::uint32_t>(mode.format)) ==
                              FormatBits(static_cast<std::uint32_t>(previous.format));
        // Only adjacent duplicates are merged: 800x600 at 60 then at 75 gives one entry, but a
        // repeat after a different size is kept. A failed enumeration skips without updating
        // previous.
        if (!same) info.modes.push_back(mode);
        previous = mode;
        havePrevious = true;
      }
    }
    info.modeCount = static_cast<int>(info.modes.size());
  }
}

bool SetDisplayMode(int width, int height, int depth, int windowed, int vertexProcessing,
                    int lockable) {
  if (width < 1 || height < 1) return Fail("Invalid display resolution", err::kDisplaySize);
  // Depth 0 means the desktop's depth, and that choice is written back as requestedDepth.
  if (depth == 0) {
    gfx::DisplayMode desktop;
    if (g_display.direct3D) g_display.direct3D->adapterDisplayMode(0, desktop);
    depth = FormatBits(static_cast<std::uint32_t>(desktop.format));
    if (g_core) g_core->requestedDepth = depth;
  }
  // 24 is checked on its own so it gets its own error code before the general depth check.
  if (depth == 24) return Fail("Invalid bit depth specified", err::kDepth24);
  if (depth != 16 && depth != 32) return Fail("Invalid bit depth specified", err::kDisplayDepth);
  if (windowed != 0 && windowed != 1) return Fail("Invalid display mode specified", err::kDisplayMode);

  int surplusX = 0, surplusY = 0;
  const std::vector<gfx::DisplayMode> none;
  const std::vector<gfx::DisplayMode>& modes =
      g_display.adapters.empty() ? none : g_display.adapters[0].modes;
  const auto bitsOf = [](const gfx::DisplayMode& m) {
    return FormatBits(static_cast<std::uint32_t>(m.format));
  };
  // An exact listed size and depth is preferred. Otherwise the first listed mode larger in both
  // sizes is taken, in list order, not the smallest. For example, 700x500 with 800x600 listed
  // before 1024x768 gives 800x600 and a surplus of 100,100.
  const bool exact = std::any_of(modes.begin(), modes.end(), [&](const gfx::DisplayMode& m) {
    return m.width == width && m.height == height && bitsOf(m) == depth;
  });
  if (!exact) {
    const auto larger = std::find_if(modes.begin(), modes.end(), [&](const gfx::DisplayMode& m) {
      return m.width > width && m.height > height && bitsOf(m) == depth;
    });
    if (larger == modes.end())
      return Fail("Display mode not supported", depth == 16 ? err::kNo16BitMode : err::kNo32BitMode);
    surplusX = larger->width - width;
    surplusY = larger->height - height;
    width = larger->width;
    height = larger->height;
  }

  std::uint32_t vpFlag = 0;
  // 0 and 64 ask for hardware vertex processing, and 1, 2 and 32 for software; anything else is
  // rejected.
  switch (vertexProcessing) {
    case 0: case 64: vpFlag = gfx::create::HardwareVertexProcessing; break;
    case 1: case 2: case 32: vpFlag = gfx::create::SoftwareVertexProcessing; break;
    default: return Fail("Unknown vertex processing mode", err::kVertexProcessing);
  }
  // Any other value, negative ones too, just means lockable or not.
  if (lockable > 1) return Fail("Invalid lockable flag", err::kLockableFlag);

  // State is written only after every check passes, so a rejected request leaves the previous mode
  // in place.
  g_display.modeSurplusX = surplusX;
  g_display.modeSurplusY = surplusY;
  g_display.width = width;
  g_display.height = height;
  g_display.depth = depth;
  g_display.windowed = windowed;
  g_display.backBufferCount = 1;
  g_display.behaviourFlags = vpFlag | gfx::create::Multithreaded;
  g_display.lockable = lockable != 0;
  g_display.havePresentParams = false;

  // Setup's failure paths show their own message before this one. The window is sized and a scene
  // begun only for a working device.
  if (!Setup()) return Fail("Unable to setup 3D device");
  SizeWindow();
  StartDisplayScene();
  return true;
}

// Windowed mode uses the desktop format. Full screen starts from R8G8B8 and takes the format of
// the last listed mode matching size and depth; no match leaves R8G8B8.
bool Setup() {
  if (!g_display.direct3D) return Fail("Invalid D3D pointer for Setup ( )", err::kNoDirect3D);
  gfx::PresentParameters pp;
  pp.backBufferWidth = g_display.width;
  pp.backBufferHeight = g_display.height;
  pp.backBufferCount = 1;
  pp.multiSampleCount = 0;
  pp.multiSampleQuality = 0;
  pp.swapEffect = gfx::SwapEffect::Copy;
  pp.enableAutoDepthStencil = true;
  pp.flags = g_display.lockable ? std::uint32_t{gfx::presentflag::LockableBackBuffer} : 0u;
  pp.fullScreenRefreshRate = 0;
  if (g_display.windowed) {
    pp.windowed = true;
    g_display.backBufferFormat = g_display.desktopMode.format;
    FindDepthStencilFormat();
    if (g_display.depthFormat == gfx::Format::Unknown)
      ShowRuntimeError("Failed to find valid stencil buffer");
  } else {
    g_display.backBufferFormat = gfx::Format::R8G8B8;
    if (!g_display.adapters.empty()) {
      for (const gfx::DisplayMode& m : g_display.adapters[0].modes)
        if (m.width == g_display.width && m.height == g_display.height &&
            FormatBits(static_cast<std::uint32_t>(m.format)) == g_display.depth)
          g_display.backBufferFormat = m.format;
    }
    FindDepthStencilFormat();
    pp.windowed = false;
  }
  pp.backBufferFormat = g_display.backBufferFormat;
  pp.autoDepthStencilFormat = g_display.depthFormat;
  // A set presentInterval flag waits for one vertical retrace per present; otherwise frames are
  // shown immediately.
  pp.presentInterval =
      g_display.presentInterval ? gfx::PresentInterval::One : gfx::PresentInterval::Immediate;
  g_display.presentParams = pp;
  g_display.havePresentParams = true;
  if (!CreateDisplayDevice()) return false;
  // A successful CreateDisplayDevice without a device is still reported as an invalid call.
  if (!g_display.device) {
    ReportError(err::kDeviceInvalidCall);
    return false;
  }
  return true;
}

// renderSurface only aliases backBufferSurface, so it is cleared without dropping a second
// reference.
void ReleaseDisplaySurfaces() {
  if (!g_core) return;
  gfx::dropRef(g_core->backBufferSurface);
  gfx::dropRef(g_core->depthSurface);
  g_core->renderSurface = nullptr;
}

// Binds the device's current render target and depth surface back into core data and onto the
// device. Drawing is pointed at the back buffer and bitmap 0 is selected.
void AcquireDisplaySurfaces() {
  ReleaseDisplaySurfaces();
  if (!g_core || !g_display.device) return;
  g_display.device->renderTarget(0, &g_core->backBufferSurface);
  g_display.device->depthStencilSurface(&g_core->depthSurface);
  if (g_core->backBufferSurface) g_display.device->setRenderTarget(0, g_core->backBufferSurface);
  if (g_core->depthSurface) g_display.device->setDepthStencilSurface(g_core->depthSurface);
  g_core->renderSurface = g_core->backBufferSurface;
  g_core->currentBitmap = 0;
}

// On phase 0 the display drops its own surfaces before the modules run; on phase 1 it acquires
// them first. Modules with no RefreshD3D slot are skipped.
void BroadcastRefreshD3D(int phase) {
  if (phase == 0) ReleaseDisplaySurfaces();
  if (phase == 1) AcquireDisplaySurfaces();
  if (!g_entries) return;
  // Bitmaps after the 2D drawing, which closes pixel access on a bitmap before it is saved.
  static constexpr ModuleId kOrder[] = {kModuleDraw2d,   kModuleBitmap, kModuleText,
                                        kModuleSprites,  kModuleImage,  kModuleInput,
                                        kModuleMemblock, kModuleSound,  kModuleCamera,
                                        kModuleMusic};
  for (ModuleId id : kOrder) {
    const auto refresh = g_entries->modules[id].RefreshD3D;
    if (refresh) refresh(phase);
  }
}

// The depth argument is unused. The current depth and windowed flag are kept, with hardware vertex
// processing (64) and a lockable back buffer. If SetDisplayMode fails, phase 1 is not broadcast
// and the modules stay released.
void ReSetupDisplay(int width, int height, int depth) {
  BroadcastRefreshD3D(0);
  if (g_core) {
    g_core->displayWidth = g_core->requestedWidth = width;
    g_core->displayHeight = g_core->requestedHeight = height;
    g_core->requestedDepth = g_display.depth;
  }
  (void)depth;
  if (SetDisplayMode(width, height, g_display.depth, g_display.windowed, 64, 1)) {
    // The new screen is cleared before the libraries rebuild: the bitmap library may point
    // drawing back at a bitmap.
    ClearDisplay(0, 0, 0);
    BroadcastRefreshD3D(1);
  }
}

// Acts only on a full-screen device with stored parameters. It resets the device as windowed with
// the same parameters, dropping the core's surfaces before the reset and binding them again after.
void RestoreWindowedDisplay() {
  if (!g_display.havePresentParams || !g_display.device || g_display.presentParams.windowed)
    return;
  g_display.presentParams.windowed = true;
  ReleaseDisplaySurfaces();
  g_display.device->reset(g_display.presentParams);
  AcquireDisplaySurfaces();
}
