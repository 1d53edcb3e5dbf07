/*
 * Stands in for the image module: numbered images live in one global `FakeImages`, the lookup
 * functions here read it, and the `SpriteEngine` constructor wires them into the entry table's
 * image slots before it fills the sprite slots and starts the sprites module with core data and an
 * error holder; the destructor ends the module and clears what was handed out.
 */
#include "fake_images.h"

#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"

namespace {
FakeImages g_fake;

const FakeImage* Get(std::int32_t id) {
  auto it = g_fake.images.find(id);
  return it == g_fake.images.end() ? nullptr : &it->second;
}
std::int32_t Exist(std::int32_t id) { return Get(id) ? 1 : 0; }
gfx::Texture* Texture(std::int32_t id) { return Get(id) ? Get(id)->texture : nullptr; }
// A missing image answers -1 for width and height and 1.0 for both texture limits.
std::int32_t Width(std::int32_t id) { return Get(id) ? Get(id)->width : -1; }
std::int32_t Height(std::int32_t id) { return Get(id) ? Get(id)->height : -1; }
float UMax(std::int32_t id) { return Get(id) ? Get(id)->uMax : 1.0f; }
float VMax(std::int32_t id) { return Get(id) ? Get(id)->vMax : 1.0f; }
void Delete(std::int32_t id) {
  ++g_fake.deletes;
  g_fake.images.erase(id);
}
// The id is erased before the lookup, so a failed load leaves no image under that number; a file
// not in `files` or an id below 1 returns 0, and every call counts in `loads`.
std::int32_t LoadExact(const char* file, std::int32_t id) {
  ++g_fake.loads;
  g_fake.images.erase(id);
  auto it = g_fake.files.find(file);
  if (it == g_fake.files.end() || id < 1) return 0;
  g_fake.images[id] = it->second;
  return 1;
}
}  // namespace

FakeImages& Fake() { return g_fake; }

SpriteEngine::SpriteEngine() {
  // Resets the images, files and counters, so each engine starts empty.
  g_fake = FakeImages{};
  ImageSlots& s = table.image;
  s.Exist = Exist;
  s.Texture = Texture;
  s.Width = Width;
  s.Height = Height;
  s.UMax = UMax;
  s.VMax = VMax;
  s.Delete = Delete;
  s.LoadExact = LoadExact;
  SpritesFillSlots(table);
  ModuleSlots& m = table.modules[kModuleSprites];
  m.Constructor(nullptr);
  m.PassCoreData(&core);
  m.SetErrorHandler(&error);
}

SpriteEngine::~SpriteEngine() {
  table.modules[kModuleSprites].Destructor();
  SetCoreErrorHolder(nullptr);
  TheSpriteState().entries = nullptr;
}

void SpriteEngine::AddImage(std::int32_t id, std::int32_t w, std::int32_t h, float u, float v) {
  // The texture is made from the id, so different ids get different pointers.
  g_fake.images[id] = FakeImage{w, h, u, v, FakeTexture(static_cast<std::uintptr_t>(id))};
}
