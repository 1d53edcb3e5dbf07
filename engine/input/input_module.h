// The input library's module entries.
#pragma once

#include <cstdint>

#include "platform/keyboard/gamepad.h"

struct CoreData;
struct EntryTable;

std::int32_t InputConstructor(void* windowSystem);
void InputDestructor();
void InputPassCoreData(CoreData* data);
// Every frame's input step reads the keyboard once when this is on; key queries then answer
// from that state. Used to record play so that it replays frame for frame.
void InputUpdate();
void InputKeysPerFrame(bool on);
const std::uint8_t* InputFrameKeys();  // 256 bytes, the state of the last input step
// The gamepads the last input step read, by slot; pad queries answer from them while keys are
// taken per frame.
const keyboard::PadSet& InputFramePads();

void InputFillSlots(EntryTable& table);
