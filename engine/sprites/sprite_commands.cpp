// The sprite commands: creation, placement, movement, rotation, scale and size, frames,
// colours and the queries. Every change recomputes the quad (and, where it matters, the texture
// coordinates) at once, so drawing only copies records.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/core_clock.h"
#include "engine/core/core_data.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/sprites/sprite_table.h"
#include "engine/tread.h"

namespace {

// Multiplies the sprite's angle in MoveSprite before sin and cos are taken.
constexpr double kDegToRad = 0.01745329238474369;

// Sprite numbers run from 1 to kMaxId, so 0 and every negative number fail. Several commands use
// the same test to bound image and frame numbers.
bool InRange(std::int32_t id) { return id >= 1 && id <= kMaxId; }

// Unsigned comparison: negative values fail it too.
bool Above(std::int32_t value, std::uint32_t limit) {
  // The cast turns -1 into 4294967295, so Above(-1, 255) is true just as Above(256, 255) is. One
  // test therefore covers both ends of 0..255.
  return static_cast<std::uint32_t>(value) > limit;
}

// The common checks: number in range, then the sprite exists.
SpriteRecord* Checked(std::int32_t id) {
  if (!InRange(id)) {
    ReportError(err::kSpriteIdRange);
    return nullptr;
  }
  SpriteRecord* r = FindSprite(id);
  if (!r) ReportError(err::kSpriteMissing);
  return r;
}

// Copies only the size, texture and texture limits from the image. The quad and texture
// coordinates stay stale until the caller recomputes them.
void ReadImage(SpriteRecord& r, std::int32_t image) {
  r.width = SpriteImageWidth(image);
  r.height = SpriteImageHeight(image);
  r.texture = SpriteImageTexture(image);
  r.uLimit = SpriteImageUMax(image);
  r.vLimit = SpriteImageVMax(image);
}

// Builds a record from the image, computes its coordinates and quad, then adds it under id. Image
// -1 may have no texture, which lets SetSpriteDrawMode make a bare placeholder. Any other image
// without a texture reports the not-loaded error and adds nothing. The returned pointer points
// into the table, which a later Add may move.
SpriteRecord* CreateSprite(std::int32_t id, float x, float y, std::int32_t image) {
  SpriteModule& m = TheSpriteState();
  // The first creation while automatic backdrop is on switches to mode 2, which RestoreBackdrop
  // handles as a clear to the backdrop colour. The switch is then turned off, so this happens
  // once.
  if (m.autoBackdrop) {
    m.autoBackdrop = false;
    m.backdropMode = 2;
  }
  SpriteRecord r;
  r.device = m.device;
  ReadImage(r, image);
  r.image = image;
  if (!r.texture && image != -1) {
    ReportError(err::kSpriteImageOrFrameRange, kImageNotLoaded);
    return nullptr;
  }
  r.x = x;
  r.y = y;
  ComputeTextureCoords(r);
  ComputeQuad(r);
  return &m.table.Add(id, r);
}

// Shows frame `index` (zero-based) of a strip, or image index + 1 of a whole-image sprite.
void ShowFrame(SpriteRecord& r, std::int32_t index) {
  // kind 1 marks a strip made by CreateAnimatedSprite. An index past the last frame is ignored
  // without an error. The sprite takes the frame's size, but only the texture coordinates are
  // recomputed; the quad keeps its old corners.
  if (r.kind == 1) {
    if (index >= r.frameCount) return;
    r.shownFrame = index;
    r.frame = index;
    r.width = r.frameWidth;
    r.height = r.frameHeight;
    ComputeTextureCoords(r);
    return;
  }
  // For a whole-image sprite, frame index n shows image n + 1, so index 2 shows image 3. A missing
  // image is ignored silently.
  const std::int32_t image = index + 1;
  if (!InRange(image) || !SpriteImageExists(image)) return;
  r.image = image;
  r.texture = SpriteImageTexture(image);
  r.shownFrame = index;
  ComputeTextureCoords(r);
}

}  // namespace

// Creates the sprite at x, y if it is absent. For a strip only the position changes and imageId is
// not used. Otherwise width and height are re-read only when the image differs.
void SetSprite(int spriteId, int x, int y, int imageId) {
  TA_COMMAND(spriteId, x, y, imageId);
  if (!InRange(spriteId)) return ReportError(err::kSpriteIdRange);
  if (!InRange(imageId)) return ReportError(err::kSpriteImageOrFrameRange, kImageNotLoaded);
  SpriteRecord* r = FindSprite(spriteId);
  if (!r) {
    CreateSprite(spriteId, static_cast<float>(x), static_cast<float>(y), imageId);
    return;
  }
  r->x = static_cast<float>(x);
  r->y = static_cast<float>(y);
  if (r->kind == 1) {
    ComputeQuad(*r);
    return;
  }
  if (imageId != r->image) ReadImage(*r, imageId);
  r->image = imageId;
  ComputeQuad(*r);
  ComputeTextureCoords(*r);
}

void CreateAnimatedSprite(int spriteId, const char* fileName, int across, int down,
                          int imageId) {
  TA_COMMAND(spriteId, fileName, across, down, imageId);
  // A null name becomes empty. A longer name is cut to kMaxPath - 1 characters, and the terminator
  // is written by hand because strncpy leaves none when it fills the buffer.
  char path[kMaxPath];
  std::strncpy(path, fileName ? fileName : "", kMaxPath - 1);
  path[kMaxPath - 1] = '\0';

  if (!InRange(spriteId)) return ReportError(err::kSpriteIdRange);
  if (FindSprite(spriteId)) return ReportError(err::kSpriteExists);
  if (!InRange(across)) return ReportError(err::kSpriteAcross);
  if (!InRange(down)) return ReportError(err::kSpriteDown);
  // Image 0 passes this check, although SetSprite below rejects it.
  if (imageId > kMaxId || imageId < 0) return ReportError(err::kSpriteImageIdRange);

  SpriteModule& m = TheSpriteState();
  const ImageSlots* images = m.entries ? &m.entries->image : nullptr;
  // Any image already under imageId is deleted before loading into that slot. A failed load is
  // reported but does not stop the command: the size checks and creation below run on whatever the
  // slot then holds.
  if (SpriteImageExists(imageId) && images && images->Delete) images->Delete(imageId);
  const bool loaded = images && images->LoadExact && images->LoadExact(path, imageId) == 1;
  if (!loaded) ReportError(err::kImageLoad);

  // A width or height below zero skips its check below. For example, a 256 by 64 image with across
  // 4 and down 2 passes and gives 64 by 32 frames.
  const std::int32_t imageWidth = SpriteImageWidth(imageId);
  const std::int32_t imageHeight = SpriteImageHeight(imageId);
  // A strip with less than one pixel per frame would make empty frames.
  if (imageWidth >= 0 && across > imageWidth) {
    ReportError(err::kSpriteAcross);
  } else if (imageHeight >= 0 && down > imageHeight) {
    ReportError(err::kSpriteDown);
  } else {
    // Creates the sprite off-screen through SetSprite. With image 0, or with an image that has no
    // texture, SetSprite creates nothing, and the lookup then reports kSpriteAnimatedCreate.
    SetSprite(spriteId, -1000000, -1000000, imageId);
    SpriteRecord* r = FindSprite(spriteId);
    if (!r) {
      ReportError(err::kSpriteAnimatedCreate);
    } else {
      r->kind = 1;
      r->image = imageId;
      // Integer division drops leftover pixels: 100 pixels across 3 gives 33-pixel frames and
      // leaves one column unused.
      r->frameWidth = imageWidth / across;
      r->frameHeight = imageHeight / down;
      r->uLimit = SpriteImageUMax(imageId);
      r->vLimit = SpriteImageVMax(imageId);
      // across and down can each be as large as kMaxId, so the product is formed in 64 bits and
      // clamped to INT32_MAX.
      const std::int64_t count = static_cast<std::int64_t>(across) * down;
      r->frameCount = count > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(count);
      r->frame = r->shownFrame = 0;
      r->across = across;
      r->down = down;
      // kind must already be 1 here so that frame 1 takes the strip path in ShowFrame. SizeSprite
      // then fixes the drawn size to one frame; 64 by 32 gives scales 0.64 and 0.32.
      SetSpriteFrame(spriteId, 1);
      SizeSprite(spriteId, r->frameWidth, r->frameHeight);
    }
  }
}

void DeleteSprite(int spriteId) {
  TA_COMMAND(spriteId);
  if (!Checked(spriteId)) return;
  SpriteModule& m = TheSpriteState();
  m.table.Remove(spriteId);
  // With no sprites left, backdropMode drops to 0, so RestoreBackdrop does nothing. autoBackdrop
  // is not turned back on.
  if (m.table.Empty()) m.backdropMode = 0;
}

void MoveSprite(int spriteId, float distance) {
  TA_COMMAND(spriteId, distance);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // The sine and cosine are worked in double and narrowed to float.
  const float rad = static_cast<float>(static_cast<double>(r->angle) * kDegToRad);
  const float s = static_cast<float>(std::sin(static_cast<double>(rad)));
  const float c = static_cast<float>(std::cos(static_cast<double>(rad)));
  // Heading 0 moves toward smaller y and heading 90 toward larger x. Angle 90 with distance 10
  // from (0, 0) gives about (10, 0).
  const float nx = r->x + s * distance;
  const float ny = r->y - c * distance;
  // A non-finite distance or heading would lose the position for good: keep the old one.
  if (std::isfinite(nx) && std::isfinite(ny)) {
    r->x = nx;
    r->y = ny;
  }
  // The quad is recomputed even when the old position was kept.
  ComputeQuad(*r);
}

void RotateSprite(int spriteId, float angle) {
  TA_COMMAND(spriteId, angle);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  r->angle = angle;
  ComputeQuad(*r);
}

void OffsetSprite(int spriteId, int x, int y) {
  TA_COMMAND(spriteId, x, y);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  r->offsetX = x;
  r->offsetY = y;
  ComputeQuad(*r);
}

void ScaleSprite(int spriteId, float percent) {
  TA_COMMAND(spriteId, percent);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // The range test is written negated so that NaN fails too. Percent 150 gives a scale of 1.5 on
  // both axes.
  if (!(percent >= 0.0f && percent <= 250000.0f)) return ReportError(err::kSpriteScale);
  // Clearing the fixed size makes SpriteWidth and SpriteHeight go back to image size times scale.
  // Width and height are re-read from the sprite's whole image.
  r->sizeX = r->sizeY = 0;
  r->width = SpriteImageWidth(r->image);
  r->height = SpriteImageHeight(r->image);
  r->scaleX = r->scaleY = percent / 100.0f;
  ComputeQuad(*r);
}

void StretchSprite(int spriteId, float percentX, float percentY) {
  TA_COMMAND(spriteId, percentX, percentY);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  if (!(percentX >= 0.0f && percentX <= 250000.0f) ||
      !(percentY >= 0.0f && percentY <= 250000.0f))
    return ReportError(err::kSpriteScale);
  // Unlike ScaleSprite, this leaves width and height as they are.
  r->sizeX = r->sizeY = 0;
  r->scaleX = percentX / 100.0f;
  r->scaleY = percentY / 100.0f;
  ComputeQuad(*r);
}

void SizeSprite(int spriteId, int width, int height) {
  TA_COMMAND(spriteId, width, height);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  if (width < 0 || height < 0) return ReportError(err::kSpriteSize);
  // The size lands both in the fixed size and, as hundredths, in the scale. 64 by 32 gives scaleX
  // 0.64 and scaleY 0.32.
  r->sizeX = r->width = width;
  r->sizeY = r->height = height;
  r->scaleX = static_cast<float>(width) / 100.0f;
  r->scaleY = static_cast<float>(height) / 100.0f;
  ComputeQuad(*r);
}

void SetSpriteFrame(int spriteId, int frame) {
  TA_COMMAND(spriteId, frame);
  // frame is one-based, so 1 gives index 0. Frame 0 is also taken as index 0, while negatives stay
  // negative and fail the check below.
  const std::int32_t index = frame > 0 ? frame - 1 : frame;
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // Only the kMaxId bound is checked here. A strip index beyond the frame count is dropped
  // silently in ShowFrame.
  if (index < 0 || index > kMaxId)
    return ReportError(err::kSpriteImageOrFrameRange, kFrameOutOfRange);
  ShowFrame(*r, index);
}

void PlaySprite(int spriteId, int firstFrame, int lastFrame, int delayMs) {
  TA_COMMAND(spriteId, firstFrame, lastFrame, delayMs);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // Frames are one-based here and stored zero-based below. delay must lie in 0..kMaxId; a negative
  // delay fails through the unsigned test.
  if (!InRange(firstFrame) || !InRange(lastFrame))
    return ReportError(err::kSpriteImageOrFrameRange, kFrameOutOfRange);
  if (Above(delayMs, kMaxId)) return ReportError(err::kSpriteDelay);
  if (r->kind == 1 && (firstFrame > r->frameCount || lastFrame > r->frameCount))
    return ReportError(err::kSpriteImageOrFrameRange, kFrameOutOfRange);
  r->playFirst = firstFrame - 1;
  r->playLast = lastFrame - 1;
  r->delay = static_cast<std::uint32_t>(delayMs);
  // The first call only arms playback at playFirst. Nothing is shown until a later call finds that
  // the delay has passed.
  if (!r->playing) {
    r->frame = r->playFirst;
    r->playing = 1;
    return;
  }
  if (r->kind == 1 && r->frame >= r->frameCount)
    return ReportError(err::kSpriteImageOrFrameRange, kFrameOutOfRange);
  // Each call advances at most one frame, and only after more than delay ms since the last step.
  // With delay 100 and lastStep 1000, now 1100 waits and 1101 steps. lastCall records every call.
  const std::uint32_t now = CoreNowMs();
  r->lastCall = now;
  if (now <= r->lastStep + r->delay) return;
  const std::int32_t shown = r->frame;
  ShowFrame(*r, shown);
  r->shownFrame = shown;
  // After the shown frame comes the next one, wrapping from playLast back to playFirst. Frames 2
  // to 4 show 2, 3, 4, 2 and so on, in one-based terms.
  r->frame = shown < r->playLast ? shown + 1 : r->playFirst;
  r->lastStep = now;
}

void MirrorSprite(int spriteId) {
  TA_COMMAND(spriteId);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // Toggles the flag; any value other than 1 becomes 1. Texture coordinates are recomputed first,
  // then the quad.
  r->mirrored = r->mirrored == 1 ? 0 : 1;
  ComputeTextureCoords(*r);
  ComputeQuad(*r);
}

void FlipSprite(int spriteId) {
  TA_COMMAND(spriteId);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  r->flipped = r->flipped == 1 ? 0 : 1;
  ComputeTextureCoords(*r);
  ComputeQuad(*r);
}

void HideSprite(int spriteId) {
  TA_COMMAND(spriteId);
  if (SpriteRecord* r = Checked(spriteId)) r->visible = 0;
}

void ShowSprite(int spriteId) {
  TA_COMMAND(spriteId);
  if (SpriteRecord* r = Checked(spriteId)) r->visible = 1;
}

// Walks every record directly, with no command trace and no error.
void HideAllSprites() {
  for (SpriteRecord& r : TheSpriteState().table) r.visible = 0;
}

void ShowAllSprites() {
  for (SpriteRecord& r : TheSpriteState().table) r.visible = 1;
}

void SetSpriteAlpha(int spriteId, int alpha) {
  TA_COMMAND(spriteId, alpha);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // alpha must be 0..255. The new value reaches the vertices through SetDiffuse.
  if (Above(alpha, 255)) return ReportError(err::kSpriteAlpha);
  r->alpha = alpha;
  SetDiffuse(*r);
}

void SetSpriteDiffuse(int spriteId, int red, int green, int blue) {
  TA_COMMAND(spriteId, red, green, blue);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  if (Above(red, 255) || Above(green, 255) || Above(blue, 255))
    return ReportError(err::kSpriteColour);
  r->red = red;
  r->green = green;
  r->blue = blue;
  SetDiffuse(*r);
}

// Only the texture, limits and coordinates follow the new image; size and quad stay, so the sprite
// keeps its drawn size. Whether the image exists is not checked here.
void SetSpriteImage(int spriteId, int imageId) {
  TA_COMMAND(spriteId, imageId);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  if (!InRange(imageId)) return ReportError(err::kSpriteImageOrFrameRange, kImageNotLoaded);
  r->image = imageId;
  r->texture = SpriteImageTexture(imageId);
  r->uLimit = SpriteImageUMax(imageId);
  r->vLimit = SpriteImageVMax(imageId);
  ComputeTextureCoords(*r);
}

void SetSpriteTextureCoord(int spriteId, int corner, float u, float v) {
  TA_COMMAND(spriteId, corner, u, v);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  // Corners 0 to 3 index the quad directly, and a negative corner fails the unsigned test.
  if (Above(corner, 3)) return ReportError(err::kSpriteCorner);
  r->quad[corner].u = u;
  r->quad[corner].v = v;
}

void CloneSprite(int spriteId, int newSpriteId) {
  TA_COMMAND(spriteId, newSpriteId);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  if (!InRange(newSpriteId)) return ReportError(err::kSpriteIdRange);
  if (FindSprite(newSpriteId)) return ReportError(err::kSpriteExists);
  const SpriteRecord copy = *r;  // the append may move the table
  SpriteModule& m = TheSpriteState();
  // The clone copies every field, including visibility, frame and playback state, and nothing is
  // recomputed for it.
  m.table.Add(newSpriteId, copy);
}

void SetSpritePriority(int spriteId, int priority) {
  TA_COMMAND(spriteId, priority);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return;
  r->priority = priority;
  // maxPriority only grows here; lowering a sprite's priority leaves it unchanged. A negative
  // priority keeps the sprite out of DrawAllSprites.
  if (priority > TheSpriteState().maxPriority) TheSpriteState().maxPriority = priority;
}

// In DrawList, 0 selects point filtering and any other value selects linear filtering.
void SetSpriteFilter(int flag) { TheSpriteState().filter = flag; }

// backdropMode is module-wide even though the command names a sprite. A missing sprite is created
// at 0, 0 with image -1, and the mode is set even if that creation fails. Clearing autoBackdrop
// stops a later CreateSprite from replacing this mode with 2.
void SetSpriteDrawMode(int spriteId, int backdropMode, int transparent) {
  TA_COMMAND(spriteId, backdropMode, transparent);
  if (!InRange(spriteId)) return ReportError(err::kSpriteIdRange);
  if (Above(backdropMode, 2)) return ReportError(err::kSpriteBackSaveMode);
  if (Above(transparent, 1)) return ReportError(err::kSpriteTransparency);
  SpriteRecord* r = FindSprite(spriteId);
  if (!r) r = CreateSprite(spriteId, 0.0f, 0.0f, -1);
  SpriteModule& m = TheSpriteState();
  m.backdropMode = backdropMode;
  m.autoBackdrop = false;
  if (r) r->transparent = static_cast<std::uint8_t>(transparent);
}

// ---- Queries -------------------------------------------------------------------------------

int SpriteExist(int spriteId) {
  TA_COMMAND(spriteId);
  // Only an out-of-range number is an error; a missing sprite just gives 0.
  if (!InRange(spriteId)) {
    ReportError(err::kSpriteIdRange);
    return 0;
  }
  return FindSprite(spriteId) ? 1 : 0;
}

int SpriteX(int spriteId) {
  TA_COMMAND(spriteId);
  const SpriteRecord* r = Checked(spriteId);
  // On failure this returns -1, the same value a sprite at x -1 returns.
  return r ? TruncToInt(r->x) : -1;
}

int SpriteY(int spriteId) {
  TA_COMMAND(spriteId);
  const SpriteRecord* r = Checked(spriteId);
  return r ? TruncToInt(r->y) : -1;
}

float SpriteAngle(int spriteId) {
  TA_COMMAND(spriteId);
  const SpriteRecord* r = Checked(spriteId);
  return r ? r->angle : -1.0f;
}

int SpriteWidth(int spriteId) {
  TA_COMMAND(spriteId);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return -1;
  // Refreshes width and height from the image as a side effect. A fixed size wins; otherwise, for
  // example, width 64 at scale 1.5 gives 96.
  r->width = SpriteImageWidth(r->image);
  r->height = SpriteImageHeight(r->image);
  return r->sizeX != 0 ? r->sizeX : TruncToInt(static_cast<float>(r->width) * r->scaleX);
}

int SpriteHeight(int spriteId) {
  TA_COMMAND(spriteId);
  SpriteRecord* r = Checked(spriteId);
  if (!r) return -1;
  r->width = SpriteImageWidth(r->image);
  r->height = SpriteImageHeight(r->image);
  return r->sizeY != 0 ? r->sizeY : TruncToInt(static_cast<float>(r->height) * r->scaleY);
}

namespace {
// Shared by the plain queries: it runs the usual checks, then returns the field, or -1 on failure.
template <typename F>
int Field(int spriteId, F get) {
  const SpriteRecord* r = Checked(spriteId);
  return r ? get(*r) : -1;
}
}  // namespace

int SpriteImage(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.image; });
}
int SpriteOffsetX(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.offsetX; });
}
int SpriteOffsetY(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.offsetY; });
}
int SpriteAlpha(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.alpha; });
}
int SpriteRed(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.red; });
}
int SpriteGreen(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.green; });
}
int SpriteBlue(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.blue; });
}
int SpriteScaleX(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return TruncToInt(r.scaleX * 100.0f); });
}
int SpriteScaleY(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return TruncToInt(r.scaleY * 100.0f); });
}
int SpriteVisible(int spriteId) {
  TA_COMMAND(spriteId);
  return Field(spriteId, [](const SpriteRecord& r) { return r.visible ? 1 : 0; });
}
int SpriteFrame(int spriteId) {
  TA_COMMAND(spriteId);
  // Strips give shownFrame + 1. Other sprites give their image number, which ShowFrame sets to
  // index + 1, so after SetSpriteFrame(id, 3) this reads 3.
  return Field(spriteId,
               [](const SpriteRecord& r) { return r.kind == 1 ? r.shownFrame + 1 : r.image; });
}
int SpriteMirrored(int spriteId) {
  TA_COMMAND(spriteId);
  // A missing sprite gives 0 here, not -1.
  const SpriteRecord* r = Checked(spriteId);
  return r && r->mirrored ? 1 : 0;
}
int SpriteFlipped(int spriteId) {
  TA_COMMAND(spriteId);
  const SpriteRecord* r = Checked(spriteId);
  return r && r->flipped ? 1 : 0;
}
