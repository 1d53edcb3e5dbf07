// The 2D drawing library inside the real start-up, display library and frame pipeline, on a
// 32-bit and a 16-bit display.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/core_state.h"
#include "engine/core/errors.h"
#include "engine/display/display.h"
#include "engine/draw2d/draw2d_module.h"
#include "engine/draw2d/draw2d_state.h"
#include "engine/headless_engine.h"
#include "tests/engine/headless_engine_test.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"
#include "platform/gfx/pixel_format.h"

namespace {

using Point = std::pair<int, int>;
using Points = std::set<Point>;
using Picture = std::vector<std::uint32_t>;  // raw stored values, 16-bit ones zero-extended

constexpr int kW = 640, kH = 480;
constexpr std::uint32_t kPaper = 0xFF000000;
constexpr std::uint32_t kInk = 0xFFFFFF00;  // exact in 5-6-5

void FillDisplayAndDraw2d(EntryTable& t) {
  DisplayFillSlots(t);
  Draw2dFillSlots(t);
}

void NoGame() {}

using test::Desktop16;

// ---- independent references ---------------------------------------------------------------

// The circle walk as written: eight-way points from (0, r) while y > x.
Points RefCircle(long long cx, long long cy, long long r, long long w, long long h) {
  Points out;
  auto plot = [&](long long x, long long y) {
    if (x >= 0 && y >= 0 && x <= w && y <= h && x < kW && y < kH) out.insert({int(x), int(y)});
  };
  auto eight = [&](long long x, long long y) {
    for (long long sx : {-1, 1})
      for (long long sy : {-1, 1}) {
        plot(cx + sx * x, cy + sy * y);
        plot(cx + sx * y, cy + sy * x);
      }
  };
  long long x = 0, y = r, d = 1 - r;
  eight(x, y);
  while (y > x) {
    if (d < 0) {
      d += 2 * x;
    } else {
      d += 2 * (x - y);
      --y;
    }
    ++x;
    eight(x, y);
  }
  return out;
}

// The ellipse walk as written: single-precision angle steps of 0.001 below 2, the offset
// stepped one unit at a time towards each target, four mirrored points after each step.
Points RefEllipse(long long cx, long long cy, int rx, int ry, long long w, long long h) {
  Points out;
  auto plot = [&](long long x, long long y) {
    if (x >= 0 && y >= 0 && x <= w && y <= h && x < kW && y < kH) out.insert({int(x), int(y)});
  };
  long long px = 0, py = ry;
  for (float t = 0.0f; t < 2.0f; t += 0.001f) {
    const auto tx = static_cast<long long>(sinf(t) * static_cast<float>(rx));
    const auto ty = static_cast<long long>(cosf(t) * static_cast<float>(ry));
    while (px != tx || py != ty) {
      if (px != tx) px += tx > px ? 1 : -1;
      if (py != ty) py += ty > py ? 1 : -1;
      for (long long sx : {-1, 1})
        for (long long sy : {-1, 1}) plot(cx + sx * px, cy + sy * py);
    }
  }
  return out;
}

// A line's pixels: the start stepped i/n of the way, rounded half up, for i < n.
Points RefLine(int x1, int y1, int x2, int y2) {
  Points out;
  const long long dx = x2 - x1, dy = y2 - y1;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  for (long long i = 0; i < n; ++i) {
    // floor(x1 + dx i / n + 1/2) = floor((2 x1 n + 2 dx i + n) / 2n)
    auto axis = [&](long long a, long long d) {
      const long long num = 2 * a * n + 2 * d * i + n, den = 2 * n;
      return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
    };
    const int x = axis(x1, dx), y = axis(y1, dy);
    if (x >= 0 && y >= 0 && x < kW && y < kH) out.insert({x, y});
  }
  return out;
}

// ---- fixture --------------------------------------------------------------------------------

class Draw2d : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 16)
      platform_ = std::make_unique<Desktop16>();
    else
      platform_ = std::make_unique<platform::HeadlessPlatform>();
    engine_ = std::make_unique<HeadlessEngine>(*platform_, FillDisplayAndDraw2d, NoGame);
    ASSERT_TRUE(engine_->started());
    ASSERT_NE(TheCoreData().renderSurface, nullptr);
    ASSERT_EQ(gfx::formatBits(TheCoreData().renderSurface->format()), GetParam());
    SetInk(kInk, 0);
    ClearScreen(kPaper);
  }
  void TearDown() override {
    engine_.reset();
    platform_.reset();
  }

  bool sixteen() const { return GetParam() == 16; }
  // How a colour is stored by the pixel rule.
  std::uint32_t stored(std::uint32_t c) const {
    if (!sixteen()) return c;
    return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
  }
  // How the device stores a colour it draws (channels rounded to 5-6-5).
  std::uint32_t deviceStored(std::uint32_t c) const {
    return sixteen() ? gfx::packPixel(gfx::Format::R5G6B5, c) : c;
  }

  Picture picture() {
    gfx::Surface* s = TheCoreData().renderSurface;
    gfx::LockedRect lr;
    EXPECT_EQ(s->lockRect(lr, nullptr), gfx::Result::Ok);
    Picture p(static_cast<std::size_t>(s->width()) * s->height());
    for (int y = 0; y < s->height(); ++y)
      for (int x = 0; x < s->width(); ++x) {
        const auto* row = static_cast<const std::uint8_t*>(lr.bits) + static_cast<std::size_t>(y) * lr.pitch;
        std::uint32_t v = 0;
        std::memcpy(&v, row + x * (sixteen() ? 2 : 4), sixteen() ? 2 : 4);
        p[static_cast<std::size_t>(y) * s->width() + x] = v;
      }
    s->unlockRect();
    return p;
  }
  void restore(const Picture& p) {
    gfx::Surface* s = TheCoreData().renderSurface;
    gfx::LockedRect lr;
    ASSERT_EQ(s->lockRect(lr, nullptr), gfx::Result::Ok);
    for (int y = 0; y < s->height(); ++y)
      for (int x = 0; x < s->width(); ++x)
        std::memcpy(static_cast<std::uint8_t*>(lr.bits) + static_cast<std::size_t>(y) * lr.pitch +
                        x * (sixteen() ? 2 : 4),
                    &p[static_cast<std::size_t>(y) * s->width() + x], sixteen() ? 2 : 4);
    s->unlockRect();
  }
  static std::uint32_t at(const Picture& p, int x, int y) { return p[static_cast<std::size_t>(y) * kW + x]; }
  // The pixels that differ from a picture of plain paper, with their values.
  std::map<Point, std::uint32_t> changed(const Picture& p) const {
    std::map<Point, std::uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (at(p, x, y) != deviceStored(kPaper)) out[{x, y}] = at(p, x, y);
    return out;
  }
  Points lit(const Picture& p) const {
    Points out;
    for (const auto& [pt, v] : changed(p)) out.insert(pt);
    return out;
  }

  std::unique_ptr<platform::HeadlessPlatform> platform_;
  std::unique_ptr<HeadlessEngine> engine_;
};

INSTANTIATE_TEST_SUITE_P(Depths, Draw2d, ::testing::Values(32, 16),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

TEST(Draw2dColours, PackingAndUnpacking) {
  struct Case {
    int r, g, b;
    std::uint32_t want;
  } cases[] = {{300, 0, 0, 0xFF2C0000}, {-1, 256, 511, 0xFFFF00FF}, {1, 2, 3, 0xFF010203}};
  for (const Case& c : cases) EXPECT_EQ(MakeColour(c.r, c.g, c.b), c.want) << c.r;
  EXPECT_EQ(ColourRed(0x12345678), 0x34);
  EXPECT_EQ(ColourGreen(0x12345678), 0x56);
  EXPECT_EQ(ColourBlue(0x12345678), 0x78);
}

TEST_P(Draw2d, InkPaperAndClearScreen) {
  SetInk(0x11223344, 0x55667788);
  EXPECT_EQ(TheCoreData().inkColour, 0x11223344u);
  EXPECT_EQ(TheCoreData().paperColour, 0x55667788u);
  TheCoreData().printX = 7;
  TheCoreData().printY = 9;
  ClearScreen(0xFF00FF00);
  EXPECT_EQ(TheCoreData().printX, 0);
  EXPECT_EQ(TheCoreData().printY, 0);
  const Picture p = picture();
  EXPECT_EQ(at(p, 0, 0), deviceStored(0xFF00FF00));
  EXPECT_EQ(at(p, kW - 1, kH - 1), deviceStored(0xFF00FF00));
}

// The dot commands' own test uses '>' against the requested size, the pixel rule '<'.
TEST_P(Draw2d, DotsWriteOnlyInsideBothTests) {
  struct Case {
    int x, y;
    bool written;
  } cases[] = {{0, 0, true},     {639, 479, true}, {640, 100, false}, {100, 480, false},
               {-1, 5, false},   {5, -1, false},   {641, 0, false},   {INT_MAX, INT_MIN, false},
               {INT_MIN, 0, false}};
  for (const Case& c : cases) DrawDot(c.x, c.y);
  DrawColouredDot(10, 11, 0xFF0A0A0A);
  std::map<Point, std::uint32_t> want;
  for (const Case& c : cases)
    if (c.written) want[{c.x, c.y}] = stored(kInk);
  want[{10, 11}] = stored(0xFF0A0A0A);
  EXPECT_EQ(changed(picture()), want);
  if (sixteen()) {
    EXPECT_EQ(stored(0xFF0A0A0A), 0x0841u);  // 1, 2, 1: bits truncated
  }
}

// 32-bit words come back as stored; 16-bit channels widen by 8.3, 4.1 and 8.3, truncated and
// limited to 255.
TEST_P(Draw2d, ReadPointWidensSixteenBitPixels) {
  DrawColouredDot(1, 1, 0x12345678);
  LockPixels();
  ASSERT_NE(PixelsPointer(), nullptr);
  EXPECT_EQ(PixelBytes(), GetParam() / 8);
  if (sixteen()) {
    const std::uint16_t raw[] = {31 << 11, 10 << 5, 63 << 5, 1 << 11 | 1};
    for (int i = 0; i < 4; ++i) std::memcpy(PixelsPointer() + PixelsPitch() * 2 + i * 2, &raw[i], 2);
  }
  UnlockPixels();
  if (sixteen()) {
    EXPECT_EQ(ReadPoint(0, 2), 0xFFFF0000u);  // 31 x 8.3 = 257.3, limited
    EXPECT_EQ(ReadPoint(1, 2), 0xFF002800u);  // green 10 widens to 40
    EXPECT_EQ(ReadPoint(2, 2), 0xFF00FF00u);  // 63 x 4.1 = 258.3, limited
    EXPECT_EQ(ReadPoint(3, 2), 0xFF080008u);  // 1 x 8.3 = 8
    EXPECT_EQ(ReadPoint(1, 1), 0xFF31567Cu);  // 0x12345678 stored as 6, 21, 15
    EXPECT_EQ(ReadPoint(-1, 0), 0xFF000000u);  // 0 read outside, then widened
  } else {
    EXPECT_EQ(ReadPoint(1, 1), 0x12345678u);
    EXPECT_EQ(ReadPoint(640, 0), 0u);
  }
}

TEST_P(Draw2d, PixelAccessOpensClosesAndCirclesCloseIt) {
  EXPECT_EQ(PixelsPointer(), nullptr);
  LockPixels();
  ASSERT_NE(PixelsPointer(), nullptr);
  EXPECT_GE(PixelsPitch(), kW * GetParam() / 8);
  LockPixels();  // already open: nothing changes
  DrawDot(3, 3);  // leaves it open
  EXPECT_NE(PixelsPointer(), nullptr);
  // The pointer is the surface's own memory.
  const std::uint32_t v = stored(kInk);
  EXPECT_EQ(std::memcmp(PixelsPointer() + 3 * PixelsPitch() + 3 * PixelBytes(), &v, PixelBytes()), 0);
  DrawCircle(100, 100, 0);
  EXPECT_EQ(PixelsPointer(), nullptr);
  EXPECT_EQ(PixelsPitch(), 0);
  UnlockPixels();  // closed: nothing happens
  LockPixels();
  DrawEllipse(50, 50, 5, 5);
  EXPECT_EQ(PixelsPointer(), nullptr);
  Points want = RefEllipse(50, 50, 5, 5, kW, kH);
  want.insert({3, 3});
  want.insert({100, 100});
  EXPECT_EQ(lit(picture()), want);
}

// Outlines against the walks computed here: plot rule '>' against the surface, pixel rule '<'.
struct OutlineCase {
  const char* name;
  bool circle;
  int x, y, a, b;  // centre; radius (a) or radii (a, b)
};

class Outlines : public Draw2d {};

TEST_P(Draw2d, OutlinesMatchTheirWalks) {
  const OutlineCase cases[] = {
      {"Point", true, 100, 100, 0, 0},
      {"Radius17", true, 60, 50, 17, 0},
      {"Radius50", true, 320, 240, 50, 0},
      {"NegativeRadius", true, 30, 30, -5, 0},
      {"PartlyOff", true, 5, 470, 12, 0},
      {"HugeCrossingTheLeft", true, -100000, 240, 100300, 0},
      {"HugeCrossingTheTop", true, 320, -99800, 100000, 0},
      {"Ellipse", false, 50, 50, 20, 10},
      {"EllipseTall", false, 200, 100, 7, 40},
      {"EllipseZero", false, 10, 10, 0, 0},
      {"EllipseNegative", false, 60, 40, -15, 8},
      {"EllipsePartlyOff", false, 635, 2, 30, 20},
      {"EllipseHuge", false, -50000, 240, 50200, 30000},
  };
  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearScreen(kPaper);
    if (c.circle)
      DrawCircle(c.x, c.y, c.a);
    else
      DrawEllipse(c.x, c.y, c.a, c.b);
    const Points want =
        c.circle ? RefCircle(c.x, c.y, c.a, kW, kH) : RefEllipse(c.x, c.y, c.a, c.b, kW, kH);
    const auto got = changed(picture());
    Points gotPoints;
    for (const auto& [pt, v] : got) {
      gotPoints.insert(pt);
      EXPECT_EQ(v, stored(kInk));
    }
    EXPECT_EQ(gotPoints, want);
    EXPECT_EQ(want.empty(), !c.circle && c.a == 0);  // a zero ellipse never leaves its start
  }
  // A radius of 0 is one point.
  ClearScreen(kPaper);
  DrawCircle(100, 100, 0);
  EXPECT_EQ(lit(picture()), (Points{{100, 100}}));
}

// Outlines by what they are, not by the walk: a mistake shared by the walk and its copy above
// cannot pass these. Every lit pixel lies close to the true curve, and every point of the true
// curve has a lit pixel at most two pixels away; the outline is one closed 8-connected ring (each
// pixel has two lit neighbours or more, but for the tips of an ellipse so flat that its halves
// meet in one row on the axis); it is symmetric eight ways for circles, four ways for ellipses.
// Close means: for an ellipse, the curve passes less than one pixel from the pixel in x and in y
// (its walk truncates towards the centre). The circle walk leaves the constant terms out of its
// midpoint test, so its circles bulge outwards between the axes and the diagonals, by up to 1.71
// pixels as radii grow, and fall inside by under half a pixel: a radius one too small or too
// large leaves that band.
TEST_P(Draw2d, OutlinesLieOnTheirCurvesWithoutGaps) {
  constexpr int kCx = 320, kCy = 240;
  const struct {
    bool circle;
    int a, b;  // radius, or x and y radii
  } cases[] = {{true, 1, 0},   {true, 2, 0},    {true, 3, 0},    {true, 7, 0},    {true, 17, 0},
               {true, 50, 0},  {true, 100, 0},  {true, 239, 0},  {false, 20, 10}, {false, 7, 40},
               {false, 2, 5},  {false, 100, 3}, {false, 50, 50}, {false, 200, 150},
               {false, 319, 239}};
  for (const auto& c : cases) {
    const double rx = c.a, ry = c.circle ? c.a : c.b;
    SCOPED_TRACE(testing::Message() << (c.circle ? "circle " : "ellipse ") << rx << " x " << ry);
    ClearScreen(kPaper);
    if (c.circle)
      DrawCircle(kCx, kCy, c.a);
    else
      DrawEllipse(kCx, kCy, c.a, c.b);
    Points ring;  // offsets from the centre
    for (const Point& p : lit(picture())) ring.insert({p.first - kCx, p.second - kCy});
    ASSERT_FALSE(ring.empty());

    // x²/rx² + y²/ry² - 1 is below 0 inside and above it outside, and it is a sum of one term per
    // axis: its least and greatest values over a box come from each axis alone.
    auto curveCrosses = [&](double x, double y) {
      auto least = [](double lo, double hi) { return lo <= 0 && hi >= 0 ? 0.0 : std::min(lo * lo, hi * hi); };
      auto most = [](double lo, double hi) { return std::max(lo * lo, hi * hi); };
      const double low = least(x - 1, x + 1) / (rx * rx) + least(y - 1, y + 1) / (ry * ry) - 1;
      const double high = most(x - 1, x + 1) / (rx * rx) + most(y - 1, y + 1) / (ry * ry) - 1;
      return low < 0 && high > 0;  // strictly: the curve is inside the box, not on its edge
    };
    int far = 0, lonely = 0, asymmetric = 0;
    for (const auto& [x, y] : ring) {
      const double out = std::hypot(x, y) - rx;
      far += c.circle ? !(out > -0.5 && out < 1.75) : !curveCrosses(x, y);
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) neighbours += (dx || dy) && ring.count({x + dx, y + dy});
      lonely += neighbours < 2 && (c.circle || (x != 0 && y != 0));
      std::vector<Point> mirrors = {{-x, y}, {x, -y}, {-x, -y}};
      if (c.circle) mirrors.insert(mirrors.end(), {{y, x}, {-y, x}, {y, -x}, {-y, -x}});
      for (const Point& m : mirrors) asymmetric += !ring.count(m);
    }
    EXPECT_EQ(far, 0) << "pixels off the curve";
    EXPECT_EQ(lonely, 0) << "the ring has ends";
    EXPECT_EQ(asymmetric, 0) << "pixels without their mirror images";

    // One ring: everything reachable from one pixel through 8-neighbours.
    Points seen{*ring.begin()};
    std::vector<Point> todo{*ring.begin()};
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (ring.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
    }
    EXPECT_EQ(seen.size(), ring.size()) << "the outline falls apart";

    // The true curve, a quarter pixel at a time, never strays far from the lit pixels.
    const int steps = static_cast<int>(std::ceil(2 * M_PI * std::max(rx, ry) * 4));
    int uncovered = 0;
    for (int i = 0; i < steps; ++i) {
      const double t = 2 * M_PI * i / steps, x = rx * std::cos(t), y = ry * std::sin(t);
      bool near = false;
      for (int px = int(std::ceil(x - 2)); px <= int(std::floor(x + 2)); ++px)
        for (int py = int(std::ceil(y - 2)); py <= int(std::floor(y + 2)); ++py) near |= ring.count({px, py}) > 0;
      uncovered += !near;
    }
    EXPECT_EQ(uncovered, 0) << "a gap in the outline";
  }
}

// Lines and boxes under the device's fill rules: a line leaves out its last pixel, a box
// covers columns left to right - 1 and rows top to bottom - 1.
TEST_P(Draw2d, LinesAndBoxesCoverTheirPixels) {
  struct LineCase {
    int x1, y1, x2, y2;
  } lines[] = {{10, 10, 20, 13}, {30, 40, 30, 30}, {50, 50, 47, 60}, {-10, 5, 5, 5},
               {600, 470, 700, 490}, {5, 5, 5, 5}};
  for (const LineCase& l : lines) {
    ClearScreen(kPaper);
    DrawLine(l.x1, l.y1, l.x2, l.y2);
    const auto got = changed(picture());
    Points gotPoints;
    for (const auto& [pt, v] : got) {
      gotPoints.insert(pt);
      EXPECT_EQ(v, deviceStored(kInk));
    }
    EXPECT_EQ(gotPoints, RefLine(l.x1, l.y1, l.x2, l.y2)) << l.x1 << "," << l.y1;
  }
  struct BoxCase {
    int l, t, r, b;
    int count;  // pixels covered
  } boxes[] = {{10, 20, 30, 25, 100}, {30, 20, 10, 25, 0},  {-5, -5, 3, 2, 6},
               {630, 470, 9999, 9999, 100}, {7, 7, 7, 9, 0},
               {INT_MIN, INT_MIN, INT_MAX, INT_MAX, kW * kH}};
  for (const BoxCase& b : boxes) {
    ClearScreen(kPaper);
    DrawBox(b.l, b.t, b.r, b.b);
    const Picture p = picture();
    int count = 0, wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool in = x >= b.l && x < b.r && y >= b.t && y < b.b;
        count += in;
        wrong += at(p, x, y) != deviceStored(in ? kInk : kPaper);
      }
    EXPECT_EQ(count, b.count) << b.l << "," << b.t;
    EXPECT_EQ(wrong, 0) << b.l << "," << b.t;
  }
}

// Corner colours: colour 2 at the top left, colour 1 at the bottom left, 3 at the bottom
// right, 4 at the top right, shaded linearly over two triangles split from top left to bottom
// right, and blended over the picture by their alpha.
TEST_P(Draw2d, GradientBoxShadesFromItsCorners) {
  // Steps of 63 a pixel keep every shade whole.
  const std::uint32_t c1 = 0xFF00FC00, c2 = 0xFF000000, c3 = 0xFFFCFCFC, c4 = 0xFF0000FC;
  DrawGradientBox(100, 200, 104, 204, c1, c2, c3, c4);
  const Picture p = picture();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Lower-left triangle (colours 1, 2, 3) or upper-right one (2, 3, 4).
      auto ch = [&](int shift) {
        auto c = [&](std::uint32_t v) { return static_cast<int>(v >> shift & 255); };
        return y >= x ? c(c2) + (c(c3) - c(c1)) * x / 4 + (c(c1) - c(c2)) * y / 4
                      : c(c2) + (c(c4) - c(c2)) * x / 4 + (c(c3) - c(c4)) * y / 4;
      };
      const std::uint32_t want = 0xFF000000u | ch(16) << 16 | ch(8) << 8 | ch(0);
      EXPECT_EQ(at(p, 100 + x, 200 + y), deviceStored(want)) << x << "," << y;
    }
  EXPECT_EQ(at(p, 104, 200), deviceStored(kPaper));  // right and bottom edges left out
  EXPECT_EQ(at(p, 100, 204), deviceStored(kPaper));
  EXPECT_EQ(changed(p).size(), 16u - 1u);  // the black top-left corner shows no change

  // Half-transparent white over black gives half grey.
  DrawGradientBox(0, 0, 2, 2, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF);
  const Picture q = picture();
  EXPECT_EQ(at(q, 1, 1) & (sixteen() ? 0xFFFFu : 0xFFFFFFu), deviceStored(0xFF808080) & 0xFFFFFFu);
}

// The source is copied whole first, so overlapping copies work in both directions; the
// destination is limited on the right and bottom, and rectangles still outside copy nothing.
TEST_P(Draw2d, CopyAreaCopiesThroughAWholeCopy) {
  LockPixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) DrawColouredDot(x, y, MakeColour(x, y, x ^ y));
  UnlockPixels();
  const Picture before = picture();
  struct Case {
    int sx, sy, w, h, dx, dy;
    bool copies;
  } cases[] = {{10, 10, 40, 30, 15, 12, true},   {15, 12, 40, 30, 10, 10, true},
               {0, 0, 50, 50, 600, 450, true},   {630, 470, 20, 20, 620, 460, false},
               {0, 0, 10, 10, -1, 0, false},     {0, 0, -5, 10, 3, 3, false},
               {0, 0, INT_MAX, INT_MAX, 0, 0, true},
               {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, false},
               {INT_MIN, 0, 10, 10, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " to "
                                    << c.dx << "," << c.dy);
    restore(before);
    CopyArea(c.sx, c.sy, c.w, c.h, c.dx, c.dy);
    const Picture after = picture();
    Picture want = before;
    if (c.copies) {
      const long long r = std::min<long long>(static_cast<long long>(c.dx) + c.w, kW);
      const long long b = std::min<long long>(static_cast<long long>(c.dy) + c.h, kH);
      for (long long y = c.dy; y < b; ++y)
        for (long long x = c.dx; x < r; ++x)
          want[static_cast<std::size_t>(y * kW + x)] =
              before[static_cast<std::size_t>((c.sy + y - c.dy) * kW + (c.sx + x - c.dx))];
    }
    EXPECT_TRUE(after == want);
    EXPECT_EQ(after != before, c.copies && !(c.sx == c.dx && c.sy == c.dy));
  }
}

// Drawing goes on after a device loss (the library is rebuilt with the others), and with no
// device or surface at all every command does nothing.
TEST_P(Draw2d, SurvivesDeviceLossAndWorksWithoutADevice) {
  GetDisplayDevice()->simulateLoss();
  LockPixels();
  DrawLine(0, 0, 5, 0);  // lost: nothing drawn, nothing fails
  Sync();                // the present sees the loss; the display rebuilds every library
  EXPECT_EQ(PixelsPointer(), nullptr);  // closed by the rebuild
  ASSERT_NE(Draw2dLibraryState().lineBuffer, nullptr);
  EXPECT_EQ(Draw2dLibraryState().device, GetDisplayDevice());
  EXPECT_EQ(PixelBytes(), GetParam() / 8);
  ClearScreen(kPaper);
  DrawLine(0, 0, 5, 0);
  DrawCircle(20, 20, 3);
  EXPECT_EQ(lit(picture()).size(), 5u + RefCircle(20, 20, 3, kW, kH).size());

  Draw2dDestructor();  // no device, no buffer
  CoreData* saved = Draw2dLibraryState().coreData;
  gfx::Surface* surface = TheCoreData().renderSurface;
  TheCoreData().renderSurface = nullptr;  // and no surface
  ClearScreen(0xFFFFFFFF);
  DrawLine(0, 0, 100, 100);
  DrawBox(0, 0, 10, 10);
  DrawGradientBox(0, 0, 10, 10, 1, 2, 3, 4);
  CopyArea(0, 0, 10, 10, 5, 5);
  DrawDot(1, 1);
  DrawColouredDot(2, 2, 0xFFFFFFFF);
  DrawCircle(30, 30, 5);
  DrawEllipse(30, 30, 5, 6);
  LockPixels();
  EXPECT_EQ(PixelsPointer(), nullptr);
  EXPECT_EQ(ReadPoint(1, 1), sixteen() ? 0xFF000000u : 0u);
  TheCoreData().renderSurface = surface;
  Draw2dPassCoreData(saved);
  EXPECT_EQ(lit(picture()).size(), 5u + RefCircle(20, 20, 3, kW, kH).size());
}

// Every command with coordinates and sizes from the ends of the int range: nothing is written
// outside the surface (the sanitizer build checks the memory) and nothing crashes.
TEST_P(Draw2d, WildArgumentsAreSafe) {
  const int v[] = {INT_MIN, -100000, -1, 0, 1, 639, 640, 100000, INT_MAX};
  for (int a : v)
    for (int b : v) {
      DrawDot(a, b);
      DrawColouredDot(b, a, 0x12345678);
      ReadPoint(a, b);
      DrawLine(a, b, b, a);
      DrawLine(a, 10, b, 470);
      DrawBox(a, b, b, a);
      DrawGradientBox(a, b, b, a, 0x80FF0000, 0x8000FF00, 0x800000FF, 0x80FFFFFF);
      CopyArea(a, b, a, b, b, a);
      CopyArea(0, 0, a, b, 10, 10);
    }
  EXPECT_EQ(TheCoreState().runtimeError, 0);  // the library reports no errors
}

// Radii and centres at the ends of the int range finish quickly and write nothing stray.
TEST_P(Draw2d, ExtremeOutlinesAreSafe) {
  const int v[] = {INT_MIN, -70000, -1, 0, 1, 320, 70000, INT_MAX};
  for (int x : v)
    for (int r : v) {
      DrawCircle(x, 240, r);
      DrawCircle(320, x, r);
      DrawEllipse(x, 240, r, 7);
      DrawEllipse(320, x, 9, r);
      DrawEllipse(320, 240, r, r);
    }
  // A circle of radius INT_MAX centred on the screen passes far outside it.
  ClearScreen(kPaper);
  DrawCircle(320, 240, INT_MAX);
  DrawEllipse(320, 240, INT_MAX, INT_MAX);
  EXPECT_TRUE(lit(picture()).empty());
}

}  // namespace
