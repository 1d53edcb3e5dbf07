// The threads that draw a frame's bands: made once for the process, woken per frame.
#pragma once

#include <functional>

namespace gfx {

class RenderPool {
 public:
  // The pool with `threads` threads in all, the caller's included (the first call decides;
  // later calls with more threads grow it).
  static RenderPool& get(int threads);

  int threads() const;
  // Runs job(0 .. count-1), job 0 on the calling thread, and returns when all have finished.
  // count is at most threads().
  void run(int count, const std::function<void(int)>& job);

 private:
  RenderPool() = default;
  struct Impl;
  Impl* impl_ = nullptr;
};

// Threads the device draws with: TREAD_RENDER_THREADS when set (1 forces one thread; a larger
// count is used for every frame, so `forced` is set), else the processor count, at most 4,
// for frames large enough to gain.
int renderThreadsWanted(bool* forced);

}  // namespace gfx
