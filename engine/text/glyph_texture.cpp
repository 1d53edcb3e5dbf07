/*
 * Builds the text library's glyph texture. It opens the font, lays every glyph out on a square
 * coverage sheet, stores normalized rectangles, advances and ink boxes in TextState, and writes
 * the coverage into the texture as alpha. The side is capped by the device's maximum texture width
 * and GlyphTextureSideLimit; a smaller side reopens the font at a scaled height and divides the
 * advances by the scale. FillTexture writes A4R4G4B4 directly and converts rows from ARGB for
 * other formats with a known byte size. Failures show a runtime error and leave the glyph tables
 * zero.
 */
#include "engine/text/glyph_texture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/core/errors.h"
#include "platform/font/glyph_sheet.h"
#include "platform/gfx/device.h"
#include "platform/gfx/pixel_format.h"

namespace {

constexpr const char* kTextureFailed = "Unable to create font texture in text library";
constexpr const char* kLayoutFailed =
    "Unable to allocate memory for positional data in text library";

// The sheet's buffer is kept between builds: colour changes rebuild at the same size.
font::GlyphSheet g_sheet;

// Texel ink of a 4-bit glyph texture: white when there is no paper (the vertex colour then
// carries the ink), else the ink itself, since the vertex colour is white.
std::uint16_t InkBits4(const TextState& s) {
  if (s.paper == 0) return 0x0FFF;
  const auto channel = [&](int shift) {
    // Each channel is cut to 4 bits: ink 0xFF8000 gives 0xF80.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(((s.ink >> shift) & 0xFF) / 16, 15));
  };
  return static_cast<std::uint16_t>(channel(16) << 8 | channel(8) << 4 | channel(0));
}

// The smallest box around a glyph's ink inside its rectangle; with a scaled texture, one texel
// more on every side keeps the filtered edge.
void FindInk(const font::GlyphSheet& sheet, const font::GlyphRect& r, int pad, int* ink) {
  // Rows and columns past the sheet's side are left out.
  const int right = std::min(sheet.side, r.x + r.width);
  const int bottom = std::min(sheet.side, r.y + r.height);
  // The box starts inverted, so l >= rr afterwards means no inked texel was found.
  int l = right, t = bottom, rr = r.x, b = r.y;
  for (int y = r.y; y < bottom; ++y) {
    const std::uint8_t* row = sheet.coverage.data() + static_cast<std::size_t>(y) * sheet.side;
    for (int x = r.x; x < right; ++x)
      if (row[x]) {
        l = std::min(l, x);
        rr = std::max(rr, x + 1);
        t = std::min(t, y);
        b = std::max(b, y + 1);
      }
  }
  if (l >= rr) {
    ink[0] = ink[1] = ink[2] = ink[3] = 0;
    return;
  }
  // Kept relative to the rectangle and inside it: r.x 10, width 8, ink columns 12 to 14 and pad 1
  // give ink[0] 1 and ink[2] 6.
  ink[0] = std::max(l - pad, r.x) - r.x;
  ink[1] = std::max(t - pad, r.y) - r.y;
  ink[2] = std::min(rr + pad, right) - r.x;
  ink[3] = std::min(b + pad, bottom) - r.y;
}

void FillTexture(TextState& s, const font::GlyphSheet& sheet) {
  gfx::LockedRect locked;
  // When locking fails the texture is left as created and nothing is unlocked.
  if (s.glyphTexture->lockRect(0, locked, nullptr, 0) != gfx::Result::Ok) return;
  const int side = s.textureSide;
  auto* bits = static_cast<std::uint8_t*>(locked.bits);
  if (s.textureFormat == gfx::Format::A4R4G4B4) {
    const std::uint16_t ink = InkBits4(s);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
      const std::uint8_t* coverage = sheet.coverage.data() + static_cast<std::size_t>(y) * side;
      for (int x = 0; x < side; ++x) {
        // Coverage keeps its top 4 bits as alpha, so values below 16 give a fully clear texel.
        const unsigned a = coverage[x] >> 4;
        row[x] = a ? static_cast<std::uint16_t>(a << 12 | ink) : 0;
      }
      // Only side*2 bytes per row are copied; the pitch may be wider.
      std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * locked.pitch, row.data(), side * 2);
    }
  } else if (gfx::formatBytes(s.textureFormat) > 0) {
    // Any other format the device takes gets the same texels at its own precision.
    const std::uint32_t rgb = s.paper == 0 ? 0xFFFFFFu : s.ink & 0xFFFFFFu;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
      const std::uint8_t* coverage = sheet.coverage.data() + static_cast<std::size_t>(y) * side;
      for (int x = 0; x < side; ++x) {
        const std::uint32_t a = coverage[x] >> 4;
        // a*17 widens the 4-bit alpha to 8 bits (15 gives 255, 8 gives 136), so both branches show
        // the same steps of coverage.
        row[x] = a ? (a * 17) << 24 | rgb : 0;
      }
      gfx::rowFromArgb(s.textureFormat, row.data(),
                       bits + static_cast<std::ptrdiff_t>(y) * locked.pitch, side);
    }
  }
  s.glyphTexture->unlockRect(0);
}

}  // namespace

gfx::Format ChooseGlyphTextureFormat(gfx::GraphicsSystem* system, gfx::Format adapterFormat) {
  using gfx::Format;
  // The first candidate the system accepts for textures on this adapter format wins, so the order
  // is the preference.
  static constexpr Format kCandidates[] = {
      Format::A4R4G4B4, Format::A8R3G3B2,    Format::A1R5G5B5, Format::X1R5G5B5,
      Format::A8R8G8B8, Format::A2B10G10R10, Format::X8R8G8B8, Format::R8G8B8,
      Format::R5G6B5,   Format::R3G3B2,      Format::X4R4G4B4, Format::G16R16};
  if (system) {
    for (Format candidate : kCandidates)
      if (system->checkDeviceFormat(0, adapterFormat, 0, gfx::ResourceType::Texture, candidate) ==
          gfx::Result::Ok)
        return candidate;
  }
  return Format::G16R16;
}

void BuildGlyphTexture(TextState& s) {
  ++TextLibraryCounters().glyphBuilds;
  // The tables are zeroed first, so every early return leaves zero metrics.
  std::memset(s.glyphRect, 0, sizeof s.glyphRect);
  std::memset(s.glyphAdvance, 0, sizeof s.glyphAdvance);
  std::memset(s.glyphInside, 0, sizeof s.glyphInside);
  std::memset(s.glyphInk, 0, sizeof s.glyphInk);
  s.scale = 1.0f;
  s.font = font::Font::open(s.fontName, s.charSet, s.fontSize);
  if (!s.font) {  // not a single usable font on this system
    ShowRuntimeError(kTextureFailed);
    return;
  }

  int side = font::sheetSideFor(*s.font);
  // Without a device the limit equals the side, so nothing is scaled.
  int limit = s.device ? s.device->caps().maxTextureWidth : side;
  if (GlyphTextureSideLimit() > 0) limit = std::min(limit, GlyphTextureSideLimit());
  // E.g. side 2048 with limit 1024 gives scale 0.5, and font size 40 reopens at height 20; if that
  // open fails, the first font stays.
  if (limit > 0 && limit < side) {
    // Render smaller so that every glyph still fits; Text scales the quads back up.
    s.scale = static_cast<float>(limit) / static_cast<float>(side);
    side = limit;
    const int height = std::max(1, static_cast<int>(static_cast<float>(s.fontSize) * s.scale));
    if (auto smaller = font::Font::open(s.fontName, s.charSet, height)) s.font = std::move(smaller);
  }
  s.textureSide = side;

  gfx::Texture* texture = nullptr;
  // A failed texture still lets layout run, so the metrics below are filled; FillTexture is then
  // skipped.
  if (!s.device || s.device->createTexture(side, side, 1, 0, s.textureFormat, gfx::Pool::Managed,
                                           &texture) != gfx::Result::Ok) {
    ShowRuntimeError(kTextureFailed);
    texture = nullptr;
  }
  s.glyphTexture = texture;

  bool laidOut = false;
  try {
    // Running out of memory empties the sheet, giving its buffer up, and laidOut stays false.
    laidOut = font::buildGlyphSheet(*s.font, side, g_sheet);
  } catch (const std::bad_alloc&) {
    g_sheet = font::GlyphSheet{};
  }
  if (!laidOut) {
    ShowRuntimeError(kLayoutFailed);
    // The texture, if one was made, is given up with dropRef before returning, and the glyph
    // tables stay zero.
    gfx::dropRef(s.glyphTexture);
    return;
  }

  const float fside = static_cast<float>(side);
  for (int i = 0; i < kTextGlyphCount; ++i) {
    const font::GlyphRect& r = g_sheet.rects[i];
    // Rectangles are stored as fractions of the side: x 64 on a 512 side gives 0.125.
    s.glyphRect[i][0] = static_cast<float>(r.x) / fside;
    s.glyphRect[i][1] = static_cast<float>(r.y) / fside;
    s.glyphRect[i][2] = static_cast<float>(r.x + r.width) / fside;
    s.glyphRect[i][3] = static_cast<float>(r.y + r.height) / fside;
    // Advances go back to screen pixels: 10 at scale 0.5 gives 20, truncated.
    s.glyphAdvance[i] = static_cast<int>(static_cast<float>(g_sheet.advances[i]) / s.scale);
    s.glyphInside[i] = r.inside;
    FindInk(g_sheet, r, s.scale < 1.0f ? 1 : 0, s.glyphInk[i]);
  }
  if (s.glyphTexture) FillTexture(s, g_sheet);
}
