// A device drawing into a small back buffer, presented to a window that keeps the last frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/window/window.h"

namespace gfxtest {

// Implements the window interface without a real display: it stores the title and client size, and
// copies each presented frame into frame so tests can read what present() delivered.
class CapturingWindow final : public platform::Window {
 public:
  void show() override {}
  void setTitle(const std::string& t) override { title_ = t; }
  const std::string& title() const override { return title_; }
  // The class name reported is the title itself.
  const std::string& className() const override { return title_; }
  void setPosition(int, int) override {}
  void position(int& x, int& y) const override { x = y = 0; }
  // The size is only stored here; clientSize and outerSize both report it, and it starts at 8x8.
  void setClientSize(int w, int h) override { w_ = w, h_ = h; }
  void clientSize(int& w, int& h) const override { w = w_, h = h_; }
  void outerSize(int& w, int& h) const override { w = w_, h = h_; }
  bool visible() const override { return true; }
  bool minimised() const override { return minimised_; }
  bool focused() const override { return true; }
  void focus() override {}
  // Source rows are pitch bytes apart, and pitch may exceed w*4, so each row is copied on its own
  // into a tightly packed w*h frame; with w 4 and pitch 32, row y starts at byte 32*y and 16 bytes
  // are copied.
  void presentFrame(const std::uint32_t* px, int w, int h, int pitch) override {
    frameW = w;
    frameH = h;
    // Resizes to the new frame and zero-fills it on every present, so an earlier frame of another
    // size leaves nothing behind.
    frame.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
      std::memcpy(&frame[static_cast<std::size_t>(y) * w],
                  reinterpret_cast<const std::uint8_t*>(px) + static_cast<std::size_t>(y) * pitch,
                  static_cast<std::size_t>(w) * 4);
    // Counts presents so a test can check how many frames arrived.
    ++frames;
  }
  // Returns the flag and clears it, so one set flag is reported to exactly one caller.
  bool takeRenderReset() override { return std::exchange(renderReset_, false); }
  // Indexes the last frame with frameW as the row length; only valid after a present and for x
  // below frameW, y below frameH.
  std::uint32_t at(int x, int y) const { return frame[static_cast<std::size_t>(y) * frameW + x]; }

  // Public so tests can set the window state directly or read the captured frame.
  bool minimised_ = false;
  bool renderReset_ = false;
  int frames = 0, frameW = 0, frameH = 0;
  std::vector<std::uint32_t> frame;

 private:
  std::string title_;
  int w_ = 8, h_ = 8;
};

using V = gfx::VertexXyzRhwDiffuseTex1;

// Returns the byte of c starting at bit shift, e.g. shift 16 gives the red channel of ARGB.
inline std::uint8_t ch(std::uint32_t c, int shift) { return static_cast<std::uint8_t>(c >> shift); }
// Independent reference for channel products: round to nearest.
inline std::uint32_t refMul(std::uint32_t a, std::uint32_t b) {
  // Rounds the exact product to the nearest integer: 128 * 128 / 255 = 64.25 gives 64.
  return static_cast<std::uint32_t>(std::lround(a * b / 255.0));
}
// Applies refMul to all four bytes, alpha included, so alpha is modulated too.
inline std::uint32_t refModulate(std::uint32_t t, std::uint32_t d) {
  std::uint32_t r = 0;
  for (int s = 0; s < 32; s += 8) r |= refMul((t >> s) & 255, (d >> s) & 255) << s;
  return r;
}
// Weights every channel, alpha itself included, by the source alpha: with alpha 128, source 255
// over destination 0 gives round(32640 / 255) = 128.
inline std::uint32_t refOver(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  std::uint32_t r = 0;
  for (int sh = 0; sh < 32; sh += 8)
    r |= static_cast<std::uint32_t>(
             std::lround((((s >> sh) & 255) * a + ((d >> sh) & 255) * (255 - a)) / 255.0))
         << sh;
  return r;
}

class DeviceTest : public ::testing::Test {
 protected:
  // Every test starts on an 8x8 A8R8G8B8 device with a scene already begun.
  void SetUp() override { make(8, 8, gfx::Format::A8R8G8B8); }
  // The device is released before the system that created it.
  void TearDown() override {
    if (dev) dev->release();
    if (sys) sys->release();
  }

  // Replaces any existing device but keeps the system; the window gets the new size before
  // createDevice, and the back buffer is later read as width x height.
  void make(int w, int h, gfx::Format format, bool depth = false) {
    if (dev) dev->release();
    if (!sys) sys = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    window.setClientSize(w, h);
    gfx::PresentParameters pp;
    pp.backBufferFormat = format;
    // Needed because pixels() locks the back buffer.
    pp.flags = gfx::presentflag::LockableBackBuffer;
    pp.enableAutoDepthStencil = depth;
    pp.autoDepthStencilFormat = gfx::Format::D24S8;
    // A failed ASSERT only returns from make, so the caller continues with dev possibly null.
    ASSERT_EQ(sys->createDevice(0, &window, gfx::create::HardwareVertexProcessing, pp, &dev),
              gfx::Result::Ok);
    width = w;
    height = h;
    // Defaults the tests rely on: textured, pre-transformed vertices, no culling so either winding
    // draws, and depth testing off.
    dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    dev->setRenderState(gfx::RenderState::ZEnable, 0);
    // The scene is left open so tests can draw right away.
    ASSERT_EQ(dev->beginScene(), gfx::Result::Ok);
  }

  // Reads the back buffer as ARGB (locks it).
  std::vector<std::uint32_t> pixels() {
    gfx::Surface* bb = nullptr;
    dev->backBuffer(0, &bb);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    gfx::LockedRect lr;
    EXPECT_EQ(bb->lockRect(lr, nullptr), gfx::Result::Ok);
    for (int y = 0; y < height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(lr.bits) + static_cast<std::size_t>(y) * lr.pitch;
      // 32-bit pixels are copied as they are; 16-bit pixels are only zero-extended, not converted,
      // so tests compare them with packed values.
      if (gfx::formatBytes(bb->format()) == 4) {
        std::memcpy(&out[static_cast<std::size_t>(y) * width], row, static_cast<std::size_t>(width) * 4);
      } else {
        for (int x = 0; x < width; ++x) {
          std::uint16_t p;
          std::memcpy(&p, row + 2 * x, 2);
          out[static_cast<std::size_t>(y) * width + x] = p;
        }
      }
    }
    // The lock is dropped before the reference taken by backBuffer is released.
    bb->unlockRect();
    bb->release();
    return out;
  }
  std::uint32_t px(const std::vector<std::uint32_t>& p, int x, int y) const {
    return p[static_cast<std::size_t>(y) * width + x];
  }

  // A texture filled from ARGB values (row-major, w x h).
  gfx::Texture* texture(int w, int h, const std::vector<std::uint32_t>& texels,
                        gfx::Format f = gfx::Format::A8R8G8B8) {
    gfx::Texture* t = nullptr;
    // One mip level in the managed pool; the caller owns the texture and must release it.
    EXPECT_EQ(dev->createTexture(w, h, 1, 0, f, gfx::Pool::Managed, &t), gfx::Result::Ok);
    gfx::LockedRect lr;
    EXPECT_EQ(t->lockRect(0, lr, nullptr), gfx::Result::Ok);
    // Copies w*4 bytes per row whatever the format, stepping the destination by lr.pitch, so
    // texels must be 32-bit values.
    for (int y = 0; y < h; ++y)
      std::memcpy(static_cast<std::uint8_t*>(lr.bits) + static_cast<std::size_t>(y) * lr.pitch,
                  &texels[static_cast<std::size_t>(y) * w], static_cast<std::size_t>(w) * 4);
    t->unlockRect(0);
    return t;
  }

  // Quad (x0,y0)-(x1,y1) with u,v 0..1 as a strip.
  void quad(float x0, float y0, float x1, float y1, std::uint32_t colour, float u1 = 1.0f,
            float v1 = 1.0f) {
    // Strip order bottom-left, top-left, bottom-right, top-right at z 0.5 with rhw 1; u runs 0 to
    // u1 left to right and v 0 to v1 top to bottom.
    const V q[4] = {{x0, y1, 0.5f, 1.0f, colour, 0.0f, v1},
                    {x0, y0, 0.5f, 1.0f, colour, 0.0f, 0.0f},
                    {x1, y1, 0.5f, 1.0f, colour, u1, v1},
                    {x1, y0, 0.5f, 1.0f, colour, u1, 0.0f}};
    ASSERT_EQ(dev->drawPrimitiveUp(gfx::PrimitiveType::TriangleStrip, 2, q, sizeof(V)),
              gfx::Result::Ok);
  }

  void clear(std::uint32_t c) {
    // Clears only the colour target; any depth buffer keeps its contents.
    ASSERT_EQ(dev->clear(0, nullptr, gfx::clearflag::Target, c, 1.0f, 0), gfx::Result::Ok);
  }

  CapturingWindow window;
  gfx::GraphicsSystem* sys = nullptr;
  gfx::Device* dev = nullptr;
  int width = 0, height = 0;
};

}  // namespace gfxtest
