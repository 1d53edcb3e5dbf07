// The services the core hands to modules through CoreData's function fields.
#pragma once

#include <cstdint>

#include "engine/core/core_data.h"

// size > 0 allocates and stores the pointer through target; size 0 frees *target and nulls it.
void CoreAllocString(char** target, std::uint32_t size);

// Rewrites fileName (a buffer of kMaxPath bytes) to the unpacked media copy when one exists.
void CoreResolveMediaPath(const CoreData& data, char* fileName);

// Media scrambling hooks: inactive while mediaKey is 0, which is always the case here.
void CoreUnscrambleMedia(const CoreData& data, const char* fileName);

// Replaces *slot with a fresh allocString copy of text, freeing the previous result.
const char* CoreReturnString(char** slot, const char* text);
