// The text library's module entries. They also run the string commands' entries, which share
// the library's work buffer and the core's string allocator.
#pragma once

#include <cstdint>

struct CoreData;
struct EntryTable;

// Takes the display library's device (through the entry table) and resets every setting.
std::int32_t TextConstructor(void* handle);
void TextDestructor();
// Chooses the texture format, builds the glyph texture and creates the device objects.
void TextPassCoreData(CoreData* data);
// 0 releases everything (as the destructor does); 1 constructs again and passes the kept
// CoreData, so every setting returns to its initial value.
void TextRefreshD3D(std::int32_t phase);

// Fills modules[kModuleText] and text.SetTextFont.
void TextFillSlots(EntryTable& table);
