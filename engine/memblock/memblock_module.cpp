#include "engine/memblock/memblock_module.h"

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/memblock/memblock_services.h"
#include "engine/memblock/memblock_state.h"

namespace memblock {

std::int32_t Constructor(void*) {
  ReleaseAll();
  return 1;
}

void Destructor() { ReleaseAll(); }

void SetErrorHandler(std::int32_t* holder) { g_state.errorHolder = holder; }

void PassCoreData(CoreData* data) {
  g_state.core = data;
  g_state.allocString = data ? data->allocString : nullptr;
  Links links;
  if (const EntryTable* e = g_state.entries) {
    links.getBitmap = e->display.GetScreenData;
    links.makeBitmap = e->display.SetScreenData;
    links.getImage = e->image.GetData;
    links.makeImage = e->image.SetData;
  }
  // No mesh library is built in: its links stay null.
  g_state.links = links;
}

void RefreshD3D(std::int32_t) {}

}  // namespace memblock

void MemblockFillSlots(EntryTable& table) {
  memblock::g_state.entries = &table;
  ModuleSlots& m = table.modules[kModuleMemblock];
  m.Constructor = memblock::Constructor;
  m.Destructor = memblock::Destructor;
  m.SetErrorHandler = memblock::SetErrorHandler;
  m.PassCoreData = memblock::PassCoreData;
  m.RefreshD3D = memblock::RefreshD3D;
  MemblockSlots& s = table.memblock;
  s.Make = MakeMemblockService;
  s.Size = MemblockSizeService;
  s.Address = MemblockAddressService;
  s.SetSize = SetMemblockSizeService;
  s.Free = FreeMemblockService;
}
