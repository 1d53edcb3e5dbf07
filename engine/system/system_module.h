// The system library: display and system queries. It reads the display, image, sound and
// memory-block libraries through the entry table and counts the frames the pipeline presents.
#pragma once

#include <cstdint>

struct EntryTable;

namespace sysinfo {
std::int32_t Constructor(void* unused);  // starts a fresh frame count
void Update();                           // one presented frame, at the core's clock
}  // namespace sysinfo

void SystemFillSlots(EntryTable& table);
