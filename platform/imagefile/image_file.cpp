// Entry points: file access, format dispatch, colour key, sizing and mip chains.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/files/safe_file.h"
#include "platform/imagefile/codecs.h"

namespace imagefile {
namespace {

using detail::Bytes;

bool validName(std::string_view path) {
  return !path.empty() && path.find('\0') == std::string_view::npos;
}

// Memory running out, or a size no vector can hold, fails the call as a picture too large for
// this machine: no exception leaves the layer.
template <class Body>
Status guarded(Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Status::TooLarge;
  } catch (const std::length_error&) {
    return Status::TooLarge;
  }
}

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// A regular file of at most maxBytes, and its size.
Status openFile(std::string_view path, std::size_t maxBytes, File& file, std::size_t& size) {
  if (!validName(path)) return Status::InvalidArgument;
  const std::string name(path);
  const int fd = files::openGivenFile(name);
  if (fd < 0) return Status::OpenFailed;
  file.reset(::fdopen(fd, "rb"));
  if (!file) {
    ::close(fd);
    return Status::OpenFailed;
  }
  struct stat st {};
  if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return Status::OpenFailed;
  if (std::uint64_t(st.st_size) > maxBytes) return Status::TooLarge;
  size = std::size_t(st.st_size);
  return Status::Ok;
}

// Reads on from where `bytes` ends until it holds `size` bytes.
bool readOn(FILE* file, std::vector<std::uint8_t>& bytes, std::size_t size) {
  const std::size_t had = bytes.size();
  if (size <= had) return true;
  bytes.resize(size);
  return std::fread(bytes.data() + had, 1, size - had, file) == size - had;
}

// Enough for every header; run-length commands and long chunk lists read on from here.
constexpr std::size_t kFirstRead = 4096;

// The file, or as much of it as a picture of the size its header gives can use: every format
// here stores a picture in well under 32 bytes a pixel (a DDS cube with its mips, 16-bit PNG
// rows stored without compression), plus room for metadata. An 8x8 picture padded to 1 GB is
// read as a few KB. A header that cannot be read leaves the whole file to the decoder.
Status readNeededBytes(std::string_view path, const Limits& limits, std::vector<std::uint8_t>& out) {
  File file(nullptr, &std::fclose);
  std::size_t size = 0;
  if (Status s = openFile(path, limits.maxFileBytes, file, size); s != Status::Ok) return s;
  ImageInfo info;
  for (std::size_t want = kFirstRead;; want *= 2) {
    if (!readOn(file.get(), out, std::min(want, size))) return Status::OpenFailed;
    bool needMore = false;
    const Status s = detail::probeImage(out, size, limits, info, needMore);
    if (needMore && out.size() < size) continue;
    if (s != Status::Ok) return readOn(file.get(), out, size) ? Status::Ok : Status::OpenFailed;
    break;
  }
  constexpr std::uint64_t kMetadataBytes = std::uint64_t{4} << 20;
  const std::uint64_t faces = info.cubeMap ? 6 : 1;
  const std::uint64_t needed = kMetadataBytes + faces * (std::uint64_t(info.width) * std::uint64_t(info.height) * 32 +
                                                         std::uint64_t(info.height) * 64);
  const std::size_t take = std::size_t(std::min<std::uint64_t>(size, std::max<std::uint64_t>(out.size(), needed)));
  return readOn(file.get(), out, take) ? Status::Ok : Status::OpenFailed;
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

Status loadLevels(std::span<const std::uint8_t> bytes, const LoadOptions& options, LoadedImage& out) {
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

Status writeFile(std::string_view path, const std::vector<std::uint8_t>& bytes) {
  return files::writeFileAtomically(std::string(path), bytes) ? Status::Ok : Status::WriteFailed;
}

Status encode(SaveFormat format, const ArgbView& view, std::vector<std::uint8_t>& out) {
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
  return guarded([&] {
    File file(nullptr, &std::fclose);
    std::size_t size = 0;
    if (Status s = openFile(path, limits.maxFileBytes, file, size); s != Status::Ok) return s;
    // Twice as much each time the header check needs bytes beyond those read.
    std::vector<std::uint8_t> bytes;
    for (std::size_t want = kFirstRead;; want *= 2) {
      if (!readOn(file.get(), bytes, std::min(want, size))) return Status::OpenFailed;
      bool needMore = false;
      const Status s = detail::probeImage(bytes, size, limits, info, needMore);
      if (!needMore || bytes.size() == size) return s;
    }
  });
}

Status loadImage(std::span<const std::uint8_t> bytes, const LoadOptions& options, LoadedImage& out) {
  out = LoadedImage{};
  const Status s = guarded([&] { return loadLevels(bytes, options, out); });
  if (s != Status::Ok) out = LoadedImage{};
  return s;
}

Status loadImage(std::string_view path, const LoadOptions& options, LoadedImage& out) {
  out = LoadedImage{};
  std::vector<std::uint8_t> bytes;
  if (Status s = guarded([&] { return readNeededBytes(path, options.limits, bytes); }); s != Status::Ok)
    return s;
  return loadImage(bytes, options, out);
}

Status encodeImage(SaveFormat format, const ArgbView& view, std::vector<std::uint8_t>& out) {
  out.clear();
  const Status s = guarded([&] { return encode(format, view, out); });
  if (s != Status::Ok) out = {};
  return s;
}

Status saveImage(std::string_view path, SaveFormat format, const ArgbView& view) {
  if (!validName(path)) return Status::InvalidArgument;
  std::vector<std::uint8_t> bytes;
  if (Status s = encodeImage(format, view, bytes); s != Status::Ok) return s;
  return guarded([&] { return writeFile(path, bytes); });
}

}  // namespace imagefile
