// libFuzzer target for the image reader over BMP, TGA and DDS input: header probing, decoding,
// colour key, resizing and mip chains, then a DXT re-encode of what was read. Besides the
// sanitizers it checks the results it gets are self-consistent.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/imagefile/image_file.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace imagefile;
  const std::span<const std::uint8_t> bytes(data, size);
  // PNG and JPEG go to libpng and libjpeg; this target is for the readers built here.
  if (size >= 2 && ((data[0] == 0x89 && data[1] == 'P') || (data[0] == 0xFF && data[1] == 0xD8))) return 0;

  ImageInfo info;
  const Status infoStatus = readInfo(bytes, info);  // default limits: header work only

  LoadOptions options;
  options.limits.maxDimension = 2048;
  options.limits.maxPixels = 1 << 20;
  options.colourKey = 0xFF000000;
  options.mipLevels = 0;
  LoadedImage image;
  const Status loadStatus = loadImage(bytes, options, image);
  if (loadStatus != Status::Ok) {
    check(image.levels.empty());
    return 0;
  }
  check(infoStatus == Status::Ok && info.width == image.info.width && info.height == image.info.height);
  const ArgbImage& top = image.levels.front();
  check(top.width == info.width && top.height == info.height);
  for (std::size_t i = 0; i < image.levels.size(); ++i) {
    const ArgbImage& level = image.levels[i];
    check(level.pixels.size() == std::size_t(level.width) * std::size_t(level.height));
    if (i > 0) check(level.width == std::max(1, image.levels[i - 1].width / 2));
  }
  check(image.levels.back().width == 1 && image.levels.back().height == 1);
  for (std::uint32_t px : top.pixels) check(px != 0xFF000000);  // the key was applied

  options.width = 3;
  options.height = 5;
  options.filter = Filter::Box;
  options.mipLevels = 1;
  LoadedImage small;
  check(loadImage(bytes, options, small) == Status::Ok && small.levels[0].pixels.size() == 15);

  if (top.pixels.size() <= 4096) {
    std::vector<std::uint8_t> encoded;
    check(encodeImage(SaveFormat::DdsDxt5, ArgbView::of(top), encoded) == Status::Ok);
    LoadedImage again;
    check(loadImage(encoded, {}, again) == Status::Ok && again.levels[0].width == top.width);
  }
  return 0;
}
