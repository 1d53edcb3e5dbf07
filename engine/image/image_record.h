// The image table: one record per existing image, kept in creation order, and the module state
// the image files share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/numbered_table.h"
#include "platform/gfx/device.h"

struct CoreData;
struct EntryTable;

struct ImageRecord {
  gfx::Texture* texture = nullptr;  // owned: one reference
  void* link = nullptr;             // kept for the 3D-objects module
  std::int32_t linkValue = 0;
  std::int32_t width = 0, height = 0;  // the picture's size
  std::int32_t depth = 0;              // bits per pixel of the texture's format
  std::uint8_t locked = 0;
  float uLimit = 1.0f, vLimit = 1.0f;
  std::int32_t pitch = 0;
  std::uint8_t* bits = nullptr;  // level 0 while locked
  // The name exactly as passed, whatever its length (empty for made images).
  std::string fileName;
};

struct ImageModule {
  gfx::Device* device = nullptr;           // borrowed from the display library
  gfx::GraphicsSystem* direct3D = nullptr;  // one reference
  CoreData* core = nullptr;
  EntryTable* entries = nullptr;
  gfx::Format imageFormat = gfx::Format::A8R8G8B8;
  std::uint32_t colourKey = 0xFF000000u;
  std::int32_t lastWidth = 0, lastHeight = 0;
  void (*clearTextureRef)(gfx::Texture*) = nullptr;
  // Devices that only take power-of-two sides; the software device does not need it, tests
  // turn it on to get textures larger than their pictures.
  bool powerOfTwoTextures = false;
  NumberedTable<ImageRecord> table;
  // The copy handed out by GetImageData until its release call.
  std::vector<std::uint8_t> handedOut;
};

ImageModule& TheImageState();

// Range of the numbers commands accept.
bool ImageIdInRange(std::int32_t id);

ImageRecord* FindImage(std::int32_t id);
// Appends a new record; the table takes the texture reference.
void AppendImage(std::int32_t id, ImageRecord record);
// Removes the record and releases its texture (no hook is told).
void RemoveImage(std::int32_t id);
void ReleaseImageRecord(ImageRecord& record);
// The sprite module's change hook, after any load, creation or removal.
void NotifyImageChanged(std::int32_t id);

// LoadImage: true when the image was loaded; failures are recorded (501, 506).
bool LoadImageReporting(const char* fileName, std::int32_t imageId, int mode, int divide);

// Level-0 size of a texture (0, 0 without one).
void LevelZeroSize(gfx::Texture* texture, int& width, int& height);
// Picture size divided by the level-0 size, each at most 1.0.
void SetImageLimits(ImageRecord& record);
