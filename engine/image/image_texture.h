// Texture creation and filling for the image library.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/imagefile/image_file.h"

// A texture from the current device, its sides rounded up when the device needs powers of two
// (or square sides). Null when there is no device or the device refuses.
gfx::Texture* CreateImageTexture(int width, int height, int levels, std::uint32_t usage,
                                 gfx::Format format, gfx::Pool pool);
// The device can make textures of this format for the display's format.
bool ImageFormatUsable(gfx::Format format);
// Writes ARGB levels into the texture's levels, each into the top-left corner, converted to the
// texture's format. False when a level cannot be locked.
bool CopyLevelsIntoTexture(gfx::Texture* texture, const std::vector<imagefile::ArgbImage>& levels);
// The display format the device draws in (the render surface's, else the back buffer's).
gfx::Format ImageDisplayFormat();
// Chooses imageFormat from the render surface.
void ChooseImageFormat();
