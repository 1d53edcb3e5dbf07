// TGA through stb_image: true-colour, colour-mapped and grey, raw and run-length, either row
// order. Built into this library, so fuzzing and sanitizers see inside it.
#include <memory>

#include "platform/imagefile/codecs.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace imagefile::detail {

Status decodeTga(Bytes bytes, const ImageInfo& info, ArgbImage& out) {
  int w = 0, h = 0, channels = 0;
  // Freed however this ends: the pixel buffer below may fail to allocate.
  const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4), &stbi_image_free);
  if (!rgba) return Status::Corrupt;
  if (w != info.width || h != info.height) return Status::Corrupt;
  out.width = w;
  out.height = h;
  out.pixels.resize(std::size_t(w) * std::size_t(h));
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const stbi_uc* p = rgba.get() + 4 * i;
    out.pixels[i] = std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
  }
  return Status::Ok;
}

}  // namespace imagefile::detail
