// A test on a started headless engine, with the code each call records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/core_state.h"
#include "engine/headless_engine.h"
#include "platform/gfx/device.h"
#include "platform/headless_backend.h"

namespace test {

// A headless machine whose desktop is 16-bit, so the screen (and what is made in its format)
// is R5G6B5.
class Desktop16 final : public platform::HeadlessPlatform {
 public:
  std::unique_ptr<gfx::DisplayModeSource> makeDisplayModes() override {
    return gfx::makeFixedDisplayModeSourceFor(gfx::Format::R5G6B5);
  }
};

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
