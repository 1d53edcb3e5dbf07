// The image library's module entries and its slots in the entry table.
#include "engine/image/image_module.h"

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/image/image_commands.h"
#include "engine/image/image_record.h"
#include "engine/image/image_texture.h"

namespace {

void ReleaseAllImages() {
  ImageModule& m = TheImageState();
  for (ImageRecord& record : m.table) ReleaseImageRecord(record);
  m.table.Clear();
  m.handedOut.clear();
}

void TakeDevice() {
  ImageModule& m = TheImageState();
  if (m.direct3D) m.direct3D->release();
  m.direct3D = nullptr;
  const EntryTable* e = m.entries;
  m.device = e && e->display.GetDisplayDevice ? e->display.GetDisplayDevice() : nullptr;
  if (m.device) m.direct3D = m.device->system();
}

void DropDevice() {
  ImageModule& m = TheImageState();
  if (m.direct3D) m.direct3D->release();
  m.direct3D = nullptr;
  m.device = nullptr;
}

std::int32_t LoadExactSlot(const char* fileName, std::int32_t id) {
  return LoadImageReporting(fileName, id, 1, 0) ? 1 : 0;
}

std::int32_t ExistSlot(std::int32_t id) { return ImageExist(id); }
void DeleteSlot(std::int32_t id) { DeleteImage(id); }

std::int64_t HeldBytes() {
  std::int64_t bytes = 0;
  const NumberedTable<ImageRecord>& table = TheImageState().table;
  for (std::size_t i = 0; i < table.Size(); ++i) {
    gfx::Texture* texture = table.At(i).texture;
    if (!texture) continue;
    for (int level = 0; level < texture->levelCount(); ++level) {
      gfx::SurfaceDesc desc;
      if (texture->levelDesc(level, desc) != gfx::Result::Ok) continue;
      bytes += std::int64_t{desc.width} * desc.height *
               gfx::formatBytes(desc.format);
    }
  }
  return bytes;
}

}  // namespace

std::int32_t ImageConstructor(void*) {
  ImageModule& m = TheImageState();
  ReleaseAllImages();
  m.colourKey = 0xFF000000u;
  m.lastWidth = m.lastHeight = 0;
  m.clearTextureRef = nullptr;
  TakeDevice();
  return 1;
}

void ImageDestructor() {
  ReleaseAllImages();
  DropDevice();
}


void ImagePassCoreData(CoreData* data) {
  ImageModule& m = TheImageState();
  m.core = data;
  // The 3D-objects library would be found through a separately loaded module; every module
  // is built in, so the texture-reference hook stays unset.
  m.clearTextureRef = nullptr;
  ChooseImageFormat();
}

void ImageRefreshD3D(std::int32_t mode) {
  if (mode == 0) {
    // Textures of this device are plain memory that outlives the device and draws with any
    // new one, so the images stay: only what came from the old device is let go.
    DropDevice();
  } else if (mode == 1) {
    TakeDevice();
    ImagePassCoreData(TheImageState().core);
    NotifyImageChanged(0);
  }
}

void ImageFillSlots(EntryTable& table) {
  TheImageState().entries = &table;
  ModuleSlots& m = table.modules[kModuleImage];
  m.Constructor = ImageConstructor;
  m.Destructor = ImageDestructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  m.PassCoreData = ImagePassCoreData;
  m.RefreshD3D = ImageRefreshD3D;
  ImageSlots& s = table.image;
  s.SetColorKey = SetImageColorKey;
  s.Exist = ExistSlot;
  s.Texture = ImageTexture;
  s.Width = ImageWidth;
  s.Height = ImageHeight;
  s.UMax = ImageUMax;
  s.VMax = ImageVMax;
  s.Delete = DeleteSlot;
  s.LoadExact = LoadExactSlot;
  s.GetData = GetImageData;
  s.SetData = SetImageData;
  s.HeldBytes = HeldBytes;
}
