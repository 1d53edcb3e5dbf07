// BMP through SDL's own reader (every depth, RLE4/RLE8, bit fields, top-down rows, OS/2
// headers); PNG and JPEG through SDL_image, which runs libpng and libjpeg-turbo.
#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/imagefile/codecs.h"

namespace imagefile::detail {

Status decodeWithSdl(Bytes bytes, const ImageInfo& info, ArgbImage& out) {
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
  if (!loaded) return Status::Corrupt;
  // A palette colour key (PNG tRNS) turns into alpha 0 here.
  SDL_Surface* argb = loaded->w == info.width && loaded->h == info.height
                          ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0)
                          : nullptr;
  SDL_FreeSurface(loaded);
  if (!argb) return Status::Corrupt;
  out.width = info.width;
  out.height = info.height;
  out.pixels.resize(std::size_t(info.width) * std::size_t(info.height));
  for (int y = 0; y < info.height; ++y)
    std::memcpy(out.pixels.data() + std::size_t(y) * info.width, static_cast<const std::uint8_t*>(argb->pixels) + std::ptrdiff_t(y) * argb->pitch,
                std::size_t(info.width) * 4);
  SDL_FreeSurface(argb);
  return Status::Ok;
}

}  // namespace imagefile::detail
