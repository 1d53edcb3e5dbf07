#include "engine/core/error_trace.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/error_texts.h"

namespace {

std::FILE* StartOutput() {
  const char* v = std::getenv("TREAD_TRACE_ERRORS");
  return v && *v && std::strcmp(v, "0") != 0 ? stderr : nullptr;
}

std::FILE* g_out = StartOutput();
const errtrace::Call* g_current = nullptr;

}  // namespace

namespace errtrace {

bool g_on = g_out != nullptr;

void Enter(const Call* call) {
  if (!g_current) g_current = call;
}

void Leave(const Call* call) {
  if (g_current == call) g_current = nullptr;
}

void Write(std::int32_t code) {
  if (!g_out) return;
  std::string line;
  if (g_current) {
    line = g_current->name;
    line += '(';
    g_current->format(*g_current, line);
    line += ')';
  } else {
    line = "engine";
  }
  line += ": " + std::to_string(code);
  const char* text = ErrorCodeText(code);
  if (text) line += std::string(" ") + text;
  line += '\n';
  std::fputs(line.c_str(), g_out);
  std::fflush(g_out);
}

void SetOutput(std::FILE* out) {
  g_out = out;
  g_on = out != nullptr;
  g_current = nullptr;
}

void AppendArg(std::string& out, long long value) { out += std::to_string(value); }

void AppendArg(std::string& out, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  out += buffer;
}

void AppendArg(std::string& out, const void* value) {
  if (!value) {
    out += "null";
    return;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%p", value);
  out += buffer;
}

void AppendArg(std::string& out, const char* value) {
  if (!value) {
    out += "null";
    return;
  }
  out += '"';
  out += value;
  out += '"';
}

}  // namespace errtrace
