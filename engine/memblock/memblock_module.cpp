/*
 * Registers the memory-block library in the engine's entry table and wires its conversion links to
 * the bitmap, image and sound libraries found there. MemblockFillSlots must run first, since it
 * stores the table pointer PassCoreData reads; without it every link stays null. The two sound
 * links translate between the sound library's little-endian wave-format bytes and SoundFormat. The
 * library's data copy is kept in g_state.soundCopy until the next get call releases it.
 * Constructor and Destructor both free every block.
 */
#include "engine/memblock/memblock_module.h"

#include <climits>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/memblock/memblock_state.h"

namespace memblock {
namespace {

// Two bytes read low first: 0x34, 0x12 give 0x1234.
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }
void StoreLe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// The sound library hands out an 18-byte wave format (16-bit fields but the two rates) and
// takes its first 16 bytes back; the links speak in the block header's widened fields.
void GetSoundLink(std::int32_t id, SoundFormat* format, std::uint8_t** data,
                  std::uint32_t* size, std::int32_t lock) {
  const SoundSlots& sound = g_state.entries->sound;
  // Every call releases the previous copy before anything else, locking or not. So the lock-0 call
  // frees the data, and a second lock-1 call frees the first copy before taking a new one.
  if (g_state.soundCopy && sound.ReleaseData) sound.ReleaseData(g_state.soundCopy);
  g_state.soundCopy = nullptr;
  if (!lock) return;
  // Zeroed, so any field the library leaves unwritten reads as 0.
  std::uint8_t wave[18] = {};
  std::uint8_t* copy = nullptr;
  std::uint32_t bytes = 0;
  sound.GetData(id, wave, &copy, &bytes, nullptr, nullptr, nullptr);
  g_state.soundCopy = copy;
  *format = SoundFormat{Le16(wave),     Le16(wave + 2),  LoadLe32(wave + 4), LoadLe32(wave + 8),
                        Le16(wave + 12), Le16(wave + 14), Le16(wave + 16)};
  *data = copy;
  *size = bytes;
}

std::int32_t MakeSoundLink(std::int32_t id, const SoundFormat& f, const std::uint8_t* data,
                           std::uint32_t size) {
  // MakeFromData takes the size as int32, so a size of 0x80000000 would turn negative; such sizes
  // are refused with 0.
  if (size > static_cast<std::uint32_t>(INT32_MAX)) return 0;
  std::uint8_t wave[16];
  StoreLe16(wave, f.formatTag);
  StoreLe16(wave + 2, f.channels);
  StoreLe32(wave + 4, f.samplesPerSecond);
  StoreLe32(wave + 8, f.averageBytesPerSecond);
  StoreLe16(wave + 12, f.blockAlign);
  StoreLe16(wave + 14, f.bitsPerSample);
  return g_state.entries->sound.MakeFromData(id, data, static_cast<std::int32_t>(size), wave);
}

}  // namespace

std::int32_t Constructor(void*) {
  ReleaseAll();
  return 1;
}

void Destructor() { ReleaseAll(); }


// A fresh Links is assigned whole on every call, so no link from an earlier call survives.
// allocString is taken only when data is non-null.
void PassCoreData(CoreData* data) {
  g_state.core = data;
  g_state.allocString = data ? data->allocString : nullptr;
  Links links;
  if (const EntryTable* e = g_state.entries) {
    // The bitmap library answers for the screen too; without it only the screen is there.
    links.bitmapLibrary = e->bitmap.GetData && e->bitmap.SetData;
    links.getBitmap = links.bitmapLibrary ? e->bitmap.GetData : e->display.GetScreenData;
    links.makeBitmap = links.bitmapLibrary ? e->bitmap.SetData : e->display.SetScreenData;
    links.getImage = e->image.GetData;
    links.makeImage = e->image.SetData;
    // GetSoundLink calls ReleaseData as well as GetData, so the get link needs both.
    if (e->sound.GetData && e->sound.ReleaseData) links.getSound = GetSoundLink;
    if (e->sound.MakeFromData) links.makeSound = MakeSoundLink;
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
  m.SetErrorHandler = SetCoreErrorHolder;
  m.PassCoreData = memblock::PassCoreData;
  m.RefreshD3D = memblock::RefreshD3D;
  // Sums the recorded sizes of blocks 1 to 257 that exist, in 64 bits, so even 257 blocks near
  // INT32_MAX bytes each cannot overflow.
  table.memblock.HeldBytes = [] {
    std::int64_t bytes = 0;
    for (std::int32_t n = 1; n <= memblock::kHighestBlock; ++n)
      if (memblock::g_state.blocks[n]) bytes += memblock::g_state.sizes[n];
    return bytes;
  };
}
