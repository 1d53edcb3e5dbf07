// Library noise (the sound system's and the decoders' messages on standard error) shows only
// under the error trace: while a QuietStderr lives, file descriptor 2 goes to /dev/null.
// TREAD_TRACE_ERRORS (set and not "0") leaves it alone. Use it on the thread that owns the
// program's own output (the game's), around the library call only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

class QuietStderr {
 public:
  QuietStderr() {
    const char* trace = std::getenv("TREAD_TRACE_ERRORS");
    if (trace && *trace && std::strcmp(trace, "0") != 0) return;
    std::fflush(stderr);
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0 || ::dup2(null, 2) < 0) {
      if (saved_ >= 0) ::close(saved_);
      saved_ = -1;
    }
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace platform
