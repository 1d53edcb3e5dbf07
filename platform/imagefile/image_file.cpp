// Entry points: file access, format dispatch, colour key, sizing and mip chains.
#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/imagefile/codecs.h"

namespace imagefile {
namespace {

using detail::Bytes;

bool validName(std::string_view path) {
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

Status readWholeFile(std::string_view path, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  if (!validName(path)) return Status::InvalidArgument;
  const std::string name(path);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
  if (!file) return Status::OpenFailed;
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return Status::OpenFailed;
  if (std::uint64_t(st.st_size) > maxBytes) return Status::TooLarge;
  out.resize(std::size_t(st.st_size));
  if (!out.empty() && std::fread(out.data(), 1, out.size(), file.get()) != out.size()) return Status::OpenFailed;
  return Status::Ok;
}

Status decode(Bytes bytes, const ImageInfo& info, ArgbImage& out) {
  switch (info.fileType) {
    case FileType::Bmp:
    case FileType::Png:
    case FileType::Jpeg: return detail::decodeWithSdl(bytes, info, out);
    case FileType::Tga: return detail::decodeTga(bytes, info, out);
    case FileType::Dds: return detail::decodeDds(bytes, info, out);
    default: return Status::UnknownFormat;
  }
}

int fullChainLength(int width, int height) {
  int levels = 1;
  for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

}  // namespace

const char* statusText(Status status) {
  switch (status) {
    case Status::Ok: return "ok";
    case Status::OpenFailed: return "cannot open file";
    case Status::UnknownFormat: return "unknown image format";
    case Status::Corrupt: return "corrupt image data";
    case Status::Truncated: return "image data truncated";
    case Status::TooLarge: return "image too large";
    case Status::Unsupported: return "unsupported image variant";
    case Status::InvalidArgument: return "invalid argument";
    case Status::WriteFailed: return "cannot write file";
  }
  return "unknown status";
}

Status readInfo(std::span<const std::uint8_t> bytes, ImageInfo& info, const Limits& limits) {
  return detail::probeImage(bytes, limits, info);
}

Status readInfo(std::string_view path, ImageInfo& info, const Limits& limits) {
  info = ImageInfo{};
  std::vector<std::uint8_t> bytes;
  if (Status s = readWholeFile(path, limits.maxFileBytes, bytes); s != Status::Ok) return s;
  return readInfo(bytes, info, limits);
}

Status loadImage(std::span<const std::uint8_t> bytes, const LoadOptions& options, LoadedImage& out) {
  out = LoadedImage{};
  const Limits& limits = options.limits;
  if (options.width < 0 || options.height < 0 || options.mipLevels < 0) return Status::InvalidArgument;
  // The decoders take their input size as int.
  if (bytes.size() > limits.maxFileBytes || bytes.size() > std::size_t(INT_MAX)) return Status::TooLarge;

  ImageInfo info;
  if (Status s = detail::probeImage(bytes, limits, info); s != Status::Ok) return s;
  const int width = options.width ? options.width : info.width;
  const int height = options.height ? options.height : info.height;
  if (width > limits.maxDimension || height > limits.maxDimension || std::int64_t(width) * height > limits.maxPixels)
    return Status::TooLarge;

  ArgbImage picture;
  if (Status s = decode(bytes, info, picture); s != Status::Ok) return s;
  if (options.colourKey) {
    const std::uint32_t key = *options.colourKey;
    for (std::uint32_t& px : picture.pixels)
      if (px == key) px = 0;
  }

  const int levels = options.mipLevels == 0 ? fullChainLength(width, height) : std::min(options.mipLevels, fullChainLength(width, height));
  out.levels.reserve(std::size_t(levels));
  out.levels.push_back(detail::resample(picture, width, height, options.filter));
  picture = ArgbImage{};
  while (int(out.levels.size()) < levels) {
    const ArgbImage& prev = out.levels.back();
    ArgbImage next = detail::resample(prev, std::max(1, prev.width / 2), std::max(1, prev.height / 2), options.mipFilter);
    out.levels.push_back(std::move(next));
  }
  out.info = info;
  return Status::Ok;
}

Status loadImage(std::string_view path, const LoadOptions& options, LoadedImage& out) {
  out = LoadedImage{};
  std::vector<std::uint8_t> bytes;
  if (Status s = readWholeFile(path, options.limits.maxFileBytes, bytes); s != Status::Ok) return s;
  return loadImage(bytes, options, out);
}

Status encodeImage(SaveFormat format, const ArgbView& view, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!view.pixels || view.width <= 0 || view.height <= 0 || view.pitchBytes < view.width * 4) return Status::InvalidArgument;
  const Limits limits;
  if (view.width > limits.maxDimension || view.height > limits.maxDimension) return Status::TooLarge;
  switch (format) {
    case SaveFormat::Bmp:
    case SaveFormat::Dib: return detail::encodeBmp(view, out);
    case SaveFormat::Png: return detail::encodePng(view, out);
    case SaveFormat::Jpeg: return detail::encodeJpeg(view, out);
    case SaveFormat::DdsArgb:
    case SaveFormat::DdsDxt1:
    case SaveFormat::DdsDxt2:
    case SaveFormat::DdsDxt3:
    case SaveFormat::DdsDxt4:
    case SaveFormat::DdsDxt5: return detail::encodeDds(format, view, out);
  }
  return Status::InvalidArgument;
}

Status saveImage(std::string_view path, SaveFormat format, const ArgbView& view) {
  if (!validName(path)) return Status::InvalidArgument;
  std::vector<std::uint8_t> bytes;
  if (Status s = encodeImage(format, view, bytes); s != Status::Ok) return s;
  const std::string name(path);
  FILE* file = std::fopen(name.c_str(), "wb");
  if (!file) return Status::WriteFailed;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(name.c_str());
    return Status::WriteFailed;
  }
  return Status::Ok;
}

}  // namespace imagefile
