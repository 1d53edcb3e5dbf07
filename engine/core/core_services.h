// The services the core hands to modules through CoreData's function fields.
#pragma once

#include <cstdint>

#include "engine/core/core_data.h"

// size > 0 allocates and stores the pointer through target; size 0 frees *target and nulls it.
void CoreAllocString(char** target, std::uint32_t size);

// Replaces *slot with a fresh allocString copy of text, freeing the previous result.
const char* CoreReturnString(char** slot, const char* text);
