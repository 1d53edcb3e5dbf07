/*
 * Opens a font file through FreeType, sizes it to a character cell and draws its glyphs as one-bit
 * masks. open resolves the face name and calls load, retrying once with the plain fallback face.
 * load first checks that the name is a regular file, then builds a FontFile that owns the FreeType
 * objects. It sizes an outline face to the cell, or picks a strike of a bitmap face, and caches
 * the metrics of codes 32 to 255. drawGlyph renders the glyph again on every call through
 * loadGlyph, which maps the byte through the code page, and sets each inked pixel to 255 inside
 * the clip rectangle.
 */
#include "platform/font/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

#include "platform/files/safe_file.h"
#include "platform/font/code_page.h"

namespace font {

// Owns one FreeType library and the face opened from it. The destructor frees the face before the
// library, because FT_Done_FreeType also discards every face still attached to that library.
struct FontFile {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FontFile() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

namespace {

// Glyphs are rendered as they load, into a one-bit bitmap hinted for monochrome output, so
// drawGlyph normally sees FT_PIXEL_MODE_MONO. Only a strike stored with grey levels arrives as
// FT_PIXEL_MODE_GRAY.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

// FreeType sizes are 26.6 fixed point, 64 units to the pixel, and adding 32 before the shift
// rounds to the nearest pixel. For example, 1000 gives 1032 >> 6 = 16, and -1000 gives -968 >> 6 =
// -16.
int Round26Dot6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// The way Windows picks a size of a bitmap font: the largest not above the request, else the
// smallest there is.
int PickStrike(const FT_Face face, int cellHeight) {
  // A best of -1 means no strike fits under the request yet. For strikes of 12, 16 and 24 pixels,
  // a request of 20 picks 16 and a request of 10 picks 12, the smallest.
  int best = -1, smallest = 0;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const int h = face->available_sizes[i].height;
    if (h < face->available_sizes[smallest].height) smallest = i;
    if (h <= cellHeight && (best < 0 || h > face->available_sizes[best].height)) best = i;
  }
  return best >= 0 ? best : smallest;
}

}  // namespace

Font::~Font() = default;

std::unique_ptr<Font> Font::open(const char* faceName, int charSet, int cellHeight) {
  // The Font is built first so that load can fill its members, and the same object is reused for
  // the fallback attempt.
  std::unique_ptr<Font> font(new Font);
  const FaceMatch face = resolveFace(faceName, charSet);
  if (font->load(face, cellHeight)) return font;
  // The chosen file would not open: try the plain fallback before giving up.
  if (!face.fallback) {
    // A null name takes resolveFace's sans-serif fallback path.
    const FaceMatch fallback = resolveFace(nullptr, charSet);
    if (font->load(fallback, cellHeight)) return font;
  }
  return nullptr;
}

bool Font::load(const FaceMatch& face, int cellHeight) {
  // Any earlier face is dropped first, so after a failed load file_ stays empty; face_ and the
  // metrics are only written once sizing has succeeded.
  file_.reset();
  // FreeType opens by name and would wait on a FIFO or read a device without end.
  if (!files::givenFileExists(face.file)) return false;
  // Each early return below destroys the FontFile, which frees whatever FreeType objects were
  // created so far.
  auto file = std::make_unique<FontFile>();
  if (FT_Init_FreeType(&file->library) != 0) return false;
  if (FT_New_Face(file->library, face.file.c_str(), face.index, &file->face) != 0) return false;
  FT_Face ft = file->face;

  // A single-size face replaces the request: the Fixedsys alias, for example, always gets 16.
  if (face.fixedCellHeight > 0) cellHeight = face.fixedCellHeight;
  if (cellHeight <= 0) cellHeight = kDefaultCellHeight;
  cellHeight = std::min(cellHeight, kMaxCellHeight);

  if (FT_IS_SCALABLE(ft)) {
    // A positive Windows font height is the whole cell, ascent plus descent.
    FT_Size_RequestRec request{};
    // With REAL_DIM, the size is chosen so that ascender minus descender equals the requested
    // height; 16 pixels is asked for as 16 × 64 = 1024 units.
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(cellHeight) * 64;
    if (FT_Request_Size(ft, &request) != 0) return false;
    ascent_ = Round26Dot6(ft->size->metrics.ascender);
  } else {
    // A face that is neither scalable nor has any strike cannot be sized.
    if (ft->num_fixed_sizes <= 0) return false;
    if (FT_Select_Size(ft, PickStrike(ft, cellHeight)) != 0) return false;
    // A bitmap face's cell is the strike's own ascender minus descender (the descender is
    // negative), never less than 1. For example, 12 × 64 and -4 × 64 give a cell of 16.
    cellHeight = std::max(1, Round26Dot6(ft->size->metrics.ascender - ft->size->metrics.descender));
    ascent_ = Round26Dot6(ft->size->metrics.ascender);
  }
  // Keeping the baseline inside the cell keeps the inkTop values and drawGlyph's row offsets
  // measured from a point within the cell.
  ascent_ = std::clamp(ascent_, 0, cellHeight);
  cellHeight_ = cellHeight;
  face_ = face;
  file_ = std::move(file);

  // Every code from 32 to 255 gets the cell height. A glyph that fails to load, or that is not a
  // bitmap, keeps a zero advance and an empty ink box.
  for (int c = kFirstChar; c <= kLastChar; ++c) {
    GlyphMetrics& m = metrics_[c - kFirstChar];
    m = GlyphMetrics{};
    m.height = cellHeight_;
    if (!loadGlyph(static_cast<unsigned char>(c))) continue;
    const FT_GlyphSlot slot = file_->face->glyph;
    // The advance is kept between 0 and 4 × 1024 = 4096 pixels, however far the font's advance
    // reaches.
    m.advance = std::clamp(Round26Dot6(slot->advance.x), 0, 4 * kMaxCellHeight);
    // A glyph with no pixels, such as a space, keeps an all-zero ink box.
    if (slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
      m.inkLeft = slot->bitmap_left;
      // bitmap_top counts rows above the baseline, so ascent minus it counts rows below the cell's
      // top. With an ascent of 13 and a bitmap_top of 10, the ink starts 3 rows down.
      m.inkTop = ascent_ - slot->bitmap_top;
      m.inkWidth = static_cast<int>(slot->bitmap.width);
      m.inkHeight = static_cast<int>(slot->bitmap.rows);
    }
  }
  return true;
}

bool Font::loadGlyph(unsigned char c) const {
  // Loading goes into the face's single glyph slot, so each call replaces what the previous call
  // left there. Callers read file_->face->glyph straight after this returns.
  FT_Face ft = file_->face;
  const char32_t code = codePointOfByte(c);
  // Index 0 is the font's missing-glyph shape, which is what an unknown character shows.
  const FT_UInt index = code ? FT_Get_Char_Index(ft, code) : 0;
  if (FT_Load_Glyph(ft, index, kLoadFlags) != 0) return false;
  // Any glyph that did not come out as a bitmap counts as not loaded.
  return ft->glyph->format == FT_GLYPH_FORMAT_BITMAP;
}

const GlyphMetrics& Font::metrics(unsigned char c) const {
  static const GlyphMetrics kNone{};
  // All codes below 32 share one static all-zero record.
  return c < kFirstChar ? kNone : metrics_[c - kFirstChar];
}

void Font::drawGlyph(unsigned char c, const CoverageTarget& target, int x, int y) const {
  // Nothing is cached between draws: the glyph is rendered again here on every call.
  if (c < kFirstChar || !target.pixels || !loadGlyph(c)) return;
  const FT_Bitmap& bitmap = file_->face->glyph->bitmap;
  // These are the bitmap's top-left corner in the target, for a cell whose top-left corner sits at
  // (x, y).
  const int left = x + file_->face->glyph->bitmap_left;
  const int top = y + ascent_ - file_->face->glyph->bitmap_top;
  const int rows = static_cast<int>(bitmap.rows), width = static_cast<int>(bitmap.width);
  // The clip rectangle is turned into a range of bitmap rows and columns. If clipTop is 0 and top
  // is -2, drawing starts at bitmap row 2.
  const int row0 = std::max(0, target.clipTop - top);
  const int row1 = std::min(rows, target.clipBottom - top);
  const int col0 = std::max(0, target.clipLeft - left);
  const int col1 = std::min(width, target.clipRight - left);
  if (row0 >= row1 || col0 >= col1) return;

  for (int r = row0; r < row1; ++r) {
    // A negative pitch stores the rows bottom-up from the buffer's start.
    const int storedRow = bitmap.pitch >= 0 ? r : rows - 1 - r;
    const unsigned char* src =
        bitmap.buffer + static_cast<std::ptrdiff_t>(storedRow) * std::abs(bitmap.pitch);
    // The destination row in the target, already offset to the bitmap's left edge; dst[col] is
    // then the pixel under bitmap column col.
    std::uint8_t* dst = target.pixels + static_cast<std::ptrdiff_t>(top + r) * target.pitch + left;
    switch (bitmap.pixel_mode) {
      case FT_PIXEL_MODE_MONO:
        for (int col = col0; col < col1; ++col)
          if (src[col >> 3] & (0x80 >> (col & 7))) dst[col] = 0xFF;
        break;
      case FT_PIXEL_MODE_GRAY:  // a strike stored with grey levels: threshold it
        for (int col = col0; col < col1; ++col)
          if (src[col] >= 0x80) dst[col] = 0xFF;
        break;
      default:
        // The pixel mode is the same for every row, so any other mode returns on the first row and
        // draws nothing.
        return;
    }
  }
}

}  // namespace font
