/*
 * Resets the shared engine block to its start-up defaults and supplies the allocator behind
 * allocString, which leaves null in the target when malloc fails.
 */
#include "engine/core/core_data.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/core_services.h"

void ResetCoreData(CoreData& data) {
  std::memset(&data, 0, sizeof data);
  data.inkColour = 0xFFFFFFFF;
  data.paperColour = 0;
  data.cursorVisible = 1;
  data.escapeKeyEnabled = 1;
}

void CoreAllocString(char** target, std::uint32_t size) {
  if (!target) return;
  if (size == 0) {
    std::free(*target);
    *target = nullptr;
    return;
  }
  *target = static_cast<char*>(std::malloc(size));
}
