/*
 * Tests the string commands with a tracking allocator installed as the core's string allocator and
 * the error holder pointed at a local code. SetUp follows the engine's start-up order: reset
 * CoreData, install the allocator, set the error holder, construct the commands, then pass the
 * core data. TearDown destroys the commands and detaches them again. The cases cover conversions
 * in both directions, cutting and case changes, and edge inputs such as null, INT_MIN and INT_MAX.
 * They also check that each command frees only its own previous result through the allocator.
 */
#include "engine/text/string_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>

#include "engine/core/core_data.h"
#include "engine/core/errors.h"

namespace {

// Allocator that records which strings are alive, so the release rule can be checked.
std::set<char*> g_live;
// Counts each request with a non-zero size, including requests that are made to fail.
int g_allocations = 0;
// While set, requests are still counted but return null, so the command under test sees an
// allocation failure; TearDown clears it so the setting cannot carry into the next test.
bool g_failAllocations = false;

// Follows the allocator contract as these tests use it: a size of zero frees *target and nulls it,
// and any other size hands out a fresh block. A free asserts that the pointer was recorded as
// alive, so a double release, or a release of a string this allocator never gave out, fails the
// test.
void TrackingAlloc(char** target, std::uint32_t size) {
  if (size == 0) {
    ASSERT_EQ(g_live.erase(*target), 1u) << "freeing a string that is not alive";
    std::free(*target);
    *target = nullptr;
    return;
  }
  ++g_allocations;
  *target = g_failAllocations ? nullptr : static_cast<char*>(std::malloc(size));
  if (*target) g_live.insert(*target);
}

class StringCommands : public testing::Test {
 protected:
  void SetUp() override {
    ResetCoreData(core_);
    core_.allocString = TrackingAlloc;
    SetCoreErrorHolder(&error_);
    StringCommandsConstructor();
    StringCommandsPassCoreData(&core_);
  }
  void TearDown() override {
    StringCommandsDestructor();
    SetCoreErrorHolder(nullptr);
    g_failAllocations = false;
  }
  CoreData core_{};
  std::int32_t error_ = 0;
};

// StrFloat's expected texts keep up to twelve significant digits, so 0.1f shows its stored value
// rather than 0.1. Hex and Bin read the argument as its 32-bit pattern, which is why -1 gives all
// ones and INT_MIN a lone top bit. Chr keeps only the low byte, so 256 + 66 gives the same as 66,
// and 0 gives empty text.
TEST_F(StringCommands, NumbersToText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    std::string got, want;
  } cases[] = {
      {Str(0), "0"},
      {Str(-3), "-3"},
      {Str(INT_MIN), "-2147483648"},
      {Str(INT_MAX), "2147483647"},
      {StrFloat(1.5f), "1.5"},
      {StrFloat(0.1f), "0.10000000149"},
      {StrFloat(-1e20f), "-1.00000002004e+20"},
      {StrFloat(inf), "inf"},
      {StrFloat(-inf), "-inf"},
      {StrDouble(0.1), "0.1"},
      {StrDouble(1.0 / 3.0), "0.3333333333333333"},
      {StrDouble(-1e300), "-1e+300"},
      {StrDouble(std::numeric_limits<double>::infinity()), "inf"},
      {Hex(255), "FF"},
      {Hex(0), "0"},
      {Hex(-1), "FFFFFFFF"},
      {Hex(INT_MIN), "80000000"},
      {Bin(5), "%00000000000000000000000000000101"},
      {Bin(-1), "%11111111111111111111111111111111"},
      {Bin(INT_MIN), "%10000000000000000000000000000000"},
      {Chr(65), "A"},
      {Chr(256 + 66), "B"},
      {Chr(-1), "\xFF"},
      {Chr(0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // NaN prints as some spelling of nan, never garbage or a crash.
  const std::string nanText = StrFloat(nan);
  EXPECT_NE(nanText.find("nan"), std::string::npos) << nanText;
  EXPECT_EQ(error_, 0);
}

// The parsers read a leading number and ignore the rest: leading spaces and a sign are accepted,
// and text with no number, empty text and null give 0. The integer reading stops at the point or
// the exponent, so "+3e2" is 3 as an integer but 300 as a float. Out-of-range text saturates: to
// plus or minus infinity as a float, and to INT64_MAX or INT64_MIN as a 64-bit integer.
TEST_F(StringCommands, TextToNumbers) {
  const struct {
    const char* text;
    float asFloat;
    std::int64_t asInt;
  } cases[] = {
      {"42", 42.0f, 42},       {"  -7.5xyz", -7.5f, -7},  {"+3e2", 300.0f, 3},
      {"abc", 0.0f, 0},        {"", 0.0f, 0},             {nullptr, 0.0f, 0},
      {"0.1", 0.1f, 0},        {"1e999", INFINITY, 1},    {"-1e39", -INFINITY, -1},
      {"9223372036854775807", 9223372036854775807.0f, INT64_MAX},
      {"99999999999999999999", 1e20f, INT64_MAX},
      {"-99999999999999999999", -1e20f, INT64_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    // Compared exactly, so the parse must round to the same float as the literal in the table.
    EXPECT_EQ(ValFloat(c.text), c.asFloat);
    EXPECT_EQ(ValInt64(c.text), c.asInt);
  }
  EXPECT_TRUE(std::isnan(ValFloat("nan")));
  EXPECT_EQ(Asc("A"), 65);
  // The byte is read as unsigned, so a high byte gives 233 rather than a negative value.
  EXPECT_EQ(Asc("\xE9"), 233);
  EXPECT_EQ(Asc(""), 0);
  EXPECT_EQ(Asc(nullptr), 0);
  EXPECT_EQ(Len("hello"), 5);
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(Len(nullptr), 0);
}

// Counts are clamped, never trusted: a length past the end gives the whole string, and zero or a
// negative length, INT_MIN included, gives empty text. Mid counts from 1 and returns one
// character, so positions 0 and 4 of "abc" give empty text. Lower and Upper change only ASCII
// letters; the high byte passes through unchanged.
TEST_F(StringCommands, CuttingAndChangingText) {
  const struct {
    std::string got, want;
  } cases[] = {
      {Left("abc", 2), "ab"},      {Left("abc", 5), "abc"},   {Left("abc", 0), ""},
      {Left("abc", INT_MIN), ""},  {Left("abc", INT_MAX), "abc"}, {Left(nullptr, 3), ""},
      {Right("abc", 2), "bc"},     {Right("abc", 5), "abc"},  {Right("abc", 0), ""},
      {Right("abc", -4), ""},      {Right(nullptr, 1), ""},
      {Mid("abc", 1), "a"},        {Mid("abc", 3), "c"},      {Mid("abc", 4), ""},
      {Mid("abc", 0), ""},         {Mid("abc", INT_MIN), ""}, {Mid(nullptr, 1), ""},
      {Lower("Hello, World! \xC9"), "hello, world! \xC9"},
      {Upper("Hello, world! \xE9"), "HELLO, WORLD! \xE9"},
      {Upper(nullptr), ""},
      {Space(3), "   "},          {Space(0), ""},            {Space(INT_MIN), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // Space caps its length at kMaxSpaceCount, so INT_MAX yields exactly that many spaces.
  EXPECT_EQ(std::string(Space(INT_MAX)).size(), static_cast<std::size_t>(kMaxSpaceCount));
}

TEST_F(StringCommands, LongInputsGrowTheWorkBuffer) {
  const std::string longText(5000, 'q');
  EXPECT_EQ(std::string(Upper(longText.c_str())), std::string(5000, 'Q'));
  EXPECT_EQ(std::string(Right(longText.c_str(), 4000)), std::string(4000, 'q'));
  EXPECT_EQ(std::string(Space(3000)), std::string(3000, ' '));
  EXPECT_EQ(std::string(Str(-12)), "-12");  // the grown buffer still serves short results
}

// Str's second call frees Str's first result, leaving the live count unchanged, while Hex's result
// stays alive. Results are blocks from the allocator, so they stay readable after the work buffer
// is destroyed and built again.
TEST_F(StringCommands, EachCommandReleasesOnlyItsOwnPreviousResult) {
  const char* first = Str(1);
  const char* hex = Hex(10);
  EXPECT_TRUE(g_live.count(const_cast<char*>(first)));
  const std::size_t liveBefore = g_live.size();
  const char* second = Str(2);
  EXPECT_FALSE(g_live.count(const_cast<char*>(first)));  // released by the second call
  EXPECT_TRUE(g_live.count(const_cast<char*>(second)));
  EXPECT_EQ(g_live.size(), liveBefore);
  EXPECT_STREQ(second, "2");
  EXPECT_STREQ(hex, "A");  // another command's result is untouched
  // Results outlive the work buffer, as they do across a device rebuild.
  StringCommandsDestructor();
  StringCommandsConstructor();
  EXPECT_STREQ(second, "2");
  EXPECT_STREQ(Str(3), "3");
}

// When the allocator returns null, the command reports err::kStringAlloc and returns empty text,
// and its previous result stays alive. Passing null core data leaves the commands without any
// allocator, which must take the same error path.
TEST_F(StringCommands, FailedAllocationReportsAndReturnsEmptyText) {
  const char* kept = Str(7);
  g_failAllocations = true;
  EXPECT_STREQ(Str(8), "");
  EXPECT_EQ(error_, err::kStringAlloc);
  EXPECT_STREQ(kept, "7");  // the previous result was not released for nothing
  g_failAllocations = false;
  StringCommandsPassCoreData(nullptr);
  error_ = 0;
  EXPECT_STREQ(Upper("x"), "");
  EXPECT_EQ(error_, err::kStringAlloc);
}

}  // namespace
