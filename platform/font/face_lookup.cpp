#include "platform/font/face_lookup.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <strings.h>

namespace font {
namespace {

enum class Generic { Sans, Mono, Serif };

struct Alias {
  const char* windowsName;
  const char* family;
  Generic generic;
  int fixedCellHeight;
};

// Fixedsys and System exist in one size on Windows (8 pixels wide, 15 and 16 high); Terminus's
// 8x16 strike is the nearest installed match, whatever height the caller asks for.
constexpr Alias kAliases[] = {
    {"Fixedsys", "Terminus", Generic::Mono, 16},
    {"System", "Terminus", Generic::Mono, 16},
    {"Terminal", "Terminus", Generic::Mono, 0},
    {"Courier", "DejaVu Sans Mono", Generic::Mono, 0},
    {"Courier New", "DejaVu Sans Mono", Generic::Mono, 0},
    {"Lucida Console", "DejaVu Sans Mono", Generic::Mono, 0},
    {"Consolas", "DejaVu Sans Mono", Generic::Mono, 0},
    {"MS Serif", "DejaVu Serif", Generic::Serif, 0},
    {"Times New Roman", "DejaVu Serif", Generic::Serif, 0},
    {"Georgia", "DejaVu Serif", Generic::Serif, 0},
};

const char* DejaVuFamily(Generic g) {
  switch (g) {
    case Generic::Mono: return "DejaVu Sans Mono";
    case Generic::Serif: return "DejaVu Serif";
    case Generic::Sans: break;
  }
  return "DejaVu Sans";
}

const char* GenericFamily(Generic g) {
  switch (g) {
    case Generic::Mono: return "monospace";
    case Generic::Serif: return "serif";
    case Generic::Sans: break;
  }
  return "sans-serif";
}

// Loading the configuration and its caches is the costly part of fontconfig; do it once.
FcConfig* Config() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

std::mutex& ConfigMutex() {
  static std::mutex m;
  return m;
}

bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
  return false;
}

// Best regular upright font for the family. With exact set, a font of another family (what
// fontconfig offers when the family is not installed) does not count.
std::optional<FaceMatch> Match(const char* family, bool exact) {
  FcConfig* config = Config();
  if (!config) return std::nullopt;
  std::lock_guard lock(ConfigMutex());
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!font) return std::nullopt;

  std::optional<FaceMatch> match;
  FcChar8* file = nullptr;
  if ((!exact || HasFamily(font, family)) &&
      FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file && *file) {
    match.emplace();
    match->file = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) match->index = index;
    FcChar8* found = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &found) == FcResultMatch && found)
      match->family = reinterpret_cast<const char*>(found);
  }
  FcPatternDestroy(font);
  return match;
}

FaceMatch Fallback(Generic generic, int fixedCellHeight) {
  std::optional<FaceMatch> match = Match(DejaVuFamily(generic), true);
  if (!match) match = Match(GenericFamily(generic), false);
  FaceMatch result = match.value_or(FaceMatch{});
  result.fallback = true;
  result.fixedCellHeight = fixedCellHeight;
  return result;
}

}  // namespace

FaceMatch resolveFace(const char* faceName, int /*charSet*/) {
  // strnlen never reads past the limit, so an unterminated or huge name is safe to reject.
  if (!faceName || *faceName == '\0' ||
      strnlen(faceName, kMaxFaceNameLength + 1) > static_cast<size_t>(kMaxFaceNameLength))
    return Fallback(Generic::Sans, 0);

  for (const Alias& alias : kAliases) {
    if (strcasecmp(faceName, alias.windowsName) != 0) continue;
    if (std::optional<FaceMatch> match = Match(alias.family, true)) {
      match->fixedCellHeight = alias.fixedCellHeight;
      return *match;
    }
    return Fallback(alias.generic, alias.fixedCellHeight);
  }

  if (std::optional<FaceMatch> match = Match(faceName, true)) return *match;
  return Fallback(Generic::Sans, 0);
}

}  // namespace font
