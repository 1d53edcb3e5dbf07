// Images: a numbered table of file names and pixel sizes. A file the test did not add is
// missing and fails to load, as an unreadable file does in the engine.
#include "engine/core/errors.h"
#include "engine/tread.h"
#include "tests/game/substitute_state.h"

namespace test_engine::detail {

bool LoadImageFile(const char* fileName, int imageId) {
  Engine& engine = State();
  Remove(engine.images, imageId);  // a failed load leaves the number empty
  if (fileName == nullptr) return false;
  auto file = engine.imageFiles.find(fileName);
  if (file == engine.imageFiles.end()) return false;
  engine.images.push_back({imageId, file->second});
  RefreshSpriteImages();
  return true;
}

}  // namespace test_engine::detail

using namespace test_engine::detail;

void SetImageColorKey(int red, int green, int blue) {
  Record("SetImageColorKey", red, green, blue);
  State().colourKey = 0xFF000000u | (static_cast<std::uint32_t>(red) & 255u) << 16 |
                      (static_cast<std::uint32_t>(green) & 255u) << 8 |
                      (static_cast<std::uint32_t>(blue) & 255u);
}

void LoadImage(const char* fileName, int imageId) {
  Record("LoadImage", fileName, imageId);
  if (!InIdRange(imageId)) {
    Fail(err::kImageIdRange);
    Fail(err::kImageLoad);
    return;
  }
  if (!LoadImageFile(fileName, imageId)) Fail(err::kImageLoad);
}

void DeleteImage(int imageId) {
  Record("DeleteImage", imageId);
  if (!InIdRange(imageId)) return Fail(err::kImageIdRange);
  if (Find(State().images, imageId) == nullptr) return Fail(err::kImageMissing);
  Remove(State().images, imageId);  // sprites showing it are not told
}
