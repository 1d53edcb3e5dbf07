// Calls something with a FIFO that no writer opens, the path a bad argument gives a loader. If
// the call blocks, a watchdog opens the FIFO after a grace period so the call returns and the
// test fails on its time instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_files {

// Seconds the call took with `path` made a FIFO for its duration.
template <class Call>
double SecondsWithFifo(const std::string& path, Call&& call) {
  ::unlink(path.c_str());
  if (::mkfifo(path.c_str(), 0600) != 0) return -1.0;
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (cv.wait_for(lock, std::chrono::milliseconds(1500), [&] { return done; })) return;
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  const auto start = std::chrono::steady_clock::now();
  call();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  ::unlink(path.c_str());
  return seconds;
}

}  // namespace testing_files
