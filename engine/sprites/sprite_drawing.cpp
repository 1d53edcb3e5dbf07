// Sprites drawn as pre-transformed textured quads straight from their records: the states are
// recorded once per device and re-applied for each list; the visible sprites go to the device as
// one quad list per blending mode, in runs that share a texture.
#include "engine/sprites/sprite_drawing.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/core_data.h"
#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

// A single shared instance. The two surfaces and the state block are device objects that
// ReleaseSpriteDeviceObjects drops. states belongs to statesDevice only, and the vectors keep
// their capacity from frame to frame.
struct DrawState {
  gfx::Surface* backBuffer = nullptr;
  gfx::Surface* savedBackdrop = nullptr;
  gfx::StateBlock* states = nullptr;
  gfx::Device* statesDevice = nullptr;
  std::vector<const SpriteRecord*> list;
  std::vector<int> order;
  std::vector<gfx::Device::QuadRun> runs;
  std::vector<gfx::VertexXyzRhwDiffuseTex1> quads;
};

// Record quads are copied byte for byte into the vertex array, so both vertex types must have the
// same size.
static_assert(sizeof(SpriteVertex) == sizeof(gfx::VertexXyzRhwDiffuseTex1));

DrawState& Draw() {
  static DrawState d;
  return d;
}

// The fixed states of sprite drawing, recorded into a block on first use of a device.
bool EnsureStates(gfx::Device* dev) {
  using gfx::RenderState;
  DrawState& d = Draw();
  // Reuses the block while the device stays the same. A different device drops the old block and
  // records a new one.
  if (d.states && d.statesDevice == dev) return true;
  gfx::dropRef(d.states);
  d.statesDevice = nullptr;
  // The calls between begin and end are recorded into the block, which DrawList replays with
  // apply().
  if (dev->beginStateBlock() != gfx::Result::Ok) return false;
  dev->setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
  dev->setRenderState(RenderState::AlphaTestEnable, 0);
  dev->setRenderState(RenderState::FillMode, gfx::fill::Solid);
  dev->setRenderState(RenderState::DitherEnable, 0);
  dev->setRenderState(RenderState::Lighting, 0);
  dev->setRenderState(RenderState::CullMode, gfx::cull::None);
  dev->setRenderState(RenderState::FogEnable, 0);
  dev->setRenderState(RenderState::ZWriteEnable, 0);
  dev->setRenderState(RenderState::ZEnable, 0);
  dev->setRenderState(RenderState::ColorVertex, 1);
  dev->setRenderState(RenderState::DiffuseMaterialSource, gfx::materialsource::Colour1);
  dev->setRenderState(RenderState::SpecularMaterialSource, gfx::materialsource::Material);
  dev->setRenderState(RenderState::AmbientMaterialSource, gfx::materialsource::Material);
  dev->setRenderState(RenderState::EmissiveMaterialSource, gfx::materialsource::Material);
  dev->setRenderState(RenderState::SpecularEnable, 0);
  dev->setRenderState(RenderState::MultisampleAntialias, 0);
  // Blending is on by default, computing source × alpha + destination × (1 − alpha).
  dev->setRenderState(RenderState::AlphaBlendEnable, 1);
  dev->setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
  dev->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
  dev->setSamplerState(0, gfx::SamplerState::MipFilter, gfx::filter::None);
  // Texture colour and alpha are each multiplied by the vertex diffuse, which is how
  // SetSpriteAlpha and SetSpriteDiffuse tint a sprite.
  dev->setTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::op::Modulate);
  dev->setTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::arg::Texture);
  dev->setTextureStageState(0, gfx::TextureStageState::ColorArg2, gfx::arg::Diffuse);
  dev->setTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::op::Modulate);
  dev->setTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::arg::Texture);
  dev->setTextureStageState(0, gfx::TextureStageState::AlphaArg2, gfx::arg::Diffuse);
  if (dev->endStateBlock(&d.states) != gfx::Result::Ok) {
    d.states = nullptr;
    return false;
  }
  d.statesDevice = dev;
  return true;
}

// The device comes from the first record, or else from the module. An empty list draws nothing but
// still turns z testing back on.
void DrawList(const std::vector<const SpriteRecord*>& list) {
  using gfx::RenderState;
  gfx::Device* dev = list.empty() ? nullptr : list.front()->device;
  if (!dev) dev = TheSpriteState().device;
  if (!dev) return;
  if (!list.empty() && EnsureStates(dev)) {
    Draw().states->apply();
    // Filters are set for each list, outside the recorded block, so a SetSpriteFilter change shows
    // at the next draw.
    const std::uint32_t f = TheSpriteState().filter == 0 ? gfx::filter::Point : gfx::filter::Linear;
    dev->setSamplerState(0, gfx::SamplerState::MagFilter, f);
    dev->setSamplerState(0, gfx::SamplerState::MinFilter, f);
    DrawState& d = Draw();
    // quads only grows: the first `used` vertices are this list's, the rest left from before
    // (not cleared again each frame).
    std::size_t used = 0;
    d.runs.clear();
    auto flush = [&] {
      if (!d.runs.empty())
        dev->drawQuadList(d.runs.data(), static_cast<int>(d.runs.size()), d.quads.data());
      d.runs.clear();
      used = 0;
    };
    // Starts at 1 to match the block's AlphaBlendEnable. The first opaque sprite flushes an empty
    // run list and switches blending off.
    std::uint8_t blending = 1;
    // A record with image 0 and no texture keeps whatever was bound last, starting with the
    // device's current texture.
    gfx::Texture* bound = dev->texture(0);
    for (const SpriteRecord* r : list) {
      if (!r->visible) continue;
      if (r->transparent != blending) {
        flush();
        blending = r->transparent;
        dev->setRenderState(RenderState::AlphaBlendEnable, blending ? 1 : 0);
      }
      if (r->image != 0) {
        // The image's texture of now: a deleted image draws the bare diffuse colour.
        bound = SpriteImageTexture(r->image);
      } else if (r->texture) {
        bound = r->texture;
      }
      // Consecutive sprites on one texture share a run: textures A, A, B, A make runs of 2, 1 and
      // 1 quads.
      if (d.runs.empty() || d.runs.back().texture != bound) d.runs.push_back({bound, 0});
      ++d.runs.back().quads;
      // Grows to at least used + 4 vertices, by doubling: 8 held and 12 needed gives 16.
      if (d.quads.size() < used + 4) d.quads.resize(std::max<std::size_t>(used + 4, 2 * d.quads.size()));
      std::memcpy(&d.quads[used], r->quad, sizeof r->quad);
      used += 4;
    }
    flush();
    // Leaves blending off, and below turns z testing on, whatever was drawn.
    dev->setRenderState(RenderState::AlphaBlendEnable, 0);
  }
  dev->setRenderState(RenderState::ZEnable, 1);
}

// Draws one record through the shared list vector, which it clears afterwards.
void DrawOne(const SpriteRecord& r) {
  std::vector<const SpriteRecord*>& list = Draw().list;
  list.assign(1, &r);
  DrawList(list);
  list.clear();
}

}  // namespace

void DrawAllSprites() {
  const SpriteModule& m = TheSpriteState();
  DrawState& d = Draw();
  // Reserves room for 100 sprite pointers once.
  if (d.list.capacity() < 100) d.list.reserve(100);
  // A stable sort gives the same order as walking the table once per priority, without a
  // walk per priority value up to maxPriority.
  d.order.clear();
  bool sorted = true;
  // Negative priorities are left out of drawing. Any drop in priority marks the order unsorted.
  // Priorities 0, 2, 1 at indexes 0, 1, 2 sort to index order 0, 2, 1, while a table already in
  // ascending order is not sorted at all.
  for (int i = 0, n = static_cast<int>(m.table.Size()); i < n; ++i) {
    const std::int32_t p = m.table.At(i).priority;
    if (p < 0) continue;
    if (!d.order.empty() && p < m.table.At(d.order.back()).priority) sorted = false;
    d.order.push_back(i);
  }
  if (!sorted) {
    std::stable_sort(d.order.begin(), d.order.end(), [&m](int a, int b) {
      return m.table.At(a).priority < m.table.At(b).priority;
    });
  }
  d.list.clear();
  for (int i : d.order) d.list.push_back(&m.table.At(i));
  DrawList(d.list);
  d.list.clear();
}

// On first use, fetches the back buffer and makes a system-memory surface of its size and format.
// The copy itself happens only in backdrop mode 1.
void SaveBackdrop() {
  const SpriteModule& m = TheSpriteState();
  DrawState& d = Draw();
  gfx::Device* dev = m.device;
  if (!dev) return;
  if (!d.savedBackdrop) {
    if (!d.backBuffer && dev->backBuffer(0, &d.backBuffer) != gfx::Result::Ok) {
      d.backBuffer = nullptr;
      return;
    }
    const gfx::SurfaceDesc desc = d.backBuffer->desc();
    if (dev->createOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                         gfx::Pool::SystemMem,
                                         &d.savedBackdrop) != gfx::Result::Ok)
      d.savedBackdrop = nullptr;
  }
  if (m.backdropMode == 1 && d.backBuffer && d.savedBackdrop)
    dev->getRenderTargetData(d.backBuffer, d.savedBackdrop);
}

void RestoreBackdrop() {
  const SpriteModule& m = TheSpriteState();
  DrawState& d = Draw();
  gfx::Device* dev = m.device;
  if (!dev) return;
  // Mode 1 copies the saved backdrop back. Mode 2 clears to the core's backdrop colour while any
  // sprite exists. Mode 0 leaves the target as it is.
  if (m.backdropMode == 1) {
    if (d.backBuffer && d.savedBackdrop)
      dev->updateSurface(d.savedBackdrop, nullptr, d.backBuffer, nullptr);
  } else if (m.backdropMode == 2) {
    if (!m.table.Empty() && m.core)
      dev->clear(0, nullptr, gfx::clearflag::Target, m.core->spriteBackdropColour, 1.0f, 0);
  }
}

// Draws a visible copy with its quad placed at x, y; the stored sprite keeps its own place and
// visibility, and its quad is recomputed afterwards.
void PasteSprite(int spriteId, int x, int y) {
  TA_COMMAND(spriteId, x, y);
  if (spriteId < 1 || spriteId > kMaxId) return ReportError(err::kSpriteIdRange);
  SpriteRecord* r = FindSprite(spriteId);
  if (!r) return ReportError(err::kSpriteMissing);
  SpriteRecord copy = *r;
  copy.visible = 1;
  ComputeQuadAt(copy, static_cast<float>(x), static_cast<float>(y));
  DrawOne(copy);
  ComputeQuad(*r);
}

// Draws an image at its own size at once, outside the sprite table. Corners go top-left,
// top-right, bottom-left, bottom-right, each shifted half a pixel: x 10 with width 32 gives edges
// 9.5 and 41.5. Only transparent 1 turns blending on.
void DrawImageImmediately(std::int32_t image, std::int32_t x, std::int32_t y, float uLimit,
                          float vLimit, std::int32_t transparent) {
  SpriteRecord r;
  r.device = TheSpriteState().device;
  r.image = image;
  r.texture = SpriteImageTexture(image);
  r.width = SpriteImageWidth(image);
  r.height = SpriteImageHeight(image);
  r.uLimit = uLimit;
  r.vLimit = vLimit;
  r.transparent = transparent == 1 ? 1 : 0;
  const float left = static_cast<float>(x - 0.5), top = static_cast<float>(y - 0.5);
  const float right = static_cast<float>(static_cast<double>(x) + r.width - 0.5);
  const float bottom = static_cast<float>(static_cast<double>(y) + r.height - 0.5);
  r.quad[0].x = left, r.quad[0].y = top;
  r.quad[1].x = right, r.quad[1].y = top;
  r.quad[2].x = left, r.quad[2].y = bottom;
  r.quad[3].x = right, r.quad[3].y = bottom;
  ComputeTextureCoords(r);
  DrawOne(r);
}

// right and bottom are edge coordinates, not sizes. Image 0 makes DrawList use the given texture,
// and the white diffuse leaves its colours unchanged.
void DrawTextureImmediately(gfx::Texture* texture, float uLimit, float vLimit, std::int32_t left,
                            std::int32_t top, std::int32_t right, std::int32_t bottom) {
  SpriteRecord r;
  r.device = TheSpriteState().device;
  r.image = 0;
  r.texture = texture;
  r.transparent = 0;
  const float l = static_cast<float>(left - 0.5), t = static_cast<float>(top - 0.5);
  const float rt = static_cast<float>(right - 0.5), b = static_cast<float>(bottom - 0.5);
  // A negative v limit marks an upside-down source.
  const float vTop = vLimit < 0.0f ? 1.0f : 0.0f, vBottom = vLimit < 0.0f ? 0.0f : vLimit;
  r.quad[0] = {l, t, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, vTop};
  r.quad[1] = {rt, t, 0.5f, 1.0f, 0xFFFFFFFFu, uLimit, vTop};
  r.quad[2] = {l, b, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, vBottom};
  r.quad[3] = {rt, b, 0.5f, 1.0f, 0xFFFFFFFFu, uLimit, vBottom};
  DrawOne(r);
}

// Clearing statesDevice makes the next EnsureStates record a fresh block.
void ReleaseSpriteDeviceObjects() {
  DrawState& d = Draw();
  gfx::dropRef(d.backBuffer);
  gfx::dropRef(d.savedBackdrop);
  gfx::dropRef(d.states);
  d.statesDevice = nullptr;
}

// Only the state block is recorded again here.
void RebuildSpriteDeviceObjects() {
  if (gfx::Device* dev = TheSpriteState().device) EnsureStates(dev);
}
