// The shared pool of band threads: every job index runs once per run, and run returns only
// when all have finished, also right after the pool has grown.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/gfx/render_pool.h"

namespace {

TEST(RenderPool, EveryIndexRunsOnceAndRunWaitsForAllAfterGrowing) {
  std::atomic<int> calls[8] = {};
  std::atomic<int> finished{0};
  int runs[8] = {};
  for (int threads : {2, 2, 4, 4, 3, 6}) {
    gfx::RenderPool& pool = gfx::RenderPool::get(threads);
    ASSERT_GE(pool.threads(), threads);
    for (int round = 0; round < 20; ++round) {
      finished.store(0);
      pool.run(threads, [&](int i) {
        // The last index is slow, so a run that returns early is seen.
        if (i == threads - 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
        calls[i].fetch_add(1);
        finished.fetch_add(1);
      });
      EXPECT_EQ(finished.load(), threads) << threads << " threads, round " << round;
      for (int i = 0; i < threads; ++i) ++runs[i];
    }
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(calls[i].load(), runs[i]) << "index " << i;
}

}  // namespace
