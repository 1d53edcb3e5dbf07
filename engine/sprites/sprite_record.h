// One numbered sprite: a textured screen-space quad kept ready to draw.
#pragma once

#include <cstdint>

namespace gfx {
class Device;
class Texture;
}  // namespace gfx

// Pre-transformed vertex with one diffuse colour and one texture coordinate pair; the quad is
// drawn straight from the record as a two-triangle strip.
struct SpriteVertex {
  float x = 0.0f, y = 0.0f;
  float z = 0.5f;
  float rhw = 1.0f;
  std::uint32_t diffuse = 0xFFFFFFFFu;
  float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(SpriteVertex) == 28);

struct SpriteRecord {
  gfx::Device* device = nullptr;
  float x = 0.0f, y = 0.0f;  // hot spot on screen
  std::int32_t alpha = 255;
  std::int32_t red = 255, green = 255, blue = 255;
  std::int32_t offsetX = 0, offsetY = 0;  // hot spot in unscaled pixels from the top-left corner
  std::int32_t width = 0, height = 0;
  float uLimit = 1.0f, vLimit = 1.0f;
  float scaleX = 1.0f, scaleY = 1.0f;
  std::uint8_t transparent = 1;
  std::int32_t sizeX = 0, sizeY = 0;  // sizeX != 0: explicit size instead of the scale factors
  float angle = 0.0f;                 // degrees clockwise, never wrapped
  std::int32_t priority = 0;
  gfx::Texture* texture = nullptr;
  std::int32_t image = 0;
  std::uint8_t visible = 1;
  std::uint8_t flipped = 0;
  std::uint8_t mirrored = 0;
  std::int32_t lastHit = 0;
  std::uint8_t playing = 0;
  std::int32_t kind = 0;  // 0 whole image, 1 frame strip
  std::int32_t playFirst = 0, playLast = 0;
  std::uint32_t lastStep = 0;
  std::uint32_t lastCall = 0;
  std::uint32_t delay = 0;
  std::int32_t frameWidth = 0, frameHeight = 0;
  std::int32_t frameCount = 0;
  std::int32_t across = 0, down = 0;
  std::int32_t frame = 0;       // zero-based frame the texture coordinates show
  std::int32_t shownFrame = 0;  // zero-based frame SpriteFrame reports
  SpriteVertex quad[4];         // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
};
