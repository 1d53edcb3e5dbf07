// The sprite table and the services the module borrows from the core and the image module.
#include "engine/sprites/sprite_table.h"

#include "engine/core/entry_table.h"
#include "engine/core/errors.h"

namespace {
// The module's single state, shared by every sprite file through TheSpriteState.
SpriteModule g_sprites;
}

SpriteModule& TheSpriteState() { return g_sprites; }

// Only the table and the backdrop, priority and filter settings go back; entries, core, device and
// the trig tables stay as they are.
void ResetSpriteModule() {
  SpriteModule& m = g_sprites;
  m.table.Clear();
  m.backdropMode = 0;
  m.autoBackdrop = true;
  m.maxPriority = 0;
  m.filter = 0;
}

void SpriteError(std::int32_t code, const char* meaning) {
  // Errors go to the module's own holder when one is set, else to the core's.
  RecordError(g_sprites.errorHolder ? g_sprites.errorHolder : CoreErrorHolder(), code, meaning);
}

int FindSpriteIndex(std::int32_t id) { return g_sprites.table.IndexOf(id); }

SpriteRecord* FindSprite(std::int32_t id) { return g_sprites.table.Find(id); }

namespace {
// Null until SpritesFillSlots stores the entry table; every wrapper below then returns its
// fallback value.
const ImageSlots* TheImageState() { return g_sprites.entries ? &g_sprites.entries->image : nullptr; }
}  // namespace

std::int32_t SpriteImageExists(std::int32_t image) {
  // Out-of-range numbers would make the image module record an error of its own.
  if (image < 1 || image > kMaxId) return 0;
  const ImageSlots* s = TheImageState();
  return s && s->Exist ? s->Exist(image) : 0;
}
// The fallbacks are size -1, no texture and limits 1.0, the same values RefreshSpriteImages uses
// for a missing image.
gfx::Texture* SpriteImageTexture(std::int32_t image) {
  const ImageSlots* s = TheImageState();
  return s && s->Texture ? s->Texture(image) : nullptr;
}
std::int32_t SpriteImageWidth(std::int32_t image) {
  const ImageSlots* s = TheImageState();
  return s && s->Width ? s->Width(image) : -1;
}
std::int32_t SpriteImageHeight(std::int32_t image) {
  const ImageSlots* s = TheImageState();
  return s && s->Height ? s->Height(image) : -1;
}
float SpriteImageUMax(std::int32_t image) {
  const ImageSlots* s = TheImageState();
  return s && s->UMax ? s->UMax(image) : 1.0f;
}
float SpriteImageVMax(std::int32_t image) {
  const ImageSlots* s = TheImageState();
  return s && s->VMax ? s->VMax(image) : 1.0f;
}

gfx::Device* SpriteCurrentDevice() {
  const EntryTable* e = g_sprites.entries;
  // Null without an entry table or a display slot; Constructor and RefreshD3D store this as the
  // module's device.
  return e && e->display.GetDisplayDevice ? e->display.GetDisplayDevice() : nullptr;
}
