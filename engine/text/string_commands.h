// The string commands' module entries (the commands are in the public header). Every string
// result is a fresh copy made with the core's allocString and stays valid until the next call
// of the same command, which frees it.
#pragma once

#include <cstdint>

#include "engine/tread.h"

struct CoreData;

// Module entries, called from the text library's own: the work buffer lives from
// StringCommandsConstructor to StringCommandsDestructor (results outlive both), and the
// allocator is taken from CoreData.
void StringCommandsConstructor();
void StringCommandsDestructor();
void StringCommandsPassCoreData(CoreData* coreData);

// Longest text Space builds: the work buffer grows to hold it, so the count is bounded.
constexpr int kMaxSpaceCount = 1 << 20;
