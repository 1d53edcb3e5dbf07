/*
 * Answers display, frame-rate and memory queries by calling through the entry table that
 * SystemFillSlots stores, and counts frames with a FrameRateMeter that Update feeds at the core
 * clock. The mode list is rebuilt from the display slot on every query with duplicates dropped,
 * and queries number modes from 1. Without a table or slot, queries give zeros, an empty list or
 * -1.
 */
#include "engine/system/system_module.h"

#include <climits>
#include <vector>

#include "engine/core/core_clock.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/system/frame_rate_meter.h"
#include "engine/tread.h"

namespace sysinfo {
namespace {

struct Mode {
  std::int32_t width, height, depth;
};

struct State {
  const EntryTable* entries = nullptr;
  FrameRateMeter meter;
} g_state;

// The display's modes with repeats of one size and depth left out (two 32-bit formats of one
// size are one mode to a game).
std::vector<Mode> Modes() {
  std::vector<Mode> out;
  const EntryTable* e = g_state.entries;
  if (!e || !e->display.Modes) return out;
  Mode m{};
  // Index -1 asks the slot for the number of modes; the same Mode is then refilled for each index.
  const std::int32_t count = e->display.Modes(-1, &m.width, &m.height, &m.depth);
  for (std::int32_t i = 0; i < count; ++i) {
    // The walk stops at the first index whose call returns a value no greater than that index.
    if (e->display.Modes(i, &m.width, &m.height, &m.depth) <= i) break;
    bool seen = false;
    for (const Mode& o : out)
      seen = seen || (o.width == m.width && o.height == m.height && o.depth == m.depth);
    // E.g. two 1024 by 768 by 32 entries in different formats leave one.
    if (!seen) out.push_back(m);
  }
  return out;
}

// The mode a query names (from 1), or null with 9001 recorded.
bool FindMode(int mode, Mode* out) {
  const std::vector<Mode> modes = Modes();
  if (mode < 1 || static_cast<std::size_t>(mode) > modes.size()) {
    ReportError(err::kDisplayModeRange);
    return false;
  }
  *out = modes[static_cast<std::size_t>(mode - 1)];
  return true;
}

Mode Screen() {
  Mode m{};
  const EntryTable* e = g_state.entries;
  if (e && e->display.ScreenFormat) e->display.ScreenFormat(&m.width, &m.height, &m.depth);
  return m;
}

// Negative counts give 0 and anything above INT32_MAX saturates, e.g. 3221225472 bytes gives
// 2147483647.
int Saturated(std::int64_t bytes) {
  return bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes < 0 ? 0 : bytes);
}

}  // namespace

std::int32_t Constructor(void*) {
  g_state.meter.Reset();
  return 1;
}

void Update() { g_state.meter.Frame(CoreNowMs()); }

}  // namespace sysinfo

void SystemFillSlots(EntryTable& table) {
  sysinfo::g_state.entries = &table;
  ModuleSlots& m = table.modules[kModuleSystem];
  m.Constructor = sysinfo::Constructor;
  m.SetErrorHandler = SetCoreErrorHolder;
  m.Update = sysinfo::Update;
}

int ScreenWidth() { return sysinfo::Screen().width; }
int ScreenHeight() { return sysinfo::Screen().height; }
int ScreenDepth() { return sysinfo::Screen().depth; }
// PerSecond advances the meter to now, so frames older than a second drop out even when no frame
// has come since.
int ScreenFPS() { return sysinfo::g_state.meter.PerSecond(CoreNowMs()); }
// Reads the stored gap only; it stays 0 until two frames have been counted.
int FrameTime() { return sysinfo::g_state.meter.LastFrameMs(); }

int DisplayModeCount() { return static_cast<int>(sysinfo::Modes().size()); }
int DisplayModeWidth(int mode) {
  TA_COMMAND(mode);
  sysinfo::Mode m{};
  return sysinfo::FindMode(mode, &m) ? m.width : -1;
}
int DisplayModeHeight(int mode) {
  TA_COMMAND(mode);
  sysinfo::Mode m{};
  return sysinfo::FindMode(mode, &m) ? m.height : -1;
}
int DisplayModeDepth(int mode) {
  TA_COMMAND(mode);
  sysinfo::Mode m{};
  return sysinfo::FindMode(mode, &m) ? m.depth : -1;
}

int ImageMemory() {
  const EntryTable* e = sysinfo::g_state.entries;
  return e && e->image.HeldBytes ? sysinfo::Saturated(e->image.HeldBytes()) : 0;
}
int SoundMemory() {
  const EntryTable* e = sysinfo::g_state.entries;
  return e && e->sound.HeldBytes ? sysinfo::Saturated(e->sound.HeldBytes()) : 0;
}
int MemblockMemory() {
  const EntryTable* e = sysinfo::g_state.entries;
  return e && e->memblock.HeldBytes ? sysinfo::Saturated(e->memblock.HeldBytes()) : 0;
}
