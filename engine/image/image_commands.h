// The image library's commands (beside those in engine/commands.h) and the services other
// libraries use. Commands check the image number (1..22000000, else 501) and then its existence
// (502); services take any number and give a failure value for a missing image.
#pragma once

#include <cstdint>

#include "engine/commands.h"

namespace gfx {
class Texture;
}

// ---- commands ----
// mode 1: exact (the picture at its own size in a texture that may be larger); mode 2: the
// file as a square texture with a full chain; other modes: a full chain of the (divided) size.
// divide 0x4000 makes a 1 by 1 placeholder texture; another divide above 0 divides the size.
void LoadImage(const char* fileName, int imageId, int mode, int divide = 0);
int ImageExist(int imageId);
void PasteImage(int imageId, int x, int y, int transparent = 0);
// ".jpg" JPEG, ".png" PNG, ".dds" DDS (compression 1..5: DXT1..DXT5, else A8R8G8B8), ".dib" DIB,
// anything else BMP. A failed write records 500.
void SaveImage(const char* fileName, int imageId, int compression = 0);
// Every pixel that is not 0 gets this alpha (low eight bits).
void SetImageTranslucency(int imageId, int alpha);
// Accepts 0, 1 and 2; no further effect.
void SetImageMemoryMode(int mode);

// ---- services ----
std::int32_t ImageWidth(std::int32_t imageId);   // -1 when missing
std::int32_t ImageHeight(std::int32_t imageId);  // -1 when missing
gfx::Texture* ImageTexture(std::int32_t imageId);
float ImageUMax(std::int32_t imageId);  // 1.0 when missing
float ImageVMax(std::int32_t imageId);
// The name as passed to LoadImage; null when missing or out of range (501).
const char* ImageFileName(std::int32_t imageId);
// The image loaded from this name (compared without regard to case), else a new negative
// number loaded in mode 0; 0 when the load fails.
std::int32_t FindOrLoadImage(const char* fileName, std::int32_t divide);

// Blank one-level images, replacing an image of the same number. Usage 0: managed pool in the
// image format; other usages: default pool. The render-target form takes a format code.
void MakeImage(std::int32_t imageId, std::int32_t width, std::int32_t height,
               std::uint32_t usage = 0);
void MakeImageRenderTarget(std::int32_t imageId, std::int32_t width, std::int32_t height,
                           std::uint32_t format);

// Direct pixel access to level 0. Coordinates outside the texture are ignored (set) or give 0
// (get). GetImagePixel gives 0x00RRGGBB.
void LockImage(std::int32_t imageId);
void UnlockImage(std::int32_t imageId);
void SetImagePixel(std::int32_t imageId, std::int32_t x, std::int32_t y, std::int32_t alpha,
                   std::int32_t red, std::int32_t green, std::int32_t blue);
std::int32_t GetImagePixel(std::int32_t imageId, std::int32_t x, std::int32_t y);

// For the memory-block library. With lock 1: a copy of the picture's rows (width x height x
// depth / 8 bytes, no padding), valid until the next call with lock 0, which frees it. A
// missing image gives zeros and null.
void GetImageData(std::int32_t imageId, std::uint32_t* width, std::uint32_t* height,
                  std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                  std::int32_t lock);
// Makes the image from rows of depth 32 or 16 bits; anything that does not fit is refused.
void SetImageData(std::int32_t imageId, std::uint32_t width, std::uint32_t height,
                  std::uint32_t depth, const std::uint8_t* data, std::uint32_t size);

void SetImageLink(std::int32_t imageId, void* link, std::int32_t linkValue);
void* GetImageLink(std::int32_t imageId);
std::int32_t GetImageLinkValue(std::int32_t imageId);

// Sampler states of texture stage 0 for the 3D libraries (gfx::filter values).
void SetImageStageFilter(std::uint32_t minFilter, std::uint32_t magFilter);
void SetImageStageMipFilter(std::uint32_t mipFilter);
void SetImageStageLodBias(float bias);

// Round texture sides up to powers of two, as some devices need (also when the device says so).
void SetImagePowerOfTwoTextures(bool on);
