// The memory-block library's entries and its slots in the entry table.
#pragma once

#include <cstdint>

struct CoreData;
struct EntryTable;

namespace memblock {
std::int32_t Constructor(void* unused);  // frees what an earlier run left, zeroes the tables
void Destructor();                       // frees every block
// Keeps the block and its string allocator, and takes the links to the bitmap (screen), image,
// sound and mesh libraries from the table; an absent library leaves its links null.
void PassCoreData(CoreData* data);
void RefreshD3D(std::int32_t mode);  // blocks are plain memory: nothing to do
}  // namespace memblock

void MemblockFillSlots(EntryTable& table);
