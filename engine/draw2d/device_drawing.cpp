// The commands that draw through the graphics device: clears, boxes, lines, gradient boxes and
// area copies. They draw into the scene the frame pipeline keeps open.
#include <algorithm>
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/draw2d/draw2d_state.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

// White when there is no core data.
std::uint32_t Ink(const Draw2dState& s) { return s.coreData ? s.coreData->inkColour : 0xFFFFFFFFu; }

// Clears colour only, leaving depth untouched. A null rect clears the whole area; otherwise the
// one rectangle is cleared.
void Clear(const Draw2dState& s, const gfx::Rect* rect, std::uint32_t colour) {
  if (!s.device) return;
  s.device->clear(rect ? 1 : 0, rect, gfx::clearflag::Target, colour, 1.0f, 0);
}

}  // namespace

// Also moves the text cursor back to 0,0.
void ClearScreen(std::uint32_t colour) {
  Draw2dState& s = Draw2dLibraryState();
  if (s.coreData) s.coreData->printX = s.coreData->printY = 0;
  Clear(s, nullptr, colour);
}

// Fills the box by clearing that rectangle in the ink colour, with right and bottom as the
// rectangle's edges.
void DrawBox(int left, int top, int right, int bottom) {
  const Draw2dState& s = Draw2dLibraryState();
  const gfx::Rect r{left, top, right, bottom};
  Clear(s, &r, Ink(s));
}

// Reuses the shared line buffer, overwriting its first two vertices on each call. The vertices are
// pre-transformed (rhw 1), so x and y are screen pixels. The texture, fog, blend and depth states
// changed here stay changed for later drawing.
void DrawLine(int x1, int y1, int x2, int y2) {
  Draw2dState& s = Draw2dLibraryState();
  if (!s.device || !s.lineBuffer) return;
  void* data = nullptr;
  if (s.lineBuffer->lock(0, 0, &data) != gfx::Result::Ok) return;
  const std::uint32_t ink = Ink(s);
  const gfx::VertexXyzRhwDiffuse v[2] = {
      {static_cast<float>(x1), static_cast<float>(y1), 0.0f, 1.0f, ink},
      {static_cast<float>(x2), static_cast<float>(y2), 0.0f, 1.0f, ink}};
  std::memcpy(data, v, sizeof(v));
  s.lineBuffer->unlock();
  gfx::Device& d = *s.device;
  d.setTexture(0, nullptr);
  d.setTexture(1, nullptr);
  d.setRenderState(gfx::RenderState::FogEnable, 0);
  d.setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
  d.setRenderState(gfx::RenderState::AlphaTestEnable, 0);
  // A line at depth 0 passes any depth test, and the depth it would write is cleared before
  // the next frame's 3D drawing: depth off draws the same picture without a second buffer.
  d.setRenderState(gfx::RenderState::ZEnable, 0);
  d.setVertexFormat(gfx::VertexFormat::XyzRhwDiffuse);
  d.setStreamSource(s.lineBuffer, 0, sizeof(gfx::VertexXyzRhwDiffuse));
  d.drawPrimitive(gfx::PrimitiveType::LineList, 0, 1);
}

// A vertex buffer is created and released on each call. The strip runs left-bottom, left-top,
// right-bottom, right-top as two triangles, so colour1 to colour4 are those corners in that order.
// Alpha blending is on, so each colour's alpha byte sets its see-through amount; depth is off, so
// z 10 has no effect.
void DrawGradientBox(int left, int top, int right, int bottom, std::uint32_t colour1,
                     std::uint32_t colour2, std::uint32_t colour3, std::uint32_t colour4) {
  Draw2dState& s = Draw2dLibraryState();
  if (!s.device) return;
  gfx::Device& d = *s.device;
  gfx::VertexBuffer* buffer = nullptr;
  if (d.createVertexBuffer(4 * sizeof(gfx::VertexXyzRhwDiffuseTex1), gfx::usage::WriteOnly,
                           gfx::Pool::Default, &buffer) != gfx::Result::Ok)
    return;
  void* data = nullptr;
  if (buffer->lock(0, 0, &data) == gfx::Result::Ok) {
    const auto l = static_cast<float>(left), t = static_cast<float>(top);
    const auto r = static_cast<float>(right), b = static_cast<float>(bottom);
    const gfx::VertexXyzRhwDiffuseTex1 v[4] = {{l, b, 10.0f, 1.0f, colour1, 0.0f, 0.0f},
                                               {l, t, 10.0f, 1.0f, colour2, 0.0f, 0.0f},
                                               {r, b, 10.0f, 1.0f, colour3, 0.0f, 0.0f},
                                               {r, t, 10.0f, 1.0f, colour4, 0.0f, 0.0f}};
    std::memcpy(data, v, sizeof(v));
    buffer->unlock();
    using gfx::RenderState;
    d.setRenderState(RenderState::CullMode, gfx::cull::None);
    d.setRenderState(RenderState::FillMode, gfx::fill::Solid);
    d.setRenderState(RenderState::AlphaBlendEnable, 1);
    d.setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    d.setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    d.setRenderState(RenderState::ZEnable, 0);
    d.setRenderState(RenderState::ZWriteEnable, 0);
    d.setRenderState(RenderState::DitherEnable, 0);
    d.setRenderState(RenderState::Lighting, 0);
    d.setRenderState(RenderState::SpecularEnable, 0);
    d.setRenderState(RenderState::FogEnable, 0);
    d.setRenderState(RenderState::MultisampleAntialias, 0);
    d.setRenderState(RenderState::ColorVertex, 1);
    d.setRenderState(RenderState::DiffuseMaterialSource, gfx::materialsource::Colour1);
    d.setTexture(0, nullptr);
    d.setTextureStageState(0, gfx::TextureStageState::ColorOp, gfx::op::SelectArg1);
    d.setTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::arg::Diffuse);
    d.setTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::op::SelectArg1);
    d.setTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::arg::Diffuse);
    d.setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
    d.setStreamSource(buffer, 0, sizeof(gfx::VertexXyzRhwDiffuseTex1));
    d.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    // The buffer is unbound before release so the device holds no stream pointing at it.
    d.setStreamSource(nullptr, 0, 0);
  }
  buffer->release();
}

// The whole surface is first copied into a temporary render target, so overlapping source and
// destination read the pixels from before the copy. Work is in 64-bit so left plus width cannot
// overflow.
void CopyArea(int sourceLeft, int sourceTop, int width, int height, int destinationX,
              int destinationY) {
  Draw2dState& s = Draw2dLibraryState();
  if (!s.device || !s.coreData || !s.coreData->renderSurface) return;
  gfx::Surface* surface = s.coreData->renderSurface;
  const std::int64_t sw = surface->width(), sh = surface->height();
  // Destination limited on the right and bottom; the source takes the limited size. Rectangles
  // still outside the surface make the copies fail, which draws nothing.
  const std::int64_t dl = destinationX, dt = destinationY;
  // For example, on a 640x480 surface, a 100x100 copy from 0,0 to 600,0 is cut to 40 wide, with
  // source 0..40. A negative destination fails the fits check and nothing is drawn.
  const std::int64_t dr = std::min<std::int64_t>(dl + width, sw);
  const std::int64_t db = std::min<std::int64_t>(dt + height, sh);
  const std::int64_t sl = sourceLeft, st = sourceTop;
  const std::int64_t sr = sl + (dr - dl), sb = st + (db - dt);
  auto fits = [&](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return l >= 0 && t >= 0 && l < r && t < b && r <= sw && b <= sh;
  };
  if (!fits(dl, dt, dr, db) || !fits(sl, st, sr, sb)) return;
  gfx::Surface* copy = nullptr;
  if (s.device->createRenderTarget(static_cast<int>(sw), static_cast<int>(sh), surface->format(),
                                   true, &copy) != gfx::Result::Ok)
    return;
  if (s.device->stretchRect(surface, nullptr, copy, nullptr, gfx::filter::None) ==
      gfx::Result::Ok) {
    const gfx::Rect from{static_cast<int>(sl), static_cast<int>(st), static_cast<int>(sr),
                         static_cast<int>(sb)};
    const gfx::Rect to{static_cast<int>(dl), static_cast<int>(dt), static_cast<int>(dr),
                       static_cast<int>(db)};
    s.device->stretchRect(copy, &from, surface, &to, gfx::filter::None);
  }
  copy->release();
}
