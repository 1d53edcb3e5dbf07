// Text: each character a textured quad of pre-transformed vertices, 50 quads per draw call.
// Blank characters (the space) take their advance and no quad.
#include <cstring>

#include "engine/core/core_data.h"
#include "engine/text/text_rebuild.h"
#include "engine/text/text_state.h"
#include "engine/tread.h"
#include "platform/gfx/device.h"

namespace {

using Vertex = gfx::VertexXyzRhwDiffuseTex1;
static_assert(sizeof(Vertex) == kTextVertexStride);
constexpr int kBatchTriangles = kTextBatchChars * 2;

// Takes CoreData's colours; the glyph texture bakes the paper, and the ink while there is paper.
void SyncColours(TextState& s) {
  if (!s.coreData) return;
  bool rebuild = false;
  if (s.coreData->inkColour != s.ink) {
    s.ink = s.coreData->inkColour;
    rebuild = s.paper != 0;
  }
  if (s.coreData->paperColour != s.paper) {
    s.paper = s.coreData->paperColour;
    rebuild = true;
  }
  if (rebuild) RebuildText(s);
}

Vertex MakeVertex(float x, float y, float u, float v, std::uint32_t colour) {
  return Vertex{x, y, 0.9f, 1.0f, colour, u, v};
}

Vertex* LockBatch(gfx::VertexBuffer& buffer) {
  void* data = nullptr;
  if (buffer.lock(0, 0, &data, gfx::lockflag::Discard) != gfx::Result::Ok) return nullptr;
  return static_cast<Vertex*>(data);
}

void DrawBatch(gfx::Device& device, int triangles) {
  device.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, triangles);
  ++TextLibraryCounters().drawCalls;
}

}  // namespace

void Text(int x, int y, const char* text) {
  TextState& s = TheTextState();
  SyncColours(s);
  if (!text || !s.device || !s.glyphTexture || !s.vertexBuffer) return;
  gfx::Device& device = *s.device;

  if (s.savedStates) s.savedStates->capture();
  if (s.drawStates) s.drawStates->apply();
  device.setVertexFormat(gfx::VertexFormat::XyzRhwDiffuseTex1);
  device.setStreamSource(s.vertexBuffer, 0, kTextVertexStride);
  Vertex* v = LockBatch(*s.vertexBuffer);

  const float side = static_cast<float>(s.textureSide);
  const float cellScale = side / s.scale;  // texture units to screen pixels
  const float* space = s.glyphRect[0];
  const float lineHeight = (space[3] - space[1]) * cellScale;
  const std::uint32_t colour =
      s.paper != 0 ? 0xFFFFFFFFu : (s.ink == 0 ? 0xFF010101u : s.ink);

  float penX = static_cast<float>(x), penY = static_cast<float>(y);
  // Pens only move right and down: past the viewport's right edge the rest of the line is
  // skipped, past its bottom the rest of the text, so a long string costs what shows.
  const gfx::Viewport view = device.viewport();
  const float rightEdge = static_cast<float>(view.x + view.width) + 0.5f;
  const float bottomEdge = static_cast<float>(view.y + view.height) + 0.5f;
  const float leftEdge = static_cast<float>(view.x) - 1.0f, topEdge = static_cast<float>(view.y) - 1.0f;
  int triangles = 0;
  for (const auto* c = reinterpret_cast<const unsigned char*>(text); v && *c; ++c) {
    if (penY >= bottomEdge) break;
    if (penX >= rightEdge && *c != '\n') {
      c = reinterpret_cast<const unsigned char*>(std::strchr(reinterpret_cast<const char*>(c), '\n'));
      if (!c) break;
    }
    if (*c == '\n') {
      penX = static_cast<float>(x);
      penY += lineHeight;
      continue;
    }
    if (*c < kTextFirstChar) continue;
    const int i = *c - kTextFirstChar;
    const int* ink = s.glyphInk[i];
    if (s.glyphInside[i] && ink[2] > ink[0]) {
      const float* r = s.glyphRect[i];
      const float u0 = r[0] + static_cast<float>(ink[0]) / side;
      const float v0 = r[1] + static_cast<float>(ink[1]) / side;
      const float u1 = r[0] + static_cast<float>(ink[2]) / side;
      const float v1 = r[1] + static_cast<float>(ink[3]) / side;
      const float left = penX - 0.5f + (u0 - r[0]) * cellScale;
      const float top = penY - 0.5f + (v0 - r[1]) * cellScale;
      const float right = left + (u1 - u0) * cellScale;
      const float bottom = top + (v1 - v0) * cellScale;
      if (right < leftEdge || bottom < topEdge) {  // left of or above the viewport
        penX += static_cast<float>(s.glyphAdvance[i]);
        continue;
      }
      Vertex* q = v + triangles * 3;
      q[0] = MakeVertex(left, bottom, u0, v1, colour);
      q[1] = MakeVertex(left, top, u0, v0, colour);
      q[2] = MakeVertex(right, bottom, u1, v1, colour);
      q[3] = MakeVertex(right, top, u1, v0, colour);
      q[4] = MakeVertex(right, bottom, u1, v1, colour);
      q[5] = MakeVertex(left, top, u0, v0, colour);
      triangles += 2;
      if (triangles == kBatchTriangles) {  // the buffer is full
        s.vertexBuffer->unlock();
        DrawBatch(device, triangles);
        triangles = 0;
        v = LockBatch(*s.vertexBuffer);
      }
    }
    penX += static_cast<float>(s.glyphAdvance[i]);
  }
  if (v) s.vertexBuffer->unlock();
  if (v && triangles > 0) DrawBatch(device, triangles);
  if (s.savedStates) s.savedStates->apply();
}
