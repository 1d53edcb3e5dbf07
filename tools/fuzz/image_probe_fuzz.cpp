// libFuzzer target for the PNG and JPEG header walkers (which image_fuzz leaves to this one):
// the first input byte picks the signature put in front of the rest and where a partial first
// read stops, as readInfo reads a file; then a load with small limits, so what the walkers
// pass reaches the decoders. Besides the sanitizers it checks that a partial read and the
// whole input never disagree on a picture both accept.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/imagefile/codecs.h"
#include "platform/imagefile/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace imagefile;
  if (size < 2) return 0;
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static const std::uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
  std::vector<std::uint8_t> bytes;
  if (data[0] & 1) bytes.assign(kPng, kPng + 8);
  else bytes.assign(kJpeg, kJpeg + 3);
  bytes.insert(bytes.end(), data + 1, data + size);
  const std::span<const std::uint8_t> whole(bytes);

  const Limits limits;
  ImageInfo full;
  const Status fullStatus = readInfo(whole, full, limits);
  const std::size_t cut = std::min<std::size_t>(bytes.size(), 8 + std::size_t(data[0] >> 1) * 4);
  ImageInfo part;
  bool needMore = false;
  const Status partStatus = detail::probeImage(whole.first(cut), bytes.size(), limits, part, needMore);
  if (!needMore && partStatus == Status::Ok && fullStatus == Status::Ok &&
      (part.width != full.width || part.height != full.height || part.fileType != full.fileType))
    std::abort();

  LoadOptions options;
  options.limits.maxDimension = 1024;
  options.limits.maxPixels = 1 << 18;
  options.mipLevels = 0;
  LoadedImage image;
  if (loadImage(whole, options, image) == Status::Ok &&
      (image.levels.empty() || image.levels.front().width != image.info.width ||
       image.levels.front().pixels.size() !=
           std::size_t(image.levels.front().width) * std::size_t(image.levels.front().height)))
    std::abort();
  return 0;
}
