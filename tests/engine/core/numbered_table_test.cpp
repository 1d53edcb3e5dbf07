// The numbered-object table against a plain list of (number, record) pairs searched linearly:
// the same answers and the same order after any mix of additions and removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/numbered_table.h"

namespace {

TEST(NumberedTable, MatchesALinearListThroughRandomAddsAndRemoves) {
  NumberedTable<int> table;
  std::vector<std::pair<std::int32_t, int>> model;
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int step = 0; step < 20000; ++step) {
    // Numbers from a small range collide often; a few from the far end of the valid range.
    const std::int32_t number = (step % 50 == 0) ? 22000000 - static_cast<std::int32_t>(next() % 5)
                                                 : 1 + static_cast<std::int32_t>(next() % 700);
    const auto it = std::find_if(model.begin(), model.end(),
                                 [number](const auto& p) { return p.first == number; });
    if (next() % 3 != 0) {
      if (it == model.end()) {
        table.Add(number, step);
        model.emplace_back(number, step);
      }
    } else {
      EXPECT_EQ(table.Remove(number), it != model.end());
      if (it != model.end()) model.erase(it);
    }
    const std::int32_t probe = 1 + static_cast<std::int32_t>(next() % 800);
    const auto found = std::find_if(model.begin(), model.end(),
                                    [probe](const auto& p) { return p.first == probe; });
    const int* got = table.Find(probe);
    ASSERT_EQ(got != nullptr, found != model.end()) << "step " << step << " number " << probe;
    if (got) {
      EXPECT_EQ(*got, found->second);
      EXPECT_EQ(table.IndexOf(probe), found - model.begin());
    }
  }
  ASSERT_EQ(table.Size(), model.size());
  std::size_t i = 0;
  for (const int& record : table) {
    EXPECT_EQ(table.NumberAt(i), model[i].first);
    EXPECT_EQ(record, model[i].second);
    ++i;
  }
  EXPECT_FALSE(table.Find(0));
  EXPECT_FALSE(table.Find(-5));
  // The lowest number is what marks a free cell inside the table: still no record.
  EXPECT_FALSE(table.Find(std::numeric_limits<std::int32_t>::min()));
  EXPECT_EQ(table.IndexOf(std::numeric_limits<std::int32_t>::min()), -1);
  EXPECT_FALSE(table.Remove(std::numeric_limits<std::int32_t>::min()));
  table.Clear();
  EXPECT_TRUE(table.Empty());
  EXPECT_FALSE(table.Find(model.front().first));
  table.Add(3, 1);
  EXPECT_EQ(*table.Find(3), 1);
}

// Boxed records keep their address while others are added and removed.
TEST(NumberedTable, BoxedRecordsStayWhereTheyAre) {
  NumberedTable<int, true> table;
  int& first = table.Add(5, std::make_unique<int>(50));
  for (int n = 6; n < 200; ++n) table.Add(n, std::make_unique<int>(n * 10));
  for (int n = 6; n < 200; n += 2) table.Remove(n);
  EXPECT_EQ(&first, table.Find(5));
  EXPECT_EQ(*table.Find(199), 1990);
  EXPECT_EQ(table.Find(198), nullptr);
}

}  // namespace
