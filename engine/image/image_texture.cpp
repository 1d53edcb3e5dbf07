// Texture creation, format choice and filling for the image library.
#include "engine/image/image_texture.h"

#include <algorithm>

#include "engine/core/core_data.h"
#include "engine/image/image_record.h"
#include "platform/gfx/pixel_format.h"

namespace {

// Smallest power of two not below v, e.g. 100 gives 128 and anything up to 1 gives 1. Doubling
// stops at twice kMaxTextureSize, so a huge v cannot overflow p.
int NextPowerOfTwo(int v) {
  int p = 1;
  while (p < v && p < gfx::kMaxTextureSize * 2) p <<= 1;
  return p;
}

}  // namespace

// Tried in order: the render surface's format, then the back buffer's unless it is Unknown, then
// X8R8G8B8.
gfx::Format ImageDisplayFormat() {
  const ImageModule& m = TheImageState();
  if (m.core && m.core->renderSurface) return m.core->renderSurface->format();
  if (m.device) {
    const gfx::Format f = m.device->presentParameters().backBufferFormat;
    if (f != gfx::Format::Unknown) return f;
  }
  return gfx::Format::X8R8G8B8;
}

bool ImageFormatUsable(gfx::Format format) {
  const ImageModule& m = TheImageState();
  // Without a graphics system there is nothing to ask, so any colour format counts as usable.
  if (!m.direct3D) return gfx::isColourFormat(format);
  return m.direct3D->checkDeviceFormat(0, ImageDisplayFormat(), 0, gfx::ResourceType::Texture,
                                       format) == gfx::Result::Ok;
}

void ChooseImageFormat() {
  using F = gfx::Format;
  ImageModule& m = TheImageState();
  F format = F::A8R8G8B8;
  if (m.core && m.core->renderSurface) {
    const int bits = gfx::formatBits(m.core->renderSurface->format());
    // A 16-bit render surface prefers A1R5G5B5; any other depth, or no surface, keeps A8R8G8B8.
    if (bits == 16) format = F::A1R5G5B5;
  }
  if (!ImageFormatUsable(format)) {
    static constexpr F kFallbacks[] = {F::A8R8G8B8, F::X8R8G8B8, F::A1R5G5B5, F::A2B10G10R10,
                                       F::A4R4G4B4, F::A8R3G3B2, F::R8G8B8,   F::R5G6B5,
                                       F::X1R5G5B5, F::R3G3B2,   F::X4R4G4B4, F::G16R16};
    // When no candidate passes the check, imageFormat ends as G16R16, the last entry of the list.
    format = F::G16R16;
    for (F candidate : kFallbacks) {
      if (ImageFormatUsable(candidate)) {
        format = candidate;
        break;
      }
    }
  }
  m.imageFormat = format;
}

gfx::Texture* CreateImageTexture(int width, int height, int levels, std::uint32_t usage,
                                 gfx::Format format, gfx::Pool pool) {
  ImageModule& m = TheImageState();
  if (!m.device) return nullptr;
  const gfx::DeviceCaps caps = m.device->caps();
  if (m.powerOfTwoTextures || caps.texturePow2) {
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
  }
  // Rounding comes before squaring. Example: 100 by 30 on a power-of-two, square-only device
  // becomes 128 by 32, then 128 by 128.
  if (caps.textureSquareOnly) width = height = std::max(width, height);
  gfx::Texture* texture = nullptr;
  if (m.device->createTexture(width, height, levels, usage, format, pool, &texture) !=
      gfx::Result::Ok)
    return nullptr;
  return texture;
}

bool CopyLevelsIntoTexture(gfx::Texture* texture,
                           const std::vector<imagefile::ArgbImage>& levels) {
  // Only the levels both sides have are written; any further texture levels keep their contents.
  const int count = std::min(texture->levelCount(), static_cast<int>(levels.size()));
  for (int i = 0; i < count; ++i) {
    const imagefile::ArgbImage& src = levels[static_cast<std::size_t>(i)];
    gfx::SurfaceDesc desc;
    gfx::LockedRect locked;
    if (texture->levelDesc(i, desc) != gfx::Result::Ok ||
        texture->lockRect(i, locked, nullptr) != gfx::Result::Ok)
      return false;
    // Each level is clipped to the smaller of picture and level. Source rows are src.width pixels
    // apart, destination rows locked.pitch bytes apart.
    const int w = std::min(src.width, desc.width), h = std::min(src.height, desc.height);
    auto* dst = static_cast<std::uint8_t*>(locked.bits);
    for (int y = 0; y < h; ++y)
      gfx::rowFromArgb(desc.format, src.pixels.data() + static_cast<std::size_t>(y) * src.width,
                       dst + static_cast<std::size_t>(y) * locked.pitch, w);
    texture->unlockRect(i);
  }
  return true;
}
