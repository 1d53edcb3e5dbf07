// The libraries built into the program, in the table the core calls them through.
#include "engine/bitmap/bitmap_module.h"
#include "engine/core/entry_table.h"
#include "engine/display/display.h"
#include "engine/draw2d/draw2d_module.h"
#include "engine/files/files_module.h"
#include "engine/image/image_module.h"
#include "engine/input/input_module.h"
#include "engine/maths3d/maths3d_module.h"
#include "engine/memblock/memblock_module.h"
#include "engine/music/music_module.h"
#include "engine/sound/sound_module.h"
#include "engine/sprites/sprites_module.h"
#include "engine/system/system_module.h"
#include "engine/text/text_module.h"

// Each library's FillSlots writes its own entry points into the table and nothing here constructs
// a module; no camera library is called, so the camera slots keep whatever the table held.
void FillBuiltinModules(EntryTable& table) {
  DisplayFillSlots(table);
  Draw2dFillSlots(table);
  TextFillSlots(table);
  ImageFillSlots(table);
  SpritesFillSlots(table);
  InputFillSlots(table);
  SoundFillSlots(table);
  MusicFillSlots(table);
  // Maths3d is filled before Memblock here, the reverse of ModuleId order; that is harmless, since
  // only the slots' contents matter and construction follows ModuleId.
  Maths3dFillSlots(table);
  MemblockFillSlots(table);
  SystemFillSlots(table);
  FilesFillSlots(table);
  BitmapFillSlots(table);
}
