/*
 * Parses and writes input scripts. Each line is a frame number followed by key names or by "pad N"
 * and a pad state; a "seed" line may appear, and '#' starts a comment outside a quoted name. Key
 * lines go to changes and pad lines to one map per slot, both keyed by frame. A frame's state is
 * the last line at or before it, as keysAt and padAt look it up. Pad lines that name no identity
 * inherit it in CarryIdentity, and FormatPadLine writes a name only when that carry would give a
 * different one.
 */
#include "engine/replay/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <strings.h>

#include "platform/keyboard/scan_codes.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

// A word of a script as an error line shows it: the script may come from someone else, so
// control bytes are written as \xNN rather than sent to the terminal, and a long word is cut.
std::string Quoted(const std::string& word) {
  // A 100-byte word shows its first 40 bytes, then "... (100 bytes)".
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < word.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    // A quote and a backslash are escaped too, so the shown text cannot be mistaken for its
    // quotes: a tab shows as \x09 and '"' as \x22.
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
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

// Where a line's comment starts: the first '#' outside a quoted pad name.
std::size_t CommentStart(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Inside quotes a backslash skips the next byte, so \" does not end the quote. If a quote is
    // never closed, no '#' after it starts a comment.
    if (quoted && line[i] == '\\') ++i;
    else if (line[i] == '"') quoted = !quoted;
    else if (!quoted && line[i] == '#') return i;
  }
  return std::string::npos;
}

// The next word of `text` from `at`; a quoted part may hold spaces. False at the end.
bool NextWord(const std::string& text, std::size_t& at, std::string& word) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at >= text.size()) return false;
  const std::size_t from = at;
  bool quoted = false;
  for (; at < text.size(); ++at) {
    // Same quoting rule as CommentStart, except that a backslash in the last position is not
    // skipped.
    if (quoted && text[at] == '\\' && at + 1 < text.size()) ++at;
    else if (text[at] == '"') quoted = !quoted;
    else if (!quoted && std::isspace(static_cast<unsigned char>(text[at]))) break;
  }
  word = text.substr(from, at - from);
  return true;
}

int HexDigit(char c) {
  const char* d = std::strchr(kHex, std::tolower(static_cast<unsigned char>(c)));
  // strchr also finds the string's terminating zero, so '\0' would match without the explicit
  // check. Upper-case digits are accepted through tolower.
  return c != '\0' && d ? static_cast<int>(d - kHex) : -1;
}

// A quoted name: "...", with \" \\ and \xNN for any other byte.
bool ParseName(const std::string& value, std::string& name, std::string& why) {
  name.clear();
  // The message is set first so every plain false return carries it; only a zero byte replaces it.
  why = "pad name must be in quotes, with \\\", \\\\ or \\xNN for other bytes: " + Quoted(value);
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    char c = value[i];
    if (c == '"') return false;
    if (c == '\\') {
      // The escaped byte must come before the closing quote: for "a\" the backslash is followed
      // only by that quote, so e is '\0' and the name is refused.
      const char e = i + 2 < value.size() ? value[i + 1] : '\0';
      if (e == '"' || e == '\\') {
        c = e;
        i += 1;
      } else if (e == 'x' && i + 3 < value.size() && HexDigit(value[i + 2]) >= 0 &&
                 HexDigit(value[i + 3]) >= 0) {
        // \x41 gives 4 * 16 + 1 = 65.
        c = static_cast<char>(HexDigit(value[i + 2]) * 16 + HexDigit(value[i + 3]));
        i += 3;
      } else {
        return false;
      }
    }
    if (c == '\0') {
      why = "pad name may not hold a zero byte: " + Quoted(value);
      return false;
    }
    name += c;
  }
  return true;
}

// The rest of a pad line after "FRAME pad": the number, then "off" or buttons, AXIS=VALUE,
// name="..." and rumble. `named` tells whether the line said who the pad is.
bool ParsePad(const std::string& text, std::size_t at, int& slot, keyboard::PadState& pad,
              bool& named, std::string& why) {
  std::string word;
  char* end = nullptr;
  errno = 0;
  named = false;
  // With no word left, word stays empty and short-circuits the test below before end, still null,
  // is read.
  const long number = NextWord(text, at, word) ? std::strtol(word.c_str(), &end, 10) : 0;
  // The whole word must be digits within 1..kMaxPads; slot is stored 0-based.
  if (word.empty() || *end != '\0' || errno != 0 || number < 1 || number > keyboard::kMaxPads) {
    why = "pad takes a number from 1 to " + std::to_string(keyboard::kMaxPads) +
          (word.empty() ? std::string() : ": " + Quoted(word));
    return false;
  }
  slot = static_cast<int>(number - 1);
  pad = keyboard::PadState{};
  pad.connected = true;
  bool first = true;
  while (NextWord(text, at, word)) {
    // "off" counts only as the first word and must stand alone. It resets the state, so the pad is
    // disconnected.
    if (first && strcasecmp(word.c_str(), "off") == 0) {
      pad = keyboard::PadState{};
      if (NextWord(text, at, word)) {
        why = "nothing may follow off: " + Quoted(word);
        return false;
      }
      return true;
    }
    first = false;
    const auto eq = word.find('=');
    const std::string name = word.substr(0, eq);
    const auto isName = [&name](const char* n) { return strcasecmp(n, name.c_str()) == 0; };
    // Rumble marks the line as named, so a line with rumble but no name keeps an empty name
    // instead of carrying the earlier one.
    if (strcasecmp(word.c_str(), "rumble") == 0) {
      pad.rumble = named = true;
      continue;
    }
    if (eq != std::string::npos && strcasecmp(name.c_str(), "name") == 0) {
      if (!ParseName(word.substr(eq + 1), pad.name, why)) return false;
      named = true;
      continue;
    }
    if (eq == std::string::npos) {
      const auto* b = std::find_if(std::begin(keyboard::kPadButtonNames),
                                   std::end(keyboard::kPadButtonNames), isName);
      if (b == std::end(keyboard::kPadButtonNames)) {
        why = "unknown pad button: " + Quoted(word);
        return false;
      }
      // The bit is the name's index in kPadButtonNames, matched case-insensitively: the third name
      // sets bit 2.
      pad.buttons |= 1u << (b - std::begin(keyboard::kPadButtonNames));
      continue;
    }
    const auto* a = std::find_if(std::begin(keyboard::kPadAxisNames),
                                 std::end(keyboard::kPadAxisNames), isName);
    if (a == std::end(keyboard::kPadAxisNames)) {
      why = "unknown pad axis: " + Quoted(word);
      return false;
    }
    const int axis = static_cast<int>(a - std::begin(keyboard::kPadAxisNames));
    const std::string value = word.substr(eq + 1);
    errno = 0;
    const long v = value.empty() ? 0 : std::strtol(value.c_str(), &end, 10);
    // An empty value, trailing characters or a value outside axisLowest(axis)..kAxisFull are all
    // refused.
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

// A pad line that does not say who the pad is keeps who it was on the line before, while it
// stays connected; so a recording names a pad once, not on every change.
void CarryIdentity(std::map<std::uint32_t, keyboard::PadState>& lines,
                   const std::set<std::uint32_t>& unnamed) {
  const keyboard::PadState* before = nullptr;
  // The map runs in frame order, and before points at the previous line after its own carry, so a
  // name passes down a chain of unnamed lines. An "off" line breaks the chain.
  for (auto& [frame, pad] : lines) {
    if (pad.connected && before && before->connected && unnamed.count(frame)) {
      pad.name = before->name;
      pad.rumble = before->rumble;
    }
    before = &pad;
  }
}

}  // namespace

bool InputScript::parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  changes.clear();
  // Everything is cleared first. A failed parse returns at the bad line and keeps what earlier
  // lines added.
  for (auto& p : pads) p.clear();
  seed.reset();
  std::array<std::set<std::uint32_t>, keyboard::kMaxPads> unnamed;
  while (std::getline(lines, line)) {
    ++number;
    const auto hash = CommentStart(line);
    // The quote-aware cut keeps a '#' inside a quoted pad name.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    char* end = nullptr;
    errno = 0;
    // Matched case-sensitively; a later seed line overrides an earlier one.
    if (word == "seed") {
      std::string value, extra;
      long n = 0;
      if (words >> value) n = std::strtol(value.c_str(), &end, 10);
      // long may be wider than int, so the range is checked before the narrowing below.
      if (value.empty() || *end != '\0' || errno != 0 || n < INT_MIN || n > INT_MAX ||
          (words >> extra)) {
        if (error) *error = "line " + std::to_string(number) + ": seed takes one whole number";
        return false;
      }
      seed = static_cast<int>(n);
      continue;
    }
    const unsigned long frame = std::strtoul(word.c_str(), &end, 10);
    // strtoul accepts a leading '-' and wraps it, hence the separate sign check. The upper bound
    // matters where unsigned long has 64 bits.
    if (*end != '\0' || word[0] == '-' || errno != 0 || frame > 0xFFFFFFFFul) {
      if (error) *error = "line " + std::to_string(number) + ": not a frame number: " + Quoted(word);
      return false;
    }
    // Saved so a key line can be re-read from its first key word once it proves not to be a pad
    // line.
    const auto padWord = words.tellg();
    if ((words >> word) && strcasecmp(word.c_str(), "pad") == 0) {
      int slot = 0;
      keyboard::PadState pad;
      bool named = false;
      std::string why;
      const auto rest = words.tellg();
      // tellg gives -1 when the stream ended right after "pad". Passing the line's end then makes
      // ParsePad report the missing number.
      if (!ParsePad(line, rest < 0 ? line.size() : static_cast<std::size_t>(rest), slot, pad, named, why)) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
      }
      const auto at = static_cast<std::size_t>(slot);
      // A later line for the same frame and slot replaces the earlier one, and only its naming is
      // kept in unnamed.
      pads[at][static_cast<std::uint32_t>(frame)] = pad;
      if (named)
        unnamed[at].erase(static_cast<std::uint32_t>(frame));
      else
        unnamed[at].insert(static_cast<std::uint32_t>(frame));
      continue;
    }
    // Reading the second word may have set end-of-file; the flags must be cleared or seekg would
    // fail.
    words.clear();
    words.seekg(padWord);
    KeySet keys;
    while (words >> word) {
      const keyboard::KeyInfo* key = keyboard::findKey(word);
      // A name mapping to scan code 0 is refused like an unknown one.
      if (!key || key->scanCode == 0) {
        if (error) *error = "line " + std::to_string(number) + ": unknown key: " + Quoted(word);
        return false;
      }
      keys.push_back(key->scanCode);
    }
    // Sorted and deduplicated, so "A B A" and "B A" give the same set and compare equal in
    // KeyRecorder and ScriptPlayer. A line with only a frame number gives an empty set: nothing
    // held from then on.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    changes[static_cast<std::uint32_t>(frame)] = keys;
  }
  // Run after every line is read, so pad lines may appear in the file in any order.
  for (int slot = 0; slot < keyboard::kMaxPads; ++slot)
    CarryIdentity(pads[static_cast<std::size_t>(slot)], unnamed[static_cast<std::size_t>(slot)]);
  return true;
}

const KeySet* InputScript::keysAt(std::uint32_t frame) const {
  // upper_bound finds the first change after the frame, so the one before it is in force. With
  // changes at 0 and 10, frame 7 gets frame 0's keys; before the first change the result is null.
  auto it = changes.upper_bound(frame);
  if (it == changes.begin()) return nullptr;
  return &std::prev(it)->second;
}

bool InputScript::empty() const {
  return changes.empty() &&
         std::all_of(pads.begin(), pads.end(), [](const auto& lines) { return lines.empty(); });
}

keyboard::PadState InputScript::padAt(int slot, std::uint32_t frame) const {
  // A slot out of range, or a frame before its first line, gives a disconnected default pad.
  if (slot < 0 || slot >= keyboard::kMaxPads) return {};
  const auto& lines = pads[static_cast<std::size_t>(slot)];
  auto it = lines.upper_bound(frame);
  return it == lines.begin() ? keyboard::PadState{} : std::prev(it)->second;
}

KeySet HeldKeys(const std::uint8_t* state) {
  KeySet keys;
  // Takes a 256-byte state in which bit 0x80 means held. Code 0 is skipped, and the result is
  // ascending, like the sets parse builds.
  for (int code = 1; code < 256; ++code)
    if (state[code] & 0x80) keys.push_back(static_cast<std::uint8_t>(code));
  return keys;
}

std::string FormatScriptLine(std::uint32_t frame, const KeySet& keys) {
  std::string line = std::to_string(frame);
  for (std::uint8_t code : keys) {
    const keyboard::KeyInfo* key = keyboard::keyByScanCode(code);
    // Codes with no key name are dropped from the line.
    if (key) line += std::string(" ") + key->name;
  }
  return line;
}

std::string FormatPadLine(std::uint32_t frame, int slot, const keyboard::PadState& pad,
                          const keyboard::PadState* before) {
  // The slot is 0-based, so slot 0 prints as "pad 1".
  std::string line = std::to_string(frame) + " pad " + std::to_string(slot + 1);
  if (!pad.connected) return line + " off";
  // Who the pad is, when it differs from what a line without it would carry over.
  const bool carried = before && before->connected;
  const std::string& wasName = carried ? before->name : std::string();
  const bool wasRumble = carried && before->rumble;
  // If the pad matches what parse would carry from the line before, no name is written; if it
  // differs, even to an empty name, name="" is written so parse does not carry the old one.
  if (pad.name != wasName || pad.rumble != wasRumble) {
    line += " name=\"";
    for (const char ch : pad.name) {
      const auto c = static_cast<unsigned char>(ch);
      // Control bytes, non-ASCII bytes, the quote, the backslash and '#' each become \xNN, which
      // ParseName reads back.
      if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '#') {
        line += "\\x";
        line += kHex[c >> 4];
        line += kHex[c & 15];
      } else {
        line += ch;
      }
    }
    line += '"';
    if (pad.rumble) line += " rumble";
  }
  // Only held buttons and nonzero axes are written, since parse starts every field at zero.
  for (int b = 0; b < keyboard::kPadButtons; ++b)
    if (pad.held(b)) line += std::string(" ") + keyboard::kPadButtonNames[b];
  for (int a = 0; a < keyboard::kPadAxes; ++a)
    if (pad.axes[static_cast<std::size_t>(a)] != 0)
      line += std::string(" ") + keyboard::kPadAxisNames[a] + "=" +
              std::to_string(pad.axes[static_cast<std::size_t>(a)]);
  return line;
}

std::string FormatSeedLine(int seed) { return "seed " + std::to_string(seed); }
