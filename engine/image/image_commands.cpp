// Image commands other than loading, and the per-image queries other libraries use.
#include "engine/image/image_commands.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/image/image_record.h"
#include "platform/gfx/pixel_format.h"
#include "platform/imagefile/image_file.h"

namespace {

// Range, then existence: the record, or null after recording the error.
ImageRecord* CheckedImage(int imageId) {
  // Range is checked before lookup, so an out-of-range number reports only kImageIdRange; a number
  // in range with no image reports kImageMissing instead.
  if (!ImageIdInRange(imageId)) {
    ReportError(err::kImageIdRange);
    return nullptr;
  }
  ImageRecord* r = FindImage(imageId);
  if (!r) ReportError(err::kImageMissing);
  return r;
}

bool EndsWith(const char* name, const char* suffix) {
  const std::size_t n = std::strlen(name), s = std::strlen(suffix);
  // The n >= s test keeps the pointer inside the name; the match ignores case, so "shot.PNG"
  // counts as ".png".
  return n >= s && strcasecmp(name + n - s, suffix) == 0;
}

imagefile::SaveFormat SaveFormatFor(const char* name, int compression) {
  using S = imagefile::SaveFormat;
  if (EndsWith(name, ".jpg")) return S::Jpeg;
  if (EndsWith(name, ".png")) return S::Png;
  if (EndsWith(name, ".dib")) return S::Dib;
  if (EndsWith(name, ".dds")) {
    static constexpr S kCompressed[] = {S::DdsDxt1, S::DdsDxt2, S::DdsDxt3, S::DdsDxt4,
                                        S::DdsDxt5};
    // Compression 1 to 5 picks DXT1 to DXT5 by index compression - 1 (3 gives DdsDxt3); 0 or any
    // other value saves uncompressed ARGB. A name with no known suffix is saved as BMP.
    return compression >= 1 && compression <= 5 ? kCompressed[compression - 1] : S::DdsArgb;
  }
  return S::Bmp;
}

}  // namespace

void SetImageColorKey(int red, int green, int blue) {
  // Each channel is masked to 8 bits and alpha is always 0xFF, so (255, 0, 255) gives 0xFFFF00FF
  // and a red of 256 becomes 0.
  TheImageState().colourKey = 0xFF000000u | (static_cast<std::uint32_t>(red) & 0xFF) << 16 |
                       (static_cast<std::uint32_t>(green) & 0xFF) << 8 |
                       (static_cast<std::uint32_t>(blue) & 0xFF);
}

void DeleteImage(int imageId) {
  TA_COMMAND(imageId);
  ImageRecord* r = CheckedImage(imageId);
  if (!r) return;
  ImageModule& m = TheImageState();
  // When the hook is set, it is given the texture before the record is removed.
  if (m.clearTextureRef && r->texture) m.clearTextureRef(r->texture);
  // Sprites showing the image are not told: they go on drawing without texture.
  RemoveImage(imageId);
}

int ImageExist(int imageId) {
  TA_COMMAND(imageId);
  if (!ImageIdInRange(imageId)) {
    ReportError(err::kImageIdRange);
    return 0;
  }
  // Unlike CheckedImage, a missing image is no error here: it only gives 0.
  return FindImage(imageId) ? 1 : 0;
}

void PasteImage(int imageId, int x, int y, int transparent) {
  TA_COMMAND(imageId, x, y, transparent);
  if (!CheckedImage(imageId)) return;
  const EntryTable* e = TheImageState().entries;
  // Drawing is left to the sprite library's slot; without that slot the command does nothing after
  // the checks.
  if (e && e->sprites.DrawImageNow) e->sprites.DrawImageNow(imageId, x, y, transparent);
}

void SaveImage(const char* fileName, int imageId, int compression) {
  TA_COMMAND(fileName, imageId, compression);
  ImageRecord* r = CheckedImage(imageId);
  if (!r) return;
  // The same kImageSave error covers a null name, a missing texture and, below, a failed save.
  if (!fileName || !r->texture) return ReportError(err::kImageSave);
  gfx::Surface* level = r->texture->level(0);
  const std::uint32_t* pixels = level->argb();
  // Only the part of level 0 the picture uses is saved: a uLimit of 0.5 on a 256-wide level saves
  // 128 columns, and the clamp keeps the count within 0 to the level width.
  const int width = std::clamp(static_cast<int>(r->uLimit * level->width()), 0, level->width());
  const int height = std::clamp(static_cast<int>(r->vLimit * level->height()), 0, level->height());
  // The pitch is passed in bytes, 4 per ARGB pixel.
  const imagefile::ArgbView view{pixels, width, height, level->argbPitchPixels() * 4};
  if (!pixels || imagefile::saveImage(fileName, SaveFormatFor(fileName, compression), view) !=
                     imagefile::Status::Ok)
    ReportError(err::kImageSave);
}

void SetImageTranslucency(int imageId, int alpha) {
  TA_COMMAND(imageId, alpha);
  ImageRecord* r = CheckedImage(imageId);
  if (!r) return;
  gfx::SurfaceDesc desc;
  gfx::LockedRect locked;
  if (!r->texture || r->texture->levelDesc(0, desc) != gfx::Result::Ok ||
      r->texture->lockRect(0, locked, nullptr) != gfx::Result::Ok) {
    // A lock failure shows a runtime error, not a reported error code.
    ShowRuntimeError("Failed to lock texture in translucency for image library");
    return;
  }
  // The picture may be recorded larger than its (divided) texture: stay inside level 0.
  const int width = std::min(r->width, desc.width), height = std::min(r->height, desc.height);
  // The new alpha goes in the top byte: alpha 128 gives 0x80000000.
  const std::uint32_t a = (static_cast<std::uint32_t>(alpha) & 0xFF) << 24;
  // One conversion row is sized per call; max with 0 keeps a negative width from making a huge
  // vector.
  std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max(width, 0)));
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = static_cast<std::uint8_t*>(locked.bits) + static_cast<std::size_t>(y) * locked.pitch;
    // 32-bit formats are edited in place; other formats go through the ARGB row and back. In both
    // paths a pixel equal to 0 is left as it is, so fully transparent pixels stay transparent.
    if (gfx::formatBytes(desc.format) == 4) {
      auto* px = reinterpret_cast<std::uint32_t*>(line);
      for (int x = 0; x < width; ++x)
        if (px[x] != 0) px[x] = (px[x] & 0x00FFFFFFu) | a;
    } else {
      gfx::rowToArgb(desc.format, line, row.data(), width);
      for (int x = 0; x < width; ++x)
        if (row[static_cast<std::size_t>(x)] != 0)
          row[static_cast<std::size_t>(x)] = (row[static_cast<std::size_t>(x)] & 0x00FFFFFFu) | a;
      gfx::rowFromArgb(desc.format, row.data(), line, width);
    }
  }
  // The texture is unlocked only after every row is done.
  r->texture->unlockRect(0);
}

void SetImageMemoryMode(int mode) {
  // Only the range is checked; a valid mode changes no state.
  if (mode < 0 || mode > 2) ShowRuntimeError("Invalid memory mode specified");
}

// These services take any number without a range check or an error, and give a failure value when
// the image is missing.
int ImageWidth(int imageId) {
  const ImageRecord* r = FindImage(imageId);
  return r ? r->width : -1;
}

int ImageHeight(int imageId) {
  const ImageRecord* r = FindImage(imageId);
  return r ? r->height : -1;
}

gfx::Texture* ImageTexture(std::int32_t imageId) {
  const ImageRecord* r = FindImage(imageId);
  return r ? r->texture : nullptr;
}

float ImageUMax(std::int32_t imageId) {
  const ImageRecord* r = FindImage(imageId);
  // A missing image gives 1.0, the whole texture.
  return r ? r->uLimit : 1.0f;
}

float ImageVMax(std::int32_t imageId) {
  const ImageRecord* r = FindImage(imageId);
  return r ? r->vLimit : 1.0f;
}

const char* ImageFileName(std::int32_t imageId) {
  // Unlike the services above, an out-of-range number is reported here.
  if (!ImageIdInRange(imageId)) {
    ReportError(err::kImageIdRange);
    return nullptr;
  }
  const ImageRecord* r = FindImage(imageId);
  // The pointer points into the record's own string.
  return r ? r->fileName.c_str() : nullptr;
}

void SetImageLink(std::int32_t imageId, void* link, std::int32_t linkValue) {
  // A missing image makes the call do nothing, silently.
  if (ImageRecord* r = FindImage(imageId)) {
    r->link = link;
    r->linkValue = linkValue;
  }
}

void* GetImageLink(std::int32_t imageId) {
  const ImageRecord* r = FindImage(imageId);
  return r ? r->link : nullptr;
}

std::int32_t GetImageLinkValue(std::int32_t imageId) {
  const ImageRecord* r = FindImage(imageId);
  return r ? r->linkValue : 0;
}

void SetImageStageFilter(std::uint32_t minFilter, std::uint32_t magFilter) {
  // With no device, the filter settings are dropped.
  if (gfx::Device* d = TheImageState().device) {
    d->setSamplerState(0, gfx::SamplerState::MinFilter, minFilter);
    d->setSamplerState(0, gfx::SamplerState::MagFilter, magFilter);
  }
}

void SetImageStageMipFilter(std::uint32_t mipFilter) {
  if (gfx::Device* d = TheImageState().device)
    d->setSamplerState(0, gfx::SamplerState::MipFilter, mipFilter);
}

void SetImageStageLodBias(float bias) {
  std::uint32_t bits = 0;
  // The sampler state takes a 32-bit word, so the float's bits are copied as they are: 1.0f
  // becomes 0x3F800000.
  std::memcpy(&bits, &bias, sizeof bits);
  if (gfx::Device* d = TheImageState().device)
    d->setSamplerState(0, gfx::SamplerState::MipMapLodBias, bits);
}

// Only the flag is stored here.
void SetImagePowerOfTwoTextures(bool on) { TheImageState().powerOfTwoTextures = on; }
