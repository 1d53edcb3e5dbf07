/*
 * Implements the string commands on one shared work buffer. Each command writes its text into the
 * buffer, then Return copies it into a fresh string from the core's allocString and frees that
 * command's previous result through its own slot. Results therefore do not depend on the buffer,
 * and each command's result is replaced only by its own next call. Until
 * StringCommandsPassCoreData supplies an allocator, every string command reports err::kStringAlloc
 * and gives "".
 */
#include "engine/text/string_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/core_data.h"
#include "engine/core/errors.h"

namespace {

constexpr std::size_t kInitialWorkBuffer = 257;  // 256 characters and a terminator

struct StringState {
  CoreData* coreData = nullptr;
  // Length in bytes of workBuffer; WorkBuffer compares requests against it.
  std::unique_ptr<char[]> workBuffer;
  std::size_t workSize = 0;
};
StringState g_strings;

// One result slot per string-returning command.
char* g_lastStr = nullptr;
char* g_lastStrFloat = nullptr;
char* g_lastStrDouble = nullptr;
char* g_lastHex = nullptr;
char* g_lastBin = nullptr;
char* g_lastChr = nullptr;
char* g_lastLeft = nullptr;
char* g_lastRight = nullptr;
char* g_lastMid = nullptr;
char* g_lastLower = nullptr;
char* g_lastUpper = nullptr;
char* g_lastSpace = nullptr;

// The buffer never shrinks; when too small it is replaced by a zeroed one with a byte to spare.
char* WorkBuffer(std::size_t needed) {
  // Growing discards the old contents, so callers fill the buffer only after this call. A request
  // of 1000 on the 257-byte buffer gives 1001 bytes.
  if (!g_strings.workBuffer || g_strings.workSize < needed) {
    const std::size_t size = std::max(kInitialWorkBuffer, needed + 1);
    g_strings.workBuffer = std::make_unique<char[]>(size);
    g_strings.workSize = size;
  }
  return g_strings.workBuffer.get();
}

std::size_t Length(const char* text) { return text ? std::strlen(text) : 0; }

// Copies the first length bytes of the work buffer into a fresh string, releases the
// command's previous result and remembers the new one.
const char* Return(char** slot, std::size_t length) {
  CoreData* core = g_strings.coreData;
  char* fresh = nullptr;
  // The size passed is length + 1 for the terminator, and the guard keeps that sum within the
  // 32-bit size parameter.
  if (core && core->allocString && length < UINT32_MAX)
    core->allocString(&fresh, static_cast<std::uint32_t>(length + 1));
  if (!fresh) {
    ReportError(err::kStringAlloc);
    return "";
  }
  std::memcpy(fresh, g_strings.workBuffer.get(), length);
  fresh[length] = '\0';
  // The new string is made before the old one is freed, so on allocation failure the previous
  // result stays valid. Size 0 on the slot frees that command's previous result.
  if (*slot) core->allocString(slot, 0);
  *slot = fresh;
  return fresh;
}

template <typename... Args>
const char* Format(char** slot, const char* format, Args... args) {
  char* buffer = WorkBuffer(kInitialWorkBuffer);
  // snprintf returns the length it would have written. Clamping to workSize - 1 copies only what
  // fits, and a negative (failed) count gives an empty result.
  const int written = std::snprintf(buffer, g_strings.workSize, format, args...);
  return Return(slot, written > 0 ? std::min<std::size_t>(written, g_strings.workSize - 1) : 0);
}

// Copies count bytes of text from start into the work buffer and returns them.
const char* Cut(char** slot, const char* text, std::size_t start, std::size_t count) {
  // The buffer is sized for the whole text. Callers keep start + count within the text's length.
  char* buffer = WorkBuffer(Length(text) + 1);
  if (count > 0) std::memcpy(buffer, text + start, count);
  buffer[count] = '\0';
  return Return(slot, count);
}

template <typename Change>
const char* Map(char** slot, const char* text, Change change) {
  const std::size_t length = Length(text);
  char* buffer = WorkBuffer(length + 1);
  for (std::size_t i = 0; i < length; ++i)
    buffer[i] = static_cast<char>(change(static_cast<unsigned char>(text[i])));
  buffer[length] = '\0';
  return Return(slot, length);
}

}  // namespace

void StringCommandsConstructor() {
  g_strings.workBuffer = std::make_unique<char[]>(kInitialWorkBuffer);
  g_strings.workSize = kInitialWorkBuffer;
}

void StringCommandsDestructor() {
  g_strings.workBuffer.reset();
  g_strings.workSize = 0;
}

void StringCommandsPassCoreData(CoreData* coreData) { g_strings.coreData = coreData; }

const char* Str(int value) {
  TA_COMMAND(value);
  return Format(&g_lastStr, "%d", value);
}

const char* StrFloat(float value) {
  TA_COMMAND(value);
  return Format(&g_lastStrFloat, "%.12g", static_cast<double>(value));
}

const char* StrDouble(double value) {
  TA_COMMAND(value);
  return Format(&g_lastStrDouble, "%.16g", value);
}

const char* Hex(int value) {
  TA_COMMAND(value);
  // The unsigned cast prints negatives as their 32-bit pattern, e.g. -1 gives "FFFFFFFF".
  return Format(&g_lastHex, "%X", static_cast<unsigned>(value));
}

const char* Bin(int value) {
  TA_COMMAND(value);
  char* buffer = WorkBuffer(kInitialWorkBuffer);
  const auto bits = static_cast<std::uint32_t>(value);
  buffer[0] = '%';
  // Bit 31 lands at buffer[1] and bit 0 at buffer[32]. For example, 5 gives "%", then 29 zeros,
  // then "101": 33 bytes.
  for (int i = 0; i < 32; ++i) buffer[1 + i] = (bits >> (31 - i)) & 1 ? '1' : '0';
  buffer[33] = '\0';
  return Return(&g_lastBin, 33);
}

const char* Chr(int value) {
  TA_COMMAND(value);
  char* buffer = WorkBuffer(kInitialWorkBuffer);
  // For example, 321 & 0xFF is 65, giving "A". A value whose low byte is 0 gives "" because the
  // result cannot hold a NUL.
  buffer[0] = static_cast<char>(static_cast<unsigned>(value) & 0xFF);
  buffer[1] = '\0';
  return Return(&g_lastChr, buffer[0] ? 1 : 0);
}

float ValFloat(const char* text) {
  if (!text) return 0.0f;
  const double value = std::strtod(text, nullptr);
  // Narrowing a double beyond float's range is undefined; beyond the last value that rounds
  // to FLT_MAX the result is infinity, as the hardware conversion gives.
  constexpr double kOverflow = 0x1.ffffffp+127;
  // NaN and infinities fail isfinite and convert directly.
  if (std::isfinite(value) && std::fabs(value) >= kOverflow)
    return value > 0 ? INFINITY : -INFINITY;
  return static_cast<float>(value);
}

std::int64_t ValInt64(const char* text) {
  if (!text) return 0;
  // strtoll saturates at the 64-bit limits on overflow and gives 0 when the text does not start
  // with a number.
  return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
}

int Asc(const char* text) { return text ? static_cast<unsigned char>(text[0]) : 0; }

int Len(const char* text) {
  const std::size_t length = Length(text);
  return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

const char* Left(const char* text, int count) {
  TA_COMMAND(text, count);
  const std::size_t length = Length(text);
  // A count below 1 gives "". A count past the end gives the whole text, e.g. Left("abc", 5) is
  // "abc".
  const std::size_t take = count < 1 ? 0 : std::min(length, static_cast<std::size_t>(count));
  return Cut(&g_lastLeft, text, 0, take);
}

const char* Right(const char* text, int count) {
  TA_COMMAND(text, count);
  const std::size_t length = Length(text);
  const std::size_t take = count < 1 ? 0 : std::min(length, static_cast<std::size_t>(count));
  // The cut starts take bytes before the end, e.g. Right("hello", 2) starts at index 3 and gives
  // "lo".
  return Cut(&g_lastRight, text, length - take, take);
}

const char* Mid(const char* text, int position) {
  TA_COMMAND(text, position);
  const std::size_t length = Length(text);
  // Positions count from 1: Mid("abc", 2) is "b", while 0 or 4 give "".
  if (position < 1 || static_cast<std::size_t>(position) > length)
    return Cut(&g_lastMid, text, 0, 0);
  return Cut(&g_lastMid, text, static_cast<std::size_t>(position) - 1, 1);
}

const char* Lower(const char* text) {
  TA_COMMAND(text);
  return Map(&g_lastLower, text, [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
}

const char* Upper(const char* text) {
  TA_COMMAND(text);
  return Map(&g_lastUpper, text, [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
}

const char* Space(int count) {
  TA_COMMAND(count);
  // Clamping bounds the work buffer at kMaxSpaceCount + 1 bytes.
  const std::size_t take = count < 1 ? 0 : static_cast<std::size_t>(std::min(count, kMaxSpaceCount));
  char* buffer = WorkBuffer(take + 1);
  std::memset(buffer, ' ', take);
  buffer[take] = '\0';
  return Return(&g_lastSpace, take);
}
