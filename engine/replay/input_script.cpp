#include "engine/replay/input_script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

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

}  // namespace

bool InputScript::parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  changes.clear();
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

std::string FormatSeedLine(int seed) { return "seed " + std::to_string(seed); }
