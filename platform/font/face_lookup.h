// Finds the installed font file that stands in for a face name. Windows face names are mapped
// to fitting installed families (the console face "Fixedsys" to the Terminus bitmap font);
// unknown, empty, null or over-long names fall back to DejaVu, then to whatever fontconfig
// offers for the generic family.
#pragma once

#include <string>

namespace font {

// A face name must fit an 80-byte field with its terminator; longer names fall back.
constexpr int kMaxFaceNameLength = 79;

struct FaceMatch {
  std::string file;         // empty: no usable font on this system at all
  int index = 0;            // face index inside the file
  std::string family;       // family of the font found
  bool fallback = false;    // the requested face is not installed, or the name was unusable
  int fixedCellHeight = 0;  // > 0: the face has a single size and ignores requested heights
};

// charSet is the Windows character set number; every set is served by the Western code page
// (see code_page.h), so it does not change the choice of font.
FaceMatch resolveFace(const char* faceName, int charSet);

}  // namespace font
