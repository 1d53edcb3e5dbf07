// The array conversions with the array described in place, for the memory-block tests.
#pragma once

#include <cstddef>

#include "engine/tread.h"

inline void FromArray(int block, const void* elements, std::size_t size, std::size_t count) {
  const MemblockArray array{const_cast<void*>(elements), size, count};
  MakeMemblockFromArray(block, &array);
}

inline void ToArray(void* elements, std::size_t size, std::size_t count, int block) {
  const MemblockArray array{elements, size, count};
  MakeArrayFromMemblock(&array, block);
}
