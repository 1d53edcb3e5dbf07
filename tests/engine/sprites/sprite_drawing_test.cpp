/*
 * Checks what the sprites module actually puts on screen. A real software device renders each
 * frame, and the tests check the result against an independent rasteriser of the sprite quads.
 * They also cover device resets, paste and immediate draws, and the backdrop modes. The fixture
 * creates a 64 x 48 device with a lockable back buffer and gives it to the engine through a
 * global. It then constructs the module and hands it the core data. Images are textures the
 * fixture fills itself and registers in the fake image table. RenderFrame runs one frame in the
 * pipeline's order, and Frame reads the back buffer back as 24-bit colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"
#include "fake_images.h"
#include "platform/gfx/device.h"

namespace {

// Back buffer size; ReferenceFrame and Frame both index pixels as y * kW + x.
constexpr int kW = 64, kH = 48;
// The colour the tests expect behind every sprite. It is always compared masked to its low 24
// bits, because Frame drops the top byte.
constexpr std::uint32_t kBackdrop = 0xFF000080u;

// The display-device callback is a lambda without captures, so it can only reach the fixture's
// device through this global.
gfx::Device* g_device = nullptr;

class SpriteDrawing : public ::testing::Test {
 protected:
  // The device must exist before the module is constructed, because the module reaches it through
  // GetDisplayDevice. PassCoreData follows Constructor.
  SpriteDrawing() {
    system_ = gfx::GraphicsSystem::create(gfx::makeFixedDisplayModeSource());
    pp_.backBufferWidth = kW;
    pp_.backBufferHeight = kH;
    pp_.backBufferFormat = gfx::Format::X8R8G8B8;
    pp_.flags = gfx::presentflag::LockableBackBuffer;
    EXPECT_EQ(system_->createDevice(0, nullptr, gfx::create::SoftwareVertexProcessing, pp_,
                                    &device_),
              gfx::Result::Ok);
    g_device = device_;
    engine.table.display.GetDisplayDevice = [] { return g_device; };
    engine.table.modules[kModuleSprites].Constructor(nullptr);
    engine.table.modules[kModuleSprites].PassCoreData(&engine.core);
  }
  // RefreshD3D(0) runs first, while the textures and device are still alive. Then those are
  // released, and the global is cleared so no later fixture sees a freed device.
  ~SpriteDrawing() override {
    engine.table.modules[kModuleSprites].RefreshD3D(0);
    for (gfx::Texture* t : textures_) t->release();
    device_->release();
    system_->release();
    g_device = nullptr;
  }

  // Image `id` of w x h, texel (x, y) = texel(x, y).
  template <typename F>
  void AddImage(int id, int w, int h, F texel) {
    // Textures are A8R8G8B8 so each texel carries its own alpha for blending. On failure ASSERT
    // leaves this function early, and the image is not registered.
    gfx::Texture* t = nullptr;
    ASSERT_EQ(device_->createTexture(w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t),
              gfx::Result::Ok);
    gfx::LockedRect lr;
    ASSERT_EQ(t->lockRect(0, lr, nullptr), gfx::Result::Ok);
    for (int y = 0; y < h; ++y) {
      // Rows are addressed through the pitch, which can be wider than w * 4 bytes.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch);
      for (int x = 0; x < w; ++x) row[x] = texel(x, y);
    }
    t->unlockRect(0);
    // The fixture keeps each texture so it can release it at teardown, even after Fake().images
    // drops or replaces the entry.
    textures_.push_back(t);
    // Limits of 1.0 mean the whole texture is the image.
    Fake().images[id] = FakeImage{w, h, 1.0f, 1.0f, t};
  }

  // Each call locks the back buffer read-only and drops the top byte, because X8R8G8B8 leaves it
  // unspecified. It releases the surface reference that backBuffer handed out.
  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> out(kW * kH);
    gfx::Surface* bb = nullptr;
    EXPECT_EQ(device_->backBuffer(0, &bb), gfx::Result::Ok);
    gfx::LockedRect lr;
    EXPECT_EQ(bb->lockRect(lr, nullptr, gfx::lockflag::ReadOnly), gfx::Result::Ok);
    for (int y = 0; y < kH; ++y) {
      auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lr.bits) + y * lr.pitch);
      for (int x = 0; x < kW; ++x) out[y * kW + x] = row[x] & 0xFFFFFFu;
    }
    bb->unlockRect();
    bb->release();
    return out;
  }

  // One frame as the pipeline runs it: new scene, backdrop, sprites.
  void RenderFrame() {
    // RestoreBackdrop comes before SaveBackdrop. The buffer is first brought to its backdrop
    // state, and that state is saved before Update draws the sprites over it.
    ASSERT_EQ(device_->beginScene(), gfx::Result::Ok);
    engine.table.sprites.RestoreBackdrop();
    engine.table.sprites.SaveBackdrop();
    engine.table.modules[kModuleSprites].Update();
    device_->endScene();
  }

  SpriteEngine engine;
  gfx::GraphicsSystem* system_ = nullptr;
  gfx::Device* device_ = nullptr;
  gfx::PresentParameters pp_;
  std::vector<gfx::Texture*> textures_;
};

// Example: Channel(0xFF123456u, 16) is 0x12.
std::uint32_t Channel(std::uint32_t c, int shift) { return (c >> shift) & 255u; }

// What the quads say the frame must look like: each pixel centre mapped back into each quad
// in drawing order, point-sampled, modulated by the diffuse colour and blended.
std::vector<std::uint32_t> ReferenceFrame(const std::vector<int>& order) {
  // Pixels no quad covers keep the backdrop.
  std::vector<std::uint32_t> out(kW * kH, kBackdrop & 0xFFFFFFu);
  for (int id : order) {
    // Every id in the order must name an existing sprite; the result is dereferenced unchecked.
    const SpriteRecord& r = *FindSprite(id);
    // A sprite whose image is gone is drawn with its diffuse colour alone.
    const FakeImage* image = Fake().images.count(r.image) ? &Fake().images[r.image] : nullptr;
    std::vector<std::uint32_t> texels;
    if (image) {
      texels.resize(image->width * image->height);
      gfx::LockedRect lr;
      image->texture->lockRect(0, lr, nullptr, gfx::lockflag::ReadOnly);
      for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x)
          texels[y * image->width + x] = reinterpret_cast<const std::uint32_t*>(
              static_cast<const std::uint8_t*>(lr.bits) + y * lr.pitch)[x];
      image->texture->unlockRect(0);
    }
    const SpriteVertex* q = r.quad;
    const double ax = q[1].x - q[0].x, ay = q[1].y - q[0].y;
    const double bx = q[2].x - q[0].x, by = q[2].y - q[0].y;
    const double det = ax * by - ay * bx;
    for (int py = 0; py < kH; ++py) {
      for (int px = 0; px < kW; ++px) {
        // Pixel centres sit at integer coordinates, while the module's corners carry a half-pixel
        // shift.
        const double dx = px - q[0].x, dy = py - q[0].y;
        const double a = (dx * by - dy * bx) / det, b = (ax * dy - ay * dx) / det;
        // The ranges are half-open. A sprite at x 10 with left edge 9.5 and width 8 covers px 10
        // to 17: px 17 gives a = 0.9375, and px 18 gives 1.0625, which is skipped.
        if (a < 0 || a >= 1 || b < 0 || b >= 1) continue;
        std::uint32_t src = q[0].diffuse;
        if (image) {
          const double u = q[0].u + a * (q[1].u - q[0].u) + b * (q[2].u - q[0].u);
          const double v = q[0].v + a * (q[1].v - q[0].v) + b * (q[2].v - q[0].v);
          // Point sampling: the interpolated u, v is scaled to texels and floored.
          const int tx = static_cast<int>(std::floor(u * image->width));
          const int ty = static_cast<int>(std::floor(v * image->height));
          const std::uint32_t t = texels[ty * image->width + tx];
          src = 0;
          // All four channels, alpha included, are modulated with rounding. Example: 200 * 128
          // gives (25600 + 127) / 255 = 100.
          for (int s = 0; s < 32; s += 8)
            src |= ((Channel(t, s) * Channel(q[0].diffuse, s) + 127) / 255) << s;
        }
        std::uint32_t& dst = out[py * kW + px];
        // Transparent sprites blend using the modulated alpha. Opaque ones copy the colour and
        // ignore alpha, so a keyed all-zero texel comes out black.
        if (r.transparent) {
          const std::uint32_t alpha = src >> 24;
          std::uint32_t mixed = 0;
          for (int s = 0; s < 24; s += 8)
            mixed |= ((Channel(src, s) * alpha + Channel(dst, s) * (255 - alpha) + 127) / 255) << s;
          dst = mixed;
        } else {
          dst = src & 0xFFFFFFu;
        }
      }
    }
  }
  return out;
}

// Each channel may differ by one step to absorb rounding between device and reference. A pixel
// counts once, at its first bad channel, and only the first five are reported.
int Mismatches(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want) {
  int bad = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    for (int s = 0; s < 24; s += 8) {
      const int d = static_cast<int>(Channel(got[i], s)) - static_cast<int>(Channel(want[i], s));
      if (d > 1 || d < -1) {
        if (bad < 5)
          ADD_FAILURE() << "pixel " << i % kW << "," << i / kW << " got " << std::hex << got[i]
                        << " want " << want[i];
        ++bad;
        break;
      }
    }
  }
  return bad;
}

// The texel colour encodes the position: red is x * 30, green is y * 30, blue is 200, and row 7
// has half alpha. Example: Pattern(1, 1) is 0xFF1E1EC8.
std::uint32_t Pattern(int x, int y) {
  if (x == 0 && y == 0) return 0x00000000u;  // colour-keyed
  const std::uint32_t alpha = y == 7 ? 128u : 255u;
  return alpha << 24 | static_cast<std::uint32_t>(x * 30) << 16 |
         static_cast<std::uint32_t>(y * 30) << 8 | 200u;
}

// The sprites cover hidden, mirrored, negative-priority, untextured, scaled, turned, tinted and
// translucent cases. The expected order leaves out hidden sprite 4 and sprite 6, whose priority is
// -1. It puts sprite 3 last, after the priority-0 sprites in creation order.
TEST_F(SpriteDrawing, FrameMatchesTheQuads) {
  AddImage(1, 8, 8, Pattern);
  AddImage(2, 4, 4, [](int x, int y) {
    return (x + y) % 2 ? 0xFFFFFFFFu : 0xC0FF0000u | static_cast<std::uint32_t>(x * 60);
  });
  AddImage(3, 6, 6, [](int, int) { return 0xFF123456u; });

  SetSprite(5, 10, 8, 1);
  SetSpriteDrawMode(5, 2, 0);  // opaque: the keyed texel shows black
  SetSprite(4, 40, 5, 1);
  HideSprite(4);
  SetSprite(9, 14, 12, 1);
  MirrorSprite(9);
  SetSprite(6, 50, 30, 1);
  SetSpritePriority(6, -1);
  SetSprite(7, 50, 5, 3);
  SetSpriteDiffuse(7, 0, 255, 0);
  SetSprite(3, 24, 20, 2);
  OffsetSprite(3, 2, 2);
  ScaleSprite(3, 300);
  RotateSprite(3, 90);
  SetSpriteDiffuse(3, 255, 128, 64);
  SetSpriteAlpha(3, 200);
  SetSpritePriority(3, 1);
  ASSERT_EQ(engine.TakeError(), 0);
  Fake().images.erase(3);  // sprite 7 is now drawn without texture

  RenderFrame();
  EXPECT_EQ(Mismatches(Frame(), ReferenceFrame({5, 9, 7, 3})), 0);
  EXPECT_EQ(Frame()[8 * kW + 10], 0u);  // the keyed texel of the opaque sprite
  // The test expects these render states on the device once the sprites are drawn.
  EXPECT_EQ(device_->renderState(gfx::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(device_->renderState(gfx::RenderState::ZEnable), 1u);

  // Priorities decide the order, then creation: lifting sprite 5 above the others.
  SetSpritePriority(5, 2);
  RenderFrame();
  // With priority 2, sprite 5 now comes after sprite 3.
  EXPECT_EQ(Mismatches(Frame(), ReferenceFrame({9, 7, 3, 5})), 0);

  // A device reset keeps the picture: same sprites, same frame.
  const std::vector<std::uint32_t> before = Frame();
  const ModuleSlots& m = engine.table.modules[kModuleSprites];
  // The module is told about the reset before and after it, in that order. The frame must then
  // match bit for bit.
  m.RefreshD3D(0);
  ASSERT_EQ(device_->reset(pp_), gfx::Result::Ok);
  m.RefreshD3D(1);
  RenderFrame();
  EXPECT_EQ(Frame(), before);
}

// Everything a sprite holds must survive a device reset. Image 1 gets a new texture during the
// reset, and the sprite has to pick up that texture while keeping its quad, angle, position,
// priority, frame and the backdrop settings.
TEST_F(SpriteDrawing, DeviceRefreshKeepsSprites) {
  AddImage(1, 8, 8, Pattern);
  AddImage(9, 8, 8, Pattern);
  // The strip file reuses image 9's texture but reports 96 x 32, so it splits into three 32-wide
  // frames.
  Fake().files["enemy.bmp"] = FakeImage{96, 32, 1, 1, Fake().images[9].texture};
  CreateAnimatedSprite(2, "enemy.bmp", 3, 1, 2);
  SetSprite(2, 70, 80, 2);
  SetSpriteFrame(2, 3);
  SetSprite(1, 10, 20, 1);
  RotateSprite(1, 123.5f);
  MoveSprite(1, 17);
  SetSpritePriority(1, 4);
  engine.core.spriteBackdropColour = 0xFF102030u;
  ASSERT_EQ(engine.TakeError(), 0);
  // Copies taken before the reset; pointers into the table are not kept across it.
  const SpriteRecord one = *FindSprite(1), two = *FindSprite(2);

  const ModuleSlots& m = engine.table.modules[kModuleSprites];
  m.RefreshD3D(0);
  ASSERT_EQ(device_->reset(pp_), gfx::Result::Ok);
  // The image comes back with a texture of its own.
  AddImage(1, 8, 8, Pattern);
  m.RefreshD3D(1);

  ASSERT_EQ(TheSpriteState().table.Size(), 2u);
  const SpriteRecord& a = *FindSprite(1);
  EXPECT_EQ(std::memcmp(a.quad, one.quad, sizeof(a.quad)), 0);
  EXPECT_EQ(a.angle, 123.5f);
  EXPECT_EQ(a.x, one.x);
  EXPECT_EQ(a.y, one.y);
  EXPECT_EQ(a.device, device_);
  EXPECT_EQ(a.texture, Fake().images[1].texture);
  // The old texture stays in textures_ and is released at teardown.
  EXPECT_NE(a.texture, one.texture);
  EXPECT_EQ(TheSpriteState().maxPriority, 4);
  EXPECT_EQ(SpriteFrame(2), 3);
  EXPECT_EQ(std::memcmp(FindSprite(2)->quad, two.quad, sizeof(two.quad)), 0);
  EXPECT_EQ(TheSpriteState().backdropMode, 2);
  EXPECT_EQ(engine.core.spriteBackdropColour, 0xFF102030u);
}

// A hidden sprite leaves the frame as plain backdrop. Paste, the immediate image draw and the
// immediate texture draw must each place texels without changing the sprite.
TEST_F(SpriteDrawing, HiddenSpritesPasteAndImmediateImages) {
  AddImage(1, 8, 8, Pattern);
  SetSprite(1, 20, 20, 1);
  HideSprite(1);
  RenderFrame();
  const std::vector<std::uint32_t> empty = Frame();
  EXPECT_EQ(empty, std::vector<std::uint32_t>(kW * kH, kBackdrop & 0xFFFFFFu));

  ASSERT_EQ(device_->beginScene(), gfx::Result::Ok);
  PasteSprite(1, 2, 3);
  engine.table.sprites.DrawImageNow(1, 40, 30, 0);
  // A texture drawn upside down (negative v limit) into an 8 x 8 rectangle.
  sprites::DrawTextureNow(Fake().images[1].texture, 1.0f, -1.0f, 50, 0, 58, 8);
  device_->endScene();
  const std::vector<std::uint32_t> f = Frame();
  // With no hot spot, texel (0, 0) lands at (2, 3), so pixel (3, 4) shows texel (1, 1).
  EXPECT_EQ(f[4 * kW + 3], Pattern(1, 1) & 0xFFFFFFu);   // pasted at (2, 3)
  // The last argument 0 draws the image opaque.
  EXPECT_EQ(f[30 * kW + 40], 0u);                         // opaque paste: keyed texel black
  EXPECT_EQ(f[31 * kW + 42], Pattern(2, 1) & 0xFFFFFFu);
  EXPECT_EQ(f[20 * kW + 20], kBackdrop & 0xFFFFFFu);      // the sprite did not move
  // With the v limit negated, row 0 of the rectangle shows texel row 7, and row 7 shows texel row
  // 0. The expected colours are the texels' own, even for the half-alpha row.
  EXPECT_EQ(f[0 * kW + 51], Pattern(1, 7) & 0xFFFFFFu);
  EXPECT_EQ(f[7 * kW + 53], Pattern(3, 0) & 0xFFFFFFu);
  EXPECT_EQ(SpriteVisible(1), 0);
  EXPECT_EQ(FindSprite(1)->quad[0].x, 19.5f);
  PasteSprite(2, 0, 0);
  // Pasting a sprite that does not exist records the missing-sprite error.
  EXPECT_EQ(engine.TakeError(), err::kSpriteMissing);
}

// In mode 1 the picture under the sprites is saved and can be put back without them. Mode 0 leaves
// the buffer alone. Mode 2 fills with the backdrop colour, but only while a sprite exists.
TEST_F(SpriteDrawing, BackdropModes) {
  AddImage(1, 2, 2, [](int, int) { return 0xFFFFFFFFu; });
  SetSprite(1, 5, 5, 1);
  SetSpriteDrawMode(1, 1, 1);  // save and restore
  ASSERT_EQ(device_->beginScene(), gfx::Result::Ok);
  device_->clear(0, nullptr, gfx::clearflag::Target, 0xFF336699u, 1.0f, 0);
  engine.table.sprites.SaveBackdrop();
  engine.table.modules[kModuleSprites].Update();
  device_->endScene();
  EXPECT_EQ(Frame()[5 * kW + 5], 0xFFFFFFu);
  ASSERT_EQ(device_->beginScene(), gfx::Result::Ok);
  engine.table.sprites.RestoreBackdrop();  // the picture before the sprites, without them
  device_->endScene();
  EXPECT_EQ(Frame(), std::vector<std::uint32_t>(kW * kH, 0x336699u));

  // Mode 0 leaves the back buffer alone; mode 2 with no sprites clears nothing.
  SetSpriteDrawMode(1, 0, 1);
  RenderFrame();
  EXPECT_EQ(Frame()[0], 0x336699u);
  DeleteSprite(1);
  // Set directly, because creating a sprite would switch the mode itself.
  TheSpriteState().backdropMode = 2;
  RenderFrame();
  EXPECT_EQ(Frame()[0], 0x336699u);
  engine.core.spriteBackdropColour = 0xFF00FF00u;
  SetSprite(1, 5, 5, 1);
  RenderFrame();
  EXPECT_EQ(Frame()[0], 0x00FF00u);
}

TEST_F(SpriteDrawing, ManySpritesAllDrawnInTheFirstFrame) {
  AddImage(1, 1, 1, [](int, int) { return 0xFFFFFFFFu; });
  // Sprites go at x = i % 64, y = (i / 64) * 2, which gives 150 distinct pixels on rows 0, 2 and
  // 4. Exactly 150 white pixels shows that every one was drawn in the first frame.
  for (int i = 0; i < 150; ++i) SetSprite(i + 1, i % kW, i / kW * 2, 1);
  RenderFrame();
  const std::vector<std::uint32_t> f = Frame();
  int white = 0;
  for (std::uint32_t p : f) white += p == 0xFFFFFFu;
  EXPECT_EQ(white, 150);
}

}  // namespace
