// Drawing the sprites through the graphics device: the frame's draw-all, the backdrop behind
// the sprites and the immediate drawing services. Internal to the module.
#pragma once

#include <cstdint>

namespace gfx {
class Texture;
}

// All sprites in priority order, equal priorities in creation order; negative ones never.
void DrawAllSprites();
void SaveBackdrop();
void RestoreBackdrop();
void DrawImageImmediately(std::int32_t image, std::int32_t x, std::int32_t y, float uLimit,
                          float vLimit, std::int32_t transparent);
void DrawTextureImmediately(gfx::Texture* texture, float uLimit, float vLimit, std::int32_t left,
                            std::int32_t top, std::int32_t right, std::int32_t bottom);
// Releases the back buffer reference, the saved backdrop and the recorded states.
void ReleaseSpriteDeviceObjects();
// Records the drawing states on the module's device again (after a device reset).
void RebuildSpriteDeviceObjects();
