// The 2D drawing library's state and module entries.
#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/draw2d/draw2d_module.h"
#include "engine/draw2d/draw2d_state.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

// The library's single state record, which the other draw2d files reach through
// Draw2dLibraryState.
Draw2dState g_draw2d;
const EntryTable* g_entries = nullptr;  // the table Draw2dFillSlots was given

}  // namespace

Draw2dState& Draw2dLibraryState() { return g_draw2d; }

std::int32_t Draw2dConstructor(void*) {
  // Because the destructor runs first, a second construction or RefreshD3D phase 1 releases the
  // old line buffer instead of leaking it.
  Draw2dDestructor();  // constructed twice: nothing held may leak
  Draw2dState& s = g_draw2d;
  // Until Draw2dFillSlots has run, or when the display slot is empty, the device stays null, no
  // line buffer is made, and construction still reports 1.
  const auto getDevice = g_entries ? g_entries->display.GetDisplayDevice : nullptr;
  s.device = getDevice ? getDevice() : nullptr;
  // If buffer creation fails, lineBuffer is left null rather than holding whatever the call wrote.
  if (s.device &&
      s.device->createVertexBuffer(kLineBufferBytes, gfx::usage::WriteOnly, gfx::Pool::Default,
                                   &s.lineBuffer) != gfx::Result::Ok)
    s.lineBuffer = nullptr;
  return 1;
}

void Draw2dDestructor() {
  Draw2dState& s = g_draw2d;
  // The locked surface may go with the device: close pixel access first.
  UnlockPixels();
  if (s.lineBuffer) s.lineBuffer->release();
  s.lineBuffer = nullptr;
  s.device = nullptr;
}


void Draw2dPassCoreData(CoreData* data) {
  Draw2dState& s = g_draw2d;
  s.coreData = data;
  // The format's bit count divided by 8, so 16 bits gives 2 and 32 gives 4; it is 0 with no block
  // or no surface.
  s.bytesPerPixel = data && data->renderSurface ? gfx::formatBits(data->renderSurface->format()) / 8 : 0;
}

void Draw2dRefreshD3D(std::int32_t phase) {
  if (phase == 0) {
    Draw2dDestructor();
  } else if (phase == 1) {
    Draw2dConstructor(nullptr);
    // The constructor does not touch coreData, so the kept block is passed again to re-read
    // bytesPerPixel; phases other than 0 and 1 do nothing.
    Draw2dPassCoreData(g_draw2d.coreData);
  }
}

void Draw2dFillSlots(EntryTable& table) {
  // Kept so that later constructions can ask the display entry for its device.
  g_entries = &table;
  ModuleSlots& m = table.modules[kModuleDraw2d];
  m.Constructor = Draw2dConstructor;
  m.Destructor = Draw2dDestructor;
  m.PassCoreData = Draw2dPassCoreData;
  m.RefreshD3D = Draw2dRefreshD3D;
}
