// PNG and JPEG writing through stb_image_write, into memory.
#include "platform/imagefile/codecs.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace imagefile::detail {
namespace {

// One quality setting is passed to every JPEG encode; the PNG path takes no quality.
constexpr int kJpegQuality = 90;

// Unpacks 0xAARRGGBB words into tightly packed R, G, B bytes, with A last when channels is 4; any
// other count gives three bytes. For example, 0x80FF4020 with four channels yields FF 40 20 80.
std::vector<std::uint8_t> toBytes(const ArgbView& view, int channels) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(std::size_t(view.width) * std::size_t(view.height) * std::size_t(channels));
  for (int y = 0; y < view.height; ++y) {
    // The row start is stepped in bytes because pitchBytes counts bytes, so rows with padding at
    // their ends are read correctly.
    const auto* row = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(view.pixels) + std::ptrdiff_t(y) * view.pitchBytes);
    for (int x = 0; x < view.width; ++x) {
      const std::uint32_t c = row[x];
      bytes.push_back(std::uint8_t(c >> 16));
      bytes.push_back(std::uint8_t(c >> 8));
      bytes.push_back(std::uint8_t(c));
      if (channels == 4) bytes.push_back(std::uint8_t(c >> 24));
    }
  }
  return bytes;
}

// Serves as stb's write callback: context is the caller's output vector, and each chunk stb emits
// is appended in order.
void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

Status encodePng(const ArgbView& view, std::vector<std::uint8_t>& out) {
  const std::vector<std::uint8_t> rgba = toBytes(view, 4);
  // Cleared before encoding because append only adds to the end.
  out.clear();
  // The stride is width * 4 because toBytes packs rows with no padding.
  return stbi_write_png_to_func(append, &out, view.width, view.height, 4, rgba.data(), view.width * 4) ? Status::Ok : Status::WriteFailed;
}

Status encodeJpeg(const ArgbView& view, std::vector<std::uint8_t>& out) {
  // JPEG has no alpha, so only three channels are unpacked and alpha is dropped.
  const std::vector<std::uint8_t> rgb = toBytes(view, 3);
  out.clear();
  return stbi_write_jpg_to_func(append, &out, view.width, view.height, 3, rgb.data(), kJpegQuality) ? Status::Ok : Status::WriteFailed;
}

}  // namespace imagefile::detail
