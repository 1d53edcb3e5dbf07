// Loading image files into textures: the loader, LoadImage and FindOrLoadImage.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/core_data.h"
#include "engine/core/errors.h"
#include "engine/image/image_commands.h"
#include "engine/image/image_record.h"
#include "engine/image/image_texture.h"
#include "platform/gfx/pixel_format.h"
#include "platform/imagefile/image_file.h"

namespace {

constexpr int kPlaceholderDivide = 0x4000;

// Files of these kinds keep their own alpha and ignore the colour key.
bool KeepsOwnAlpha(const std::string& name) {
  if (name.size() < 4) return false;
  const char* tail = name.c_str() + name.size() - 4;
  return strcasecmp(tail, ".dds") == 0 || strcasecmp(tail, ".png") == 0 ||
         strcasecmp(tail, ".tga") == 0;
}

// The texture format closest to what the file stores; formats the device cannot make become
// 32-bit ARGB.
gfx::Format FileTextureFormat(const imagefile::ImageInfo& info) {
  using P = imagefile::PixelFormat;
  using F = gfx::Format;
  F f = info.hasAlpha ? F::A8R8G8B8 : F::X8R8G8B8;
  switch (info.format) {
    case P::R5G6B5: f = F::R5G6B5; break;
    case P::X1R5G5B5: f = F::X1R5G5B5; break;
    case P::A1R5G5B5: f = F::A1R5G5B5; break;
    case P::A4R4G4B4: f = F::A4R4G4B4; break;
    case P::X4R4G4B4: f = F::X4R4G4B4; break;
    case P::L8: f = F::L8; break;
    case P::A8: f = F::A8; break;
    case P::A8L8: f = F::A8L8; break;
    case P::A8R8G8B8: f = F::A8R8G8B8; break;
    default: break;
  }
  return ImageFormatUsable(f) ? f : F::A8R8G8B8;
}

// Divided picture size: 0x4000 gives 1 by 1; a size never drops below 1.
void DivideSize(int divide, int& width, int& height) {
  if (divide == kPlaceholderDivide) {
    width = height = 1;
  } else if (divide > 0) {
    const auto d = static_cast<unsigned>(divide);
    width = std::max(1, static_cast<int>(static_cast<unsigned>(width) / d));
    height = std::max(1, static_cast<int>(static_cast<unsigned>(height) / d));
  }
}

// Reads the file into the texture's levels, sized to each level (or to the given picture size
// for level 0 alone). Releases the texture and gives null when the file cannot be decoded.
gfx::Texture* FillFromFile(gfx::Texture* texture, const std::string& path,
                           imagefile::LoadOptions options, bool wholeLevels) {
  int w = 0, h = 0;
  LevelZeroSize(texture, w, h);
  if (wholeLevels) {
    options.width = w;
    options.height = h;
    options.mipLevels = texture->levelCount();
  }
  imagefile::LoadedImage loaded;
  if (imagefile::loadImage(path, options, loaded) != imagefile::Status::Ok ||
      !CopyLevelsIntoTexture(texture, loaded.levels)) {
    texture->release();
    return nullptr;
  }
  return texture;
}

// The loader: a texture from the file, or null (silently, but for the placeholder). Stores the
// picture size, limited to level 0's size, as the last loaded size.
gfx::Texture* LoadTextureFile(const std::string& path, int divide, bool exact, bool cube) {
  ImageModule& m = TheImageState();
  imagefile::ImageInfo info;
  if (imagefile::readInfo(path, info) != imagefile::Status::Ok) return nullptr;
  int width = info.width, height = info.height;
  DivideSize(divide, width, height);

  gfx::Texture* texture = nullptr;
  imagefile::LoadOptions options;
  options.filter = imagefile::Filter::Box;
  if (cube && divide != kPlaceholderDivide) {
    // A square texture of the file's picture (this device has no cube textures).
    texture = CreateImageTexture(width, width, 0, 0, FileTextureFormat(info), gfx::Pool::Managed);
    if (texture) texture = FillFromFile(texture, path, options, true);
    height = width;
  } else if (divide == kPlaceholderDivide) {
    texture = CreateImageTexture(1, 1, 1, 0, m.imageFormat, gfx::Pool::Managed);
    if (!texture) ShowRuntimeError("Failed to load texture for image library");
  } else if (exact) {
    const bool keyed = !KeepsOwnAlpha(path);
    if (keyed) options.colourKey = m.colourKey;
    texture = CreateImageTexture(width, height, 1, 0, keyed ? m.imageFormat : FileTextureFormat(info),
                                 gfx::Pool::Managed);
    if (texture) {
      // Pixel for pixel into the top-left corner; the rest of a larger texture stays empty.
      options.width = width;
      options.height = height;
      options.filter = imagefile::Filter::Point;
      options.mipLevels = 1;
      texture = FillFromFile(texture, path, options, false);
    }
  } else if (!KeepsOwnAlpha(path)) {
    options.colourKey = m.colourKey;
    options.filter = imagefile::Filter::Point;
    texture = CreateImageTexture(width, height, 0, 0, m.imageFormat, gfx::Pool::Managed);
    if (texture) texture = FillFromFile(texture, path, options, true);
  } else {
    texture = CreateImageTexture(width, height, 0, 0, FileTextureFormat(info), gfx::Pool::Managed);
    if (texture) texture = FillFromFile(texture, path, options, true);
  }
  if (!texture) return nullptr;
  int levelWidth = 0, levelHeight = 0;
  LevelZeroSize(texture, levelWidth, levelHeight);
  m.lastWidth = std::min(width, levelWidth);
  m.lastHeight = std::min(height, levelHeight);
  return texture;
}

// Loads into `id` without range checks. The image that had the number is replaced only when the
// new one could be made, so a failed reload keeps what the game had; running out of memory
// fails the load like an unreadable file.
bool LoadIntoImage(const char* fileName, std::int32_t id, int mode, int divide) {
  if (!fileName || !*fileName) return false;
  ImageModule& m = TheImageState();
  const std::size_t length = std::strlen(fileName);

  std::string path;
  gfx::Texture* texture = nullptr;
  ImageRecord record;
  try {
    path.assign(fileName, length);
    texture = LoadTextureFile(path, divide, mode == 1, mode == 2);
    if (texture) {
      record.fileName = fileName;
      // Room for the record now, so that adding it below cannot fail.
      if (m.table.Size() == m.table.Capacity()) m.table.Reserve(std::max<std::size_t>(16, 2 * m.table.Size()));
    }
  } catch (const std::bad_alloc&) {
    if (texture) texture->release();
    texture = nullptr;
  }
  if (!texture) return false;

  record.texture = texture;
  if (mode == 1) {
    record.width = m.lastWidth;
    record.height = m.lastHeight;
    SetImageLimits(record);
  } else {
    // The picture keeps the file's size even when its texture was divided.
    imagefile::ImageInfo info;
    const bool read = imagefile::readInfo(path, info) == imagefile::Status::Ok;
    record.width = read ? info.width : m.lastWidth;
    record.height = read ? info.height : m.lastHeight;
    record.uLimit = record.vLimit = 1.0f;
  }
  gfx::SurfaceDesc desc;
  texture->levelDesc(0, desc);
  record.depth = gfx::formatBits(desc.format);
  record.locked = 0;
  RemoveImage(id);
  AppendImage(id, std::move(record));
  NotifyImageChanged(id);
  return true;
}

}  // namespace

bool LoadImageReporting(const char* fileName, std::int32_t imageId, int mode, int divide) {
  if (!ImageIdInRange(imageId)) {
    ReportError(err::kImageIdRange);
    ReportError(err::kImageLoad);
    return false;
  }
  if (LoadIntoImage(fileName, imageId, mode, divide)) return true;
  ReportError(err::kImageLoad);
  return false;
}

void LoadImage(const char* fileName, int imageId, int mode, int divide) {
  TA_COMMAND(fileName, imageId, mode, divide);
  LoadImageReporting(fileName, imageId, mode, divide);
}

void LoadImage(const char* fileName, int imageId) {
  TA_COMMAND(fileName, imageId);
  LoadImage(fileName, imageId, 0, 0);
}

std::int32_t FindOrLoadImage(const char* fileName, std::int32_t divide) {
  if (!fileName) return 0;
  const auto& table = TheImageState().table;
  for (std::size_t i = 0; i < table.Size(); ++i) {
    const ImageRecord& record = table.At(i);
    if (!record.fileName.empty() && strcasecmp(record.fileName.c_str(), fileName) == 0)
      return table.NumberAt(i);
  }
  std::int32_t id = -1;
  while (FindImage(id)) --id;
  return LoadIntoImage(fileName, id, 0, divide) ? id : 0;
}
