// The engine's strings are 8-bit: bytes 128 to 255 are read in the Western Windows code page.
#pragma once

#include <cstdint>

namespace font {

// Unicode code point of byte c in the Western (1252) code page; 0 for the five bytes that
// code page leaves undefined, which then show the font's missing-glyph shape.
char32_t codePointOfByte(unsigned char c);

}  // namespace font
