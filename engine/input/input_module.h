// The input library's module entries.
#pragma once

#include <cstdint>

struct CoreData;
struct EntryTable;

std::int32_t InputConstructor(void* windowSystem);
void InputDestructor();
void InputSetErrorHandler(std::int32_t* holder);
void InputPassCoreData(CoreData* data);
void InputUpdate();

void InputFillSlots(EntryTable& table);
