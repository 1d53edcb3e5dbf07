/*
 * Keeps the engine's one error-code holder and its message-box sink. ReportError stores and traces
 * codes, and ShowRuntimeError shows text through the sink or, without one, on standard error. The
 * remaining functions read, zero or replace the holder and the sink.
 */
#include "engine/core/errors.h"

#include "engine/tread.h"

#include <cstdio>
#include <utility>

namespace {
std::int32_t* g_holder = nullptr;
MessageBoxSink g_messageBox;
}  // namespace

void SetCoreErrorHolder(std::int32_t* holder) { g_holder = holder; }
std::int32_t* CoreErrorHolder() { return g_holder; }

void ReportError(std::int32_t code, const char* meaning) {
  // Each report overwrites the last, so RuntimeError sees only the latest code; code 0 clears the
  // holder and is never traced.
  if (g_holder) *g_holder = code;
  if (errtrace::g_on && code != 0) [[unlikely]] errtrace::Write(code, meaning);
}

void ShowRuntimeError(const char* text) {
  const std::string message = text ? text : "";
  if (g_messageBox) {
    g_messageBox(message, "Runtime Error");
  } else {
    std::fprintf(stderr, "Runtime Error: %s\n", message.c_str());
  }
  if (g_holder && *g_holder == 0) ReportError(0);
}

void SetMessageBoxSink(MessageBoxSink sink) { g_messageBox = std::move(sink); }

int RuntimeError() { return g_holder ? *g_holder : 0; }

void ClearRuntimeError() {
  if (g_holder) *g_holder = 0;
}
