/*
 * Checks resolveFace, which maps a requested face name and character set to an installed family
 * and file, and codePointOfByte, which maps single bytes to code points. The lookup table covers
 * known names in two letter cases, aliases, an exact installed name, and the fallback for unknown,
 * empty, null and over-long names. Every result, fallback included, must still name a file.
 */
#include "platform/font/face_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/font/code_page.h"

namespace font {
namespace {

struct LookupCase {
  const char* name;
  const char* family;
  bool fallback;
  int fixedCellHeight;
};

TEST(FaceLookup, MapsNamesToInstalledFamiliesAndFallsBack) {
  // One character over kMaxFaceNameLength falls back, and an unknown name of exactly that length
  // falls back too, by the ordinary unknown-name path.
  const std::string tooLong(kMaxFaceNameLength + 1, 'x');
  const std::string longestAllowedUnknown(kMaxFaceNameLength, 'q');
  const LookupCase cases[] = {
      {"Fixedsys", "Terminus", false, 16},
      {"FIXEDSYS", "Terminus", false, 16},
      {"Terminal", "Terminus", false, 0},
      {"Courier New", "DejaVu Sans Mono", false, 0},
      {"DejaVu Serif", "DejaVu Serif", false, 0},
      {"No Such Face Anywhere", "DejaVu Sans", true, 0},
      {"", "DejaVu Sans", true, 0},
      {nullptr, "DejaVu Sans", true, 0},
      {tooLong.c_str(), "DejaVu Sans", true, 0},
      {longestAllowedUnknown.c_str(), "DejaVu Sans", true, 0},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    const FaceMatch match = resolveFace(c.name, 0);
    EXPECT_EQ(match.family, c.family);
    EXPECT_EQ(match.fallback, c.fallback);
    EXPECT_EQ(match.fixedCellHeight, c.fixedCellHeight);
    EXPECT_FALSE(match.file.empty());
  }
}

TEST(FaceLookup, NameLongerThanTheFieldFallsBackEvenIfItStartsWithAKnownFace) {
  // A 100000-character name that begins with Fixedsys is refused as too long rather than matched
  // on its prefix.
  std::string name = "Fixedsys";
  name.resize(100000, ' ');
  const FaceMatch match = resolveFace(name.c_str(), 0);
  EXPECT_TRUE(match.fallback);
  EXPECT_NE(match.family, "Terminus");
}

TEST(FaceLookup, OtherCharacterSetsResolveLikeTheWesternOne) {
  // No character set, -1 included, changes which family a name maps to.
  for (int charSet : {0, 1, 2, 128, 204, 255, -1}) {
    const FaceMatch match = resolveFace("Fixedsys", charSet);
    EXPECT_EQ(match.family, "Terminus") << charSet;
  }
}

TEST(CodePage, HighBytesFollowTheWesternCodePage) {
  const struct {
    unsigned char byte;
    char32_t code;
  } cases[] = {{'A', U'A'},   {0x7F, 0x7F},       {0x80, 0x20AC}, {0x81, 0},
               {0x8A, 0x160}, {0x92, 0x2019},     {0x9D, 0},      {0x9F, 0x178},
               {0xA0, 0xA0},  {0xE9, U'\u00E9'}, {0xFF, 0xFF}};
  for (const auto& c : cases) EXPECT_EQ(codePointOfByte(c.byte), c.code) << int(c.byte);
}

}  // namespace
}  // namespace font
