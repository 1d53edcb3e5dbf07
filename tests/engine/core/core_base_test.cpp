/*
 * Unit tests for the engine core: the seeded Rnd generator and how many draws each range uses,
 * degree-based maths on extreme floats, error reporting into a holder and a message box sink,
 * CoreData defaults after reset, ownership of returned strings, and media path rewriting.
 * Generator state carries from one Rnd call to the next, so each random test calls Randomize
 * before drawing. Tests that install an error holder, a message sink or a seed override remove it
 * before they end, so later tests start without one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "engine/core/core_data.h"
#include "engine/core/core_services.h"
#include "engine/core/errors.h"
#include "engine/core/random_seed.h"
#include "tests/private_folder.h"

namespace {

// The generator's first draws from state 1 are 41, 18467, 6334, 26500.
TEST(Random, RndDrawsAndResultsFromSeedOne) {
  struct Case {
    int n;
    int expected;
    int nextRnd10;  // Rnd(10) right after: shows how many draws n consumed
  };
  // For n=45, two draws combine as 41*10+18467 = 18877, and 18877 % 46 = 17; the next Rnd(10) then
  // gets the third draw, 6334 % 11 = 9. Zero, negative and INT_MIN give 0 and take no draw, so the
  // next Rnd(10) still gets 41 % 11 = 8.
  const Case cases[] = {
      {10, 41 % 11, 18467 % 11},                                     // one draw
      {2, 41 % 3, 18467 % 11},                                       // one draw
      {45, (41 * 10 + 18467) % 46, 6334 % 11},                       // two draws
      {600, (41 * 100 + 18467 * 10 + 6334) % 601, 26500 % 11},       // three draws
      {2000, (41 * 1000 + 18467 * 100 + 6334 * 10 + 26500) % 2001, -1},  // four draws
      {INT_MAX, 41 * 1000 + 18467 * 100 + 6334 * 10 + 26500, -1},
      {0, 0, 41 % 11},  // no draw
      {-5, 0, 41 % 11},
      {INT_MIN, 0, 41 % 11},
  };
  for (const Case& c : cases) {
    // Reseeding per row makes every case start from the first draw, 41.
    Randomize(1);
    EXPECT_EQ(Rnd(c.n), c.expected) << "n=" << c.n;
    // A nextRnd10 of -1 marks rows whose following draw is not checked.
    if (c.nextRnd10 >= 0) {
      EXPECT_EQ(Rnd(10), c.nextRnd10) << "after n=" << c.n;
    }
  }
  Randomize(1);
  // 41 % 11 = 8, because Rnd(n) returns a value from 0 to n inclusive.
  EXPECT_EQ(Rnd(10), 8);
}

TEST(Random, SameSeedSameSequenceAndRangeHolds) {
  Randomize(-12345);
  std::vector<int> first;
  // Ranges grow by 37 each step, so both one-draw and multi-draw sizes are covered.
  for (int i = 0; i < 200; ++i) first.push_back(Rnd(1 + i * 37));
  Randomize(-12345);
  for (int i = 0; i < 200; ++i) {
    const int v = Rnd(1 + i * 37);
    EXPECT_EQ(v, first[i]);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 1 + i * 37);
  }
}

TEST(Maths, WrapValueTable) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float in, out;
  } cases[] = {{-90, 270},  {720, 0},     {359.5f, 359.5f}, {-720, 0},  {360, 0},
               {-0.5f, 359.5f}, {0, 0},   {1e9f, std::fmod(1e9f, 360.0f)},
               {1e10f, 0},  {-3e9f, 0},   {inf, 0},         {-inf, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  // Results lie in [0, 360). 1e9 keeps its fmod remainder, while 1e10, -3e9, both infinities and
  // NaN come back as 0.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(WrapValue(c.in), c.out) << c.in;
}

TEST(Maths, CurvesTakeTheShorterArcAndClampSpeed) {
  // Destination comes first. From 350 to 10 the shorter arc is 20 degrees through 0, so half of it
  // lands on 360, which wraps to 0.
  EXPECT_FLOAT_EQ(CurveAngle(10, 350, 2), 0);
  EXPECT_FLOAT_EQ(CurveAngle(350, 10, 2), 0);
  EXPECT_FLOAT_EQ(CurveAngle(90, 0, 0.25f), 90);  // speed below 1 acts as 1
  // With speed 1 the result jumps straight to the destination, and -90 wraps to 270.
  EXPECT_FLOAT_EQ(CurveAngle(-90, 90, 1), 270);
  // 0 + (10 - 0) / 4 = 2.5.
  EXPECT_FLOAT_EQ(CurveValue(10, 0, 4), 2.5f);
  EXPECT_FLOAT_EQ(CurveValue(10, 0, 0.5f), 10);
  EXPECT_FLOAT_EQ(CurveValue(-10, 10, 2), 0);
}

TEST(Maths, DegreeFunctionsAndTruncation) {
  EXPECT_NEAR(Sin(90), 1, 1e-6);
  EXPECT_NEAR(Cos(180), -1, 1e-6);
  EXPECT_NEAR(Tan(45), 1, 1e-5);
  EXPECT_NEAR(ASin(1), 90, 1e-4);
  EXPECT_NEAR(ACos(0), 90, 1e-4);
  EXPECT_NEAR(ATan(1), 45, 1e-4);
  // With 1 and -1 the angle falls in the second quadrant, which gives 135.
  EXPECT_NEAR(ATanFull(1, -1), 135, 1e-4);
  // At 90 degrees x gains the full step of 5, y loses it, and at 0 degrees z gains it.
  EXPECT_NEAR(NewXValue(10, 90, 5), 15, 1e-5);
  EXPECT_NEAR(NewYValue(10, 90, 5), 5, 1e-5);
  EXPECT_NEAR(NewZValue(10, 0, 5), 15, 1e-5);
  EXPECT_FLOAT_EQ(Sqrt(16), 4);
  EXPECT_FLOAT_EQ(Abs(-2.5f), 2.5f);
  EXPECT_FLOAT_EQ(Ceil(1.2f), 2);
  EXPECT_FLOAT_EQ(Floor(-1.2f), -2);
  const struct {
    float in;
    int out;
  } ints[] = {{-2.7f, -2}, {2.7f, 2}, {1e20f, INT_MAX}, {-1e20f, INT_MIN},
              {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : ints) EXPECT_EQ(Int(c.in), c.out) << c.in;
}

TEST(Errors, ReportOverwritesAndMessageBoxKeepsTheCode) {
  SetCoreErrorHolder(nullptr);
  ReportError(301);  // no holder: nothing to write, no crash

  std::int32_t code = 0;
  SetCoreErrorHolder(&code);
  ReportError(301);
  ReportError(302);
  EXPECT_EQ(code, 302);

  std::vector<std::string> shown;
  SetMessageBoxSink([&](const std::string& text, const std::string& caption) {
    shown.push_back(caption + ": " + text);
  });
  // Showing an error uses the "Runtime Error" caption and leaves the held code as it was. A null
  // text shows as empty.
  ShowRuntimeError("Unable to create device");
  EXPECT_EQ(code, 302);
  code = 0;
  ShowRuntimeError(nullptr);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Runtime Error: Unable to create device");
  EXPECT_EQ(shown[1], "Runtime Error: ");
  SetMessageBoxSink(nullptr);
  SetCoreErrorHolder(nullptr);
}

TEST(CoreDataBlock, DefaultsAfterReset) {
  CoreData data;
  // Filling with 0xAB means each checked field proves that the reset wrote it.
  std::memset(&data, 0xAB, sizeof data);
  ResetCoreData(data);
  EXPECT_EQ(data.inkColour, 0xFFFFFFFFu);
  EXPECT_EQ(data.paperColour, 0u);
  EXPECT_EQ(data.cursorVisible, 1);
  EXPECT_EQ(data.escapeKeyEnabled, 1);
  EXPECT_EQ(data.cameraPassCount, 1);
  EXPECT_EQ(data.cameraPassIndex, 0);
  EXPECT_EQ(data.mediaKey, 0);
  EXPECT_EQ(data.unpackFolder[0], '\0');
  EXPECT_EQ(data.typedText, nullptr);
  EXPECT_EQ(data.allocString, nullptr);
  EXPECT_EQ(data.spriteBackdropColour, 0u);
}

TEST(CoreServices, ReturnedStringsReplaceAndFreeThePreviousOne) {
  char* slot = nullptr;
  // The slot owns the returned copy. Each later call frees the previous string and stores the new
  // one.
  const char* first = CoreReturnString(&slot, "first");
  EXPECT_STREQ(first, "first");
  const char* second = CoreReturnString(&slot, "second, longer");
  EXPECT_STREQ(second, "second, longer");
  EXPECT_EQ(slot, second);
  CoreAllocString(&slot, 0);  // leak check under the sanitizer build covers the first string
  EXPECT_EQ(slot, nullptr);
  CoreAllocString(nullptr, 10);  // no target: ignored
}

TEST(CoreServices, MediaPathRewrittenOnlyForExistingUnpackedFiles) {
  namespace fs = std::filesystem;
  const test::PrivateFolder scratch("ta_core_media");
  const fs::path folder = scratch.path();
  fs::create_directories(folder / "media");
  std::ofstream(folder / "media" / "tank.bmp") << "x";

  CoreData data;
  ResetCoreData(data);
  char name[kMaxPath] = "tank.bmp";
  CoreResolveMediaPath(data, name);  // empty unpack folder: unchanged
  EXPECT_STREQ(name, "tank.bmp");

  std::snprintf(data.unpackFolder, sizeof data.unpackFolder, "%s", folder.c_str());
  CoreResolveMediaPath(data, name);
  // With an unpack folder set and the file under its media folder, the name becomes the full path.
  EXPECT_EQ(std::string(name), (folder / "media" / "tank.bmp").string());

  char missing[kMaxPath] = "none.bmp";
  CoreResolveMediaPath(data, missing);
  EXPECT_STREQ(missing, "none.bmp");

  char longName[kMaxPath];
  std::memset(longName, 'a', sizeof longName);  // no terminator inside the buffer
  CoreResolveMediaPath(data, longName);
  // An unterminated name is left as it was, down to its last byte.
  EXPECT_EQ(longName[kMaxPath - 1], 'a');
}

}  // namespace

namespace {
TEST(Random, OverriddenSeedReplacesEveryRandomizeArgument) {
  // While the override is on, the seed passed to Randomize is replaced by 1.
  OverrideRandomizeSeed(true, 1);
  Randomize(987654);
  EXPECT_EQ(Rnd(10), 8);  // the sequence of seed 1
  OverrideRandomizeSeed(false, 0);
  Randomize(2);
  EXPECT_EQ(Rnd(10), 45 % 11);  // 2 * 214013 + 2531011 = 2959037; >> 16 = 45
}
}  // namespace
