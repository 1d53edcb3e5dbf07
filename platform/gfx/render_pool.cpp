#include "platform/gfx/render_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace gfx {

struct RenderPool::Impl {
  std::vector<std::thread> workers;
  std::atomic<unsigned> generation{0};
  std::atomic<int> remaining{0};
  std::atomic<bool> stop{false};
  const std::function<void(int)>* job = nullptr;
  int count = 0;

  ~Impl() {
    stop.store(true);
    generation.fetch_add(1);
    generation.notify_all();
    for (std::thread& t : workers) t.join();
  }

  // seen: the generation current when the worker was made. A worker added after the pool has
  // run jobs must not take the last, finished job as new.
  void work(int index, unsigned seen) {
    for (;;) {
      // A short spin catches the next band job of a busy frame loop without a system call.
      for (int i = 0; i < 2000 && generation.load(std::memory_order_acquire) == seen; ++i)
        std::this_thread::yield();
      generation.wait(seen, std::memory_order_acquire);
      seen = generation.load(std::memory_order_acquire);
      if (stop.load()) return;
      if (index < count) (*job)(index);
      if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) remaining.notify_one();
    }
  }
};

RenderPool& RenderPool::get(int threads) {
  static RenderPool pool;
  static std::mutex growing;
  static Impl impl;  // destroyed at exit: the workers are stopped and joined
  std::lock_guard<std::mutex> lock(growing);
  pool.impl_ = &impl;
  while (static_cast<int>(impl.workers.size()) + 1 < threads) {
    const int index = static_cast<int>(impl.workers.size()) + 1;
    // Read here, on the thread that runs the jobs, so no job can be half-published.
    const unsigned current = impl.generation.load(std::memory_order_acquire);
    impl.workers.emplace_back([index, current] { pool.impl_->work(index, current); });
  }
  return pool;
}

int RenderPool::threads() const { return static_cast<int>(impl_->workers.size()) + 1; }

void RenderPool::run(int count, const std::function<void(int)>& job) {
  Impl& p = *impl_;
  count = std::clamp(count, 1, threads());
  if (count > 1) {
    p.job = &job;
    p.count = count;
    p.remaining.store(static_cast<int>(p.workers.size()), std::memory_order_relaxed);
    p.generation.fetch_add(1, std::memory_order_acq_rel);
    p.generation.notify_all();
  }
  job(0);
  if (count > 1) {
    for (;;) {
      const int left = p.remaining.load(std::memory_order_acquire);
      if (left == 0) break;
      p.remaining.wait(left, std::memory_order_acquire);
    }
  }
}

int renderThreadsWanted(bool* forced) {
  *forced = false;
  if (const char* env = std::getenv("TREAD_RENDER_THREADS")) {
    const int n = std::atoi(env);
    if (n >= 1) {
      *forced = true;
      return std::min(n, 8);
    }
  }
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
}

}  // namespace gfx
