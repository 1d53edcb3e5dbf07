// The reference-counting handle.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/gfx/ref.h"

namespace {

// Counts its references; deleted never (the test owns it), so a count that goes wrong shows.
struct Counted {
  int refs = 1;
  void addRef() { ++refs; }
  void release() { --refs; }
};

TEST(RefTest, HoldsExactlyOneReference) {
  Counted a, b;
  {
    gfx::Ref<Counted> r(&a);  // adopts the creator's reference
    EXPECT_EQ(a.refs, 1);
    r.retain(&a);  // the same object again: still one held
    EXPECT_EQ(a.refs, 1);
    r.retain(&b);
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 2);
    Counted* shared = r.share();
    EXPECT_EQ(shared, &b);
    EXPECT_EQ(b.refs, 3);
    gfx::Ref<Counted> moved(std::move(r));
    EXPECT_FALSE(r);
    EXPECT_EQ(b.refs, 3);
    r = std::move(moved);
    EXPECT_EQ(b.refs, 3);
    *r.put() = &a;  // an out-parameter call hands over a new reference
    EXPECT_EQ(b.refs, 2);
    a.refs = 1;
  }
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(b.refs, 2);

  Counted* held = &b;
  gfx::dropRef(held);
  EXPECT_EQ(held, nullptr);
  EXPECT_EQ(b.refs, 1);
  gfx::dropRef(held);  // nothing held: nothing dropped
  EXPECT_EQ(b.refs, 1);
  gfx::Ref<Counted> empty;
  EXPECT_EQ(empty.share(), nullptr);
}

}  // namespace
