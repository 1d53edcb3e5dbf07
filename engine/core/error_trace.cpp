#include "engine/core/error_trace.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "engine/core/error_texts.h"

namespace {

std::FILE* StartOutput() {
  const char* v = std::getenv("TREAD_TRACE_ERRORS");
  return v && *v && std::strcmp(v, "0") != 0 ? stderr : nullptr;
}

std::FILE* g_out = StartOutput();
const errtrace::Call* g_current = nullptr;

// A command that records the same code again and again (a game that sets a sprite with a
// missing picture every frame) is written in full once; then its repeats are only counted, and
// the counts written every few seconds and at the end.
constexpr std::chrono::seconds kCountEvery{5};
struct Repeats {
  std::string line;  // the first line, without its arguments' values
  unsigned long long count = 0;  // since the counts were last written
};
std::map<std::pair<std::string, std::int32_t>, Repeats> g_seen;
std::chrono::steady_clock::time_point g_countsWritten = std::chrono::steady_clock::now();

void WriteCounts() {
  for (auto& [key, r] : g_seen) {
    if (r.count == 0) continue;
    std::fprintf(g_out, "%s: %llu more time%s\n", r.line.c_str(), r.count, r.count == 1 ? "" : "s");
    r.count = 0;
  }
  std::fflush(g_out);
  g_countsWritten = std::chrono::steady_clock::now();
}

}  // namespace

namespace errtrace {

bool g_on = g_out != nullptr;

void Enter(const Call* call) {
  if (!g_current) g_current = call;
}

void Leave(const Call* call) {
  if (g_current == call) g_current = nullptr;
}

void Write(std::int32_t code, const char* meaning) {
  if (!g_out) return;
  const std::string name = g_current ? g_current->name : "engine";
  if (!meaning) meaning = ErrorCodeText(code);
  const std::string what = std::to_string(code) + (meaning ? std::string(" ") + meaning : "");
  auto [it, first] = g_seen.try_emplace({name, code});
  if (!first) {
    ++it->second.count;
    if (std::chrono::steady_clock::now() - g_countsWritten >= kCountEvery) WriteCounts();
    return;
  }
  it->second.line = name + ": " + what;
  std::string line = name;
  if (g_current) {
    line += '(';
    g_current->format(*g_current, line);
    line += ')';
  }
  line += ": " + what + '\n';
  std::fputs(line.c_str(), g_out);
  std::fflush(g_out);
}

void Flush() {
  if (g_out) WriteCounts();
}

void SetOutput(std::FILE* out) {
  Flush();
  g_seen.clear();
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
