// The memory-block library's state: the block and size tables, the links to the libraries it
// converts from and to, and the checks every command starts with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/errors.h"
#include "engine/memblock/memblock_layout.h"

struct CoreData;
struct EntryTable;

namespace memblock {

constexpr std::int32_t kHighestBlock = 257;      // making, deleting, reading and writing
constexpr std::int32_t kHighestCopyBlock = 255;  // CopyMemblock
constexpr std::int32_t kTableSize = kHighestBlock + 1;  // entry 0 is never used

// A picture's rows out of a library (lock 1), then the same call with everything null and
// lock 0 to release them. No data: a null pointer.
using PictureGet = void (*)(std::int32_t id, std::uint32_t* width, std::uint32_t* height,
                            std::uint32_t* depth, std::uint8_t** data, std::uint32_t* size,
                            std::int32_t lock);
using SoundGet = void (*)(std::int32_t id, SoundFormat* format, std::uint8_t** data,
                          std::uint32_t* size, std::int32_t lock);
// A mesh's three header values and its vertex data, in the same two-call form.
using MeshGet = void (*)(std::int32_t id, std::uint32_t header[3], std::uint8_t** data,
                         std::uint32_t* size, std::int32_t lock);
using MeshMake = std::int32_t (*)(std::int32_t id, const std::uint32_t header[3],
                                  const std::uint8_t* data, std::uint32_t size);

// The eight links set by PassCoreData. A null link means the library is not there.
struct Links {
  PictureGet getBitmap = nullptr;
  PictureMake makeBitmap = nullptr;
  bool bitmapLibrary = false;  // the bitmap links serve bitmaps other than 0, the screen
  PictureGet getImage = nullptr;
  PictureMake makeImage = nullptr;
  SoundGet getSound = nullptr;
  SoundMake makeSound = nullptr;
  MeshGet getMesh = nullptr;
  MeshMake makeMesh = nullptr;
};

// calloc when zeroed, else malloc.
void* AllocateFromHeap(std::size_t bytes, bool zeroed);

struct State {
  std::uint8_t* blocks[kTableSize] = {};  // null: no block
  std::int32_t sizes[kTableSize] = {};    // the recorded size, kept when an allocation fails
  CoreData* core = nullptr;
  void (*allocString)(char** target, std::uint32_t size) = nullptr;
  EntryTable* entries = nullptr;
  Links links;
  std::uint8_t* soundCopy = nullptr;  // what the sound library handed out, until released
  // How blocks are allocated (zeroed or not); tests put a failing one in. Freed with free().
  void* (*allocate)(std::size_t bytes, bool zeroed) = AllocateFromHeap;
};

// One library-wide state, reached without a call so the byte accessors stay a few instructions.
extern State g_state;

inline bool InRange(std::int32_t n) { return n >= 1 && n <= kHighestBlock; }

// The checks of commands on an existing block: the number (5101), then the block (5103).
// The block's bytes, or null with the code reported.
inline std::uint8_t* Existing(std::int32_t n) {
  if (!InRange(n)) {
    ReportError(err::kMemblockRange);
    return nullptr;
  }
  std::uint8_t* p = g_state.blocks[n];
  if (!p) ReportError(err::kMemblockMissing);
  return p;
}

// Replaces block n (in range) by a new one of that size; null with 5104 reported when the
// memory cannot be had (the size stays recorded). Unzeroed when the caller fills all of it.
std::uint8_t* Replace(std::int32_t n, std::int32_t size, bool zeroed);
// Frees block n (in range) and forgets its size.
void Release(std::int32_t n);
// Frees every block.
void ReleaseAll();

}  // namespace memblock
