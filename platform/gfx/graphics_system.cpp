/*
 * Builds the adapter list from a display-mode source, answers capability, mode and format queries
 * against it, and creates devices. create() copies each adapter's name, desktop mode and sorted,
 * de-duplicated modes once, so later queries never call the source again. Every adapter query
 * rejects an out-of-range index first; the format checks then apply only the isColourFormat,
 * isRenderTargetFormat and isDepthFormat rules, not per-adapter data. createDevice hands the
 * window and present parameters to Device::init and releases the device if that fails.
 */
#include <algorithm>
#include <new>

#include "platform/gfx/device.h"

namespace gfx {

GraphicsSystem* GraphicsSystem::create(std::unique_ptr<DisplayModeSource> source) {
  // With no source, the fixed list gives one adapter with an X8R8G8B8 desktop.
  if (!source) source = makeFixedDisplayModeSource();
  auto* sys = new (std::nothrow) GraphicsSystem();
  if (!sys) return nullptr;
  // A negative count from the source becomes zero adapters, and every adapter index is then
  // refused.
  const int count = std::max(0, source->adapterCount());
  for (int i = 0; i < count; ++i) {
    Adapter a;
    a.name = source->adapterName(i);
    a.desktop = source->desktopMode(i);
    a.modes = source->modes(i);
    // Per format, by size then refresh rate, without duplicates.
    std::sort(a.modes.begin(), a.modes.end(), [](const DisplayMode& x, const DisplayMode& y) {
      if (x.format != y.format) return x.format < y.format;
      if (x.width != y.width) return x.width < y.width;
      if (x.height != y.height) return x.height < y.height;
      return x.refreshRate < y.refreshRate;
    });
    a.modes.erase(std::unique(a.modes.begin(), a.modes.end(),
                              [](const DisplayMode& x, const DisplayMode& y) {
                                return x.format == y.format && x.width == y.width &&
                                       x.height == y.height && x.refreshRate == y.refreshRate;
                              }),
                  a.modes.end());
    sys->adapters_.push_back(std::move(a));
  }
  return sys;
}

int GraphicsSystem::adapterCount() const { return static_cast<int>(adapters_.size()); }

Result GraphicsSystem::adapterIdentifier(int adapter, AdapterIdentifier& out) const {
  if (adapter < 0 || adapter >= adapterCount()) return Result::InvalidCall;
  // The driver string is fixed and the vendor and device ids are always zero.
  out = AdapterIdentifier{"software", adapters_[static_cast<std::size_t>(adapter)].name, 0, 0};
  return Result::Ok;
}

Result GraphicsSystem::deviceCaps(int adapter, DeviceCaps& out) const {
  if (adapter < 0 || adapter >= adapterCount()) return Result::InvalidCall;
  out = DeviceCaps{};
  out.maxTextureWidth = kMaxTextureSize;
  out.maxTextureHeight = kMaxTextureSize;
  out.texturePow2 = false;
  out.textureSquareOnly = false;
  out.hardwareVertexProcessing = hardwareVp_;
  // 1 << 20 = 1048576 primitives per draw call.
  out.maxPrimitiveCount = 1 << 20;
  out.maxTextureStages = kMaxTextureStages;
  out.maxStreamStride = 255;
  return Result::Ok;
}

Result GraphicsSystem::adapterDisplayMode(int adapter, DisplayMode& out) const {
  if (adapter < 0 || adapter >= adapterCount()) return Result::InvalidCall;
  out = adapters_[static_cast<std::size_t>(adapter)].desktop;
  return Result::Ok;
}

int GraphicsSystem::adapterModeCount(int adapter, Format format) const {
  // A bad adapter gives 0 rather than an error, so callers see no modes.
  if (adapter < 0 || adapter >= adapterCount()) return 0;
  const auto& modes = adapters_[static_cast<std::size_t>(adapter)].modes;
  return static_cast<int>(std::count_if(modes.begin(), modes.end(),
                                        [&](const DisplayMode& m) { return m.format == format; }));
}

Result GraphicsSystem::enumAdapterModes(int adapter, Format format, int index,
                                        DisplayMode& out) const {
  if (adapter < 0 || adapter >= adapterCount() || index < 0) return Result::InvalidCall;
  for (const DisplayMode& m : adapters_[static_cast<std::size_t>(adapter)].modes) {
    if (m.format != format) continue;
    // index counts only modes of the requested format: index 2 returns the third such mode in
    // sorted order, and an index past the end gives InvalidCall.
    if (index-- == 0) {
      out = m;
      return Result::Ok;
    }
  }
  return Result::InvalidCall;
}

Result GraphicsSystem::checkDeviceFormat(int adapter, Format adapterFormat, std::uint32_t usage,
                                         ResourceType type, Format check) const {
  // adapterFormat only has to be a render-target format; after that the answer depends on usage,
  // type and check alone.
  if (adapter < 0 || adapter >= adapterCount() || !isRenderTargetFormat(adapterFormat))
    return Result::InvalidCall;
  bool ok = false;
  switch (type) {
    case ResourceType::Texture:
      // A texture must be a colour format and cannot be depth-stencil; with RenderTarget usage it
      // must also be a render-target format.
      ok = (usage & usage::DepthStencil) == 0 && isColourFormat(check) &&
           (!(usage & usage::RenderTarget) || isRenderTargetFormat(check));
      break;
    case ResourceType::Surface:
      if (usage & usage::DepthStencil)
        ok = isDepthFormat(check);
      else if (usage & usage::RenderTarget)
        ok = isRenderTargetFormat(check);
      else
        ok = isColourFormat(check);
      break;
    // Cube textures and vertex buffers are always NotAvailable here.
    default:
      ok = false;
  }
  return ok ? Result::Ok : Result::NotAvailable;
}

Result GraphicsSystem::checkDepthStencilMatch(int adapter, Format adapterFormat,
                                              Format renderTargetFormat, Format depthFormat) const {
  if (adapter < 0 || adapter >= adapterCount() || !isRenderTargetFormat(adapterFormat))
    return Result::InvalidCall;
  // Any render-target format matches any depth format; their bit sizes are not compared.
  return isRenderTargetFormat(renderTargetFormat) && isDepthFormat(depthFormat)
             ? Result::Ok
             : Result::NotAvailable;
}

Result GraphicsSystem::createDevice(int adapter, platform::Window* window, std::uint32_t flags,
                                    PresentParameters& pp, Device** out) {
  if (!out) return Result::InvalidCall;
  *out = nullptr;
  if (adapter < 0 || adapter >= adapterCount()) return Result::InvalidCall;
  const bool hw = flags & create::HardwareVertexProcessing;
  const bool sw = flags & create::SoftwareVertexProcessing;
  // Exactly one of the two vertex-processing flags must be set; both or neither is InvalidCall.
  if (hw == sw) return Result::InvalidCall;
  // Hardware processing is refused unless hardwareVp_ is set, the same value deviceCaps reports.
  if (hw && !hardwareVp_) return Result::NotAvailable;
  auto* d = new (std::nothrow) Device();
  if (!d) return Result::OutOfVideoMemory;
  const Result r = d->init(this, window, flags, pp);
  if (r != Result::Ok) {
    // A failed init is undone through release() rather than delete.
    d->release();
    return r;
  }
  *out = d;
  return Result::Ok;
}

}  // namespace gfx
