/*
 * Converts pixels between each colour format and 32-bit ARGB words, and answers per-format
 * questions: bit count, and whether a format is a colour, render-target or depth format.
 * formatBytes combines formatBits and isColourFormat, and the row converters switch on its answer.
 * 4-byte rows are copied, with alpha forced where the format has none. 2-byte rows go through
 * from16 or packPixel one pixel at a time, except R5G6B5, which has its own loop that uses SSE2
 * where available. 1-byte rows are written through packPixel. Widening a channel repeats its high
 * bits, and narrowing rounds to nearest.
 */
#include "platform/gfx/pixel_format.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfx {

// The one bits-per-format table of the engine: the display, image and text libraries all ask it.
// A2R10G10B10 (35) answers 0, as the display's mode matching expects.
int formatBits(Format f) {
  // Keys on the raw enum value; any value not listed answers 0.
  switch (static_cast<std::uint32_t>(f)) {
    case 20: return 24;
    case 21: case 22: case 31: case 34: return 32;
    case 23: case 24: case 25: case 26: case 29: case 30: case 51: return 16;
    case 27: case 28: case 40: case 41: case 50: case 52: return 8;
    default: return 0;
  }
}

bool isColourFormat(Format f) {
  switch (f) {
    case Format::A8R8G8B8: case Format::X8R8G8B8: case Format::R5G6B5: case Format::X1R5G5B5:
    case Format::A1R5G5B5: case Format::A4R4G4B4: case Format::X4R4G4B4: case Format::A8:
    case Format::L8: case Format::A8L8:
      return true;
    default:
      return false;
  }
}

bool isRenderTargetFormat(Format f) {
  switch (f) {
    case Format::A8R8G8B8: case Format::X8R8G8B8: case Format::R5G6B5: case Format::X1R5G5B5:
    case Format::A1R5G5B5:
      return true;
    default:
      return false;
  }
}

bool isDepthFormat(Format f) {
  switch (f) {
    case Format::D16Lockable: case Format::D32: case Format::D15S1: case Format::D24S8:
    case Format::D24X8: case Format::D24X4S4: case Format::D16:
      return true;
    default:
      return false;
  }
}

// Non-colour formats answer 0 even where formatBits gives a width; rowToArgb and rowFromArgb treat
// 0 as a format they do not convert.
int formatBytes(Format f) { return isColourFormat(f) ? formatBits(f) / 8 : 0; }

namespace {

// Repeating the top bits in the freed low bits maps 0 to 0 and the maximum to 255: expand5(31) =
// 248 | 7 = 255, expand5(16) = 132, and reduce(132, 5) gives back 16.
inline std::uint32_t expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
inline std::uint32_t expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }
// Multiplying by 17 repeats the nibble: 15 becomes 255.
inline std::uint32_t expand4(std::uint32_t v) { return v * 17; }
// 8-bit channel to `bits` bits, rounded to nearest.
inline std::uint32_t reduce(std::uint32_t v, int bits) {
  const std::uint32_t max = (1u << bits) - 1;
  // The +127 rounds to nearest; for 5 bits, 255 gives (7905 + 127) / 255 = 31 and 128 gives 4095 /
  // 255 = 16.
  return (v * max + 127) / 255;
}

inline std::uint32_t from16(Format f, std::uint32_t p) {
  switch (f) {
    case Format::R5G6B5:
      return 0xFF000000u | expand5(p >> 11) << 16 | expand6((p >> 5) & 63) << 8 | expand5(p & 31);
    case Format::X1R5G5B5:
      return 0xFF000000u | expand5((p >> 10) & 31) << 16 | expand5((p >> 5) & 31) << 8 |
             expand5(p & 31);
    case Format::A1R5G5B5:
      return ((p & 0x8000) ? 0xFF000000u : 0u) | expand5((p >> 10) & 31) << 16 |
             expand5((p >> 5) & 31) << 8 | expand5(p & 31);
    case Format::A4R4G4B4:
      return expand4(p >> 12) << 24 | expand4((p >> 8) & 15) << 16 | expand4((p >> 4) & 15) << 8 |
             expand4(p & 15);
    case Format::X4R4G4B4:
      return 0xFF000000u | expand4((p >> 8) & 15) << 16 | expand4((p >> 4) & 15) << 8 |
             expand4(p & 15);
    case Format::A8L8:
      // The low byte is luminance, copied into red, green and blue; the high byte is alpha.
      return (p >> 8) << 24 | (p & 0xFF) * 0x010101u;
    default:
      // Formats with no 16-bit layout here read as 0.
      return 0;
  }
}

}  // namespace

std::uint32_t packPixel(Format f, std::uint32_t c) {
  const std::uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  switch (f) {
    case Format::A8R8G8B8: return c;
    case Format::X8R8G8B8: return c | 0xFF000000u;
    case Format::R5G6B5: return reduce(r, 5) << 11 | reduce(g, 6) << 5 | reduce(b, 5);
    case Format::X1R5G5B5: return 0x8000u | reduce(r, 5) << 10 | reduce(g, 5) << 5 | reduce(b, 5);
    case Format::A1R5G5B5:
      // There is one alpha bit, set for any alpha of 128 and above.
      return (a >= 128 ? 0x8000u : 0u) | reduce(r, 5) << 10 | reduce(g, 5) << 5 | reduce(b, 5);
    case Format::A4R4G4B4:
      return reduce(a, 4) << 12 | reduce(r, 4) << 8 | reduce(g, 4) << 4 | reduce(b, 4);
    case Format::X4R4G4B4: return 0xF000u | reduce(r, 4) << 8 | reduce(g, 4) << 4 | reduce(b, 4);
    case Format::A8: return a;
    // The weights add up to 256, so with the +128 rounding and the shift, white stays white: (255
    // * 256 + 128) >> 8 = 255.
    case Format::L8: return (r * 77 + g * 150 + b * 29 + 128) >> 8;
    case Format::A8L8: return a << 8 | ((r * 77 + g * 150 + b * 29 + 128) >> 8);
    default: return 0;
  }
}

void rowToArgb(Format f, const std::uint8_t* src, std::uint32_t* dst, int n) {
  switch (f) {
    case Format::A8R8G8B8:
      std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
      return;
    case Format::X8R8G8B8:
      for (int i = 0; i < n; ++i) {
        std::uint32_t p;
        std::memcpy(&p, src + 4 * i, 4);
        dst[i] = p | 0xFF000000u;
      }
      return;
    case Format::A8:
      // Alpha comes from the byte, and the colour reads as white.
      for (int i = 0; i < n; ++i) dst[i] = std::uint32_t(src[i]) << 24 | 0xFFFFFFu;
      return;
    case Format::L8:
      for (int i = 0; i < n; ++i) dst[i] = 0xFF000000u | src[i] * 0x010101u;
      return;
    default:
      break;
  }
  // Other widths, including formats that formatBytes answers 0 for, are filled with zero words.
  if (formatBytes(f) != 2) {
    for (int i = 0; i < n; ++i) dst[i] = 0;
    return;
  }
  if (f == Format::R5G6B5) {  // the 16-bit back buffer, converted at every present
    int i = 0;
#ifdef __SSE2__
    // Handles eight pixels per pass: each 16-bit lane is split and widened as in the scalar loop
    // below, then the green-blue and alpha-red halves are interleaved into ARGB words. The scalar
    // loop finishes the last n mod 8 pixels.
    const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
    for (; i + 8 <= n; i += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
      const __m128i r = _mm_srli_epi16(v, 11);
      const __m128i g = _mm_and_si128(_mm_srli_epi16(v, 5), m6);
      const __m128i b = _mm_and_si128(v, m5);
      const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
      const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
      const __m128i b8 = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
      const __m128i gb = _mm_or_si128(b8, _mm_slli_epi16(g8, 8));
      const __m128i ar = _mm_or_si128(r8, alpha);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(gb, ar));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(gb, ar));
    }
#endif
    for (; i < n; ++i) {
      std::uint16_t p;
      std::memcpy(&p, src + 2 * i, 2);
      const std::uint32_t v = p;
      dst[i] = 0xFF000000u | expand5(v >> 11) << 16 | expand6((v >> 5) & 63) << 8 | expand5(v & 31);
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    std::uint16_t p;
    std::memcpy(&p, src + 2 * i, 2);
    dst[i] = from16(f, p);
  }
}

void rowFromArgb(Format f, const std::uint32_t* src, std::uint8_t* dst, int n) {
  switch (formatBytes(f)) {
    case 4:
      if (f == Format::A8R8G8B8) {
        std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
      } else {
        for (int i = 0; i < n; ++i) {
          // This format has no alpha, so its alpha byte is stored set.
          const std::uint32_t p = src[i] | 0xFF000000u;
          std::memcpy(dst + 4 * i, &p, 4);
        }
      }
      return;
    case 2:
      for (int i = 0; i < n; ++i) {
        const auto p = static_cast<std::uint16_t>(packPixel(f, src[i]));
        std::memcpy(dst + 2 * i, &p, 2);
      }
      return;
    case 1:
      for (int i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(packPixel(f, src[i]));
      return;
    default:
      // Nothing is written for a format with no byte size.
      return;
  }
}

}  // namespace gfx
