#include "engine/replay/input_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/keyboard/scan_codes.h"

namespace {

std::uint8_t Code(const char* name) { return keyboard::findKey(name)->scanCode; }

TEST(InputScript, KeysHoldFromTheirFrameOnAndRoundTripThroughTheirLines) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.parse("# a recording\nseed -42\n0\n10 Up Space  # fire while driving\n"
                           "10 Space Up Space\n25\n",
                           &error))
      << error;
  EXPECT_EQ(script.seed, -42);
  EXPECT_EQ(script.keysAt(9), &script.changes.at(0));
  EXPECT_TRUE(script.keysAt(9)->empty());
  const KeySet upSpace = *script.keysAt(24);
  KeySet want{Code("Up"), Code("Space")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(upSpace, want);  // sorted, each key once
  InputScript again;
  ASSERT_TRUE(again.parse(FormatSeedLine(-42) + "\n" + FormatScriptLine(10, upSpace) + "\n", &error));
  EXPECT_EQ(again.seed, -42);
  EXPECT_EQ(*again.keysAt(10), upSpace);
  EXPECT_TRUE(script.keysAt(1000)->empty());

  InputScript none;
  ASSERT_TRUE(none.parse("5 Left\n", &error));
  EXPECT_EQ(none.keysAt(4), nullptr);
  EXPECT_FALSE(none.seed.has_value());
}

// A script may come from someone else: its bytes reach the terminal only as printable text,
// and an error line repeats a bounded part of it.
TEST(InputScript, ErrorLinesQuoteControlBytesAndStayShort) {
  const std::string hugeKey(50 * 1000 * 1000, 'K');
  const struct {
    std::string text, error;
  } cases[] = {
      {"5 \033]0;title\007\033[2J\n", "line 1: unknown key: \"\\x1b]0;title\\x07\\x1b[2J\""},
      {"\x9b" "31m Up\n", "line 1: not a frame number: \"\\x9b" "31m\""},
      {"1 say\"\\x\n", "line 1: unknown key: \"say\\x22\\x5cx\""},
      {"1 " + hugeKey + "\n", "line 1: unknown key: \"" + std::string(40, 'K') + "\"... (50000000 bytes)"},
  };
  for (const auto& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(InputScript, RefusesBadLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"0\n-1 Up\n", "line 2: not a frame number"},
      {"4294967296\n", "line 1: not a frame number"},
      {"12x Up\n", "line 1: not a frame number"},
      {"3 Up Warp\n", "line 1: unknown key: \"Warp\""},
      {"seed\n", "line 1: seed takes one whole number"},
      {"seed 1.5\n", "line 1: seed takes one whole number"},
      {"seed 99999999999\n", "line 1: seed takes one whole number"},
      {"\nseed 1 2\n", "line 2: seed takes one whole number"},
  };
  for (const Case& c : cases) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.parse(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.text << " gave: " << error;
  }
}

}  // namespace
