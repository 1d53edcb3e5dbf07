// Text, the number-to-string command and the window title. Text is only recorded: the log
// shows what would be drawn where.
#include <cstdio>

#include "engine/tread.h"
#include "tests/game/substitute_state.h"

using namespace test_engine::detail;

void Text(int x, int y, const char* text) { Record("Text", x, y, text); }

const char* Str(int value) {
  Record("Str", value);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  State().lastStr = buffer;  // valid until the next Str, as the engine's result is
  return State().lastStr.c_str();
}

void SetWindowTitle(const char* title) {
  Record("SetWindowTitle", title);
  if (title != nullptr) State().windowTitle = title;
}
