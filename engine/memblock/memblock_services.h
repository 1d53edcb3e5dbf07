// What the memory-block library offers other libraries (through the entry table's memblock
// slots) and its inner write entries. None of these reports an error except the inner writes.
#pragma once

#include <cstdint>

// A zero-filled block of that size in place of any block with that number; null for a bad
// number, a size below 1, or memory that cannot be had (the size stays recorded then).
std::uint8_t* MakeMemblockService(std::int32_t id, std::int32_t size);
std::int32_t MemblockSizeService(std::int32_t id);      // 0 for a bad or empty number
std::uint8_t* MemblockAddressService(std::int32_t id);  // null for a bad or empty number
// Records a new size for an existing block, from 1 up to the bytes it was made with.
void SetMemblockSizeService(std::int32_t id, std::int32_t size);
void FreeMemblockService(std::int32_t id);

namespace memblock {
// The inner writes behind WriteMemblockByte and WriteMemblockWord, which hand them the value's
// low bits: a value outside 0..255 is refused with 5107, outside 0..65535 with 5108, after
// the block and position checks.
void WriteByteValue(std::int32_t block, std::int32_t position, std::int32_t value);
void WriteWordValue(std::int32_t block, std::int32_t position, std::int32_t value);
}  // namespace memblock
