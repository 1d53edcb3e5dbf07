// The vectors-and-matrices library: its entry points and the state its commands share.
#pragma once

#include <cstdint>

#include "engine/core/entry_table.h"
#include "engine/maths3d/object_table.h"
#include "engine/maths3d/vector_maths.h"

// Puts the library's entry points in the table and keeps the table, through which the library
// finds the display device's viewport and the camera's matrices.
void Maths3dFillSlots(EntryTable& table);

namespace maths3d {

std::int32_t Constructor(void* unused);
void Destructor();
void PassCoreData(CoreData* data);

struct ModuleState {
  ObjectTable table;
  EntryTable* entries = nullptr;
  CoreData* core = nullptr;
  bool connected = false;  // PassCoreData ran: missing objects are reported as codes too
};

inline ModuleState& State() {
  static ModuleState state;
  return state;
}

// The viewport of the display device, or 640x480 with depths 0 to 1 when there is no device.
ViewportBox CurrentViewport();

// The camera library's current view or projection matrix; null when there is no camera link.
const float* CameraView();
const float* CameraProjection();

}  // namespace maths3d
