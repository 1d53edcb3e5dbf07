// The millisecond clock behind Timer and frame pacing: the system's steady clock, or the
// window system's (virtual, in headless runs) once the core has one.
#pragma once

#include <cstdint>

using CoreClock = std::uint32_t (*)();
void SetCoreClock(CoreClock clock);  // null restores the steady clock
std::uint32_t CoreNowMs();
