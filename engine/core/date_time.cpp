// Date and time as text.
#include <ctime>

#include "engine/core/core_services.h"
#include "engine/tread.h"

#include <cstring>

// Allocates the new copy before freeing the old one, so when allocation fails the slot keeps its
// previous text and the caller gets that, or "" if there was none.
const char* CoreReturnString(char** slot, const char* text) {
  const std::size_t length = std::strlen(text);
  char* fresh = nullptr;
  CoreAllocString(&fresh, static_cast<std::uint32_t>(length + 1));
  if (!fresh) return *slot ? *slot : "";
  std::memcpy(fresh, text, length + 1);
  CoreAllocString(slot, 0);
  *slot = fresh;
  return fresh;
}

namespace {
const char* Format(char** slot, const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &local);
  return CoreReturnString(slot, buffer);
}
// One slot per command: a GetDate result stays readable after GetTime, but the next GetDate frees
// it.
char* g_lastDate = nullptr;
char* g_lastTime = nullptr;
}  // namespace

const char* GetDate() { return Format(&g_lastDate, "%m/%d/%y"); }
const char* GetTime() { return Format(&g_lastTime, "%H:%M:%S"); }
