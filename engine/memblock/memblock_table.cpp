// The block table: making and freeing blocks, the commands on whole blocks, and the services
// other libraries use.
#include <climits>
#include <cstdlib>

#include "engine/core/errors.h"
#include "engine/tread.h"
#include "engine/memblock/memblock_state.h"

namespace memblock {

// calloc(bytes, 1) zero-fills; malloc leaves the bytes as they were.
void* AllocateFromHeap(std::size_t bytes, bool zeroed) {
  return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

State g_state;

void Release(std::int32_t n) {
  // free of a null pointer does nothing, so releasing an empty slot just clears its size.
  std::free(g_state.blocks[n]);
  g_state.blocks[n] = nullptr;
  g_state.sizes[n] = 0;
}

void ReleaseAll() {
  // Starts at 1, since entry 0 is never used.
  for (std::int32_t n = 1; n < kTableSize; ++n) Release(n);
}

std::uint8_t* Replace(std::int32_t n, std::int32_t size, bool zeroed) {
  // The old block is freed before allocating, so it is gone even when the new allocation fails.
  Release(n);
  // The size is recorded before allocating, which is why it stays recorded on failure.
  g_state.sizes[n] = size;
  auto* p = static_cast<std::uint8_t*>(g_state.allocate(static_cast<std::size_t>(size), zeroed));
  if (!p) {
    ReportError(err::kMemblockAlloc);
    return nullptr;
  }
  g_state.blocks[n] = p;
  return p;
}

}  // namespace memblock

using memblock::g_state;

void MakeMemblock(int memblock, int bytes) {
  TA_COMMAND(memblock, bytes);
  // Checks run in order: number range (5101), then an existing block, then the size. A fresh block
  // is zero-filled.
  if (!memblock::InRange(memblock)) return ReportError(err::kMemblockRange);
  if (g_state.blocks[memblock]) return ReportError(err::kMemblockExists);
  if (bytes <= 0) return ReportError(err::kMemblockSize);
  memblock::Replace(memblock, bytes, true);
}

void DeleteMemblock(int memblock) {
  TA_COMMAND(memblock);
  if (memblock::Existing(memblock)) memblock::Release(memblock);
}

int MemblockExist(int memblock) {
  TA_COMMAND(memblock);
  // Only the range is reported. A missing block in range returns 0 silently.
  if (!memblock::InRange(memblock)) {
    ReportError(err::kMemblockRange);
    return 0;
  }
  return g_state.blocks[memblock] ? 1 : 0;
}

std::uint8_t* GetMemblockPtr(int memblock) {
  TA_COMMAND(memblock);
  return memblock::Existing(memblock);
}

int GetMemblockSize(int memblock) {
  TA_COMMAND(memblock);
  // The size is read only after Existing has checked the number, so a bad index never reaches the
  // table.
  return memblock::Existing(memblock) ? g_state.sizes[memblock] : 0;
}

