// The image library's module entries, as the core and the display library reach them.
#pragma once

#include <cstdint>

struct CoreData;
struct EntryTable;

// Takes the display library's current device.
std::int32_t ImageConstructor(void* handle);
// Releases every image.
void ImageDestructor();
// Keeps the block and chooses the texture format from the render surface.
void ImagePassCoreData(CoreData* data);
// 0: the device is going away; the images are kept (their textures are plain memory that any
// device of this system draws). 1: the device is taken again, the format chosen again and the
// sprites told to re-read their images.
void ImageRefreshD3D(std::int32_t mode);

// Fills modules[kModuleImage] and the image slots, and lets the module reach the display and
// sprite slots of the table.
void ImageFillSlots(EntryTable& table);
