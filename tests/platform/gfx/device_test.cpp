// Device objects: adapters and formats, resources and locks, copies, state blocks, loss.
#include "gfx_fixture.h"

using namespace gfxtest;
using gfx::Format;
using gfx::Result;

namespace {

// The fixed mode source gives one adapter whose desktop mode is 32-bit X8R8G8B8. For X8R8G8B8 and
// R5G6B5 it lists more than three modes, starting at 640x480 and rising by width, then by height.
// A8R8G8B8 has no modes, and adapter 1 has none. The caps report a 4096 texture width limit and
// texturePow2 false, so sizes that are not powers of two, such as 40x10 below, are allowed.
TEST(GraphicsSystemTest, FixedSourceReportsOneAdapterAndModesPerFormat) {
  gfx::GraphicsSystem* sys = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
  ASSERT_EQ(sys->adapterCount(), 1);
  gfx::DisplayMode desk;
  ASSERT_EQ(sys->adapterDisplayMode(0, desk), Result::Ok);
  EXPECT_EQ(desk.format, Format::X8R8G8B8);
  EXPECT_EQ(gfx::formatBits(desk.format), 32);
  for (Format f : {Format::X8R8G8B8, Format::R5G6B5}) {
    const int n = sys->adapterModeCount(0, f);
    ASSERT_GT(n, 3);
    gfx::DisplayMode first, prev;
    ASSERT_EQ(sys->enumAdapterModes(0, f, 0, first), Result::Ok);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    prev = first;
    for (int i = 1; i < n; ++i) {
      gfx::DisplayMode m;
      ASSERT_EQ(sys->enumAdapterModes(0, f, i, m), Result::Ok);
      EXPECT_EQ(m.format, f);
      // Each mode must be strictly larger than the one before it, so duplicate modes would fail
      // here as well as out-of-order ones.
      EXPECT_TRUE(m.width > prev.width || (m.width == prev.width && m.height > prev.height));
      prev = m;
    }
    gfx::DisplayMode m;
    // Index n is one past the last valid index, so it must be rejected rather than clamped.
    EXPECT_EQ(sys->enumAdapterModes(0, f, n, m), Result::InvalidCall);
  }
  EXPECT_EQ(sys->adapterModeCount(0, Format::A8R8G8B8), 0);
  EXPECT_EQ(sys->adapterModeCount(1, Format::X8R8G8B8), 0);
  gfx::AdapterIdentifier id;
  EXPECT_EQ(sys->adapterIdentifier(0, id), Result::Ok);
  EXPECT_FALSE(id.description.empty());
  EXPECT_EQ(sys->adapterIdentifier(-1, id), Result::InvalidCall);
  gfx::DeviceCaps caps;
  ASSERT_EQ(sys->deviceCaps(0, caps), Result::Ok);
  EXPECT_EQ(caps.maxTextureWidth, 4096);
  EXPECT_FALSE(caps.texturePow2);
  sys->release();
}

// One row of the format table: the usage flags and resource type asked about, the candidate
// format, and the result checkDeviceFormat must give against an X8R8G8B8 adapter format.
struct FormatCase {
  std::uint32_t usage;
  gfx::ResourceType type;
  Format format;
  Result expected;
};

class FormatCheckTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatCheckTest, ChecksTexturesSurfacesAndDepth) {
  // No mode source is passed here; the check only needs adapter 0 and its caps.
  gfx::GraphicsSystem* sys = gfx::GraphicsSystem::create(nullptr);
  const FormatCase c = GetParam();
  EXPECT_EQ(sys->checkDeviceFormat(0, Format::X8R8G8B8, c.usage, c.type, c.format), c.expected);
  sys->release();
}

// Plain textures accept the 16- and 32-bit alpha formats but refuse 24-bit R8G8B8, A8R3G3B2 and
// depth formats. Cube textures are refused even in A8R8G8B8. Depth surfaces take D24S8 and D16
// only. Render targets take R5G6B5 but not A4R4G4B4.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatCheckTest,
    ::testing::Values(
        FormatCase{0, gfx::ResourceType::Texture, Format::A4R4G4B4, Result::Ok},
        FormatCase{0, gfx::ResourceType::Texture, Format::A8R8G8B8, Result::Ok},
        FormatCase{0, gfx::ResourceType::Texture, Format::A1R5G5B5, Result::Ok},
        FormatCase{0, gfx::ResourceType::Texture, Format::R8G8B8, Result::NotAvailable},
        FormatCase{0, gfx::ResourceType::Texture, Format::A8R3G3B2, Result::NotAvailable},
        FormatCase{0, gfx::ResourceType::Texture, Format::D24S8, Result::NotAvailable},
        FormatCase{0, gfx::ResourceType::CubeTexture, Format::A8R8G8B8, Result::NotAvailable},
        FormatCase{gfx::usage::DepthStencil, gfx::ResourceType::Surface, Format::D24S8, Result::Ok},
        FormatCase{gfx::usage::DepthStencil, gfx::ResourceType::Surface, Format::D16, Result::Ok},
        FormatCase{gfx::usage::DepthStencil, gfx::ResourceType::Surface, Format::R8G8B8, Result::NotAvailable},
        FormatCase{gfx::usage::RenderTarget, gfx::ResourceType::Surface, Format::R5G6B5, Result::Ok},
        FormatCase{gfx::usage::RenderTarget, gfx::ResourceType::Surface, Format::A4R4G4B4, Result::NotAvailable}));

TEST(GraphicsSystemTest, DeviceCreationChecksFlagsAndParameters) {
  gfx::GraphicsSystem* sys = gfx::GraphicsSystem::create(nullptr);
  CapturingWindow w;
  w.setClientSize(640, 480);
  gfx::Device* d = nullptr;
  // A default PresentParameters is windowed with no size or format given; a successful
  // createDevice writes the window's client size and the desktop format back into it.
  gfx::PresentParameters pp;  // windowed, desktop format, window size
  // Flags of 0 name no vertex processing mode, so creation fails, and d must be left null.
  EXPECT_EQ(sys->createDevice(0, &w, 0, pp, &d), Result::InvalidCall);
  EXPECT_EQ(d, nullptr);
  ASSERT_EQ(sys->createDevice(0, &w, gfx::create::HardwareVertexProcessing | gfx::create::Multithreaded,
                              pp, &d),
            Result::Ok);
  EXPECT_EQ(pp.backBufferWidth, 640);
  EXPECT_EQ(pp.backBufferFormat, Format::X8R8G8B8);
  d->release();
  // Hardware vertex processing refused: software still works.
  sys->setHardwareVertexProcessingAvailable(false);
  // Once the system says hardware vertex processing is unavailable, only the software flag can
  // create a device.
  EXPECT_EQ(sys->createDevice(0, &w, gfx::create::HardwareVertexProcessing, pp, &d), Result::NotAvailable);
  ASSERT_EQ(sys->createDevice(0, &w, gfx::create::SoftwareVertexProcessing, pp, &d), Result::Ok);
  d->release();
  // Full screen needs a listed mode; a 24-bit back buffer is refused.
  gfx::PresentParameters fs;
  fs.windowed = false;
  fs.backBufferWidth = 1000;
  fs.backBufferHeight = 700;
  fs.backBufferFormat = Format::X8R8G8B8;
  // 1000x700 is not in the adapter's mode list, so a full-screen device cannot use it.
  EXPECT_EQ(sys->createDevice(0, &w, gfx::create::SoftwareVertexProcessing, fs, &d), Result::InvalidCall);
  fs.backBufferWidth = 1024;
  fs.backBufferHeight = 768;
  fs.backBufferFormat = Format::R8G8B8;
  // 1024x768 is a listed size, but R8G8B8 is a 24-bit format, so the back buffer is still refused.
  // The same size in R5G6B5 succeeds.
  EXPECT_EQ(sys->createDevice(0, &w, gfx::create::SoftwareVertexProcessing, fs, &d), Result::InvalidCall);
  fs.backBufferFormat = Format::R5G6B5;
  ASSERT_EQ(sys->createDevice(0, &w, gfx::create::SoftwareVertexProcessing, fs, &d), Result::Ok);
  d->release();
  sys->release();
}

// ---- resources -----------------------------------------------------------------------------

TEST_F(DeviceTest, TextureCreationRejectsBadSizesAndFormats) {
  struct Bad {
    int w, h, levels;
    Format f;
  };
  // Each entry breaks one rule: a zero or negative size, a 2^30 square, a width past the 4096 cap,
  // 6 levels for a 16x16 chain that has only 5 (16, 8, 4, 2, 1), a negative level count, or a
  // non-texture format.
  for (const Bad b : {Bad{0, 16, 1, Format::A8R8G8B8}, Bad{16, 0, 1, Format::A8R8G8B8},
                      Bad{-5, 16, 1, Format::A8R8G8B8}, Bad{1 << 30, 1 << 30, 1, Format::A8R8G8B8},
                      Bad{4097, 16, 1, Format::A8R8G8B8}, Bad{16, 16, 6, Format::A8R8G8B8},
                      Bad{16, 16, -1, Format::A8R8G8B8}, Bad{16, 16, 1, Format::R8G8B8},
                      Bad{16, 16, 1, Format::D16}}) {
    // t starts as a non-null sentinel so the test can show that a failed create writes null to the
    // output pointer.
    gfx::Texture* t = reinterpret_cast<gfx::Texture*>(1);
    EXPECT_EQ(dev->createTexture(b.w, b.h, b.levels, 0, b.f, gfx::Pool::Managed, &t), Result::InvalidCall)
        << b.w << "x" << b.h << " levels " << b.levels;
    EXPECT_EQ(t, nullptr);
  }
  gfx::Texture* t = nullptr;
  // A level count of 0 asks for the full chain. Each level halves both sides, rounding down, until
  // both reach 1.
  ASSERT_EQ(dev->createTexture(40, 10, 0, 0, Format::A1R5G5B5, gfx::Pool::Managed, &t), Result::Ok);
  ASSERT_EQ(t->levelCount(), 6);  // 40x10, 20x5, 10x2, 5x1, 2x1, 1x1
  gfx::SurfaceDesc d;
  ASSERT_EQ(t->levelDesc(3, d), Result::Ok);
  EXPECT_EQ(d.width, 5);
  EXPECT_EQ(d.height, 1);
  EXPECT_EQ(t->levelDesc(6, d), Result::InvalidCall);
  t->release();
}

TEST_F(DeviceTest, LocksCheckRangeAndState) {
  gfx::Texture* t = nullptr;
  ASSERT_EQ(dev->createTexture(8, 4, 1, 0, Format::A8R8G8B8, gfx::Pool::Managed, &t), Result::Ok);
  gfx::LockedRect lr;
  // Rects are left, top, right, bottom, with right and bottom exclusive, on an 8x4 level. In
  // order, they fail for a negative left, right 9 past width 8, zero width, right below left,
  // bottom 5 past height 4, and INT32_MIN, which must not wrap into range.
  for (const gfx::Rect r : {gfx::Rect{-1, 0, 2, 2}, gfx::Rect{0, 0, 9, 2}, gfx::Rect{2, 2, 2, 3},
                            gfx::Rect{3, 1, 2, 2}, gfx::Rect{0, 3, 8, 5}, gfx::Rect{INT32_MIN, 0, 1, 1}}) {
    EXPECT_EQ(t->lockRect(0, lr, &r), Result::InvalidCall) << r.left << "," << r.top;
    EXPECT_EQ(lr.bits, nullptr);
  }
  // The texture was made with one level, so level 1 does not exist. Unlocking a level that is not
  // locked is also an error.
  EXPECT_EQ(t->lockRect(1, lr, nullptr), Result::InvalidCall);
  EXPECT_EQ(t->unlockRect(0), Result::InvalidCall);
  const gfx::Rect r{2, 1, 5, 3};
  ASSERT_EQ(t->lockRect(0, lr, &r), Result::Ok);
  // The pitch is the full row of the level, 8 texels x 4 bytes = 32, not the 3-texel width of the
  // locked rect.
  EXPECT_EQ(lr.pitch, 32);
  gfx::Surface* level = nullptr;
  ASSERT_EQ(t->surfaceLevel(0, &level), Result::Ok);
  gfx::LockedRect again;
  // The level surface and the texture share one lock state, so a second lock through the surface
  // is refused.
  EXPECT_EQ(level->lockRect(again, nullptr), Result::InvalidCall);  // already locked
  EXPECT_EQ(t->unlockRect(0), Result::Ok);
  // The level keeps its texture alive.
  t->release();
  EXPECT_EQ(level->width(), 8);
  level->release();

  // Depth surfaces and non-lockable targets do not lock.
  gfx::Surface* depth = nullptr;
  // Depth-stencil surfaces and render targets created with lockable false both refuse lockRect.
  ASSERT_EQ(dev->createDepthStencilSurface(8, 8, Format::D24S8, &depth), Result::Ok);
  EXPECT_EQ(depth->lockRect(lr, nullptr), Result::InvalidCall);
  depth->release();
  gfx::Surface* rt = nullptr;
  ASSERT_EQ(dev->createRenderTarget(8, 8, Format::X8R8G8B8, false, &rt), Result::Ok);
  EXPECT_EQ(rt->lockRect(lr, nullptr), Result::InvalidCall);
  rt->release();

  gfx::VertexBuffer* vb = nullptr;
  // A zero-length buffer is rejected.
  EXPECT_EQ(dev->createVertexBuffer(0, 0, gfx::Pool::Default, &vb), Result::InvalidCall);
  ASSERT_EQ(dev->createVertexBuffer(8400, gfx::usage::Dynamic | gfx::usage::WriteOnly, gfx::Pool::Default, &vb),
            Result::Ok);
  void* p = nullptr;
  // 8000 + 401 = 8401 runs one byte past the 8400-byte buffer. A negative offset is also rejected.
  EXPECT_EQ(vb->lock(8000, 401, &p), Result::InvalidCall);
  EXPECT_EQ(vb->lock(-1, 10, &p), Result::InvalidCall);
  // Offset 0 and size 0 lock the whole buffer. A buffer already locked cannot be locked again
  // until it is unlocked.
  ASSERT_EQ(vb->lock(0, 0, &p, gfx::lockflag::Discard), Result::Ok);
  EXPECT_EQ(vb->lock(0, 0, &p), Result::InvalidCall);
  EXPECT_EQ(vb->unlock(), Result::Ok);
  vb->release();
}

// Drawing from a vertex buffer checks the range; a too-short buffer draws nothing.
TEST_F(DeviceTest, StreamDrawChecksVertexRange) {
  gfx::VertexBuffer* vb = nullptr;
  // Six vertices of 28 bytes, the stride given to setStreamSource below.
  ASSERT_EQ(dev->createVertexBuffer(6 * 28, 0, gfx::Pool::Default, &vb), Result::Ok);
  void* p = nullptr;
  ASSERT_EQ(vb->lock(0, 0, &p), Result::Ok);
  // The two triangles reach from -1 to 9 on each axis, so together they cover every pixel of the
  // target.
  const V tri[6] = {{-1, -1, 0, 1, 0xFFFFFFFF, 0, 0}, {9, -1, 0, 1, 0xFFFFFFFF, 0, 0},
                    {-1, 9, 0, 1, 0xFFFFFFFF, 0, 0},  {9, -1, 0, 1, 0xFFFFFFFF, 0, 0},
                    {9, 9, 0, 1, 0xFFFFFFFF, 0, 0},   {-1, 9, 0, 1, 0xFFFFFFFF, 0, 0}};
  std::memcpy(p, tri, sizeof(tri));
  vb->unlock();
  ASSERT_EQ(dev->setStreamSource(vb, 0, 28), Result::Ok);
  vb->release();  // the device keeps it
  clear(0);
  // A triangle list needs start + 3 x count vertices. 0 + 9 and 1 + 6 = 7 both exceed the 6 in the
  // buffer, and a count of 0 is refused. None of these may touch a pixel.
  EXPECT_EQ(dev->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 3), Result::InvalidCall);
  EXPECT_EQ(dev->drawPrimitive(gfx::PrimitiveType::TriangleList, 1, 2), Result::InvalidCall);
  EXPECT_EQ(dev->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 0), Result::InvalidCall);
  for (std::uint32_t c : pixels()) EXPECT_EQ(c, 0u);
  ASSERT_EQ(dev->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), Result::Ok);
  for (std::uint32_t c : pixels()) EXPECT_EQ(c, 0xFFFFFFFFu);
  // Drawing needs an open scene.
  dev->endScene();
  EXPECT_EQ(dev->drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), Result::InvalidCall);
  EXPECT_EQ(dev->endScene(), Result::InvalidCall);
  ASSERT_EQ(dev->beginScene(), Result::Ok);
  EXPECT_EQ(dev->beginScene(), Result::InvalidCall);
}

TEST_F(DeviceTest, ClearRectanglesAndCopies) {
  clear(0xFF000000);
  // The second rect is clipped to the 8x8 target, so pixels (6,6) to (7,7) are filled. The first
  // fills only (1,1) and (2,1), because right is exclusive.
  const gfx::Rect rects[2] = {{1, 1, 3, 2}, {6, 6, 20, 20}};  // the second is cut to the target
  ASSERT_EQ(dev->clear(2, rects, gfx::clearflag::Target, 0xFFABCDEF, 1, 0), Result::Ok);
  // The device has no depth buffer, so clearing the Z buffer is an invalid call.
  EXPECT_EQ(dev->clear(0, nullptr, gfx::clearflag::ZBuffer, 0, 1, 0), Result::InvalidCall);  // no depth
  auto p = pixels();
  EXPECT_EQ(px(p, 1, 1), 0xFFABCDEFu);
  EXPECT_EQ(px(p, 2, 1), 0xFFABCDEFu);
  EXPECT_EQ(px(p, 3, 1), 0xFF000000u);
  EXPECT_EQ(px(p, 7, 7), 0xFFABCDEFu);
  EXPECT_EQ(px(p, 5, 7), 0xFF000000u);

  // Back buffer -> system-memory copy -> back buffer, as a saved backdrop does.
  gfx::Surface* bb = nullptr;
  dev->backBuffer(0, &bb);
  gfx::Surface* saved = nullptr;
  ASSERT_EQ(dev->createOffscreenPlainSurface(8, 8, Format::A8R8G8B8, gfx::Pool::SystemMem, &saved), Result::Ok);
  // The back buffer is read into system memory, overwritten with green, then written back. It must
  // match the earlier snapshot p exactly.
  ASSERT_EQ(dev->getRenderTargetData(bb, saved), Result::Ok);
  clear(0xFF00FF00);
  ASSERT_EQ(dev->updateSurface(saved, nullptr, bb, nullptr), Result::Ok);
  EXPECT_EQ(pixels(), p);

  // Overlapping copy inside one surface, and a format-converting stretch.
  const gfx::Rect src{0, 0, 4, 4};
  const gfx::Point at{1, 1};
  // Source (0,0) to (4,4) is written one pixel down and right onto the same surface. The regions
  // overlap, and each destination pixel must get the source value from before the copy began.
  ASSERT_EQ(dev->updateSurface(bb, &src, bb, &at), Result::Ok);
  auto q = pixels();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(px(q, x + 1, y + 1), px(p, x, y)) << x << "," << y;
  gfx::Surface* small = nullptr;
  ASSERT_EQ(dev->createOffscreenPlainSurface(4, 4, Format::R5G6B5, gfx::Pool::SystemMem, &small), Result::Ok);
  // The 8x8 X8R8G8B8 back buffer shrinks into a 4x4 R5G6B5 surface with point filtering, so the
  // formats may differ.
  ASSERT_EQ(dev->stretchRect(bb, nullptr, small, nullptr, gfx::filter::Point), Result::Ok);
  const gfx::Rect outside{0, 0, 9, 8};
  // Right edge 9 exceeds the 8-pixel source.
  EXPECT_EQ(dev->stretchRect(bb, &outside, small, nullptr, gfx::filter::Point), Result::InvalidCall);
  EXPECT_EQ(dev->updateSurface(saved, nullptr, small, nullptr), Result::InvalidCall);  // too big
  small->release();
  saved->release();
  bb->release();
}

// ---- state blocks --------------------------------------------------------------------------

TEST_F(DeviceTest, StateBlockRecordsWithoutApplyingThenCapturesAndApplies) {
  // A 1x1 white texture that the first block will bind to stage 0.
  gfx::Texture* glyphs = texture(1, 1, {0xFFFFFFFF});
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
  // State blocks cannot be nested while one is recording.
  ASSERT_EQ(dev->beginStateBlock(), Result::Ok);
  EXPECT_EQ(dev->beginStateBlock(), Result::InvalidCall);
  dev->setTexture(0, glyphs);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::CounterClockwise);
  dev->setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
  dev->setTextureStageState(1, gfx::TextureStageState::ColorOp, gfx::op::Disable);
  gfx::StateBlock* draw = nullptr;
  ASSERT_EQ(dev->endStateBlock(&draw), Result::Ok);
  // Recording changed nothing on the device.
  EXPECT_EQ(dev->renderState(gfx::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(dev->texture(0), nullptr);
  // Releasing the caller's reference here shows the block holds its own; apply later still binds a
  // live 1x1 texture.
  glyphs->release();  // the block keeps the texture

  ASSERT_EQ(dev->beginStateBlock(), Result::Ok);
  dev->setTexture(0, nullptr);
  dev->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
  dev->setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Point);
  gfx::StateBlock* saved = nullptr;
  ASSERT_EQ(dev->endStateBlock(&saved), Result::Ok);

  // Capture replaces the saved block's values with the device's current ones for only the states
  // that block recorded. Cull becomes Clockwise, while ZFunc, which neither block recorded, is
  // left alone by both applies.
  dev->setRenderState(gfx::RenderState::CullMode, gfx::cull::Clockwise);  // the caller's state
  dev->setRenderState(gfx::RenderState::ZFunc, gfx::compare::Greater);    // not in the blocks
  ASSERT_EQ(saved->capture(), Result::Ok);
  // Applying draw sets only the states it recorded, so the checks below see its alpha, cull,
  // filter and texture values.
  ASSERT_EQ(draw->apply(), Result::Ok);
  EXPECT_EQ(dev->renderState(gfx::RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(dev->renderState(gfx::RenderState::CullMode), gfx::cull::CounterClockwise);
  EXPECT_EQ(dev->samplerState(0, gfx::SamplerState::MinFilter), gfx::filter::Linear);
  ASSERT_NE(dev->texture(0), nullptr);
  EXPECT_EQ(dev->texture(0)->level(0)->width(), 1);
  // Applying saved brings back the captured values. Cull returns to the caller's Clockwise, not
  // the None that was recorded, and the texture slot is cleared.
  ASSERT_EQ(saved->apply(), Result::Ok);
  EXPECT_EQ(dev->renderState(gfx::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(dev->renderState(gfx::RenderState::CullMode), gfx::cull::Clockwise);
  EXPECT_EQ(dev->samplerState(0, gfx::SamplerState::MinFilter), gfx::filter::Point);
  EXPECT_EQ(dev->texture(0), nullptr);
  EXPECT_EQ(dev->renderState(gfx::RenderState::ZFunc), gfx::compare::Greater);
  saved->release();
  draw->release();
  gfx::StateBlock* none = nullptr;
  // endStateBlock without a matching beginStateBlock fails and leaves none null.
  EXPECT_EQ(dev->endStateBlock(&none), Result::InvalidCall);
}

// ---- loss ----------------------------------------------------------------------------------

TEST_F(DeviceTest, LossShowsAtPresentAndResetRestoresDrawing) {
  clear(0xFF0000FF);
  dev->endScene();
  ASSERT_EQ(dev->present(), Result::Ok);
  EXPECT_EQ(window.at(0, 0), 0xFF0000FFu);

  // After the loss, scene, clear and draw calls still report Ok but produce nothing. Only present
  // reports DeviceLost, and it shows no frame.
  dev->simulateLoss();
  // Everything but present keeps succeeding and draws nothing.
  EXPECT_EQ(dev->beginScene(), Result::Ok);
  clear(0xFFFF0000);
  quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFF00FF00);
  EXPECT_EQ(dev->endScene(), Result::Ok);
  const int shown = window.frames;
  EXPECT_EQ(dev->present(), Result::DeviceLost);
  EXPECT_EQ(window.frames, shown);
  EXPECT_EQ(dev->testCooperativeLevel(), Result::DeviceNotReset);

  // While the window is minimised the device cannot be reset yet.
  window.minimised_ = true;
  EXPECT_EQ(dev->testCooperativeLevel(), Result::DeviceLost);
  gfx::PresentParameters pp = dev->presentParameters();
  EXPECT_EQ(dev->reset(pp), Result::DeviceLost);
  window.minimised_ = false;

  // The reset may change size. The fixture's width and height are updated to 4x2 to match, for its
  // helpers.
  pp.backBufferWidth = 4;
  pp.backBufferHeight = 2;
  ASSERT_EQ(dev->reset(pp), Result::Ok);
  EXPECT_EQ(dev->testCooperativeLevel(), Result::Ok);
  // Reset returns render states to their defaults, as the cull value shows, so the vertex format
  // is set again before drawing.
  EXPECT_EQ(dev->renderState(gfx::RenderState::CullMode), gfx::cull::CounterClockwise);  // defaults
  width = 4;
  height = 2;
  dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
  ASSERT_EQ(dev->beginScene(), Result::Ok);
  clear(0xFF000000);
  // The quad from -0.5 to 1.5 covers pixel centres 0 and 1 on each axis, so (2,0) keeps the black
  // clear.
  quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFF00FF00);
  dev->endScene();
  ASSERT_EQ(dev->present(), Result::Ok);
  ASSERT_EQ(window.frameW, 4);
  ASSERT_EQ(window.frameH, 2);
  EXPECT_EQ(window.at(0, 0), 0xFF00FF00u);
  EXPECT_EQ(window.at(1, 1), 0xFF00FF00u);
  EXPECT_EQ(window.at(2, 0), 0xFF000000u);
}

// A minimised desktop window loses the device at present.
TEST_F(DeviceTest, MinimisedWindowLosesDeviceAtPresent) {
  dev->endScene();
  window.minimised_ = true;
  EXPECT_EQ(dev->present(), Result::DeviceLost);
  // While the window stays minimised the level reads DeviceLost. After it is restored the device
  // still needs a reset: the level reads DeviceNotReset and present keeps failing.
  EXPECT_EQ(dev->testCooperativeLevel(), Result::DeviceLost);
  window.minimised_ = false;
  EXPECT_EQ(dev->testCooperativeLevel(), Result::DeviceNotReset);
  EXPECT_EQ(dev->present(), Result::DeviceLost);
}

// A desktop renderer reset loses the device once; a reset then brings it back.
TEST_F(DeviceTest, RendererResetLosesDeviceUntilReset) {
  dev->endScene();
  // Setting the renderer reset flag makes the next present report the loss.
  window.renderReset_ = true;
  EXPECT_EQ(dev->present(), Result::DeviceLost);
  EXPECT_EQ(dev->testCooperativeLevel(), Result::DeviceNotReset);
  gfx::PresentParameters pp = dev->presentParameters();
  ASSERT_EQ(dev->reset(pp), Result::Ok);
  EXPECT_EQ(dev->testCooperativeLevel(), Result::Ok);
  const int before = window.frames;
  EXPECT_EQ(dev->present(), Result::Ok);
  // Each successful present adds exactly one frame to the window.
  EXPECT_EQ(window.frames, before + 1);

  // A renderer reset while the device is already lost is covered by the one reset.
  dev->simulateLoss();
  // A renderer reset on top of a simulated loss still needs only one reset before present
  // succeeds.
  window.renderReset_ = true;
  EXPECT_EQ(dev->present(), Result::DeviceLost);
  ASSERT_EQ(dev->reset(pp), Result::Ok);
  EXPECT_EQ(dev->present(), Result::Ok);
}

TEST_F(DeviceTest, PresentsSourceRectangleOnly) {
  clear(0xFF000000);
  const gfx::Rect r{0, 0, 2, 2};
  ASSERT_EQ(dev->clear(1, &r, gfx::clearflag::Target, 0xFFFFFFFF, 1, 0), Result::Ok);
  dev->endScene();
  // Source rect (1,1) to (5,4) gives a 4x3 frame. Window (0,0) is back-buffer pixel (1,1), inside
  // the white 2x2 clear, and window (1,0) is (2,1), outside it.
  const gfx::Rect src{1, 1, 5, 4};
  ASSERT_EQ(dev->present(&src), Result::Ok);
  EXPECT_EQ(window.frameW, 4);
  EXPECT_EQ(window.frameH, 3);
  EXPECT_EQ(window.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(window.at(1, 0), 0xFF000000u);
  // Right edge 9 exceeds the back buffer's width of 8.
  const gfx::Rect bad{0, 0, 9, 1};
  EXPECT_EQ(dev->present(&bad), Result::InvalidCall);
}

}  // namespace
