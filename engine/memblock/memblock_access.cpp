// Typed reads and writes at any byte position (little-endian, no alignment), and copies.
#include <bit>
#include <cstring>

#include "engine/tread.h"
#include "engine/memblock/memblock_services.h"
#include "engine/memblock/memblock_state.h"

namespace memblock {
namespace {

// The block's bytes at position when width bytes from there lie inside it; null with the
// code reported otherwise. Sizes are at least 1, so size - width cannot overflow.
inline std::uint8_t* At(std::int32_t n, std::int32_t position, std::int32_t width) {
  // When Existing gives null, At returns null without reporting a code of its own.
  std::uint8_t* p = Existing(n);
  if (!p) return nullptr;
  // With size 10 and width 4, positions 0 to 6 pass and 7 fails, since its last byte would be the
  // eleventh.
  if (position < 0 || position > g_state.sizes[n] - width) {
    ReportError(err::kMemblockPosition);
    return nullptr;
  }
  return p + position;
}

// Low byte first: 0x1234 is stored as 0x34 then 0x12.
inline void Store16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

void WriteByteValue(std::int32_t block, std::int32_t position, std::int32_t value) {
  std::uint8_t* p = At(block, position, 1);
  if (!p) return;
  // The position is checked before the value, so a bad position reports only the position code.
  if (value < 0 || value > 0xFF) return ReportError(err::kMemblockByteValue);
  *p = static_cast<std::uint8_t>(value);
}

void WriteWordValue(std::int32_t block, std::int32_t position, std::int32_t value) {
  std::uint8_t* p = At(block, position, 2);
  if (!p) return;
  if (value < 0 || value > 0xFFFF) return ReportError(err::kMemblockWordValue);
  Store16(p, static_cast<std::uint32_t>(value));
}

}  // namespace memblock

using memblock::At;

// The low bits of any value, negative ones included (a remainder would keep their sign).
void WriteMemblockByte(int memblock, int position, int value) {
  TA_COMMAND(memblock, position, value);
  // Masking maps -1 to 255 and 300 to 44, so the masked value always lies in 0..255 and the
  // byte-value code is never reported through this command.
  memblock::WriteByteValue(memblock, position, static_cast<int>(static_cast<unsigned>(value) & 0xFFu));
}

int MemblockByte(int memblock, int position) {
  TA_COMMAND(memblock, position);
  const std::uint8_t* p = At(memblock, position, 1);
  // A failed check answers 0, the same as a stored zero byte.
  return p ? *p : 0;
}

void WriteMemblockWord(int memblock, int position, int value) {
  TA_COMMAND(memblock, position, value);
  memblock::WriteWordValue(memblock, position,
                           static_cast<int>(static_cast<unsigned>(value) & 0xFFFFu));
}

int MemblockWord(int memblock, int position) {
  TA_COMMAND(memblock, position);
  const std::uint8_t* p = At(memblock, position, 2);
  // Bytes 0x34, 0x12 read back as 0x1234; the result stays in 0..65535.
  return p ? (p[0] | p[1] << 8) : 0;
}

void WriteMemblockDword(int memblock, int position, int value) {
  TA_COMMAND(memblock, position, value);
  // The cast keeps the bit pattern, so -1 is stored as FF FF FF FF and MemblockDword reads it back
  // as -1.
  if (std::uint8_t* p = At(memblock, position, 4))
    memblock::StoreLe32(p, static_cast<std::uint32_t>(value));
}

int MemblockDword(int memblock, int position) {
  TA_COMMAND(memblock, position);
  const std::uint8_t* p = At(memblock, position, 4);
  return p ? static_cast<int>(memblock::LoadLe32(p)) : 0;
}

void WriteMemblockFloat(int memblock, int position, float value) {
  TA_COMMAND(memblock, position, value);
  // The float's bits are stored unchanged, so 1.0f becomes the bytes 00 00 80 3F and MemblockFloat
  // gives back the same value.
  if (std::uint8_t* p = At(memblock, position, 4))
    memblock::StoreLe32(p, std::bit_cast<std::uint32_t>(value));
}

float MemblockFloat(int memblock, int position) {
  TA_COMMAND(memblock, position);
  const std::uint8_t* p = At(memblock, position, 4);
  return p ? std::bit_cast<float>(memblock::LoadLe32(p)) : 0.0f;
}

void CopyMemblock(int from, int to, int fromPosition, int toPosition, int bytes) {
  TA_COMMAND(from, to, fromPosition, toPosition, bytes);
  using memblock::g_state;
  auto inCopyRange = [](int n) { return n >= 1 && n <= memblock::kHighestCopyBlock; };
  // Checks run on the source first, range before existence, so only the first failing one is
  // reported.
  if (!inCopyRange(from)) return ReportError(err::kMemblockRange);
  if (!g_state.blocks[from]) return ReportError(err::kMemblockMissing);
  if (!inCopyRange(to)) return ReportError(err::kMemblockRange);
  if (!g_state.blocks[to]) return ReportError(err::kMemblockMissing);
  // Widened to 64 bits so that a position plus a count near INT32_MAX is compared without
  // overflow.
  const std::int64_t fromSize = g_state.sizes[from], toSize = g_state.sizes[to];
  // Both positions must lie inside their blocks even when bytes is 0, so a zero-length copy at a
  // block's end reports the position code.
  if (bytes < 0 || fromPosition < 0 || fromPosition >= fromSize || toPosition < 0 ||
      toPosition >= toSize || std::int64_t{fromPosition} + bytes > fromSize ||
      std::int64_t{toPosition} + bytes > toSize)
    return ReportError(err::kMemblockPosition);
  // memmove: a block copied onto itself with the ranges overlapping keeps the source's bytes.
  std::memmove(g_state.blocks[to] + toPosition, g_state.blocks[from] + fromPosition,
               static_cast<std::size_t>(bytes));
}
