// SpriteOverlap and SpriteCollision: boxes around the quads as the commands left them.
#include <cstdint>
#include <limits>

#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"

namespace {

struct Box {
  float minX, maxX, minY, maxY;
};

float Min(float a, float b) { return b < a ? b : a; }
float Max(float a, float b) { return b > a ? b : a; }

// The exact box around the four corners. A NaN corner makes the box NaN, so every comparison
// below is false and such a sprite overlaps nothing.
Box BoxOf(const SpriteRecord& r) {
  const SpriteVertex* q = r.quad;
  Box b{Min(Min(q[0].x, q[1].x), Min(q[2].x, q[3].x)), Max(Max(q[0].x, q[1].x), Max(q[2].x, q[3].x)),
        Min(Min(q[0].y, q[1].y), Min(q[2].y, q[3].y)), Max(Max(q[0].y, q[1].y), Max(q[2].y, q[3].y))};
  bool nan = false;
  for (int i = 0; i < 4; ++i) nan |= (q[i].x != q[i].x) | (q[i].y != q[i].y);
  if (nan) b.minX = b.maxX = std::numeric_limits<float>::quiet_NaN();
  return b;
}

bool Overlap(const Box& a, const Box& b) {
  return a.maxX >= b.minX && a.minX <= b.maxX && a.maxY >= b.minY && a.minY <= b.maxY;
}

// Sprites without an image never collide.
bool Overlap(const SpriteRecord& a, const SpriteRecord& b) {
  if (a.image <= 0 || b.image <= 0) return false;
  return Overlap(BoxOf(a), BoxOf(b));
}

// Number of the first sprite in creation order, other than `self`, that overlaps it; 0 if none.
std::int32_t Search(int self) {
  const SpriteModule& m = TheSpriteState();
  const SpriteRecord& a = m.table.At(self);
  if (a.image <= 0) return 0;
  const Box box = BoxOf(a);
  const int n = static_cast<int>(m.table.Size());
  for (int i = 0; i < n; ++i) {
    if (i == self) continue;
    const SpriteRecord& b = m.table.At(i);
    if (b.image > 0 && Overlap(box, BoxOf(b))) return m.table.NumberAt(i);
  }
  return 0;
}

bool BadPair(std::int32_t a, std::int32_t b) {
  if (a < 1 || a > kMaxId || b < 0 || b > kMaxId) {
    ReportError(err::kSpriteIdRange);
    return true;
  }
  return false;
}

}  // namespace

int SpriteOverlap(int spriteA, int spriteB) {
  TA_COMMAND(spriteA, spriteB);
  if (BadPair(spriteA, spriteB)) return 0;
  const int a = FindSpriteIndex(spriteA);
  const int b = spriteB == 0 ? -1 : FindSpriteIndex(spriteB);
  if (a < 0 || (spriteB != 0 && b < 0)) {
    ReportError(err::kSpriteMissing);
    return 0;
  }
  if (spriteB == 0) return Search(a);
  const SpriteModule& m = TheSpriteState();
  return Overlap(m.table.At(a), m.table.At(b)) ? 1 : 0;
}

int SpriteCollision(int spriteA, int spriteB) {
  TA_COMMAND(spriteA, spriteB);
  if (BadPair(spriteA, spriteB)) return 0;
  const int a = FindSpriteIndex(spriteA);
  if (a < 0) {
    ReportError(err::kSpriteMissing);
    return 0;
  }
  SpriteModule& m = TheSpriteState();
  std::int32_t result = 0;
  int hit = -1;
  if (spriteB == 0) {
    result = Search(a);
    if (result > 0) hit = FindSpriteIndex(result);
  } else {
    hit = FindSpriteIndex(spriteB);
    if (hit >= 0 && Overlap(m.table.At(a), m.table.At(hit))) {
      result = 1;
    } else {
      hit = -1;
    }
  }
  // A contact the hit sprite already reported from its own side is not reported again.
  SpriteRecord& first = m.table.At(a);
  const bool report = result > 0 && m.table.At(hit).lastHit == 0;
  first.lastHit = result;
  return report ? result : 0;
}
