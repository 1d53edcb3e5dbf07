// The image library's services for other libraries; its commands are in the public header.
// Services take any number and give a failure value for a missing image.
#pragma once

#include <cstdint>

#include "engine/tread.h"

namespace gfx {
class Texture;
}

// ---- services ----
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

// For the memory-block library. With lock 1: a copy of the picture's rows (width x height x
// depth / 8 bytes, no padding), valid until the next call with lock 0, which frees it. A
// missing image gives zeros and null.
void GetImageData(std::int32_t imageId, std::uint32_t* width, std::uint32_t* height,
                  std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                  std::int32_t lock);
// Makes the image from rows of depth 32 or 16 bits; anything that does not fit is refused
// (and 0 returned, the image left as it was).
std::int32_t SetImageData(std::int32_t imageId, std::uint32_t width, std::uint32_t height,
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
