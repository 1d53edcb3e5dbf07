// The library connected as the core connects it, with its codes and message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/maths3d/maths3d_module.h"
#include "engine/tread.h"

class Maths3dTest : public ::testing::Test {
 protected:
  // Fills the entry table before reading the maths3d slots, then constructs the module and hands
  // it the error holder and core data, as the core does. The sink records each message box's text
  // and fails the test if its caption is not "Runtime Error".
  void SetUp() override {
    Maths3dFillSlots(table_);
    ModuleSlots& slots = table_.modules[kModuleMaths3d];
    slots.Constructor(nullptr);
    slots.SetErrorHandler(&error_);
    slots.PassCoreData(&core_);
    SetMessageBoxSink([this](const std::string& text, const std::string& caption) {
      EXPECT_EQ(caption, "Runtime Error");
      messages_.push_back(text);
    });
  }
  // Destroys the module and resets every global hook this fixture may have changed, so a forced
  // allocation failure, holder or sink cannot reach the next test; the sink captures this fixture
  // and would dangle otherwise.
  void TearDown() override {
    table_.modules[kModuleMaths3d].Destructor();
    maths3d::State().table.FailAllocations(false);
    SetCoreErrorHolder(nullptr);
    SetMessageBoxSink(nullptr);
  }

  // A matrix with the given rows.
  static void SetMatrix(int m, const float (&values)[16]) {
    // MakeMatrix creates or zeroes the matrix; its 16 floats are then written straight into the
    // table's storage in row order, past every command's checks.
    MakeMatrix(m);
    float* p = maths3d::State().table.Find(m).values;
    for (int i = 0; i < 16; ++i) p[i] = values[i];
  }

  // Zero-initialised so every slot starts empty before Maths3dFillSlots fills it.
  EntryTable table_{};
  CoreData core_{};
  std::int32_t error_ = 0;
  std::vector<std::string> messages_;
};
