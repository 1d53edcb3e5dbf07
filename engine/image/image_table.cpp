// The image table and the module state.
#include <algorithm>

#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/image/image_record.h"

namespace {
// The one module state every image file reaches through TheImageState; its table, device and
// format settings live for the whole run.
ImageModule g_images;
}  // namespace

ImageModule& TheImageState() { return g_images; }

// Zero and negative numbers are never accepted; the upper end is kMaxId.
bool ImageIdInRange(std::int32_t id) { return id >= 1 && id <= kMaxId; }


ImageRecord* FindImage(std::int32_t id) { return g_images.table.Find(id); }

void AppendImage(std::int32_t id, ImageRecord record) { g_images.table.Add(id, std::move(record)); }

// A locked texture is unlocked before its reference is released, so level 0's mapping ends first.
// The record is left empty, so a second call releases nothing.
void ReleaseImageRecord(ImageRecord& record) {
  if (record.texture) {
    if (record.locked) record.texture->unlockRect(0);
    record.texture->release();
  }
  record.texture = nullptr;
  record.locked = 0;
  record.bits = nullptr;
}

// An unknown number does nothing, and no change hook is called.
void RemoveImage(std::int32_t id) {
  ImageRecord* record = g_images.table.Find(id);
  if (!record) return;
  ReleaseImageRecord(*record);
  // The texture goes before the record, because Remove drops the record that holds the reference.
  g_images.table.Remove(id);
}

void NotifyImageChanged(std::int32_t id) {
  const EntryTable* e = g_images.entries;
  if (e && e->sprites.RefreshImages) e->sprites.RefreshImages(id);
}

void LevelZeroSize(gfx::Texture* texture, int& width, int& height) {
  width = height = 0;
  gfx::SurfaceDesc desc;
  if (texture && texture->levelDesc(0, desc) == gfx::Result::Ok) {
    width = desc.width;
    height = desc.height;
  }
}

void SetImageLimits(ImageRecord& record) {
  int w = 0, h = 0;
  LevelZeroSize(record.texture, w, h);
  // Example: a 100 by 30 picture on a 128 by 32 level gives 0.78125 and 0.9375. A picture larger
  // than its level stays at 1.0, and so does a missing texture.
  record.uLimit = w > 0 ? std::min(1.0f, static_cast<float>(record.width) / w) : 1.0f;
  record.vLimit = h > 0 ? std::min(1.0f, static_cast<float>(record.height) / h) : 1.0f;
}
