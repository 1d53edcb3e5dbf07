// Fuzz target: any text as an input script. A script that parses writes back, line by line,
// to one that parses to the same keys and pads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/replay/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  InputScript script;
  std::string error;
  if (!script.parse(text, &error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  std::string again;
  if (script.seed) again += FormatSeedLine(*script.seed) + "\n";
  for (const auto& [frame, keys] : script.changes) again += FormatScriptLine(frame, keys) + "\n";
  for (int slot = 0; slot < keyboard::kMaxPads; ++slot) {
    const keyboard::PadState* before = nullptr;
    for (const auto& [frame, pad] : script.pads[static_cast<std::size_t>(slot)]) {
      again += FormatPadLine(frame, slot, pad, before) + "\n";
      before = &pad;
    }
  }
  InputScript back;
  if (!back.parse(again, &error) || back.changes != script.changes || back.pads != script.pads ||
      back.seed != script.seed)
    __builtin_trap();
  for (const auto& [frame, keys] : script.changes) {
    const KeySet* held = script.keysAt(frame);
    if (!held || *held != keys) __builtin_trap();
  }
  return 0;
}
