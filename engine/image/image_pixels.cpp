// Blank images, direct pixel access and the raw pixel copies for the memory-block library.
#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/image/image_commands.h"
#include "engine/image/image_record.h"
#include "engine/image/image_texture.h"
#include "platform/gfx/pixel_format.h"

namespace {

// Appends a blank one-level image in place of any image of that number.
ImageRecord* MakeBlankImage(std::int32_t id, std::int32_t width, std::int32_t height,
                            std::uint32_t usage, gfx::Format format, gfx::Pool pool) {
  // Only numbers DeleteImage takes, or the image could never be freed.
  if (!ImageIdInRange(id)) {
    // A number out of range is refused before any texture is made.
    ReportError(err::kImageIdRange);
    return nullptr;
  }
  gfx::Texture* texture = nullptr;
  // A side outside 1 to kMaxTextureSize never reaches texture creation and ends in the same error
  // as a failed creation.
  if (width >= 1 && height >= 1 && width <= gfx::kMaxTextureSize && height <= gfx::kMaxTextureSize)
    texture = CreateImageTexture(width, height, 1, usage, format, pool);
  if (!texture) {
    ShowRuntimeError("Failed to create new image");
    return nullptr;
  }
  ImageRecord record;
  record.texture = texture;
  record.width = width;
  record.height = height;
  record.depth = gfx::formatBits(format);
  SetImageLimits(record);
  // The old image is removed only after the new texture exists, so a failed creation leaves the
  // earlier image in place.
  RemoveImage(id);
  AppendImage(id, std::move(record));
  // The record was moved into the table, so the pointer returned is looked up there again.
  return FindImage(id);
}

// The locked level-0 pixel at (x, y), or null when not locked or outside the level.
std::uint8_t* LockedPixel(ImageRecord& r, std::int32_t x, std::int32_t y, gfx::Format& format) {
  gfx::SurfaceDesc desc;
  // Only works between LockImage and UnlockImage: bits and pitch come from that lock.
  if (!r.locked || !r.bits || r.texture->levelDesc(0, desc) != gfx::Result::Ok) return nullptr;
  // Bounds are those of level 0, not the recorded picture size.
  if (x < 0 || y < 0 || x >= desc.width || y >= desc.height) return nullptr;
  format = desc.format;
  // With a pitch of 1024 and a 4-byte format, (3, 2) lies at 2 * 1024 + 3 * 4 = 2060 bytes.
  return r.bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(r.pitch) +
         static_cast<std::size_t>(x) * static_cast<std::size_t>(gfx::formatBytes(format));
}

}  // namespace

void MakeImage(std::int32_t imageId, std::int32_t width, std::int32_t height,
               std::uint32_t usage) {
  // Usage 0 gets the managed pool; any other usage gets the default pool.
  const gfx::Pool pool = usage == 0 ? gfx::Pool::Managed : gfx::Pool::Default;
  if (MakeBlankImage(imageId, width, height, usage, TheImageState().imageFormat, pool))
    NotifyImageChanged(imageId);
}

void MakeImageRenderTarget(std::int32_t imageId, std::int32_t width, std::int32_t height,
                           std::uint32_t format) {
  // The format code is cast as given; a format the device cannot make fails the creation and shows
  // the error.
  if (MakeBlankImage(imageId, width, height, gfx::usage::RenderTarget,
                     static_cast<gfx::Format>(format), gfx::Pool::Default))
    NotifyImageChanged(imageId);
}

void LockImage(int imageId) {
  ImageRecord* r = FindImage(imageId);
  if (!r) return;
  // A second lock is refused, so a record holds at most one lock.
  if (r->locked) {
    ShowRuntimeError("Failed to lock image for image library as it's already locked");
    return;
  }
  gfx::LockedRect locked;
  if (!r->texture || r->texture->lockRect(0, locked, nullptr) != gfx::Result::Ok) {
    ShowRuntimeError("Failed to lock image for image library");
    return;
  }
  // Pitch and bits stay stored for the pixel commands until UnlockImage.
  r->pitch = locked.pitch;
  r->bits = static_cast<std::uint8_t*>(locked.bits);
  r->locked = 1;
}

void UnlockImage(int imageId) {
  ImageRecord* r = FindImage(imageId);
  if (!r) return;
  // The flags are reset even when the image was not locked, so unlocking twice does no harm.
  if (r->locked && r->texture) r->texture->unlockRect(0);
  r->locked = 0;
  r->bits = nullptr;
}

void SetImagePixel(int imageId, int x, int y, int alpha, int red, int green, int blue) {
  ImageRecord* r = FindImage(imageId);
  if (!r) return;
  if (!r->locked) {
    ShowRuntimeError("Unable to modify texture data for image library as it isn't locked");
    return;
  }
  gfx::Format format = gfx::Format::Unknown;
  std::uint8_t* pixel = LockedPixel(*r, x, y, format);
  if (!pixel) return;  // outside the picture: nothing is written
  // (255, 255, 0, 0) packs to 0xFFFF0000; rowFromArgb then converts it to the level's format, so
  // 16-bit formats lose low bits.
  const std::uint32_t argb = (static_cast<std::uint32_t>(alpha) & 0xFF) << 24 |
                             (static_cast<std::uint32_t>(red) & 0xFF) << 16 |
                             (static_cast<std::uint32_t>(green) & 0xFF) << 8 |
                             (static_cast<std::uint32_t>(blue) & 0xFF);
  gfx::rowFromArgb(format, &argb, pixel, 1);
}

int GetImagePixel(int imageId, int x, int y) {
  ImageRecord* r = FindImage(imageId);
  if (!r) return 0;
  if (!r->locked) {
    ShowRuntimeError("Unable to get texture data for image library as it isn't locked");
    return 0;
  }
  gfx::Format format = gfx::Format::Unknown;
  const std::uint8_t* pixel = LockedPixel(*r, x, y, format);
  if (!pixel) return 0;
  std::uint32_t argb = 0;
  gfx::rowToArgb(format, pixel, &argb, 1);
  // Alpha is dropped, so the result is 0xRRGGBB; a black pixel and a refused position both give 0.
  return static_cast<std::int32_t>(argb & 0x00FFFFFFu);
}

void GetImageData(std::int32_t imageId, std::uint32_t* width, std::uint32_t* height,
                  std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                  std::int32_t lock) {
  ImageModule& m = TheImageState();
  auto hand = [&](std::uint32_t w, std::uint32_t h, std::uint32_t d, std::uint8_t* p,
                  std::uint32_t n) {
    if (width) *width = w;
    if (height) *height = h;
    if (depth) *depth = d;
    if (data) *data = p;
    if (size) *size = n;
  };
  // Each call frees the previous copy first, so a pointer from an earlier call with lock 1 is
  // invalid after any later call.
  m.handedOut.clear();
  m.handedOut.shrink_to_fit();
  // Outputs are zeroed first, so each early return leaves zeros and null.
  hand(0, 0, 0, nullptr, 0);
  if (!lock) return;
  ImageRecord* r = FindImage(imageId);
  if (!r || !r->texture) return;
  gfx::Surface* level = r->texture->level(0);
  const int bytes = gfx::formatBytes(level->format());
  // The copy is limited to both the picture size and the level size.
  const int w = std::min(r->width, level->width()), h = std::min(r->height, level->height());
  // A format with 0 bytes per pixel, an empty size or a level without data gives the zeros set
  // above.
  if (bytes == 0 || w < 1 || h < 1 || !level->data()) return;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bytes);
  // Rows are packed with no padding: width 100 at 4 bytes gives 400 bytes per row, and 400 * h
  // bytes in all.
  m.handedOut.resize(rowBytes * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(m.handedOut.data() + rowBytes * static_cast<std::size_t>(y),
                level->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(level->pitch()),
                rowBytes);
  hand(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
       static_cast<std::uint32_t>(bytes * 8), m.handedOut.data(),
       static_cast<std::uint32_t>(m.handedOut.size()));
}

std::int32_t SetImageData(std::int32_t imageId, std::uint32_t width, std::uint32_t height,
                          std::uint32_t depth, const std::uint8_t* data, std::uint32_t size) {
  if (!ImageIdInRange(imageId)) {
    ReportError(err::kImageIdRange);
    return 0;
  }
  ImageModule& m = TheImageState();
  gfx::Format format = m.imageFormat;
  // The image format is kept when its bits match depth; otherwise 32 falls back to A8R8G8B8 and 16
  // to A1R5G5B5.
  if (depth == 32 && gfx::formatBits(format) != 32) format = gfx::Format::A8R8G8B8;
  if (depth == 16 && gfx::formatBits(format) != 16) format = gfx::Format::A1R5G5B5;
  // The 64-bit product cannot overflow: 4096 * 4096 * 4 = 67108864 bytes, compared with size.
  const std::uint64_t need = std::uint64_t{width} * height * (depth / 8);
  // All checks come before MakeBlankImage, so refused input leaves the existing image as it was.
  if (!data || (depth != 32 && depth != 16) || width < 1 || height < 1 ||
      width > static_cast<std::uint32_t>(gfx::kMaxTextureSize) ||
      height > static_cast<std::uint32_t>(gfx::kMaxTextureSize) || need > size) {
    ShowRuntimeError("Failed to create new image");
    return 0;
  }
  ImageRecord* r = MakeBlankImage(imageId, static_cast<std::int32_t>(width),
                                  static_cast<std::int32_t>(height), 0, format,
                                  gfx::Pool::Managed);
  if (!r) return 0;
  gfx::LockedRect locked;
  // If the lock fails, the new image stays blank and 1 is still returned.
  if (r->texture->lockRect(0, locked, nullptr) == gfx::Result::Ok) {
    const std::size_t rowBytes = std::size_t{width} * (depth / 8);
    for (std::uint32_t y = 0; y < height; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.bits) + std::size_t{y} * static_cast<std::size_t>(locked.pitch),
                  data + rowBytes * y, rowBytes);
    r->texture->unlockRect(0);
  }
  NotifyImageChanged(imageId);
  return 1;
}
