// The bitmap commands: make, delete, queries, the current bitmap, copies and images from areas.
#include <cstdint>
#include <vector>

#include "engine/bitmap/bitmap_module.h"
#include "engine/core/entry_table.h"
#include "engine/core/errors.h"
#include "engine/tread.h"
#include "platform/gfx/pixel_format.h"

namespace bitmap {
namespace {

// The area (right and bottom exclusive) as a rectangle inside a surface of that size, or false
// with 1008 recorded.
bool Area(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
          std::int32_t width, std::int32_t height, gfx::Rect* out) {
  // The checks fail on a negative corner, on an empty or inverted area and on an edge past the
  // surface. Right and bottom are exclusive, so in a 640 by 480 surface the area 0,0,640,480
  // passes and 0,0,641,480 fails with 1008.
  if (left < 0 || top < 0 || left >= right || top >= bottom || right > width || bottom > height) {
    ReportError(err::kBitmapArea);
    return false;
  }
  *out = gfx::Rect{left, top, right, bottom};
  return true;
}

// The size query of an existing bitmap, -1 on error.
template <class Pick>
int Query(std::int32_t n, Pick pick) {
  // Exists has already recorded 1001 or 1002 by the time -1 comes back.
  if (!Exists(n)) return -1;
  std::int32_t w = 0, h = 0, depth = 0;
  // The depth is always the screen's, even for a bitmap; only the width and height are replaced
  // from the record.
  ScreenSize(&w, &h, &depth);
  if (n != 0) {
    // Exists has proved that a nonzero n has a record, so Find is not checked for null.
    const BitmapRecord* r = TheState().table.Find(n);
    w = r->width;
    h = r->height;
  }
  return pick(w, h, depth);
}

void Copy(std::int32_t from, const gfx::Rect* fromArea, std::int32_t to, const gfx::Rect* toArea) {
  gfx::Device* device = TheState().device;
  std::int32_t fw = 0, fh = 0, tw = 0, th = 0;
  gfx::Surface* src = SurfaceOf(from, &fw, &fh);
  gfx::Surface* dst = SurfaceOf(to, &tw, &th);
  // There is no error here: a bitmap whose surface a rebuilt device could not make again is
  // skipped silently.
  if (!device || !src || !dst || fw < 1 || fh < 1 || tw < 1 || th < 1) return;
  // Null areas mean whole surfaces. Sizes that differ are stretched with point filtering, so
  // copying a 320 by 240 bitmap onto a 640 by 480 one repeats each pixel twice across and twice
  // down.
  const gfx::Rect sr = fromArea ? *fromArea : gfx::Rect{0, 0, fw, fh};
  const gfx::Rect dr = toArea ? *toArea : gfx::Rect{0, 0, tw, th};
  // A locked surface refuses the copy: nothing is drawn, as with the other copies.
  device->stretchRect(src, &sr, dst, &dr, gfx::filter::Point);
}

}  // namespace
}  // namespace bitmap

using namespace bitmap;

void MakeBitmap(int bitmap, int width, int height) {
  TA_COMMAND(bitmap, width, height);
  // The checks run in a fixed order: range, screen, a number already in use, size, then the make.
  // Each failure reports its own error and leaves the table as it was.
  if (bitmap < 0 || bitmap > kHighestBitmap) return ReportError(err::kBitmapRange);
  if (bitmap == 0) return ReportError(err::kBitmapScreen);
  State& s = TheState();
  if (s.table.Find(bitmap)) return ReportError(err::kBitmapExists);
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
    return ReportError(err::kBitmapSize);
  // The surface is made before the record is added, so a failed make leaves no empty record
  // behind.
  SurfaceRef surface = MakeSurface(width, height);
  if (!surface) return ReportError(err::kBitmapMake);
  BitmapRecord& r = s.table.Add(bitmap, BitmapRecord{});
  r.surface = std::move(surface);
  r.width = width;
  r.height = height;
}

void DeleteBitmap(int bitmap) {
  TA_COMMAND(bitmap);
  if (bitmap < 0 || bitmap > kHighestBitmap) return ReportError(err::kBitmapRange);
  if (bitmap == 0) return ReportError(err::kBitmapScreen);
  State& s = TheState();
  if (!s.table.Find(bitmap)) return ReportError(err::kBitmapMissing);
  // Drawing returns to the screen before the record and its surface go, so it is not left pointing
  // at the removed bitmap.
  if (s.current == bitmap) Target(0);
  s.table.Remove(bitmap);
}

int BitmapExist(int bitmap) {
  TA_COMMAND(bitmap);
  if (bitmap < 0 || bitmap > kHighestBitmap) {
    ReportError(err::kBitmapRange);
    return 0;
  }
  // The screen always exists. A missing bitmap gives 0 without an error, while a number out of
  // range records 1001.
  return bitmap == 0 || TheState().table.Find(bitmap) ? 1 : 0;
}

int BitmapWidth(int bitmap) {
  TA_COMMAND(bitmap);
  // -1 when the bitmap does not exist; Exists has recorded why.
  return Query(bitmap, [](int w, int, int) { return w; });
}

int BitmapHeight(int bitmap) {
  TA_COMMAND(bitmap);
  return Query(bitmap, [](int, int h, int) { return h; });
}

int BitmapDepth(int bitmap) {
  TA_COMMAND(bitmap);
  return Query(bitmap, [](int, int, int depth) { return depth; });
}

void SetCurrentBitmap(int bitmap) {
  TA_COMMAND(bitmap);
  if (!Exists(bitmap)) return;
  // A bitmap whose surface a rebuilt device could not make again holds its pixels but cannot
  // be drawn into.
  if (bitmap != 0 && !TheState().table.Find(bitmap)->surface) return ReportError(err::kBitmapMake);
  // When drawing leaves the screen, Target keeps the screen's viewport so it can be put back
  // later.
  Target(bitmap);
}

int CurrentBitmap() { return TheState().current; }

void CopyBitmap(int from, int to) {
  TA_COMMAND(from, to);
  if (!Exists(from) || !Exists(to)) return;
  Copy(from, nullptr, to, nullptr);
}

void CopyBitmapArea(int from, int left, int top, int right, int bottom, int to, int toLeft,
                    int toTop, int toRight, int toBottom) {
  TA_COMMAND(from, left, top, right, bottom, to, toLeft, toTop, toRight, toBottom);
  if (!Exists(from) || !Exists(to)) return;
  std::int32_t fw = 0, fh = 0, tw = 0, th = 0;
  // Exists has passed, so Query only stores the sizes through the captures, and its result is
  // unused.
  Query(from, [&](int w, int h, int) { return fw = w, fh = h; });
  Query(to, [&](int w, int h, int) { return tw = w, th = h; });
  gfx::Rect sr{}, dr{};
  // Each area is checked against its own bitmap, source first. A bad source area records 1008 once
  // and stops before the destination is checked.
  if (!Area(left, top, right, bottom, fw, fh, &sr) || !Area(toLeft, toTop, toRight, toBottom, tw, th, &dr))
    return;
  Copy(from, &sr, to, &dr);
}

void MakeImageFromBitmap(int imageId, int bitmap, int left, int top, int right, int bottom) {
  TA_COMMAND(imageId, bitmap, left, top, right, bottom);
  if (imageId < 1 || imageId > kMaxId) return ReportError(err::kImageIdRange);
  if (!Exists(bitmap)) return;
  std::int32_t w = 0, h = 0;
  Query(bitmap, [&](int bw, int bh, int) { return w = bw, h = bh; });
  gfx::Rect area{};
  if (!Area(left, top, right, bottom, w, h, &area)) return;
  const EntryTable* e = TheState().entries;
  gfx::Device* device = TheState().device;
  gfx::Surface* surface = SurfaceOf(bitmap, &w, &h);
  if (!e || !e->image.SetData || !device || !surface) return ReportError(err::kImageLoad);
  // Read through a copy of the area: the screen's back buffer may not be lockable. The rows go
  // to the image as ARGB, opaque where the bitmap has no alpha; a bitmap is never keyed.
  const int aw = area.right - area.left, ah = area.bottom - area.top;
  // The area 10,20,110,70 gives 100 by 50, which is 5000 ARGB pixels.
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(aw) * static_cast<std::size_t>(ah));
  SurfaceRef copy;
  gfx::LockedRect locked;
  bool read = false;
  // Each step runs only when the step before it succeeded. The copy is in system memory and in the
  // bitmap's own format, so updateSurface moves pixels without converting them.
  if (device->createOffscreenPlainSurface(aw, ah, surface->format(), gfx::Pool::SystemMem, copy.put()) ==
          gfx::Result::Ok &&
      device->updateSurface(surface, &area, copy.get(), nullptr) == gfx::Result::Ok &&
      copy->lockRect(locked, nullptr) == gfx::Result::Ok) {
    for (int y = 0; y < ah; ++y)
      gfx::rowToArgb(copy->format(),
                     static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch,
                     rows.data() + static_cast<std::size_t>(aw) * static_cast<std::size_t>(y), aw);
    // The copy is unlocked before SetData runs, and the SurfaceRef releases it when the function
    // returns.
    copy->unlockRect();
    read = true;
  }
  if (!read) return ReportError(err::kImageLoad);
  // The byte count is four per pixel, to match depth 32; for the area above that is 20000.
  if (!e->image.SetData(imageId, static_cast<std::uint32_t>(aw), static_cast<std::uint32_t>(ah), 32,
                        reinterpret_cast<const std::uint8_t*>(rows.data()),
                        static_cast<std::uint32_t>(rows.size() * 4)))
    ReportError(err::kImageLoad);
}
