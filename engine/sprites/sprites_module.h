// The sprite module's entry points, as the core and the image module reach them.
#pragma once

#include <cstdint>

struct CoreData;
struct EntryTable;
namespace gfx {
class Texture;
}

// Fills the sprite module's slots and lets the module use the table's display and image slots.
void SpritesFillSlots(EntryTable& table);

namespace sprites {
std::int32_t Constructor(void* handle);
void Destructor();
void PassCoreData(CoreData* data);
// 0: the device is about to be reset, device objects are released; 1: the device is back.
// Sprites, their places, headings and frames survive both.
void RefreshD3D(std::int32_t mode);
// Draws all sprites in priority order.
void Update();
void SaveSpriteBackdrop();
void RestoreSpriteBackdrop();
// The image change hook: every sprite re-reads its image's size, texture and limits.
void RefreshSpriteImages();
// Immediate drawing, outside the frame order.
void DrawImageNow(std::int32_t image, std::int32_t x, std::int32_t y, float uLimit, float vLimit,
                  std::int32_t transparent);
void DrawTextureNow(gfx::Texture* texture, float uLimit, float vLimit, std::int32_t left,
                    std::int32_t top, std::int32_t right, std::int32_t bottom);
}  // namespace sprites
