// The memory-block library's inner write entries.
#pragma once

#include <cstdint>

namespace memblock {
// The inner writes behind WriteMemblockByte and WriteMemblockWord, which hand them the value's
// low bits: a value outside 0..255 is refused with 5107, outside 0..65535 with 5108, after
// the block and position checks.
void WriteByteValue(std::int32_t block, std::int32_t position, std::int32_t value);
void WriteWordValue(std::int32_t block, std::int32_t position, std::int32_t value);
}  // namespace memblock
