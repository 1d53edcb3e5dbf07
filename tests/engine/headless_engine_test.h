// A test on a started headless engine, with the code each call records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "platform/headless_backend.h"

namespace test {

class HeadlessEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.started());
    code_ = &TheCoreState().runtimeError;
  }
  // The code `call` records, from none.
  std::int32_t CodeOf(const std::function<void()>& call) {
    *code_ = 0;
    call();
    return *code_;
  }

  platform::HeadlessPlatform platform_;
  HeadlessEngine engine_{platform_};
  std::int32_t* code_ = nullptr;
};

}  // namespace test
