#include "engine/replay/input_script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <strings.h>

#include "platform/keyboard/scan_codes.h"

namespace {

// A word of a script as an error line shows it: the script may come from someone else, so
// control bytes are written as \xNN rather than sent to the terminal, and a long word is cut.
std::string Quoted(const std::string& word) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (word.size() > kShown) out += "... (" + std::to_string(word.size()) + " bytes)";
  return out;
}

// The rest of a pad line after "FRAME pad": the number, then "off" or buttons and AXIS=VALUE.
bool ParsePad(std::istringstream& words, int& slot, keyboard::PadState& pad, std::string& why) {
  std::string word;
  char* end = nullptr;
  errno = 0;
  const long number = (words >> word) ? std::strtol(word.c_str(), &end, 10) : 0;
  if (word.empty() || *end != '\0' || errno != 0 || number < 1 || number > keyboard::kMaxPads) {
    why = "pad takes a number from 1 to " + std::to_string(keyboard::kMaxPads) +
          (word.empty() ? std::string() : ": " + Quoted(word));
    return false;
  }
  slot = static_cast<int>(number - 1);
  pad = keyboard::PadState{};
  pad.connected = true;
  bool first = true;
  while (words >> word) {
    if (first && strcasecmp(word.c_str(), "off") == 0) {
      pad = keyboard::PadState{};
      if (words >> word) {
        why = "nothing may follow off: " + Quoted(word);
        return false;
      }
      return true;
    }
    first = false;
    const auto eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const auto named = [&name](const char* n) { return strcasecmp(n, name.c_str()) == 0; };
    if (eq == std::string::npos) {
      const auto* b = std::find_if(std::begin(keyboard::kPadButtonNames),
                                   std::end(keyboard::kPadButtonNames), named);
      if (b == std::end(keyboard::kPadButtonNames)) {
        why = "unknown pad button: " + Quoted(word);
        return false;
      }
      pad.buttons |= 1u << (b - std::begin(keyboard::kPadButtonNames));
      continue;
    }
    const auto* a = std::find_if(std::begin(keyboard::kPadAxisNames),
                                 std::end(keyboard::kPadAxisNames), named);
    if (a == std::end(keyboard::kPadAxisNames)) {
      why = "unknown pad axis: " + Quoted(word);
      return false;
    }
    const int axis = static_cast<int>(a - std::begin(keyboard::kPadAxisNames));
    const std::string value = word.substr(eq + 1);
    errno = 0;
    const long v = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || v < keyboard::axisLowest(axis) ||
        v > keyboard::kAxisFull) {
      why = std::string(*a) + " takes a whole number from " + std::to_string(keyboard::axisLowest(axis)) +
            " to " + std::to_string(keyboard::kAxisFull) + ": " + Quoted(word);
      return false;
    }
    pad.axes[static_cast<std::size_t>(axis)] = static_cast<std::int16_t>(v);
  }
  return true;
}

}  // namespace

bool InputScript::parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  changes.clear();
  for (auto& p : pads) p.clear();
  seed.reset();
  while (std::getline(lines, line)) {
    ++number;
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    char* end = nullptr;
    errno = 0;
    if (word == "seed") {
      std::string value, extra;
      long n = 0;
      if (words >> value) n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno != 0 || n < INT_MIN || n > INT_MAX ||
          (words >> extra)) {
        if (error) *error = "line " + std::to_string(number) + ": seed takes one whole number";
        return false;
      }
      seed = static_cast<int>(n);
      continue;
    }
    const unsigned long frame = std::strtoul(word.c_str(), &end, 10);
    if (*end != '\0' || word[0] == '-' || errno != 0 || frame > 0xFFFFFFFFul) {
      if (error) *error = "line " + std::to_string(number) + ": not a frame number: " + Quoted(word);
      return false;
    }
    const auto padWord = words.tellg();
    if ((words >> word) && strcasecmp(word.c_str(), "pad") == 0) {
      int slot = 0;
      keyboard::PadState pad;
      std::string why;
      if (!ParsePad(words, slot, pad, why)) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
      }
      pads[static_cast<std::size_t>(slot)][static_cast<std::uint32_t>(frame)] = pad;
      continue;
    }
    words.clear();
    words.seekg(padWord);
    KeySet keys;
    while (words >> word) {
      const keyboard::KeyInfo* key = keyboard::findKey(word);
      if (!key || key->scanCode == 0) {
        if (error) *error = "line " + std::to_string(number) + ": unknown key: " + Quoted(word);
        return false;
      }
      keys.push_back(key->scanCode);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    changes[static_cast<std::uint32_t>(frame)] = keys;
  }
  return true;
}

const KeySet* InputScript::keysAt(std::uint32_t frame) const {
  auto it = changes.upper_bound(frame);
  if (it == changes.begin()) return nullptr;
  return &std::prev(it)->second;
}

bool InputScript::empty() const {
  return changes.empty() &&
         std::all_of(pads.begin(), pads.end(), [](const auto& lines) { return lines.empty(); });
}

keyboard::PadState InputScript::padAt(int slot, std::uint32_t frame) const {
  if (slot < 0 || slot >= keyboard::kMaxPads) return {};
  const auto& lines = pads[static_cast<std::size_t>(slot)];
  auto it = lines.upper_bound(frame);
  return it == lines.begin() ? keyboard::PadState{} : std::prev(it)->second;
}

KeySet HeldKeys(const std::uint8_t* state) {
  KeySet keys;
  for (int code = 1; code < 256; ++code)
    if (state[code] & 0x80) keys.push_back(static_cast<std::uint8_t>(code));
  return keys;
}

std::string FormatScriptLine(std::uint32_t frame, const KeySet& keys) {
  std::string line = std::to_string(frame);
  for (std::uint8_t code : keys) {
    const keyboard::KeyInfo* key = keyboard::keyByScanCode(code);
    if (key) line += std::string(" ") + key->name;
  }
  return line;
}

std::string FormatPadLine(std::uint32_t frame, int slot, const keyboard::PadState& pad) {
  std::string line = std::to_string(frame) + " pad " + std::to_string(slot + 1);
  if (!pad.connected) return line + " off";
  for (int b = 0; b < keyboard::kPadButtons; ++b)
    if (pad.held(b)) line += std::string(" ") + keyboard::kPadButtonNames[b];
  for (int a = 0; a < keyboard::kPadAxes; ++a)
    if (pad.axes[static_cast<std::size_t>(a)] != 0)
      line += std::string(" ") + keyboard::kPadAxisNames[a] + "=" +
              std::to_string(pad.axes[static_cast<std::size_t>(a)]);
  return line;
}

std::string FormatSeedLine(int seed) { return "seed " + std::to_string(seed); }
