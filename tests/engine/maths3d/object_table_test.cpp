/*
 * Checks the maths3d object table, keyed by signed 32-bit numbers, against std::unordered_map
 * through random Make and Erase steps, comparing Size, and every probe's Find kind and storage,
 * after each step. A second test shows that Make on an existing number gives it zeroed values, and
 * that with allocation forced to fail a Make neither replaces an existing object nor adds a new
 * one.
 */
#include "engine/maths3d/object_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <unordered_map>

namespace maths3d {
namespace {

// Random makes and erases over a small key range (so probe runs collide and wrap) plus the
// extreme numbers, checked against a plain map after every step.
TEST(ObjectTable, AgreesWithAPlainMapThroughMakesAndErases) {
  ObjectTable table;
  std::unordered_map<std::int32_t, Kind> expected;
  std::mt19937 rng(7);
  const std::int32_t extremes[] = {0, -1, INT_MIN, INT_MAX, 22000001};
  auto key = [&] {
    const std::uint32_t r = rng() % 80;
    // Five draws in 80 give an extreme number; the rest give −220 to 964 in steps of 16.
    return r < 5 ? extremes[r] : static_cast<std::int32_t>(r * 16) - 300;
  };
  for (int step = 0; step < 4000; ++step) {
    const std::int32_t k = key();
    if (rng() % 3 == 0) {
      table.Erase(k);
      expected.erase(k);
    } else {
      // Kinds 1 to 4; Find reports Kind::None for a missing number.
      const Kind kind = static_cast<Kind>(1 + rng() % 4);
      ASSERT_TRUE(table.Make(k, kind));
      expected[k] = kind;
    }
    ASSERT_EQ(table.Size(), expected.size());
    for (std::uint32_t r = 0; r < 80; ++r) {
      const std::int32_t probe = r < 5 ? extremes[r] : static_cast<std::int32_t>(r * 16) - 300;
      const auto it = expected.find(probe);
      const Object found = table.Find(probe);
      ASSERT_EQ(found.kind, it == expected.end() ? Kind::None : it->second) << "number " << probe;
      // Storage is present exactly when the number is present.
      ASSERT_EQ(found.values != nullptr, it != expected.end());
    }
  }
}

TEST(ObjectTable, MadeObjectsAreZeroedAndAFailedMakeKeepsTheOldObject) {
  ObjectTable table;
  ASSERT_TRUE(table.Make(4, Kind::Matrix));
  table.Find(4).values[15] = 3;
  ASSERT_TRUE(table.Make(4, Kind::Matrix));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(table.Find(4).values[i], 0.0f);
  table.Find(4).values[0] = 9;
  table.FailAllocations(true);
  // A failing Make is refused even when the number exists and the kind is different.
  EXPECT_FALSE(table.Make(4, Kind::Vector2));
  EXPECT_FALSE(table.Make(5, Kind::Vector2));
  EXPECT_EQ(table.Find(4).kind, Kind::Matrix);
  EXPECT_EQ(table.Find(4).values[0], 9.0f);
  EXPECT_EQ(table.Find(5).kind, Kind::None);
  EXPECT_EQ(table.Size(), 1u);
}

}  // namespace
}  // namespace maths3d
