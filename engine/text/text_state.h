// The text library's one library-wide record, shared by its source files and open to tests.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/gfx_types.h"

struct CoreData;
namespace gfx {
class Device;
class GraphicsSystem;
class StateBlock;
class Texture;
class VertexBuffer;
}  // namespace gfx
namespace font {
class Font;
}

constexpr int kTextFirstChar = 32;
constexpr int kTextGlyphCount = 224;  // characters 32 to 255
constexpr int kTextFontNameSize = 80;  // 79 characters and a terminator

// Vertices one draw call takes: 50 characters of two triangles each.
constexpr int kTextBatchChars = 50;
constexpr int kTextVertexStride = 28;
constexpr int kTextVertexBufferBytes = kTextBatchChars * 6 * kTextVertexStride;  // 8400

struct TextState {
  CoreData* coreData = nullptr;
  void (*createString)(char** target, std::uint32_t size) = nullptr;
  gfx::Device* device = nullptr;            // borrowed from the display library
  gfx::GraphicsSystem* direct3D = nullptr;  // one reference held
  char fontName[kTextFontNameSize] = "fixedsys";
  int fontSize = 12;
  int charSet = 0;
  std::uint32_t ink = 0xFFFFFFFFu;
  std::uint32_t paper = 0xFF000000u;
  gfx::Format textureFormat = gfx::Format::A4R4G4B4;
  gfx::Texture* glyphTexture = nullptr;
  int textureSide = 256;
  float scale = 1.0f;
  float glyphRect[kTextGlyphCount][4] = {};  // uLeft, vTop, uRight, vBottom
  int glyphAdvance[kTextGlyphCount] = {};
  // False for characters whose cell ran past the texture's last row: they take their advance
  // but draw nothing, rather than whatever wraps around from the top of the texture.
  bool glyphInside[kTextGlyphCount] = {};
  // Part of each glyph rectangle that holds ink (left, top, right, bottom), in texels from the
  // rectangle's top-left corner; empty for blank glyphs. Text draws only this part: the rest is
  // transparent and would leave the screen unchanged anyway.
  int glyphInk[kTextGlyphCount][4] = {};
  gfx::VertexBuffer* vertexBuffer = nullptr;
  gfx::StateBlock* savedStates = nullptr;
  gfx::StateBlock* drawStates = nullptr;
  std::unique_ptr<font::Font> font;  // kept until the next build
};

TextState& TheTextState();

// Running totals that survive device rebuilds, for diagnostics and tests.
struct TextCounters {
  std::uint64_t glyphBuilds = 0;  // glyph texture builds
  std::uint64_t drawCalls = 0;    // draw calls issued by Text
};
TextCounters& TextLibraryCounters();

// Largest glyph texture side the library may use; 0 (the default) takes the device's limit.
// Lets a test stand in for a device with small textures.
void SetGlyphTextureSideLimit(int side);
int GlyphTextureSideLimit();
