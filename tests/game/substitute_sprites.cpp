// Sprites: the numbered sprite table with the engine's arithmetic for positions, headings,
// hot spots, scale and frame strips, and the box test behind SpriteCollision.
#include <cmath>

#include "engine/core/errors.h"
#include "engine/tread.h"
#include "tests/game/substitute_state.h"

namespace test_engine::detail {
namespace {

// Used by MoveSprite and by CosSin for angles other than whole degrees 0..359, so those paths
// multiply by this rounded factor.
constexpr double kDegToRad = 0.01745329238474369;  // pi/180 rounded to single precision
constexpr double kPi = 3.1415927410125732;

// Whole degrees 0..359 use the engine's tables; other angles are computed.
void CosSin(float angle, float& c, float& s) {
  // 90.0f truncates to 90 and takes the whole-degree branch; 90.5f also truncates to 90 but fails
  // the equality, and -30 or 360 fall outside 0..359.
  const int a = Trunc(angle);
  if (a >= 0 && a <= 359 && static_cast<float>(a) == angle) {
    const float argument = static_cast<float>(a * kPi / 180.0);
    c = static_cast<float>(std::cos(static_cast<double>(argument)));
    s = static_cast<float>(std::sin(static_cast<double>(argument)));
    return;
  }
  const float r = static_cast<float>(angle * kDegToRad);
  c = static_cast<float>(std::cos(static_cast<double>(r)));
  s = static_cast<float>(std::sin(static_cast<double>(r)));
}

// Corners go top-left, top-right, bottom-left, bottom-right, half a pixel up and left of the
// position minus the hot spot; a turned sprite is built around the origin, rotated, then moved to
// its truncated position. Example: 100 by 50 at (200, 100), scale 0.2, hot spot (10, 10) gives ox
// = oy = 2, w = 20, h = 10, so x 197.5 to 217.5 and y 97.5 to 107.5.
void ComputeQuad(SpriteRecord& sprite) {
  const int px = Trunc(sprite.x);
  const int py = Trunc(sprite.y);
  const bool turned = sprite.angle != 0.0f;
  const double bx = turned ? 0 : px;
  const double by = turned ? 0 : py;
  double left, right, top, bottom;
  // A zero sizeX means image size times scale, with the hot spot scaled too; a non-zero one, as
  // strips set, fixes the size and leaves the hot spot unscaled.
  if (sprite.sizeX == 0) {
    const int ox = Trunc(static_cast<float>(sprite.offsetX) * sprite.scaleX);
    const int oy = Trunc(static_cast<float>(sprite.offsetY) * sprite.scaleY);
    const int w = Trunc(static_cast<float>(sprite.width) * sprite.scaleX);
    const int h = Trunc(static_cast<float>(sprite.height) * sprite.scaleY);
    left = (bx - ox) - 0.5;
    right = (bx - ox) + w - 0.5;
    top = (by - oy) - 0.5;
    bottom = (by - oy) + h - 0.5;
  } else {
    left = bx - sprite.offsetX - 0.5;
    right = bx - sprite.offsetX + sprite.sizeX - 0.5;
    top = by - sprite.offsetY - 0.5;
    bottom = by - sprite.offsetY + sprite.sizeY - 0.5;
  }
  const Corner corners[4] = {{static_cast<float>(left), static_cast<float>(top)},
                             {static_cast<float>(right), static_cast<float>(top)},
                             {static_cast<float>(left), static_cast<float>(bottom)},
                             {static_cast<float>(right), static_cast<float>(bottom)}};
  for (int i = 0; i < 4; ++i) {
    if (!turned) {
      sprite.quad[i] = corners[i];
      continue;
    }
    float c, s;
    CosSin(sprite.angle, c, s);
    const float cx = corners[i].x, cy = corners[i].y;
    sprite.quad[i] = {cx * c - cy * s + static_cast<float>(px),
                      cx * s + cy * c + static_cast<float>(py)};
  }
}

// The common checks: number in range (301), then the sprite exists (302).
SpriteRecord* Checked(int id) {
  if (!InIdRange(id)) {
    Fail(err::kSpriteIdRange);
    return nullptr;
  }
  SpriteRecord* sprite = Find(State().sprites, id);
  if (sprite == nullptr) Fail(err::kSpriteMissing);
  return sprite;
}

// The sprite number is checked before the image number. A new sprite needs a loaded image or
// nothing is created; an existing one is moved without that check, keeping heading, hot spot and
// scale, and shows -1 by -1 if its image is missing.
void SetSpriteNow(int id, int x, int y, int imageId) {
  if (!InIdRange(id)) return Fail(err::kSpriteIdRange);
  if (!InIdRange(imageId)) return Fail(err::kSpriteImageOrFrameRange);
  SpriteRecord* sprite = Find(State().sprites, id);
  if (sprite == nullptr) {
    SpriteRecord created;
    created.x = static_cast<float>(x);
    created.y = static_cast<float>(y);
    created.image = imageId;
    if (Find(State().images, imageId) == nullptr) return Fail(err::kSpriteImageOrFrameRange);
    RefreshSpriteSize(created);
    ComputeQuad(created);
    State().sprites.push_back({id, created});
    return;
  }
  sprite->x = static_cast<float>(x);
  sprite->y = static_cast<float>(y);
  if (sprite->kind == 0) {
    // A frame strip ignores the image argument.
    if (imageId != sprite->image) {
      sprite->image = imageId;
      RefreshSpriteSize(*sprite);
    }
  }
  ComputeQuad(*sprite);
}

// Both n = 1 and n = 0 select index 0, and a negative n fails the range check after the sprite
// checks. On a strip an index past the last frame is dropped without error, so three frames ignore
// n = 4.
void SetSpriteFrameNow(int id, int n) {
  const int index = n > 0 ? n - 1 : n;
  SpriteRecord* sprite = Checked(id);
  if (sprite == nullptr) return;
  if (index < 0 || index > 22000000) return Fail(err::kSpriteImageOrFrameRange);
  if (sprite->kind == 1) {
    if (index >= sprite->frameCount) return;
    sprite->frame = index;
    sprite->width = sprite->frameWidth;
    sprite->height = sprite->frameHeight;
    return;
  }
  // A whole-image sprite takes the number as an image to show.
  if (Find(State().images, index) != nullptr) sprite->image = index;
}

bool Overlap(int a, int b) {
  const SpriteRecord* first = Find(State().sprites, a);
  const SpriteRecord* second = Find(State().sprites, b);
  if (first == nullptr || second == nullptr || first->image <= 0 || second->image <= 0) {
    return false;
  }
  struct Box {
    float minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
  };
  auto boxOf = [](const SpriteRecord& sprite) {
    Box box;
    for (const Corner& c : sprite.quad) {
      if (c.x < box.minX) box.minX = c.x;
      if (c.x > box.maxX) box.maxX = c.x;
      if (c.y < box.minY) box.minY = c.y;
      if (c.y > box.maxY) box.maxY = c.y;
    }
    return box;
  };
  const Box p = boxOf(*first), q = boxOf(*second);
  return p.maxX >= q.minX && p.minX <= q.maxX && p.maxY >= q.minY && p.minY <= q.maxY;
}

}  // namespace

// The size is cached, so a deleted image shows as -1 only at the next refresh, which DeleteImage
// does not trigger.
void RefreshSpriteSize(SpriteRecord& sprite) {
  const Image* image = Find(State().images, sprite.image);
  sprite.width = image ? image->width : -1;
  sprite.height = image ? image->height : -1;
}

void RefreshSpriteImages() {
  for (auto& [id, sprite] : State().sprites) RefreshSpriteSize(sprite);
}

}  // namespace test_engine::detail

namespace test_engine {
// Test hook that sets an exact float position and heading with no log entry, id check or error; an
// unknown number is ignored.
void PlaceSprite(int id, float x, float y, float angle) {
  detail::SpriteRecord* sprite = detail::Find(detail::State().sprites, id);
  if (sprite == nullptr) return;
  sprite->x = x;
  sprite->y = y;
  sprite->angle = angle;
  detail::ComputeQuad(*sprite);
}
}  // namespace test_engine

using namespace test_engine::detail;

void SetSprite(int spriteId, int x, int y, int imageId) {
  Record("SetSprite", spriteId, x, y, imageId);
  SetSpriteNow(spriteId, x, y, imageId);
}

// Every check up to the image number outside 0..22000000 stops the command before any image loads,
// so an existing sprite leaves the strip unloaded. Image 0 passes that test but then reports the
// image range and load errors as LoadImage does.
void CreateAnimatedSprite(int spriteId, const char* fileName, int across, int down,
                          int imageId) {
  Record("CreateAnimatedSprite", spriteId, fileName, across, down, imageId);
  if (!InIdRange(spriteId)) return Fail(err::kSpriteIdRange);
  if (Find(State().sprites, spriteId) != nullptr) return Fail(err::kSpriteExists);
  if (!InIdRange(across)) return Fail(err::kSpriteAcross);
  if (!InIdRange(down)) return Fail(err::kSpriteDown);
  if (imageId > 22000000 || imageId < 0) return Fail(err::kSpriteImageIdRange);

  if (!InIdRange(imageId)) {
    Fail(err::kImageIdRange);
    Fail(err::kImageLoad);
  } else if (!LoadImageFile(fileName, imageId)) {
    Fail(err::kImageLoad);
  }
  // Places the sprite off screen; when the image failed to load this creates nothing and the
  // creation error follows.
  SetSpriteNow(spriteId, -1000000, -1000000, imageId);
  SpriteRecord* sprite = Find(State().sprites, spriteId);
  if (sprite == nullptr) return Fail(err::kSpriteAnimatedCreate);

  // The image exists here because SetSpriteNow only creates a sprite for a loaded image. Example:
  // a 96-by-40 strip, 3 across and 1 down, gives 32-by-40 frames, a count of 3, scaleX 0.32 and
  // scaleY 0.4.
  const Image* image = Find(State().images, imageId);
  sprite->kind = 1;
  sprite->image = imageId;
  sprite->frameWidth = image->width / across;
  sprite->frameHeight = image->height / down;
  sprite->frameCount = across * down;
  sprite->frame = 0;
  sprite->across = across;
  sprite->down = down;
  SetSpriteFrameNow(spriteId, 1);
  // Drawn at the size of one frame.
  sprite->sizeX = sprite->width = sprite->frameWidth;
  sprite->sizeY = sprite->height = sprite->frameHeight;
  sprite->scaleX = static_cast<float>(sprite->frameWidth) / 100.0f;
  sprite->scaleY = static_cast<float>(sprite->frameHeight) / 100.0f;
  ComputeQuad(*sprite);
}

void DeleteSprite(int spriteId) {
  Record("DeleteSprite", spriteId);
  if (Checked(spriteId) != nullptr) Remove(State().sprites, spriteId);
}

// Heading 0 points up (y falls) and 90 points right. At (200, 100), heading 90, distance 10: sin
// is 1 and cos about -4e-8, so x becomes 210 and y truncates to 100. Positions stay float so
// fractional steps add up.
void MoveSprite(int spriteId, float distance) {
  Record("MoveSprite", spriteId, distance);
  SpriteRecord* sprite = Checked(spriteId);
  if (sprite == nullptr) return;
  const float r = static_cast<float>(sprite->angle * kDegToRad);
  const float s = static_cast<float>(std::sin(static_cast<double>(r)));
  const float c = static_cast<float>(std::cos(static_cast<double>(r)));
  sprite->x = sprite->x + s * distance;
  sprite->y = sprite->y - c * distance;
  ComputeQuad(*sprite);
}

void RotateSprite(int spriteId, float angle) {
  Record("RotateSprite", spriteId, angle);
  SpriteRecord* sprite = Checked(spriteId);
  if (sprite == nullptr) return;
  sprite->angle = angle;
  ComputeQuad(*sprite);
}

float SpriteAngle(int spriteId) {
  Record("SpriteAngle", spriteId);
  const SpriteRecord* sprite = Checked(spriteId);
  return sprite ? sprite->angle : -1.0f;
}

// spriteB may be 0, a search in creation order that returns the first overlapping number; a pair
// answers 1 or 0, and a spriteB with no sprite gives 0 without error.
int SpriteCollision(int spriteA, int spriteB) {
  Record("SpriteCollision", spriteA, spriteB);
  if (!InIdRange(spriteA) || spriteB < 0 || spriteB > 22000000) {
    Fail(err::kSpriteIdRange);
    return 0;
  }
  SpriteRecord* first = Find(State().sprites, spriteA);
  if (first == nullptr) {
    Fail(err::kSpriteMissing);
    return 0;
  }
  int hit = 0;
  if (spriteB == 0) {
    for (const auto& [id, other] : State().sprites) {
      if (id != spriteA && Overlap(spriteA, id)) {
        hit = id;
        break;
      }
    }
  } else if (Overlap(spriteA, spriteB)) {
    hit = spriteB;
  }
  const int result = spriteB == 0 ? hit : (hit ? 1 : 0);
  // A sprite that found a contact itself hides that contact from the other side.
  const SpriteRecord* hitSprite = hit ? Find(State().sprites, hit) : nullptr;
  // The first sprite stores its result whether or not it is reported, and a contact is reported
  // only while the hit sprite's own last result is zero: (1,2) keeps reporting 1 until (2,1)
  // stores 1 in sprite 2, then (1,2) returns 0.
  const bool report = result > 0 && hitSprite->lastHit == 0;
  first->lastHit = result;
  return report ? result : 0;
}

void SetSpriteFrame(int spriteId, int frame) {
  Record("SetSpriteFrame", spriteId, frame);
  SetSpriteFrameNow(spriteId, frame);
}

// Only an out-of-range number is an error; a missing sprite answers 0 without one.
int SpriteExist(int spriteId) {
  Record("SpriteExist", spriteId);
  if (!InIdRange(spriteId)) {
    Fail(err::kSpriteIdRange);
    return 0;
  }
  return Find(State().sprites, spriteId) ? 1 : 0;
}

int SpriteX(int spriteId) {
  Record("SpriteX", spriteId);
  const SpriteRecord* sprite = Checked(spriteId);
  return sprite ? Trunc(sprite->x) : -1;
}

int SpriteY(int spriteId) {
  Record("SpriteY", spriteId);
  const SpriteRecord* sprite = Checked(spriteId);
  return sprite ? Trunc(sprite->y) : -1;
}

// Refreshes first so a reloaded or deleted image shows at once; otherwise width times scale
// truncates, 100 at 0.2 giving 20.
int SpriteWidth(int spriteId) {
  Record("SpriteWidth", spriteId);
  SpriteRecord* sprite = Checked(spriteId);
  if (sprite == nullptr) return -1;
  RefreshSpriteSize(*sprite);
  return sprite->sizeX != 0 ? sprite->sizeX
                            : Trunc(static_cast<float>(sprite->width) * sprite->scaleX);
}

int SpriteHeight(int spriteId) {
  Record("SpriteHeight", spriteId);
  SpriteRecord* sprite = Checked(spriteId);
  if (sprite == nullptr) return -1;
  RefreshSpriteSize(*sprite);
  return sprite->sizeY != 0 ? sprite->sizeY
                            : Trunc(static_cast<float>(sprite->height) * sprite->scaleY);
}

void OffsetSprite(int spriteId, int x, int y) {
  Record("OffsetSprite", spriteId, x, y);
  SpriteRecord* sprite = Checked(spriteId);
  if (sprite == nullptr) return;
  sprite->offsetX = x;
  sprite->offsetY = y;
  ComputeQuad(*sprite);
}

// The sprite is checked before the percent, and the negated test also rejects NaN. Clearing the
// fixed size returns a sprite to image size times scale.
void ScaleSprite(int spriteId, float percent) {
  Record("ScaleSprite", spriteId, percent);
  SpriteRecord* sprite = Checked(spriteId);
  if (sprite == nullptr) return;
  if (!(percent >= 0 && percent <= 250000)) return Fail(err::kSpriteScale);
  sprite->sizeX = sprite->sizeY = 0;
  RefreshSpriteSize(*sprite);
  sprite->scaleX = sprite->scaleY = static_cast<float>(percent) / 100.0f;
  ComputeQuad(*sprite);
}
