// The error trace: with TREAD_TRACE_ERRORS=1 in the environment every recorded error code is
// written to standard error with the command that recorded it and that command's arguments,
//   LoadImage("tank.bmp", 1): 506 image file cannot be loaded
// and the same command recording the same code again is counted, not written again.
// Commands that can record a code open a CommandScope (TA_COMMAND) on entry. While the trace is
// off that costs one test of a flag; nothing is formatted or stored.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

namespace errtrace {

extern bool g_on;

// The outermost command running, with a way to print its arguments.
struct Call {
  const char* name = nullptr;
  void (*format)(const Call& call, std::string& out) = nullptr;
  const void* args = nullptr;
};

void Enter(const Call* call);
void Leave(const Call* call);

// Writes the line for a recorded code, with the meaning the code has where it was recorded
// (null: the code's usual text). Once a command has written a code, its later records of the
// same code are counted instead; Flush (and every few seconds, a later record) writes the counts.
void Write(std::int32_t code, const char* meaning = nullptr);
void Flush();

// Where lines go; null turns the trace off. The environment decides the start value. Writes
// the counts still open to the old output and starts counting afresh.
void SetOutput(std::FILE* out);

void AppendArg(std::string& out, long long value);
void AppendArg(std::string& out, double value);
void AppendArg(std::string& out, const char* value);
void AppendArg(std::string& out, const void* value);  // an address, or null
inline void AppendArg(std::string& out, int value) { AppendArg(out, static_cast<long long>(value)); }
inline void AppendArg(std::string& out, unsigned value) {
  AppendArg(out, static_cast<long long>(value));
}
inline void AppendArg(std::string& out, long value) { AppendArg(out, static_cast<long long>(value)); }
inline void AppendArg(std::string& out, float value) { AppendArg(out, static_cast<double>(value)); }

}  // namespace errtrace

template <class... A>
class CommandScope {
 public:
  explicit CommandScope(const char* name, const A&... args) : args_(args...) {
    if (errtrace::g_on) [[unlikely]] {
      call_ = {name, &Format, &args_};
      errtrace::Enter(&call_);
      entered_ = true;
    }
  }
  ~CommandScope() {
    if (entered_) [[unlikely]] errtrace::Leave(&call_);
  }
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  static void Format(const errtrace::Call& call, std::string& out) {
    const auto& args = *static_cast<const std::tuple<const A&...>*>(call.args);
    std::apply(
        [&out](const auto&... a) {
          bool first = true;
          ((out += first ? "" : ", ", first = false, errtrace::AppendArg(out, a)), ...);
          (void)first;
        },
        args);
  }

  std::tuple<const A&...> args_;
  errtrace::Call call_;
  bool entered_ = false;
};

// Opens the trace scope of the command whose body it starts, naming its arguments.
#define TA_COMMAND(...) const CommandScope ta_command_scope_(__func__ __VA_OPT__(, ) __VA_ARGS__)
