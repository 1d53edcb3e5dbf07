// BMP through SDL's own reader (every depth, RLE4/RLE8, bit fields, top-down rows, OS/2
// headers); PNG and JPEG through SDL_image, which runs libpng and libjpeg-turbo. The decoded
// surface is widened to ARGB here rather than by SDL's blitters, which round 5- and 6-bit
// channels down (white 565 becoming 0xFFFFFEFF) and disturb colour under partial alpha.
#include <SDL.h>
#include <SDL_image.h>

#include <bit>
#include <memory>

#include "platform/imagefile/codecs.h"

namespace imagefile::detail {
namespace {

struct Channel {
  std::uint32_t mask;
  int shift;
  int bits;
};

Channel channelOf(std::uint32_t mask) {
  if (!mask) return {0, 0, 0};
  const int shift = std::countr_zero(mask);
  return {mask, shift, int(std::bit_width(mask >> shift))};
}

bool toArgb(const SDL_Surface* s, bool forceOpaque, ArgbImage& out) {
  const SDL_PixelFormat* f = s->format;
  const int bytes = f->BytesPerPixel;
  if (bytes < 1 || bytes > 4 || (bytes == 1 && !f->palette)) return false;
  std::uint32_t key = 0;
  const bool keyed = SDL_GetColorKey(const_cast<SDL_Surface*>(s), &key) == 0;
  const Channel r = channelOf(f->Rmask), g = channelOf(f->Gmask), b = channelOf(f->Bmask), a = channelOf(f->Amask);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + std::ptrdiff_t(y) * s->pitch;
    std::uint32_t* dst = out.pixels.data() + std::size_t(y) * std::size_t(s->w);
    for (int x = 0; x < s->w; ++x) {
      std::uint32_t raw = 0;
      for (int k = 0; k < bytes; ++k) raw |= std::uint32_t(row[x * bytes + k]) << (8 * k);
      std::uint32_t px;
      if (f->palette) {
        if (raw >= std::uint32_t(f->palette->ncolors)) return false;
        const SDL_Color c = f->palette->colors[raw];
        px = std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
      } else {
        auto get = [raw](const Channel& c, unsigned missing) {
          return c.mask ? widenChannel((raw & c.mask) >> c.shift, c.bits) : missing;
        };
        px = get(a, 255) << 24 | get(r, 0) << 16 | get(g, 0) << 8 | get(b, 0);
      }
      if (forceOpaque) px |= 0xFF000000;
      if (keyed && raw == key) px &= 0x00FFFFFF;
      dst[x] = px;
    }
  }
  return true;
}

// Entropy-coded data never holds FF D9, so a JPEG without it was cut short; libjpeg would
// fill the missing part with grey and report success.
bool hasJpegEnd(Bytes bytes) {
  for (std::size_t i = bytes.size(); i-- > 1;)
    if (bytes[i - 1] == 0xFF && bytes[i] == 0xD9) return true;
  return false;
}

}  // namespace

Status decodeWithSdl(Bytes bytes, const ImageInfo& info, ArgbImage& out) {
  if (info.fileType == FileType::Jpeg && !hasJpegEnd(bytes)) return Status::Truncated;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return Status::Corrupt;
  SDL_Surface* loaded = nullptr;
  switch (info.fileType) {
    case FileType::Bmp: loaded = SDL_LoadBMP_RW(rw, 0); break;
    case FileType::Png: loaded = IMG_LoadPNG_RW(rw); break;
    case FileType::Jpeg: loaded = IMG_LoadJPG_RW(rw); break;
    default: break;
  }
  SDL_RWclose(rw);
  // Freed however this ends: the pixel buffer below may fail to allocate.
  const std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(loaded, &SDL_FreeSurface);
  if (!loaded) return Status::Corrupt;
  if (loaded->w != info.width || loaded->h != info.height) return Status::Corrupt;
  out.width = info.width;
  out.height = info.height;
  out.pixels.resize(std::size_t(info.width) * std::size_t(info.height));
  bool ok = SDL_LockSurface(loaded) == 0;
  if (ok) {
    // BMPs without an alpha mask are opaque whatever their unused fourth byte holds.
    ok = toArgb(loaded, info.fileType == FileType::Bmp && !info.hasAlpha, out);
    SDL_UnlockSurface(loaded);
  }
  if (!ok) out = ArgbImage{};
  return ok ? Status::Ok : Status::Corrupt;
}

}  // namespace imagefile::detail
