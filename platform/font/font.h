// One opened font at one cell height, rendered without antialiasing: every pixel it draws is
// either 0 or 255. Characters are the engine's 8-bit codes 32 to 255 (see code_page.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/font/face_lookup.h"

namespace font {

constexpr int kFirstChar = 32;
constexpr int kLastChar = 255;
constexpr int kGlyphCount = kLastChar - kFirstChar + 1;

// Cell height used when the caller asks for 0 or less.
constexpr int kDefaultCellHeight = 16;
// Larger requests are limited to this, which already needs the largest glyph sheet.
constexpr int kMaxCellHeight = 1024;

// What measuring a one-character string gives: the extent is advance × cell height.
struct GlyphMetrics {
  int advance = 0;   // extent width and pen advance, in pixels, overhang included
  int height = 0;    // extent height: the cell height, the same for every character
  int overhang = 0;  // extra width of synthesised styles; always 0, none are synthesised
  // Ink box relative to the cell's top-left corner (may reach outside the cell).
  int inkLeft = 0, inkTop = 0, inkWidth = 0, inkHeight = 0;
};

// An 8-bit coverage buffer and the rectangle drawing may touch (already inside the buffer).
struct CoverageTarget {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes per row
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right and bottom exclusive
};

struct FontFile;

class Font {
 public:
  // Resolves the face (see face_lookup.h) and opens it. cellHeight is the height of a
  // character cell in pixels, as a positive font height is on Windows; 0 or less takes
  // kDefaultCellHeight. Faces with one size keep their own height; bitmap faces take their
  // largest size not above the request (or their smallest). Returns null only when no font
  // file on the system can be opened.
  static std::unique_ptr<Font> open(const char* faceName, int charSet, int cellHeight);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FaceMatch& face() const { return face_; }
  int cellHeight() const { return cellHeight_; }
  int ascent() const { return ascent_; }  // baseline, in pixels below the cell's top

  // Metrics of character c; all zero for codes below 32, which take no room.
  const GlyphMetrics& metrics(unsigned char c) const;

  // ORs the glyph of c into the target with its cell's top-left corner at (x, y); ink outside
  // the target's clip rectangle is dropped.
  void drawGlyph(unsigned char c, const CoverageTarget& target, int x, int y) const;

 private:
  Font() = default;
  bool load(const FaceMatch& face, int cellHeight);
  bool loadGlyph(unsigned char c) const;

  FaceMatch face_;
  std::unique_ptr<FontFile> file_;
  int cellHeight_ = 0;
  int ascent_ = 0;
  std::array<GlyphMetrics, kGlyphCount> metrics_{};
};

}  // namespace font
