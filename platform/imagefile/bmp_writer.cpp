// BMP writing: 24-bit when every pixel is opaque (readable everywhere), otherwise 32-bit with
// an alpha mask in a version-4 header so alpha survives a round trip.
#include <cstring>

#include "platform/imagefile/codecs.h"

namespace imagefile::detail {

Status encodeBmp(const ArgbView& view, std::vector<std::uint8_t>& out) {
  auto row = [&](int y) {
    return reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(view.pixels) + std::ptrdiff_t(y) * view.pitchBytes);
  };
  bool opaque = true;
  for (int y = 0; y < view.height && opaque; ++y)
    for (int x = 0; x < view.width; ++x)
      if (row(y)[x] >> 24 != 0xFF) { opaque = false; break; }

  const std::uint32_t headerSize = opaque ? 40 : 108;
  const std::uint32_t rowBytes = opaque ? (std::uint32_t(view.width) * 3 + 3) & ~3u : std::uint32_t(view.width) * 4;
  const std::uint64_t total = 14 + headerSize + std::uint64_t(rowBytes) * std::uint32_t(view.height);
  if (total > 0xFFFFFFFFu) return Status::InvalidArgument;
  out.clear();
  out.reserve(std::size_t(total));
  out.push_back('B');
  out.push_back('M');
  put32(out, std::uint32_t(total));
  put32(out, 0);
  put32(out, 14 + headerSize);
  put32(out, headerSize);
  put32(out, std::uint32_t(view.width));
  put32(out, std::uint32_t(view.height));  // bottom-up
  put16(out, 1);
  put16(out, opaque ? 24 : 32);
  put32(out, opaque ? 0 : 3);  // plain or bit fields
  put32(out, std::uint32_t(rowBytes) * std::uint32_t(view.height));
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  if (!opaque) {
    put32(out, 0x00FF0000);
    put32(out, 0x0000FF00);
    put32(out, 0x000000FF);
    put32(out, 0xFF000000);
    put32(out, 0x73524742);  // sRGB
    for (int i = 0; i < 12; ++i) put32(out, 0);  // endpoints and gamma, unused with sRGB
  }
  for (int y = view.height - 1; y >= 0; --y) {
    const std::uint32_t* src = row(y);
    const std::size_t start = out.size();
    for (int x = 0; x < view.width; ++x) {
      if (opaque) {
        out.push_back(std::uint8_t(src[x]));
        out.push_back(std::uint8_t(src[x] >> 8));
        out.push_back(std::uint8_t(src[x] >> 16));
      } else {
        put32(out, src[x]);
      }
    }
    out.resize(start + rowBytes, 0);
  }
  return Status::Ok;
}

}  // namespace imagefile::detail
