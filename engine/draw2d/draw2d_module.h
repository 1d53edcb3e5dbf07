// The 2D drawing library's module entries.
#pragma once

#include <cstdint>

struct CoreData;
struct EntryTable;

// Takes the display's device, makes the line vertex buffer and closes pixel access.
std::int32_t Draw2dConstructor(void* handle);
// Closes pixel access and releases the line vertex buffer.
void Draw2dDestructor();
// Keeps the block and reads the bytes per pixel of the surface drawn to.
void Draw2dPassCoreData(CoreData* data);
// 0 as the destructor; 1 as the constructor followed by PassCoreData with the kept block.
void Draw2dRefreshD3D(std::int32_t phase);

// Fills modules[kModuleDraw2d].
void Draw2dFillSlots(EntryTable& table);
