// The sprite module's entries: construction, the core data block, device refresh, the image
// change hook and the slots the core calls.
#include "engine/sprites/sprites_module.h"

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/sprites/sprite_drawing.h"
#include "engine/sprites/sprite_table.h"

namespace sprites {

std::int32_t Constructor(void*) {
  SpriteModule& m = TheSpriteState();
  ResetSpriteModule();
  FillTrigTables(m);
  m.device = SpriteCurrentDevice();
  return 1;
}

void Destructor() {
  SpriteModule& m = TheSpriteState();
  m.table.Clear();
  m.backdropMode = 0;
  ReleaseSpriteDeviceObjects();
}


void PassCoreData(CoreData* data) {
  TheSpriteState().core = data;
  if (data) data->spriteBackdropColour = 0xFF000080u;
}

void RefreshD3D(std::int32_t mode) {
  SpriteModule& m = TheSpriteState();
  if (mode == 0) {
    ReleaseSpriteDeviceObjects();
  } else if (mode == 1) {
    // The sprites stay as the game left them; only what came from the old device is taken
    // again. The backdrop colour and maxPriority are kept too.
    m.device = SpriteCurrentDevice();
    for (SpriteRecord& r : m.table) {
      r.device = m.device;
      r.texture = SpriteImageTexture(r.image);
    }
    RebuildSpriteDeviceObjects();
  }
}

void Update() { DrawAllSprites(); }
void SaveSpriteBackdrop() { SaveBackdrop(); }
void RestoreSpriteBackdrop() { RestoreBackdrop(); }

void RefreshSpriteImages() {
  SpriteModule& m = TheSpriteState();
  gfx::Device* device = SpriteCurrentDevice();
  for (SpriteRecord& r : m.table) {
    r.device = device;
    // A missing image reads as the image services' "no image" values: size -1, no texture,
    // limits 1; the quad stays as it was until the sprite next changes.
    const bool exists = SpriteImageExists(r.image);
    r.width = exists ? SpriteImageWidth(r.image) : -1;
    r.height = exists ? SpriteImageHeight(r.image) : -1;
    r.texture = exists ? SpriteImageTexture(r.image) : nullptr;
    r.uLimit = exists ? SpriteImageUMax(r.image) : 1.0f;
    r.vLimit = exists ? SpriteImageVMax(r.image) : 1.0f;
  }
}

void DrawImageNow(std::int32_t image, std::int32_t x, std::int32_t y, float uLimit, float vLimit,
                  std::int32_t transparent) {
  DrawImageImmediately(image, x, y, uLimit, vLimit, transparent);
}

void DrawTextureNow(gfx::Texture* texture, float uLimit, float vLimit, std::int32_t left,
                    std::int32_t top, std::int32_t right, std::int32_t bottom) {
  DrawTextureImmediately(texture, uLimit, vLimit, left, top, right, bottom);
}

}  // namespace sprites

namespace {
void RefreshImagesSlot(std::int32_t) { sprites::RefreshSpriteImages(); }
void DrawImageNowSlot(std::int32_t image, std::int32_t x, std::int32_t y,
                      std::int32_t transparent) {
  sprites::DrawImageNow(image, x, y, SpriteImageUMax(image), SpriteImageVMax(image),
                        transparent);
}
}  // namespace

void SpritesFillSlots(EntryTable& table) {
  TheSpriteState().entries = &table;
  ModuleSlots& m = table.modules[kModuleSprites];
  m.Constructor = sprites::Constructor;
  m.Destructor = sprites::Destructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  m.PassCoreData = sprites::PassCoreData;
  m.RefreshD3D = sprites::RefreshD3D;
  m.Update = sprites::Update;
  table.sprites.SaveBackdrop = sprites::SaveSpriteBackdrop;
  table.sprites.RestoreBackdrop = sprites::RestoreSpriteBackdrop;
  table.sprites.RefreshImages = RefreshImagesSlot;
  table.sprites.DrawImageNow = DrawImageNowSlot;
}
