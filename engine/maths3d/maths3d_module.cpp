/*
 * Backs the vector and matrix commands with the object table shared through State(). Make and
 * Delete create and erase numbered objects, the Report functions turn failed checks into error
 * codes and runtime messages, and the slot functions link the library into the engine's entry
 * table. PassCoreData sets connected, which ReportMissing checks before it reports a code.
 * Destructor clears the table and the connection.
 */
#include "engine/maths3d/maths3d_module.h"

#include <string>

#include "engine/core/errors.h"
#include "engine/maths3d/command_checks.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace maths3d {
namespace {

int Make(std::int32_t number, Kind kind) {
  // On failure the error code depends only on whether a matrix was wanted; all three vector sizes
  // share one code.
  if (State().table.Make(number, kind)) return 1;
  if (kind == Kind::Matrix) {
    ReportError(err::kMatrixMissing);
    ShowRuntimeError("Failed to create matrix");
  } else {
    ReportError(err::kVectorOrKind);
    ShowRuntimeError("Failed to create vector");
  }
  return 0;
}

// Deletes whatever the number holds, of any kind; a number holding nothing is no error.
int Delete(std::int32_t number) {
  State().table.Erase(number);
  return 1;
}

}  // namespace

void ReportWrongKind() { ReportError(err::kVectorOrKind); }

void ReportMissing(const char* command, const Role& role) {
  // Before PassCoreData has run, or after Destructor, only the message is shown and no code is
  // reported.
  if (State().connected) ReportError(role.kind == Kind::Matrix ? err::kMatrixMissing : err::kVectorOrKind);
  ShowRuntimeError((std::string(command) + " - " + role.name + " does not exist").c_str());
}

std::int32_t Constructor(void*) { return 1; }

void Destructor() {
  State().table.Clear();
  State().connected = false;
}


void PassCoreData(CoreData* data) {
  State().core = data;
  State().connected = true;
}

ViewportBox CurrentViewport() {
  const EntryTable* entries = State().entries;
  gfx::Device* device =
      entries && entries->display.GetDisplayDevice ? entries->display.GetDisplayDevice() : nullptr;
  // Without an entry table, a display-device getter or a device, a default ViewportBox is
  // returned.
  if (!device) return ViewportBox{};
  const gfx::Viewport vp = device->viewport();
  return ViewportBox{static_cast<float>(vp.x),
                     static_cast<float>(vp.y),
                     static_cast<float>(vp.width),
                     static_cast<float>(vp.height),
                     vp.minZ,
                     vp.maxZ};
}

const float* CameraView() {
  const EntryTable* entries = State().entries;
  return entries && entries->camera.ViewMatrix ? entries->camera.ViewMatrix() : nullptr;
}

const float* CameraProjection() {
  const EntryTable* entries = State().entries;
  return entries && entries->camera.ProjectionMatrix ? entries->camera.ProjectionMatrix() : nullptr;
}

}  // namespace maths3d

void Maths3dFillSlots(EntryTable& table) {
  // Keeping the table is what lets CurrentViewport and the camera functions reach the display and
  // camera libraries.
  maths3d::State().entries = &table;
  ModuleSlots& slots = table.modules[kModuleMaths3d];
  slots.Constructor = maths3d::Constructor;
  slots.Destructor = maths3d::Destructor;
  slots.SetErrorHandler = SetCoreErrorHolder;
  slots.PassCoreData = maths3d::PassCoreData;
}

int MakeVector2(int v) {
  TA_COMMAND(v);
  return maths3d::Make(v, maths3d::Kind::Vector2);
}
int MakeVector3(int v) {
  TA_COMMAND(v);
  return maths3d::Make(v, maths3d::Kind::Vector3);
}
int MakeVector4(int v) {
  TA_COMMAND(v);
  return maths3d::Make(v, maths3d::Kind::Vector4);
}
int MakeMatrix(int m) {
  TA_COMMAND(m);
  return maths3d::Make(m, maths3d::Kind::Matrix);
}
// Every vector size and the matrix share Delete, which erases a number of any kind.
int DeleteVector2(int v) { return maths3d::Delete(v); }
int DeleteVector3(int v) { return maths3d::Delete(v); }
int DeleteVector4(int v) { return maths3d::Delete(v); }
int DeleteMatrix(int m) { return maths3d::Delete(m); }
