// The sprite table and the services the module borrows from the core and the image module.
#include "engine/sprites/sprite_table.h"

#include "engine/core/entry_table.h"
#include "engine/core/errors.h"

namespace {
SpriteModule g_sprites;
}

SpriteModule& Sprites() { return g_sprites; }

void ResetSpriteModule() {
  SpriteModule& m = g_sprites;
  m.ids.clear();
  m.records.clear();
  m.backdropMode = 0;
  m.autoBackdrop = true;
  m.maxPriority = 0;
  m.filter = 0;
}

void SpriteError(std::int32_t code) {
  if (g_sprites.errorHolder) {
    RecordError(g_sprites.errorHolder, code);
  } else {
    ReportError(code);
  }
}

int FindSpriteIndex(std::int32_t id) {
  const std::int32_t* ids = g_sprites.ids.data();
  const int n = static_cast<int>(g_sprites.ids.size());
  int i = 0;
  // Blocks of eight without an early exit inside, so the compiler turns them into vector
  // compares; the exact place is found in the block that holds the id.
  for (; i + 8 <= n; i += 8) {
    int hit = 0;
    for (int k = 0; k < 8; ++k) hit |= ids[i + k] == id;
    if (hit) break;
  }
  for (; i < n; ++i) {
    if (ids[i] == id) return i;
  }
  return -1;
}

SpriteRecord* FindSprite(std::int32_t id) {
  const int i = FindSpriteIndex(id);
  return i < 0 ? nullptr : &g_sprites.records[i];
}

namespace {
const ImageSlots* Images() { return g_sprites.entries ? &g_sprites.entries->image : nullptr; }
}  // namespace

std::int32_t SpriteImageExists(std::int32_t image) {
  // Out-of-range numbers would make the image module record an error of its own.
  if (image < 1 || image > kMaxId) return 0;
  const ImageSlots* s = Images();
  return s && s->Exist ? s->Exist(image) : 0;
}
gfx::Texture* SpriteImageTexture(std::int32_t image) {
  const ImageSlots* s = Images();
  return s && s->Texture ? s->Texture(image) : nullptr;
}
std::int32_t SpriteImageWidth(std::int32_t image) {
  const ImageSlots* s = Images();
  return s && s->Width ? s->Width(image) : -1;
}
std::int32_t SpriteImageHeight(std::int32_t image) {
  const ImageSlots* s = Images();
  return s && s->Height ? s->Height(image) : -1;
}
float SpriteImageUMax(std::int32_t image) {
  const ImageSlots* s = Images();
  return s && s->UMax ? s->UMax(image) : 1.0f;
}
float SpriteImageVMax(std::int32_t image) {
  const ImageSlots* s = Images();
  return s && s->VMax ? s->VMax(image) : 1.0f;
}

gfx::Device* SpriteCurrentDevice() {
  const EntryTable* e = g_sprites.entries;
  return e && e->display.GetDisplayDevice ? e->display.GetDisplayDevice() : nullptr;
}
